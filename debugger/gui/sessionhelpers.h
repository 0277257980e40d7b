#pragma once

// Small session objects of one main GUI: the stopped-processes manager that
// follows which processes stopped, the build manager with its output dock,
// and the exit monitor that watches for the program's end. Their work comes
// with the session dialogs and breakpoints; these forms hold the slots the
// main GUI connects.

#include "common/processset.h"
#include "debugger/gui/breakpoints/monitors/exitmonitor.h"

#include <QDockWidget>
#include <QObject>

class MainGUI;
class QMainWindow;

class StoppedProcsManager : public QObject
{
    Q_OBJECT

public:
    explicit StoppedProcsManager(MainGUI *gui);

    ProcessRankSet stopped() const { return mStopped; }

public slots:
    void procChanged();
    void reportStopped(const ProcessRankSet &ranks);
    void clear();

private:
    ProcessRankSet mStopped;
};

class BuildManager : public QObject
{
    Q_OBJECT

public:
    explicit BuildManager(MainGUI *gui);
};

class BuildOutputDockWidget : public QDockWidget
{
    Q_OBJECT

public:
    BuildOutputDockWidget(QMainWindow *window, QObject *context);

    QObject *buildContext() const { return mContext; }

private:
    QObject *mContext = nullptr;
};

