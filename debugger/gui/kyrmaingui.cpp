#include "debugger/gui/kyrmaingui.h"

#include "config/optionsdialog.h"
#include "debugger/gui/kyrrun.h"
#include "gui/welcomepage.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

KyrMainGUI::KyrMainGUI(QMainWindow *window, ArgParser *parser, QObject *parent) : MainGUI(window, parser, parent)
{
    setObjectName(QStringLiteral("KyrMainGUI"));
}

KyrMainGUI::~KyrMainGUI() = default;

void KyrMainGUI::buildMainWindow()
{
    MainGUI::buildMainWindow();
    createProjectFilesDock();
    createFindInFilesDialog();
}

bool KyrMainGUI::isSessionActive()
{
    return mSessionStarted;
}

QObject *KyrMainGUI::createConfigSummary(int)
{
    return nullptr;
}

void KyrMainGUI::autoStartTool() {}

void KyrMainGUI::showRunDialog()
{
    if (mRunDialog)
        showAndRaise(mRunDialog);
}

void KyrMainGUI::continueInOfflineMode() {}
void KyrMainGUI::viewMenuAboutToShow() {}
void KyrMainGUI::toolsMenuAboutToShow() {}

void KyrMainGUI::windowMenuAboutToShow()
{
    updateWindowMenuActions();
}

void KyrMainGUI::handleProcessForked(const ProcessSet &, const QString &) {}
void KyrMainGUI::connectToolSignals() {}

void KyrMainGUI::createFileMenu(KyrConfig *)
{
    // The debugger's session entries come with its main window.
    mFileMenu = new QMenu(mainWindow());
    mFileMenu->setObjectName(QStringLiteral("FileMenu"));
    mFileMenu->addAction(tr("E&xit"), mainWindow(), &QWidget::close);
    installFileMenu();
}

void KyrMainGUI::createToolWindowMenu(KyrConfig *)
{
    createWindowMenu();
}

void KyrMainGUI::updateGpuControls() {}

WelcomePage *KyrMainGUI::createWelcomePage(QWidget *parent)
{
    return new KyrWelcomePage(this, parent);
}

QDialog *KyrMainGUI::createRunDialog(QWidget *parent)
{
    return new KyrRun(parent);
}

OptionsDialog *KyrMainGUI::createOptionsDialog(QWidget *parent)
{
    return new OptionsDialog(parent);
}

CodeEditor *KyrMainGUI::createCodeEditor(const QString &, const QString &, QWidget *)
{
    return nullptr;
}

#include "moc_kyrmaingui.cpp"
