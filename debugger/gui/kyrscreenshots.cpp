/*
 * Passes the constructor's arguments to the base driver and keeps the main controller's pointer.
 */
#include "debugger/gui/kyrscreenshots.h"

#include "debugger/gui/kyrmaingui.h"

KyrScreenshots::KyrScreenshots(QObject *owner, KyrMainGUI *mainGUI, QObject *extra)
    : Screenshots(owner, mainGUI, extra), m_kyrMainGUI(mainGUI)
{
}

KyrScreenshots::~KyrScreenshots() = default;

#include "moc_kyrscreenshots.cpp"
