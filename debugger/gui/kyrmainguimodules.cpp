// The Fortran modules answers of the debugger window.

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/variables/fortranmodulespane.h"
#include "gui/featuredockwidget.h"
#include "gui/mainwindow.h"

// Answers about Fortran modules go to the pane only while a session runs and the pane exists; the
// list of names comes through here, one module's contents through receiveModuleInfo().
void KyrMainGUI::receiveModules(const QStringList &modules, int generation)
{
    if (!isSessionRunning() || !mFortranModulesPane)
        return;
    mFortranModulesPane->populateModules(modules, generation);
    // An empty list still reaches the pane, but neither marks modules as available nor brings up
    // the dock.
    if (modules.isEmpty())
        return;
    mFortranModulesAvailable = true;
    if (MainWindow *window = shellWindow())
        window->setWidgetVisible(mModulesDock, true);
    else if (mModulesDock)
        mModulesDock->setVisible(true);
}

void KyrMainGUI::receiveModuleInfo(const QString &module, const QStringList &procedures,
                                   const QStringList &variables, int generation)
{
    if (isSessionRunning() && mFortranModulesPane)
        mFortranModulesPane->fillModule(module, procedures, variables, generation);
}
