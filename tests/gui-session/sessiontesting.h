#pragma once

// What the session tests of the main GUI share: a parser of the common
// options whose interactive answer is chosen by the test.

#include "config/interactivetoolargparser.h"

#include <QStringList>

class SessionTestParser : public InteractiveToolArgParser
{
    Q_OBJECT

public:
    explicit SessionTestParser(const QStringList &arguments, bool interactive = true)
        : InteractiveToolArgParser(QStringList{QStringLiteral("/inst/libexec/corveth.bin")} + arguments, 0),
          m_interactive(interactive)
    {
        postProcess();
    }
    bool isInteractive() const override { return m_interactive; }

private:
    bool m_interactive = true;
};

#include "config/kyrconfig.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/maingui.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/logbookevent.h"
#include "gui/mainwindow.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"
#include "gui/rundialog.h"
#include "gui/welcomepage.h"
#include "sampletool.h"
#include "scriptedlaunchside.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <memory>

// The run dialog as the main GUI reaches it: through the operations of
// its interface.
class SessionTestRunDialog : public RunDialog
{
    Q_OBJECT

public:
    explicit SessionTestRunDialog(QWidget *parent) : RunDialog(parent) {}
    int numProcesses() const override { return processes; }
    bool autoRestart() const override { return restart; }
    bool isInputAllowed() const override { return inputAllowed; }

    int processes = 2;
    bool restart = false;
    bool running = false;
    int readConfigs = 0;
    int runs = 0;
    bool inputAllowed = true;

public slots:
    void setAutoRestart(bool on) override { restart = on; }
    void setRunning(bool on) override { running = on; }
    void setRunningFalse() override { running = false; }
    void readConfig() override { ++readConfigs; }
    void refreshPlugins() override {}
    void disable() override {}
    void runClicked() override { ++runs; }
};

// The plainest code editor, for the documents a session test opens.
class SessionTestCodeEditor : public CodeEditor
{
    Q_OBJECT

public:
    SessionTestCodeEditor(MainGUI *gui, QWidget *parent)
        : CodeEditor(gui, true, parent, "SessionTestCodeEditor", false, gui->versionControlManager()), m_gui(gui)
    {
    }
    CodeEditor *clone(QWidget *parent) override
    {
        auto *copy = new SessionTestCodeEditor(m_gui, parent);
        copy->open(getLocalPath(), getDebugPath());
        return copy;
    }

protected:
    void jumpToIdentifier(const QString &) override {}

private:
    MainGUI *m_gui = nullptr;
};

// A main GUI with the tool's operations left plain, counting what the
// session road asks of the tool.
class SessionTestMainGUI : public MainGUI
{
    Q_OBJECT

public:
    SessionTestMainGUI(QMainWindow *window, ArgParser *parser) : MainGUI(window, parser) {}

    bool isSessionActive() override { return isSessionRunning(); }
    ConfigSummary *createConfigSummary(bool) override { return nullptr; }
    void autoStartTool() override { ++autoStarts; }
    void showRunDialog() override { ++runDialogShown; }
    void continueInOfflineMode() override {}
    void viewMenuAboutToShow() override {}
    void toolsMenuAboutToShow() override {}
    void windowMenuAboutToShow() override {}
    void handleProcessForked(const ProcessSet &, const QString &) override {}
    void connectToolSignals() override {}
    void createFileMenu(KyrConfig *) override {}
    void createToolWindowMenu(KyrConfig *) override {}
    void updateGpuControls() override {}
    WelcomePage *createWelcomePage(QWidget *parent) override { return new WelcomePage(this, parent); }
    RunDialog *createRunDialog(QWidget *parent) override
    {
        runDialog = new SessionTestRunDialog(parent);
        return runDialog;
    }
    OptionsDialog *createOptionsDialog(QWidget *) override { return nullptr; }
    CodeEditor *createCodeEditor(const QString &debugPath, const QString &localPath, QWidget *parent) override
    {
        auto *editor = new SessionTestCodeEditor(this, parent);
        editor->open(localPath, debugPath);
        editorManager()->addEditor(editor);
        return editor;
    }
    // Shows the file in a code editor and types `text` at its start.
    CodeEditor *openEdited(const QString &path, const QString &text)
    {
        displayFile(path, path, true);
        CodeEditor *editor = editorManager()->editorForPath(path);
        if (editor)
            editor->textWidget()->textCursor().insertText(text);
        return editor;
    }
    // The local paths of the open documents with unsaved changes.
    QStringList modifiedFiles() const
    {
        QStringList files;
        for (CodeEditor *editor : editorManager()->openEditors())
            if (editor->isModified())
                files << editor->getLocalPath();
        return files;
    }
    bool autoSessionsEnabled() override { return autoSessions; }

