#pragma once

// The debugger's main controller inside the main window. The debugger's
// own docks, menus and process groups come with its views; this form gives
// the window what it needs to run: the debugger's start page, its run
// dialog, the Project Files dock and the find-in-files dialog.

#include "gui/maingui.h"

class KyrMainGUI : public MainGUI
{
    Q_OBJECT

public:
    KyrMainGUI(QMainWindow *window, ArgParser *parser, QObject *parent = nullptr);
    ~KyrMainGUI() override;

    void buildMainWindow() override;
    WelcomePage *createWelcomePage(QWidget *parent) override;
    QDialog *createRunDialog(QWidget *parent) override;
};
