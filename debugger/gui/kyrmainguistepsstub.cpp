// Empty building steps until the docks that fill them exist.

#include "debugger/gui/kyrmaingui.h"

// Gives the building steps and dock queries of the main window bodies that keep no state. The void
// steps return at once, so their order among themselves does not matter, and the queries answer
// with a null pointer or false. A caller of these widget queries therefore has to test the result
// before using it.
void KyrMainGUI::createProcessDetails() {}
void KyrMainGUI::createFortranModulesDock() {}
void KyrMainGUI::createBreakpointWatchers() {}
void KyrMainGUI::createStackAndVariableDocks() {}
void KyrMainGUI::createRegistersDock() {}
void KyrMainGUI::createGpuDeviceDock() {}
void KyrMainGUI::createEvaluateDock() {}
void KyrMainGUI::createBreakpointDocks() {}
void KyrMainGUI::createProcessGroupDock() {}
void KyrMainGUI::createCPCActor() {}
void KyrMainGUI::createParallelStackViewDock() {}
void KyrMainGUI::createThreadDocks() {}
void KyrMainGUI::createTracepointDocks() {}
void KyrMainGUI::createLogbookDock() {}
void KyrMainGUI::createMessageQueueSystem() {}
void KyrMainGUI::createRawCommand() {}
void KyrMainGUI::connectDockSystemSignals() {}
void KyrMainGUI::clearThreadDock() {}
void KyrMainGUI::highlightGroup(const QString &) {}
bool KyrMainGUI::groupDockAssemblyMode() const { return false; }
void KyrMainGUI::toggleGroupFocusControls(bool) {}
// Null here means there is no such menu or widget, so it must not be dereferenced; this holds for
// the pointer queries below as well.
QMenu *KyrMainGUI::processControlMenu() const { return nullptr; }
QWidget *KyrMainGUI::groupDockWidget() const { return nullptr; }
QWidget *KyrMainGUI::threadDockWidget() const { return nullptr; }
QWidget *KyrMainGUI::gpuThreadDockWidget() const { return nullptr; }
QWidget *KyrMainGUI::kernelProgressWidget() const { return nullptr; }
QWidget *KyrMainGUI::rawCommandWidget() const { return nullptr; }
QWidget *KyrMainGUI::localsViewWidget() const { return nullptr; }
QWidget *KyrMainGUI::currentLineViewWidget() const { return nullptr; }
