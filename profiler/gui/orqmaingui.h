#pragma once

// The profiler's main controller inside the main window. The profiler's
// own views, menus and workflow come with its main window; this form gives
// the window what it needs to run: the start page, the run dialog, the
// Project Files dock and the find-in-files dialog.

#include "gui/maingui.h"

class OrqMainGUI : public MainGUI
{
    Q_OBJECT

public:
    OrqMainGUI(QMainWindow *window, ArgParser *parser, QObject *parent = nullptr);
    ~OrqMainGUI() override;

    void buildMainWindow() override;
    bool supportsStartOption() override;
    QDialog *createRunDialog(QWidget *parent) override;
    // The profiler's workflow comes with its main window.
    virtual void createWorkflow();
};