    SessionTestRunDialog *runDialog = nullptr;
    int autoStarts = 0;
    int runDialogShown = 0;
    bool autoSessions = false;
};

// Answers every question box that opens with the button and remembers its
// text; any other modal dialog is refused (and counted).
class BoxAnswerer : public QObject
{
    Q_OBJECT

public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer) : m_answer(answer)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::look);
        m_timer.start();
    }
    int answered = 0;
    QString lastText;

private slots:
    void look()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (!box && dialog && dialog->isVisible() && dialog->isModal()) {
                // Any other question is a surprise: it is refused and counted.
                ++answered;
                dialog->reject();
                continue;
            }
            if (!box || !box->isVisible())
                continue;
            ++answered;
            lastText = box->text();
            if (QAbstractButton *button = box->button(m_answer))
                button->click();
            else
                box->reject();
        }
    }

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// Keeps the texts of the logbook's messages.
class SessionTestLog : public OfflineLog
{
    Q_OBJECT

public:
    SessionTestLog() { OfflineSupport::instance()->registerLog(this); }
    ~SessionTestLog() override { OfflineSupport::instance()->removeLog(this); }
    void logMessage(const LogMessage &message) override { texts << message.text(); }
    QString contentsText() const override { return texts.join(QLatin1Char('\n')); }

    QStringList texts;
};

// The world of a session test: the scripted launch side, a temporary home
// with the configuration in it (its shared directory the home), a debugger
// as the current tool and an interactive parser. Torn down with the object.
class SessionTestWorld
{
public:
    SessionTestWorld()
    {
        installScriptedLaunchSide();
        qRegisterMetaType<VSystem2 *>("VSystem2*");
        config = std::make_unique<KyrConfig>(home.path() + QStringLiteral("/system.conf"),
                                             home.path() + QStringLiteral("/user.conf"));
        config->setSharedDirectory(home.path());
        tool.asDebugger();
        MorvaneTool::setCurrent(&tool);
        parser = new SessionTestParser(QStringList{});
        ArgParser::setInstance(parser);
    }
    ~SessionTestWorld()
    {
        MorvaneTool::setCurrent(nullptr);
        ArgParser::setInstance(nullptr);
        config.reset();
    }

    // The backend reports two processes; true once the session is live.
    static bool makeLive(MainGUI &gui)
    {
        QSignalSpy complete(&gui, &MainGUI::sessionStartupComplete);
        ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
        far->playText(QStringLiteral("<response name=\"connection established\"><host path=\"0.1\" "
                                     "names=\"node1\"/><host path=\"0.2\" names=\"node2\"/></response>"));
        far->play(QStringLiteral("init-succeeded-two.xml"), -1, QString());
        if (!TestSupport::waitForSignals(complete))
            return false;
        gui.system()->cancelOutstandingCommands(VProcess::allProcesses());
        return true;
    }
    // Lets the system model's shutdown, once asked for, run to its end
    // through the launch side's steps; true once the model is gone.
    static bool finishModelShutdown(MainGUI &gui)
    {
        ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
        if (!TestSupport::waitUntil([far] { return far->calls.contains(QStringLiteral("shutdown 10")); }))
            return false;
        ScriptedLaunchContextImpl::last()->finishShutdown();
        return TestSupport::waitUntil([&gui] { return !gui.system(); });
    }

    TestSupport::TemporaryHome home;
    std::unique_ptr<KyrConfig> config;
    SampleTool tool{QStringLiteral("kyr")};
    SessionTestParser *parser = nullptr;
};
