#pragma once

// What the tests of the code-view containers and the editor manager share:
// a main GUI with the tool's operations left plain whose code editors are
// the tests' plain ones, and an answerer of the message boxes that open.

#include "codeeditortesting.h"
#include "config/interactivetoolargparser.h"
#include "gui/maingui.h"
#include "gui/sourceviews/editormanager.h"

#include <QAbstractButton>
#include <QMap>
#include <QMessageBox>
#include <QStringList>

class ManagerTestParser : public InteractiveToolArgParser
{
    Q_OBJECT

public:
    ManagerTestParser() : InteractiveToolArgParser(QStringList{QStringLiteral("/inst/libexec/corveth.bin")}, 0)
    {
        postProcess();
    }
    bool isInteractive() const override { return true; }
};

class ManagerTestMainGUI : public MainGUI
{
    Q_OBJECT

public:
    ManagerTestMainGUI(QMainWindow *window, ArgParser *parser, version_control::Manager *manager)
        : MainGUI(window, parser), m_manager(manager)
    {
    }

    bool isSessionActive() override { return sessionActive; }
    ConfigSummary *createConfigSummary(bool) override { return nullptr; }
    void autoStartTool() override {}
    void showRunDialog() override {}
    void continueInOfflineMode() override {}
    void viewMenuAboutToShow() override {}
    void toolsMenuAboutToShow() override {}
    void windowMenuAboutToShow() override {}
    void handleProcessForked(const ProcessSet &, const QString &) override {}
    void connectToolSignals() override {}
    void createFileMenu(KyrConfig *) override {}
    void createToolWindowMenu(KyrConfig *) override {}
    void updateGpuControls() override {}
    WelcomePage *createWelcomePage(QWidget *) override { return nullptr; }
    RunDialog *createRunDialog(QWidget *) override { return nullptr; }
    OptionsDialog *createOptionsDialog(QWidget *) override { return nullptr; }
    CodeEditor *createCodeEditor(const QString &debugPath, const QString &localPath, QWidget *parent) override
    {
        auto *editor = new TestCodeEditor(true, m_manager);
        editor->setParent(parent);
        editor->open(localPath, debugPath);
        created << debugPath;
        if (editorManager())
            editorManager()->addEditor(editor);
        return editor;
    }
    QString extraInfoHtml() override { return infoPage; }
    void connectEditor(CodeEditor *editor) override
    {
        connected << editor;
        if (editorManager())
            MainGUI::connectEditor(editor);
        else if (manager)
            manager->connectEditor(editor);
    }

    // The manager a test made itself, when the window is not built.
    EditorManager *manager = nullptr;
    bool sessionActive = true;
    QString infoPage;
    QStringList created;
    QList<CodeEditor *> connected;

private:
    version_control::Manager *m_manager = nullptr;
};

// Answers each message box that opens by its title (a title without an
// answer is closed) and remembers the titles and texts, in order.
class BoxAnswers
{
public:
    explicit BoxAnswers(QMap<QString, QMessageBox::StandardButton> answers) : m_answers(std::move(answers)) {}

    void run(const std::function<void()> &work)
    {
        answerNextModal(
            [this](QWidget *modal) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                if (!box) {
                    modal->close();
                    return;
                }
                // A box may stay open past a first answer; it is answered
                // again but recorded once.
                if (!box->property("answered").toBool()) {
                    box->setProperty("answered", true);
                    titles << box->windowTitle();
                    texts << box->text();
                }
                QAbstractButton *button = m_answers.contains(box->windowTitle())
                    ? box->button(m_answers.value(box->windowTitle()))
                    : nullptr;
                if (button)
                    button->click();
                else
                    box->close();
            },
            work);
    }

    QStringList titles;
    QStringList texts;

private:
    QMap<QString, QMessageBox::StandardButton> m_answers;
};
