#include "debugger/gui/sessionhelpers.h"

#include "gui/maingui.h"

#include <QMainWindow>

StoppedProcsManager::StoppedProcsManager(MainGUI *gui) : QObject(gui)
{
    setObjectName(QStringLiteral("StoppedProcsManager"));
}

void StoppedProcsManager::procChanged()
{
}

void StoppedProcsManager::reportStopped(const ProcessRankSet &ranks)
{
    mStopped.unite(ranks);
}

void StoppedProcsManager::clear()
{
    mStopped = ProcessRankSet();
}

BuildManager::BuildManager(MainGUI *gui) : QObject(gui)
{
    setObjectName(QStringLiteral("BuildManager"));
}

BuildOutputDockWidget::BuildOutputDockWidget(QMainWindow *window, QObject *context)
    : QDockWidget(window), mContext(context)
{
    setObjectName(QStringLiteral("BuildOutputDock"));
    setWindowTitle(tr("Build Output"));
}

#include "moc_sessionhelpers.cpp"
