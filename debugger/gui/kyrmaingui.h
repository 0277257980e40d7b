#pragma once

// The debugger's main controller inside the main window. The debugger's
// own docks, menus and process groups come with its views; this form fills
// the shell's abstract operations with what the window needs to run: the
// File, Tools and Window menus, the start page, the run and options
// dialogs.

#include "gui/maingui.h"

class KyrMainGUI : public MainGUI
{
    Q_OBJECT

public:
    KyrMainGUI(QMainWindow *window, ArgParser *parser, QObject *parent = nullptr);
    ~KyrMainGUI() override;

    bool isSessionActive() override;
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
