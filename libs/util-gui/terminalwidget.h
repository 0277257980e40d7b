#pragma once

// The console view of a Terminal: a read-only text edit that shows what the
// attached process writes (line feeds, carriage returns and printable ASCII;
// a carriage return before a line feed or at a line's start starts no line
// of its own; backspace moves back, ESC "[K" cuts to the end of the line,
// the echo of an erased character ("\b \b") erases it, other control bytes
// and escape sequences are dropped), writes the user's keys to the
// terminal as bytes without echoing them (the terminal echoes them back),
// and prints a line when the process starts and when it ends. Escape goes to the window; once
// the process has ended, Return and Enter go there too and typed text is
// dropped. The view follows the output while it stands at its end.
//
// The text is shown in the fixed-pitch font, and the terminal's window is
// as many columns and rows of it as the view holds: set whenever the view
// is shown or resized, so lines wrap at the view's width and the process
// sees that size.

#include "libs/util-gui/kyrutilgui_global.h"
#include "libs/util-gui/terminal.h"

#include <QPointer>
#include <QProcess>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>

class QAction;
class QTextDecoder;

class KYR_UTIL_GUI_EXPORT TerminalWidget : public QTextEdit
{
    Q_OBJECT

public:
    explicit TerminalWidget(QWidget *parent = nullptr);
    explicit TerminalWidget(Terminal *terminal, QWidget *parent = nullptr);
    ~TerminalWidget() override;

    // Attaches the terminal (not owned); null detaches the current one. The
    // shown text stays across changes.
    void setTerminal(Terminal *terminal);
    Terminal *terminal() const { return m_terminal; }
    // Where output goes on, and the cursor mark is drawn.
    QTextCursor outputCursor() const { return m_outputCursor; }

    // Columns x rows of the terminal (80 x 12 without one) in the font.
    QSize sizeHint() const override;
    // 80 x 12 in the font, whatever the terminal's window: that window
    // follows the view, and a view held at it could never shrink again.
    QSize minimumSizeHint() const override;

signals:
    // The user pressed Return (or Enter) in the view.
    void returnPressed();

public slots:
    void windowSizeChanged(int columns, int rows);
    void terminalReadyRead();
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void processStarted(const QString &commandLine);
    void pasteFromClipboard();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setUp();
    // The columns and rows of the font that the viewport holds.
    QSize windowForViewport() const;
    // Gives the terminal the window the view holds, when it is shown.
    void updateTerminalWindow();
    QSize sizeForWindow(int columns, int rows) const;
    // Handles the control byte at `at` and what belongs to it; the index
    // after them, or -1 when the rest must wait for the next read.
    int handleControlBytes(const QByteArray &data, int at);
    void appendBytes(const QByteArray &bytes);
    void appendString(const QString &text);

    QByteArray m_pendingBytes;
    QTextCursor m_outputCursor;
    QPointer<Terminal> m_terminal;
    std::unique_ptr<QTextDecoder> m_decoder;
    QAction *m_pasteAction = nullptr;
    // Whether the view stands at the end of the output, and follows it.
    bool m_followsOutput = true;
    // Whether the last read ended in a carriage return that ended a line.
    bool m_lineEndedByCarriageReturn = false;
};
