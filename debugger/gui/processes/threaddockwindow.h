#pragma once

// The thread dock: the threads of the current process, one button each.

#include <QDockWidget>

class MainGUI;
class QListWidget;
class QMainWindow;

class ThreadDockWindow : public QDockWidget
{
    Q_OBJECT

public:
    ThreadDockWindow(MainGUI *gui, QMainWindow *window);

    QListWidget *threadBar() const { return m_threads; }

public slots:
    // Empties the thread bar.
    void clearThreads();

private:
    MainGUI *m_gui = nullptr;
    QListWidget *m_threads = nullptr;
};
