#pragma once

// The launch configuration as a list of labelled lines ("MPI implementation",
// "* number of processes", "Working directory", ...), printed as aligned
// text and written into files as XML "item" elements. A label that begins
// with "*" characters and a blank is a sub-line of the line before it, one
// level of depth per "*".
//
// This is the tool-neutral base: each tool's summary derives from it and
// puts its lines together from the builders below. A summary caches
// nothing: every call reads the configuration as it is at that moment.

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

class ArgParser;
class KyrConfig;
class MainGUI;
class MorvaneTool;
class QXmlStreamReader;
class QXmlStreamWriter;

// Label and text of one line.
using SummaryLine = QPair<QString, QString>;

class ConfigSummary
{
public:
    // `detailed` off still gives a detailed summary when "verbose" was given.
    ConfigSummary(KyrConfig *configuration, ArgParser *parser, MorvaneTool *tool, MainGUI *mainGUI, bool detailed);
    virtual ~ConfigSummary();

    virtual QList<SummaryLine> lines() const;
    // The command the run starts: the launcher and its arguments in an
    // express launch, else the program and its argument text.
    virtual QString commandLine() const;

    // The lines aligned, without width limit.
    QString toString() const;
    bool isDetailed() const { return mDetailed; }

    static QString yesNo(bool value);
    // Labels padded to the longest (unless `unaligned`), every value part
    // longer than `maxWidth` cut and marked with " ...".
    static QString formatSummaryLines(const QList<SummaryLine> &lines, int maxWidth, bool unaligned);
    static QString summaryText(const QList<SummaryLine> &lines);
    // One "item" element per line at the writer's position.
    static void writeSummaryLines(QXmlStreamWriter &writer, const QList<SummaryLine> &lines);
    // Reads the "item" elements just inside an element up to its end,
    // appending to `lines`. False, with the reason in `error`, on another
    // element, a bad depth, or a stream that ends or fails first.
    static bool readSummaryLines(QXmlStreamReader &reader, QList<SummaryLine> &lines, QString *error = nullptr);

protected:
    static void addLine(QList<SummaryLine> &lines, const QString &label, const QString &text);
    void addTargetLine(QList<SummaryLine> &lines) const;
    void addMpiLines(QList<SummaryLine> &lines) const;
    void addInputFileLine(QList<SummaryLine> &lines) const;
    void addWorkingDirectoryLine(QList<SummaryLine> &lines) const;
    void addOpenMPLine(QList<SummaryLine> &lines) const;
    void addQueueLine(QList<SummaryLine> &lines) const;
    void addSystemConfigFileLine(QList<SummaryLine> &lines) const;

    KyrConfig *configuration() const { return mConfiguration; }
    ArgParser *parser() const { return mParser; }
    MorvaneTool *tool() const { return mTool; }
    // Null once the main GUI has gone.
    MainGUI *mainGUI() const;
    // Whether "verbose" was given (the constructor's flag aside).
    bool isVerbose() const;
    // Queue submission is on and the run neither attaches nor is launched
    // by hand.
    bool queueInUse() const;
    bool omitsQueueAndPlugins() const;

private:
    KyrConfig *mConfiguration = nullptr;
    ArgParser *mParser = nullptr;
    MorvaneTool *mTool = nullptr;
    QPointer<QObject> mMainGUI; // the main GUI
    bool mDetailed = false;
};
