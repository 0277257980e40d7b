#pragma once

// A small window holding one console view; its title shows the command line
// of the process and "[finished]" once the process has ended.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QDialog>

class Terminal;
class TerminalWidget;

class KYR_UTIL_GUI_EXPORT TerminalWindow : public QDialog
{
    Q_OBJECT

public:
    explicit TerminalWindow(QWidget *parent = nullptr);
    explicit TerminalWindow(Terminal *terminal, QWidget *parent = nullptr);
    ~TerminalWindow() override;

    void setTerminal(Terminal *terminal);
    Terminal *terminal() const;
    TerminalWidget *terminalWidget() const { return m_terminalWidget; }

private slots:
    void processFinished();

private:
    void setUp();

    TerminalWidget *m_terminalWidget = nullptr;
};
