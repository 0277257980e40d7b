#pragma once

// The debugger's main controller inside the main window. The window's
// docks, menus and process groups come with the debugger's views; this form
// is the controller the start-up creates and the shutdown deletes.

#include "gui/maingui.h"

class KyrMainGUI : public MainGUI
{
    Q_OBJECT

public:
    KyrMainGUI(QMainWindow *window, ArgParser *parser, QObject *parent = nullptr);
    ~KyrMainGUI() override;
};
