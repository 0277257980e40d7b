#pragma once

// Stands in for a process-dependent view (registers, locals, stacks): it
// shows the view while the current process is stopped and an explanation
// while that process runs, after it finished, or when there is none. The
// debugger's main GUI connects its session and current-process signals to
// the slots of the same names.

#include "gui/disabledpanel.h"

class PlayingProxyWidget : public DisabledPanel
{
    Q_OBJECT

public:
    explicit PlayingProxyWidget(QWidget *parent = nullptr);

    static QString playingText(int rank);
    static QString finishedText(int rank);
    static QString noProcessText();

public slots:
    void currentProcessJustPlayed();
    void currentProcessStopped();
    void currentProcessFinished();
    void noCurrentProcess();
    void processChanged();
    void sessionTerminating();
    void sessionStartupComplete();
};
