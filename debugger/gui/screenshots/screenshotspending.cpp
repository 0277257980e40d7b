// Scenes not yet drawn: each does nothing until it is written in the file
// named for what it shows.

#include "debugger/gui/kyrscreenshots.h"

#include <QWidget>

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

void KyrScreenshots::memoryDebuggerOptions()
{
}

void KyrScreenshots::messageQueues()
{
}

void KyrScreenshots::rocm_psv()
{
}

void KyrScreenshots::logbook()
{
}

void KyrScreenshots::mdaData()
{
}
