#include "debugger/gui/kyrmaingui.h"

#include "debugger/gui/kyrrun.h"
#include "gui/welcomepage.h"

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

WelcomePage *KyrMainGUI::createWelcomePage(QWidget *parent)
{
    return new KyrWelcomePage(this, parent);
}

QDialog *KyrMainGUI::createRunDialog(QWidget *parent)
{
    return new KyrRun(parent);
}

#include "moc_kyrmaingui.cpp"
