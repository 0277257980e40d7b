#pragma once
// The description of one tool of the front end (the debugger or the
// profiler) and the process-wide list of tools with the current one.
#include <QColor>
#include <QCoreApplication>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

class MorvaneTool
{
    Q_DECLARE_TR_FUNCTIONS(MorvaneTool)
public:
    virtual ~MorvaneTool();

    // True when the name selects this tool (exact comparison).
    virtual bool acceptsName(const QString &name) const = 0;
    virtual void reportUsageError(const QString &message) = 0;
    virtual void printVersionInformation() = 0;
    virtual void printHelp() = 0;

    // Implemented by the tool base that owns the main GUI: whether morph
    // updates may be applied now, switching to this tool, and parsing the
    // command line into the tool's parser (the error text, empty on success).
    virtual bool isMainGUIReady() const = 0;
    virtual void switchTo() = 0;
    virtual QString parseArguments(const QStringList &arguments, int mode) = 0;

    virtual QString toolName() const = 0;
    virtual QString productName() const = 0;
    virtual QString shortProductName() const = 0;
    virtual QString helpCollectionFile() const = 0;
    // The first page of the tool's own guide in the help collection: where
    // Help > User Guide opens.
    virtual QString userGuidePage() const = 0;
    virtual QString commandName() const = 0;
    // "<suite name> <version> - <product name>\n".
    virtual QString versionBanner() const;
    virtual QIcon icon();
    // The name under which the far side is asked whether the tool may run.
    virtual QString supportName() const;
    virtual QPixmap pixmap() const;
    virtual QString startPageHelpPage() const;
    virtual QString verb() const = 0;
    virtual QString activityName(bool capitalised) const = 0;
    virtual QString offlineOptionHelp() const = 0;
    virtual bool isDebugger() const;
    virtual bool isProfiler() const;
    // When set, the configuration summaries leave out their queue and
    // plug-in lines.
    virtual bool omitsQueueAndPlugins() const { return false; }
    virtual QColor colour() const;

    // The process-wide tool list (registration order; not owned).
    static void registerTool(MorvaneTool *tool);
    static QList<MorvaneTool *> allTools();
    static QStringList toolNames();
    // The first registered tool that accepts the name; null when none.
    static MorvaneTool *findTool(const QString &name);
    static MorvaneTool *current();
    static void setCurrent(MorvaneTool *tool);
    // The current tool's product name ("Tavik Kyr") and short name ("Kyr");
    // the fallback while no tool is current.
    static QString currentProductName(const QString &fallback = QString());
    static QString currentShortProductName(const QString &fallback = QString());
};
