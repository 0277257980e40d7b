/*
 * Wraps one TerminalWidget in a dialog and keeps the title in step with the process. The view must
 * be built by setUp before a terminal is attached, since the dialog stores no terminal pointer and
 * asks the view for it.
 */
#include "libs/util-gui/terminalwindow.h"

#include "libs/util-gui/terminal.h"
#include "libs/util-gui/terminalwidget.h"

#include <QVBoxLayout>

TerminalWindow::TerminalWindow(QWidget *parent) : QDialog(parent)
{
    setUp();
}

TerminalWindow::TerminalWindow(Terminal *terminal, QWidget *parent) : QDialog(parent)
{
    setUp();
    setTerminal(terminal);
}

TerminalWindow::~TerminalWindow() = default;

void TerminalWindow::setUp()
{
    m_terminalWidget = new TerminalWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog is held at the view's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_terminalWidget);
}

void TerminalWindow::setTerminal(Terminal *terminal)
{
    // The old terminal has to be fetched before the view is given the new one.
    if (Terminal *old = m_terminalWidget->terminal())
        disconnect(old, nullptr, this, nullptr);
    m_terminalWidget->setTerminal(terminal);
    if (!terminal)
        return;
    connect(terminal, &Terminal::processStarted, this, &QWidget::setWindowTitle);
    connect(terminal, &Terminal::processFinished, this, &TerminalWindow::processFinished);
}

Terminal *TerminalWindow::terminal() const
{
    return m_terminalWidget->terminal();
}

void TerminalWindow::processFinished()
{
    setWindowTitle(windowTitle() + QLatin1Char(' ') + tr("[finished]"));
}

#include "moc_terminalwindow.cpp"
