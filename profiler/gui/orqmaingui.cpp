#include "profiler/gui/orqmaingui.h"

#include "debugger/gui/kyrrun.h"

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

bool OrqMainGUI::supportsStartOption()
{
    return false;
}

QDialog *OrqMainGUI::createRunDialog(QWidget *parent)
{
    // The profiler's run dialog offers the same operations.
    return new KyrRun(this, parent);
}

void OrqMainGUI::createWorkflow()
{
}

#include "moc_orqmaingui.cpp"
