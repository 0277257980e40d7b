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

void KyrScreenshots::invalidPointerDetails()
{
}

void KyrScreenshots::localsTab()
{
}

void KyrScreenshots::psv()
{
}

void KyrScreenshots::stackTab()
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
