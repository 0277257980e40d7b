// Scenes not yet drawn: each does nothing until it is written in the file
// named for what it shows.

#include "debugger/gui/kyrscreenshots.h"

#include <QWidget>

void KyrScreenshots::viewAsVector()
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

void KyrScreenshots::manualLaunch1()
{
}

void KyrScreenshots::memoryDebuggerOptions()
{
}

void KyrScreenshots::messageQueues()
{
}

void KyrScreenshots::mpiRankWarning()
{
}

void KyrScreenshots::rocm_psv()
{
}

void KyrScreenshots::runDialogMultiproc()
{
}

void KyrScreenshots::runDialogSingleProc()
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

void KyrScreenshots::logbook()
{
}

void KyrScreenshots::mdaData()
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
