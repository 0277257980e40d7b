#pragma once

// The scope objects of the documentation scenes. Each one switches a piece
// of the debugger's window or configuration into the look of a running
// session when it is made and puts the old state back when it ends; a
// scene ends them in the reverse order of making them, so an error that
// leaves the scene unwinds them the same way.

#include "debugger/gui/kyrscreenshots.h"
#include "gui/playingproxywidget.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class KyrMainGUI;
class ProjectFilesIndex;
class QDockWidget;

namespace ScreenshotGuards {
// The process-dependent view's stand-in that the dock holds (null for no
// dock); a scene error naming the dock when it holds something else.
PlayingProxyWidget *playingProxyOf(QDockWidget *dock);
// Rebuilds the index of the source files and waits for all its tasks
// without the progress dialog of ProjectFilesIndex::waitForTask: no image
// shows it, and on an X server without a window manager a modal window
// closed a few milliseconds after it opened gets Qt's focus request after
// it is gone, which X answers with a BadMatch error on the console.
void rebuildIndexAndWait(ProjectFilesIndex *index);
} // namespace ScreenshotGuards

class KyrScreenshots::WidgetEnabler
{
    Q_DISABLE_COPY(WidgetEnabler)

public:
    // Sets the widget's enabled state to `enable` and, when the widget is a
    // process-dependent view's stand-in, has it show its view; its end puts
    // the stand-in's message back.
    WidgetEnabler(QWidget *widget, bool enable);
    ~WidgetEnabler();

private:
    QPointer<QWidget> m_widget;
    bool m_wasEnabled = false;
};

class KyrScreenshots::WidgetDisabler : public KyrScreenshots::WidgetEnabler
{
    Q_DISABLE_COPY(WidgetDisabler)

public:
    WidgetDisabler(QWidget *widget, bool disable) : WidgetEnabler(widget, !disable) {}
    virtual ~WidgetDisabler() = default;
};

// The main GUI's session flag set for as long as the object lives.
class KyrScreenshots::SessionActive
{
    Q_DISABLE_COPY(SessionActive)

public:
    explicit SessionActive(MainGUI *gui);
    ~SessionActive();

private:
    QPointer<MainGUI> m_gui;
    bool m_wasActive = false;
};

// The docks and views of a session enabled, the group dock's controls
// switched on, and the playing docks showing their content.
class KyrScreenshots::SessionWidgetsEnabled
{
    Q_DISABLE_COPY(SessionWidgetsEnabled)

public:
    explicit SessionWidgetsEnabled(KyrMainGUI *gui);
    ~SessionWidgetsEnabled();

private:
    QPointer<KyrMainGUI> m_gui;
    std::vector<std::unique_ptr<WidgetEnabler>> m_enablers;
    // The stand-ins of the Current Line(s), Locals and Current Stack docks.
    QList<QPointer<PlayingProxyWidget>> m_playing;
    bool m_groupDockWasEnabled = false;
};

// The focus mode (0 group, 1 process, 2 thread).
class KyrScreenshots::FocusModeSet
{
    Q_DISABLE_COPY(FocusModeSet)

public:
    explicit FocusModeSet(int mode);
    ~FocusModeSet();

private:
    int m_oldMode = 0;
};

// The current process of the group of all processes.
class KyrScreenshots::CurrentProcessSet
{
    Q_DISABLE_COPY(CurrentProcessSet)

public:
    CurrentProcessSet(KyrMainGUI *gui, int processIndex);
    ~CurrentProcessSet();

private:
    int m_oldRank = -1;
    bool m_set = false;
};

// A node list naming only "localhost", on the portal's side, in place of
// the configured one.
class KyrScreenshots::TemporaryNodeList
{
    Q_DISABLE_COPY(TemporaryNodeList)

public:
    TemporaryNodeList();
    ~TemporaryNodeList();

    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    QString m_oldNodeList;
};
