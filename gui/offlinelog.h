#pragma once

// Receivers of logbook events. In an unattended run every event reaches
// every registered log through OfflineSupport::log; the same logs are fed
// stored events one by one to export a logbook.
//
// OfflineLog turns each event into one handler call. Stops from several
// processes with the same kind and text are merged into one report, either
// reported again at every merge (stop mode 1) or once at the next flush
// (stop mode 2); data events are passed on at once (data mode 1) or only
// the last one of each kind is kept until the next flush (data mode 2). A
// message event flushes first, so what was merged before a message is
// written before it.
//
// FileOfflineLog is the base of the logs written to a file. The two logs
// of an unattended run's standard streams are here too: the command-line
// log prints message-box messages on standard error, the output log echoes
// the debugged program's output.

#include "common/processset.h"
#include "gui/logbookevent.h"

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>

#include <map>
#include <memory>

class ProjectFilesIndex;
class TracepointResponse;

class OfflineLog : public QObject, public LogbookEvent::Visitor
{
    Q_OBJECT

public:
    // What a log does with stops and data events (set by each subclass).
    enum StopMode { IgnoreStops = 0, MergeAndReportStops = 1, MergeStopsUntilFlush = 2 };
    enum DataMode { IgnoreData = 0, DispatchData = 1, CollectDataUntilFlush = 2 };

    explicit OfflineLog(QObject *parent = nullptr, ProjectFilesIndex *projectFilesIndex = nullptr);
    ~OfflineLog() override;

    // Safe to call more than once.
    virtual void finish();
    // The one entry point; the caller keeps the event, the log copies what
    // it keeps. The first event sets the log's start time.
    virtual void log(const LogbookEvent *event);
    virtual void logMessage(const LogMessage &message);
    virtual void logOutput(const LogOutput &output);
    // A stop as merged so far (its ranks are those of every process that
    // reported it).
    virtual void logStop(const LogStop &stop);
    // The data collected since the last flush, by kind.
    virtual void logCollectedData(const QMap<int, const LogData *> &collected);
    virtual void logStacks(const LogData &data);
    virtual void logLeaks(const LogLeaks &leaks);
    // Locals or Evaluate data.
    virtual void logVariables(const LogData &data);
    virtual void logCurrentStack(const LogData &data);
    // Hands every hit of the reply, in order, to logTracepointHit.
    virtual void logTracepoints(const LogTracepoints &tracepoints);
    virtual void logTracepointHit(const TracepointResponse &hit);
    virtual void logAddTracepoint(const LogAddTracepoint &added);
    virtual void logEditTracepoint(const LogEditTracepoint &edited);
    virtual void logRawOutput(const LogRawOutput &output);
    // Writes what was merged or collected since the last flush.
    virtual void flushPending();
    // What the log holds as text (for tests and exports).
    virtual QString contentsText() const = 0;
    // The details cell of one stack row (see mergeStackVariables).
    virtual QVariant stackRowDetails(const QString &rankAndThread, const QVariantMap &variables, int row) const;

    void setProjectFilesIndex(ProjectFilesIndex *index) { m_projectFilesIndex = index; }
    ProjectFilesIndex *projectFilesIndex() const { return m_projectFilesIndex; }
    int stopMode() const { return m_stopMode; }
    int dataMode() const { return m_dataMode; }

    void resetStartTime() { m_startTime = QDateTime(); }
    void setStartTime(const QDateTime &time) { m_startTime = time; }
    QDateTime startTime() const { return m_startTime; }
    // Time since the start as "m:ss.mmm" (minutes not padded and not
    // limited to 59), or without the milliseconds.
    QString elapsedText(const QDateTime &time) const;
    QString elapsedText(const LogbookEvent &event) const;
    QString elapsedTextShort(const QDateTime &time) const;
    // The same rule for a count of milliseconds.
    static QString elapsedText(qint32 ms, bool withMilliseconds);
    // The ranks for display; the fallback (else "n/a") for an empty set.
    static QString ranksText(const ProcessSet &ranks, const QString &fallback = QString());
    static QString detailsLabel();

    // A stack table (element 0 the header, then the rows) with one more
    // column built from the VariablesForStacks data of the last flush.
    QList<QVariant> mergeStackVariables(const QList<QVariant> &rows) const;
    // Reports again the merged stops that the process is part of (its
    // thread information changed).
    void relogStopsOfProcess(int process);

