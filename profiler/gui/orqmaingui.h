#pragma once

// The profiler's main controller inside the main window. The profiler's
// own views, menus and workflow come with its main window; this form fills
// the shell's abstract operations with what the window needs to run: the
// File and Window menus, the start page, the run and options dialogs.

#include "gui/maingui.h"

class OrqMainGUI : public MainGUI
{
    Q_OBJECT

public:
    OrqMainGUI(QMainWindow *window, ArgParser *parser, QObject *parent = nullptr);
    ~OrqMainGUI() override;

    bool isSessionActive() override;
    bool supportsStartOption() override;
    // The profiler's workflow comes with its main window.
    virtual void createWorkflow();
    QObject *createConfigSummary(int kind) override;
    void autoStartTool() override;
    void showRunDialog() override;
    void continueInOfflineMode() override;
    void viewMenuAboutToShow() override;
    void toolsMenuAboutToShow() override;
    void windowMenuAboutToShow() override;
    void handleProcessForked(const ProcessSet &pset, const QString &message) override;
    void connectToolSignals() override;
    void createFileMenu(KyrConfig *config) override;
    void createToolWindowMenu(KyrConfig *config) override;
    void updateGpuControls() override;
    WelcomePage *createWelcomePage(QWidget *parent) override;
    QDialog *createRunDialog(QWidget *parent) override;
    OptionsDialog *createOptionsDialog(QWidget *parent) override;
    CodeEditor *createCodeEditor(const QString &debugPath, const QString &localPath, QWidget *parent) override;
    void buildMainWindow() override;
};
