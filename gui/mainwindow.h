#pragma once

// The one main window of the front end. It hosts the current tool's main
// GUI and is the parent of the front end's dialogs.

#include <QMainWindow>

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Created on first use (GUI thread); null once it has been destroyed.
    static MainWindow *instance();
    // The window while it exists, without creating it.
    static MainWindow *existingInstance();
    ~MainWindow() override;

private:
    MainWindow();
};
