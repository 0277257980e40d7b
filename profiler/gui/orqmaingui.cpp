#include "profiler/gui/orqmaingui.h"

#include "config/optionsdialog.h"
#include "debugger/gui/kyrrun.h"
#include "gui/welcomepage.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

OrqMainGUI::OrqMainGUI(QMainWindow *window, ArgParser *parser, QObject *parent) : MainGUI(window, parser, parent)
{
    setObjectName(QStringLiteral("OrqMainGUI"));
}

OrqMainGUI::~OrqMainGUI() = default;

void OrqMainGUI::buildMainWindow()
{
    MainGUI::buildMainWindow();
    createProjectFilesDock();
    createFindInFilesDialog();
}

bool OrqMainGUI::isSessionActive()
{
    return mSessionStarted;
}

bool OrqMainGUI::supportsStartOption()
{
    return false;
}

void OrqMainGUI::createWorkflow() {}

QObject *OrqMainGUI::createConfigSummary(int)
{
    return nullptr;
}

void OrqMainGUI::autoStartTool() {}

void OrqMainGUI::showRunDialog()
{
    if (mRunDialog)
        showAndRaise(mRunDialog);
}

void OrqMainGUI::continueInOfflineMode() {}
void OrqMainGUI::viewMenuAboutToShow() {}
void OrqMainGUI::toolsMenuAboutToShow() {}

void OrqMainGUI::windowMenuAboutToShow()
{
    updateWindowMenuActions();
}

void OrqMainGUI::handleProcessForked(const ProcessSet &, const QString &) {}
void OrqMainGUI::connectToolSignals() {}

void OrqMainGUI::createFileMenu(KyrConfig *)
{
    // The profiler's entries come with its main window.
    mFileMenu = new QMenu(mainWindow());
    mFileMenu->setObjectName(QStringLiteral("FileMenu"));
    mFileMenu->addAction(tr("E&xit"), mainWindow(), &QWidget::close);
    installFileMenu();
}

void OrqMainGUI::createToolWindowMenu(KyrConfig *)
{
    createWindowMenu();
}

void OrqMainGUI::updateGpuControls() {}

WelcomePage *OrqMainGUI::createWelcomePage(QWidget *parent)
{
    return new WelcomePage(this, parent);
}

QDialog *OrqMainGUI::createRunDialog(QWidget *parent)
{
    return new KyrRun(parent);
}

OptionsDialog *OrqMainGUI::createOptionsDialog(QWidget *parent)
{
    return new OptionsDialog(parent);
}

CodeEditor *OrqMainGUI::createCodeEditor(const QString &, const QString &, QWidget *)
{
    return nullptr;
}

#include "moc_orqmaingui.cpp"
