// Scenes not yet drawn: each does nothing until it is written in the file
// named for what it shows.

#include "debugger/gui/kyrscreenshots.h"

#include <QWidget>

void KyrScreenshots::twoDArrayC()
{
}

void KyrScreenshots::twoDArrayFortran()
{
}

void KyrScreenshots::watchpointsTable()
{
}

void KyrScreenshots::editType()
{
}

void KyrScreenshots::editValue()
{
}

void KyrScreenshots::viewAsVector()
{
}

void KyrScreenshots::expressions()
{
}

void KyrScreenshots::findInFiles()
{
}

void KyrScreenshots::findFilesOrFunctions()
{
}

void KyrScreenshots::focusToolbar()
{
}

void KyrScreenshots::invalidPointerDetails()
{
}

void KyrScreenshots::localsTab()
{
}

void KyrScreenshots::manualLaunch1()
{
}

void KyrScreenshots::mpiRankWarning()
{
}

void KyrScreenshots::psv()
{
}

void KyrScreenshots::runDialogMultiproc()
{
}

void KyrScreenshots::runDialogSingleProc()
{
}

void KyrScreenshots::stackTab()
{
}

void KyrScreenshots::validPointerDetails()
{
}

void KyrScreenshots::welcomeDialog()
{
}

void KyrScreenshots::signalDispositionsDialog()
{
}

void KyrScreenshots::optionsQueue()
{
}

void KyrScreenshots::optionsMpi()
{
}

void KyrScreenshots::optionsEditor()
{
}

void KyrScreenshots::optionsAppearance()
{
}

void KyrScreenshots::optionsTemplateFile()
{
}

void KyrScreenshots::optionsSubmitCommand()
{
}

void KyrScreenshots::remoteConnectionsDialog()
{
}

void KyrScreenshots::remoteLaunchOptions()
{
}

void KyrScreenshots::remoteLaunchCombo()
{
}

void KyrScreenshots::reverseConnectRequest()
{
}

void KyrScreenshots::disassembly()
{
}

void KyrScreenshots::fileEditedBanner()
{
}

void KyrScreenshots::rawCommand()
{
}

void KyrScreenshots::mainWindow()
{
}

void KyrScreenshots::find()
{
}

