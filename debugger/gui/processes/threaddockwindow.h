#pragma once

// The thread dock: the thread bar of the current process, without a title
// bar, shown while the focus is on a process or a thread (drawn faded in
// thread focus) and hidden in group focus.

#include "gui/morphable.h"

#include <QDockWidget>

class ThreadGroupWidget;

class ThreadDockWindow : public QDockWidget, public Morphable
{
    Q_OBJECT

public:
    ThreadDockWindow(QObject *mainGui, QWidget *parent);
    ~ThreadDockWindow() override;

    ThreadGroupWidget *threadBar() const { return m_threads; }

    void morphMultiProcess(bool multiProcess) override;
    void morphFocusMode(int mode) override;
    void morphThreadFilter(int filter) override;

public slots:
    // Empties the thread bar.
    void clearThreads();
    void reset();

private slots:
    void autoResize();
    void nomenclatureChanged();

private:
    ThreadGroupWidget *m_threads = nullptr;
};
