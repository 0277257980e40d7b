#include "gui/vcs/kyrversioncontrolmanager.h"

KyrVersionControlManager::KyrVersionControlManager(Portal *portal, MainGUI *gui, QWidget *window,
                                                   VariablesPerLineHash *variablesPerLine,
                                                   ProjectFilesIndex *projectFilesIndex)
    : version_control::Manager(portal, gui, window), mVariablesPerLine(variablesPerLine),
      mProjectFilesIndex(projectFilesIndex)
{
}

void KyrVersionControlManager::onSessionStartupComplete() {}
