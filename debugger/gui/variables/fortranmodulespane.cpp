#include "debugger/gui/variables/fortranmodulespane.h"

FortranModulesPane::FortranModulesPane(QWidget *parent, MainGUI *gui) : QTreeWidget(parent), m_gui(gui)
{
    setHeaderLabels({tr("Module"), tr("Value")});
}

void FortranModulesPane::getModules(VProcess *)
{
    clear();
}

void FortranModulesPane::updateValueWatcher()
{
    ++m_updateCount;
}