    // The visits are the same for every log: each calls the handler of
    // the event's class (stops merged, data collected by the modes).
    void visit(const LogLeaks *event) final;
    void visit(const LogRawOutput *event) final;
    void visit(const LogEditTracepoint *event) final;
    void visit(const LogAddTracepoint *event) final;
    void visit(const LogTracepoints *event) final;
    void visit(const LogData *event) final;
    void visit(const LogStop *event) final;
    void visit(const LogOutput *event) final;
    void visit(const LogMessage *event) final;

protected:
    void setStopMode(int mode) { m_stopMode = mode; }
    void setDataMode(int mode) { m_dataMode = mode; }
    void dispatchData(const LogData &data);
    QList<QVariant> takeVariablesForStacks(const QMap<int, const LogData *> &collected);

private:
    ProjectFilesIndex *m_projectFilesIndex = nullptr;
    int m_stopMode = IgnoreStops;
    int m_dataMode = IgnoreData;
    QDateTime m_startTime;
    std::map<QString, std::unique_ptr<LogStop>> m_pendingStops;
    QStringList m_pendingStopKeys;
    std::map<int, std::unique_ptr<LogData>> m_pendingData;
    QList<QVariant> m_variablesForStacks;

    Q_DISABLE_COPY(OfflineLog)
};

// A log written to a file through a text stream.
class FileOfflineLog : public OfflineLog
{
    Q_OBJECT

public:
    explicit FileOfflineLog(QObject *parent = nullptr, ProjectFilesIndex *projectFilesIndex = nullptr);
    ~FileOfflineLog() override;

    void finish() override;
    virtual void setFileName(const QString &name);
    virtual QString fileName() const;

    // Opens the file for reading and writing, truncated; 0 on success, else
    // the file's error code (the stream stays unattached).
    int open();
    // setFileName, then open; true when opening failed.
    bool openAs(const QString &name);
    // open, or the error on standard error and exit status 1.
    void openOrExit();
    void flushFile();
    bool removeFile();
    QString errorString() const { return m_file.errorString(); }
    bool isOpen() const { return m_file.isOpen(); }

protected:
    // Called after a successful open.
    virtual void opened();
    QTextStream &stream() { return m_stream; }
    QFile &file() { return m_file; }

private:
    QFile m_file;
    QTextStream m_stream;
};

// Why a log file at path cannot be written for its folder: the folder is
// missing, is no folder, or takes no new file (or the path is a folder),
// in the system's words, as opening the file would say; empty when the
// folder takes it. An unattended run asks before it starts its session.
QString offlineLogFolderProblem(const QString &path);
// The line an unattended run prints when its log file cannot be opened:
// "Error: Could not open offline log file '%1' for writing: %2.\n".
QString offlineLogOpenFailure(const QString &fileName, const QString &reason);
// Prints that line on standard error and ends the program at once with
// exit code 1: no shutdown sequence runs for a run that cannot be logged.
[[noreturn]] void exitForOfflineLogOpenFailure(const QString &fileName, const QString &reason);

class CmdlineOfflineLog : public OfflineLog
{
    Q_OBJECT

public:
    explicit CmdlineOfflineLog(QObject *parent = nullptr);

    void finish() override;
    // Message-box messages only, each line prefixed with the current tool's
    // short name ("Kyr: text"); the details follow after an empty line
    // unless the text already holds them.
    void logMessage(const LogMessage &message) override;
    // What was printed, kept in the offline test mode only.
    QString contentsText() const override { return m_testText; }

private:
    QTextStream m_stream;
    QString m_testText;
};

// Echoes the debugged program's output on the front end's own standard
// streams, unless KYR_OFFLINE_NO_STDOUT is on.
class OfflineOutputLog : public OfflineLog
{
    Q_OBJECT

public:
    explicit OfflineOutputLog(QObject *parent = nullptr);

    // The text, in the local 8-bit encoding, on standard output.
    void logOutput(const LogOutput &output) override;
    // The bytes unchanged: channel "output" on standard output, any other
    // on standard error.
    void logRawOutput(const LogRawOutput &output) override;
    QString contentsText() const override { return QString(); }
};
