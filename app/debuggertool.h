#pragma once

// The debugger's tool descriptor: the names that select it, its texts, help
// pages, icon and colour, and its factories (main GUI, screenshot driver,
// command-line parser, offline logs). One per process, never deleted.

#include "config/namedicon.h"
#include "gui/morvanetoolwithlogic.h"

class DebuggerTool : public MorvaneToolWithLogic
{
    Q_DECLARE_TR_FUNCTIONS(DebuggerTool)
public:
    static DebuggerTool *instance();
    ~DebuggerTool() override;

    // "debugger", "debug" or "kyr", compared exactly.
    bool acceptsName(const QString &name) const override;
    void reportUsageError(const QString &message) override;
    void printVersionInformation() override;
    void printHelp() override;
    QString toolName() const override;
    QString productName() const override;
    QString shortProductName() const override;
    QString helpCollectionFile() const override;
    QString userGuidePage() const override;
    QString commandName() const override;
    QIcon icon() override;
    QString supportName() const override;
    QPixmap pixmap() const override;
    QString startPageHelpPage() const override;
    QString verb() const override;
    QString activityName(bool capitalised) const override;
    QString offlineOptionHelp() const override;
    bool isDebugger() const override;
    QColor colour() const override;

    MainGUI *createMainGUI(QMainWindow *window, ArgParser *parser) override;
    Screenshots *createScreenshots(QObject *owner, MainGUI *mainGUI, QObject *extra) override;
    ArgParser *createArgParser(const QStringList &arguments, int mode) override;
    bool setupOfflineLogs(ArgParser *parser) override;

    // The usage-error text for a message.
    static QString usageErrorText(const QString &message);

private:
    DebuggerTool();

    NamedIcon m_icon;
};
