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

void KyrScreenshots::gpuAttachDialog()
{
}

void KyrScreenshots::gpuThreadSelector()
{
}

void KyrScreenshots::gpuRocmDevicesTab()
{
}

void KyrScreenshots::gpuCudaDevicesTab()
{
}

void KyrScreenshots::invalidPointerDetails()
{
}

void KyrScreenshots::localsTab()
{
}

void KyrScreenshots::memoryDebuggerOptions()
{
}

void KyrScreenshots::messageQueues()
{
}

void KyrScreenshots::rocm_psv()
{
}

void KyrScreenshots::psv()
{
}

void KyrScreenshots::stackTab()
{
}

void KyrScreenshots::logbook()
{
}

void KyrScreenshots::mdaData()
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

