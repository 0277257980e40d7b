/*
 * Shows a terminal's output in a text edit and sends the user's keys back as bytes. On readyRead,
 * terminalReadyRead cuts the data into runs of plain characters, which are decoded and inserted at
 * m_outputCursor, and control bytes, which handleControlBytes applies at that same cursor. The
 * lines for a process's start and end are inserted there too. Sizes go from the view to the
 * terminal and back: a resize or show sets the terminal's window, and its windowSizeChanged signal
 * then sets the wrap column here.
 */
#include "libs/util-gui/terminalwidget.h"

#include "libs/util-gui/terminal.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextDecoder>
#include <QTextLayout>
#include <QtMath>

namespace {

// The platform's fixed-pitch font, or where it gives none (the offscreen
// platform gives its ordinary font) the one fontconfig names "Monospace",
// at the size of the ordinary font.
QFont terminalFont(const QFont &ordinary)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFont(QStringLiteral("Monospace"));
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    // A font sized in pixels reports a point size of -1; the fixed-pitch font then keeps its own
    // size.
    if (ordinary.pointSizeF() > 0)
        font.setPointSizeF(ordinary.pointSizeF());
    return font;
}

} // namespace

TerminalWidget::TerminalWidget(QWidget *parent) : QTextEdit(parent)
{
    setUp();
}

TerminalWidget::TerminalWidget(Terminal *terminal, QWidget *parent) : QTextEdit(parent)
{
    setUp();
    setTerminal(terminal);
}

TerminalWidget::~TerminalWidget() = default;

void TerminalWidget::setUp()
{
    // Lines break at a fixed column, even inside a word, as on a terminal; 80 columns hold until a
    // terminal brings its own count.
    setWordWrapMode(QTextOption::WrapAnywhere);
    setLineWrapMode(QTextEdit::FixedColumnWidth);
    setLineWrapColumnOrWidth(80);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that came and went would change the viewport's width, and with it the
    // terminal's column count, while output arrives.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setReadOnly(true);
    setFont(terminalFont(font()));
    setCursorWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')));
    setWindowTitle(tr("Terminal"));
    m_decoder.reset(QTextCodec::codecForLocale()->makeDecoder());
    // Separate from textCursor(), so selecting text with the mouse does not move the place where
    // output goes on.
    m_outputCursor = QTextCursor(document());
    m_pasteAction = new QAction(tr("&Paste"), this);
    m_pasteAction->setShortcuts(QKeySequence::Paste);
    connect(m_pasteAction, &QAction::triggered, this, &TerminalWidget::pasteFromClipboard);
    // The view stays at the end of the output while it stands there: as
    // output comes, and as the view is resized or laid out again.
    QScrollBar *bar = verticalScrollBar();
    // One step short of the end still counts as the end: with a maximum of 100, the value 99
    // follows the output and 98 does not.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { m_followsOutput = value + 1 >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_followsOutput)
            bar->setValue(maximum);
    });
}

void TerminalWidget::setTerminal(Terminal *terminal)
{
    // Without this, attaching the same terminal again would connect each signal twice, and the
    // start and end lines would be printed twice.
    if (m_terminal)
        disconnect(m_terminal, nullptr, this, nullptr);
    m_terminal = terminal;
    if (!terminal)
        return;
    connect(terminal, &Terminal::windowSizeChanged, this, &TerminalWidget::windowSizeChanged);
    connect(terminal, &QIODevice::readyRead, this, &TerminalWidget::terminalReadyRead);
    connect(terminal, &Terminal::processStarted, this, &TerminalWidget::processStarted);
    connect(terminal, &Terminal::processFinished, this, &TerminalWidget::processFinished);
    // Done apart from updateTerminalWindow, which does nothing for a hidden view and sends no
    // signal when the sizes already agree; the wrap column must be right in those cases too.
    windowSizeChanged(terminal->columns(), terminal->rows());
    updateTerminalWindow();
}

QSize TerminalWidget::windowForViewport() const
{
    // The layout places characters at their fractional advances.
    const qreal margin = document()->documentMargin();
    const QFontMetricsF metrics(font());
    const qreal charWidth = qMax<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    const qreal lineHeight = qMax<qreal>(1, metrics.height());
    // The cast drops a partial column: a viewport 500 wide with a margin of 4 and characters 8
    // wide gives 492 / 8 = 61.5, so 61 columns. A viewport smaller than its margins still yields 1
    // x 1 below.
    const int columns = int((viewport()->width() - 2 * margin) / charWidth);
    const int rows = int((viewport()->height() - 2 * margin) / lineHeight);
    return QSize(qMax(1, columns), qMax(1, rows));
}

void TerminalWidget::updateTerminalWindow()
{
    // A hidden view may not have its final size yet; showEvent calls this again once it does.
    if (!m_terminal || !isVisible())
        return;
    const QSize window = windowForViewport();
    // The comparison also stops a loop: setWindowSize signals back to windowSizeChanged, whose
    // updateGeometry can lead to another resize and so to this method.
    if (window != QSize(m_terminal->columns(), m_terminal->rows()))
        m_terminal->setWindowSize(window.width(), window.height());
}

void TerminalWidget::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    updateTerminalWindow();
}

void TerminalWidget::showEvent(QShowEvent *event)
{
    QTextEdit::showEvent(event);
    updateTerminalWindow();
}

void TerminalWidget::windowSizeChanged(int columns, int rows)
{
    Q_UNUSED(rows);
    setLineWrapColumnOrWidth(columns);
    // sizeHint depends on the terminal's window, so the layout around the view has to ask for it
    // again.
    updateGeometry();
}

void TerminalWidget::terminalReadyRead()
{
    if (!m_terminal)
        return;
    // An escape sequence cut off by the end of the last read is completed here: a held ESC
    // followed by "[K" is handled as one sequence.
    const QByteArray data = m_pendingBytes + m_terminal->readAll();
    m_pendingBytes.clear();
    int i = 0;
    // The line feed of a carriage return and line feed that two reads split.
    if (m_lineEndedByCarriageReturn && data.startsWith('\n'))
        i = 1;
    m_lineEndedByCarriageReturn = false;
    int runStart = i;
    const int size = data.size();
    while (i < size) {
        const uchar c = uchar(data.at(i));
        // Line feeds and printable ASCII gather in a run. Every other byte, including those from
        // 0x80 up, goes to handleControlBytes, which skips the ones it has no case for.
        if (c == '\n' || (c >= 0x20 && c <= 0x7e)) {
            ++i;
            continue;
        }
        // The run must be inserted before the control byte is handled, because that byte acts at
        // the cursor the run leaves behind.
        appendBytes(data.mid(runStart, i - runStart));
        const int next = handleControlBytes(data, i);
        // Only the unfinished sequence is kept; the text before it has just been inserted and is
        // not shown again.
        if (next < 0) {
            m_pendingBytes = data.mid(i);
            return;
        }
        i = runStart = next;
    }
    appendBytes(data.mid(runStart));
}

int TerminalWidget::handleControlBytes(const QByteArray &data, int at)
{
    const int size = data.size();
    const uchar c = uchar(data.at(at));
    if (c == '\r') {
        // A carriage return before a line feed, or at the start of a line
        // (as a client writes it before a prompt), starts no line of its
        // own; one inside a line ends it.
        if ((at + 1 < size && data.at(at + 1) == '\n') || m_outputCursor.atBlockStart())
            return at + 1;
        appendString(QStringLiteral("\n"));
        // Remembers that a line feed opening the next read belongs to this line end: "abc\r"
        // followed by "\nxyz" gives one line break, not two.
        m_lineEndedByCarriageReturn = at + 1 == size;
        return at + 1;
    }
    // Tested before the single backspace below. Taken byte by byte, this echo after "ab" would
    // move left, insert a blank and move left again, leaving "a b" instead of "a".
    if (data.mid(at, 3) == "\b \b") {
        // The terminal's echo of an erased character.
        m_outputCursor.deletePreviousChar();
        return at + 3;
    }
    if (c == 0x08 || c == 0x7f) {
        m_outputCursor.movePosition(QTextCursor::Left);
        return at + 1;
    }
    if (c != 0x1b)
        return at + 1;
    if (at + 1 >= size)
        return -1;
    if (data.at(at + 1) != '[')
        return at + 2;
    if (at + 2 >= size)
        return -1;
    if (data.at(at + 2) == 'K') {
        // The selection is made on a copy, because text inserted through a cursor that has a
        // selection replaces it.
        QTextCursor cut = m_outputCursor;
        cut.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
    return at + 3;
}

void TerminalWidget::appendBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const QString text = m_decoder->toUnicode(bytes);
    if (!text.isEmpty())
        appendString(text);
}

void TerminalWidget::appendString(const QString &text)
{
    m_outputCursor.beginEditBlock();
    m_outputCursor.insertText(text);
    m_outputCursor.endEditBlock();
}

void TerminalWidget::processStarted(const QString &commandLine)
{
    appendString(commandLine + QLatin1Char('\n'));
}

void TerminalWidget::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // The leading line feed puts the note on a line of its own even when the output stopped in the
    // middle of one.
    if (exitStatus == QProcess::NormalExit)
        appendString(QLatin1Char('\n') + tr("[process exited with exit code %1]").arg(exitCode) + QLatin1Char('\n'));
    else
        appendString(QLatin1Char('\n') + tr("[process exited abnormally]") + QLatin1Char('\n'));
}

void TerminalWidget::pasteFromClipboard()
{
    if (m_terminal)
        m_terminal->write(QApplication::clipboard()->text().toUtf8());
}

void TerminalWidget::keyPressEvent(QKeyEvent *event)
{
    if (!m_terminal) {
        event->ignore();
        return;
    }
    // Caught before the base class, which pastes nothing into a read-only edit. The text goes to
    // the terminal and appears here only if it is echoed.
    if (event->matches(QKeySequence::Paste)) {
        pasteFromClipboard();
        return;
    }
    // On macOS Qt reports the Control key as MetaModifier, so Control+C sends the interrupt byte
    // there while Command+C copies. Where Ctrl+C is the copy shortcut, it is handled below.
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::MetaModifier) {
        m_terminal->write(QByteArray(1, '\x03'));
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)
        || event->matches(QKeySequence::Cut)) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    // Escape belongs to the window the view is in (a dialog closes on it),
    // not to the program, which only asks for typed answers.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    // Once the process has ended nothing reads the keys: their text is
    // dropped, and the keys without text go on to the window, as do Return
    // and Enter, which press the window's default button.
    if (!m_terminal->hasRunningProcess()) {
        if (event->text().isEmpty() || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->ignore();
        return;
    }
    if (event->text().isEmpty())
        return;
    QByteArray bytes = event->text().toLocal8Bit();
    // Return carries "\r" as its text and is sent as a line feed; Enter on the keypad is
    // recognised by its key, whatever its text.
    if (bytes == "\r" || (event->key() == Qt::Key_Enter && (event->modifiers() & Qt::KeypadModifier)))
        bytes = "\n";
    // Emitted before the write, so directly connected slots run before the line feed leaves.
    if (bytes == "\n")
        emit returnPressed();
    // Backspace is sent as DEL (0x7f), the usual erase character of a terminal, rather than as its
    // own text.
    if (event->key() == Qt::Key_Backspace)
        bytes = QByteArray(1, '\x7f');
    m_terminal->write(bytes);
}

void TerminalWidget::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    const QTextBlock block = m_outputCursor.block();
    const QTextLayout *layout = block.layout();
    if (!layout)
        return;
    QPainter painter(viewport());
    // From here on the painter takes document coordinates, so the mark scrolls with the text.
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // The layout draws at its own place in the document: it is given only
    // the offset of the frame it lies in.
    const QPointF frame = document()->documentLayout()->blockBoundingRect(block).topLeft() - layout->position();
    layout->drawCursor(&painter, frame, m_outputCursor.positionInBlock(), cursorWidth());
}

void TerminalWidget::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    const QList<QAction *> actions = menu->actions();
    QAction *before = actions.isEmpty() ? nullptr : actions.first();
    const QString copy = tr("Copy");
    // Searched from the end, so Paste follows the last entry that mentions Copy. If that entry
    // closes the menu, before is null and insertAction appends; with no such entry, Paste comes
    // first.
    for (int i = actions.size() - 1; i >= 0; --i) {
        if (actions.at(i)->text().contains(copy)) {
            before = i + 1 < actions.size() ? actions.at(i + 1) : nullptr;
            break;
        }
    }
    menu->insertAction(before, m_pasteAction);
    menu->exec(event->globalPos());
    // The action is a child of the view and is used again for the next menu; only the menu is
    // deleted.
    menu->removeAction(m_pasteAction);
    delete menu;
}

QSize TerminalWidget::sizeForWindow(int columns, int rows) const
{
    // The style or a style sheet may still change the font, which is measured below.
    ensurePolished();
    const int margin = int(document()->documentMargin());
    const QFontMetricsF metrics(font());
    int frame = 2 * frameWidth();
    if (frameStyle() != QFrame::NoFrame
        && style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this))
        frame += style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this);
    // The reverse of windowForViewport, rounded up so that no column is lost: 80 characters 7.23
    // wide need 578.4, and 579 still holds 80 where 578 would hold 79.
    const int width = verticalScrollBar()->sizeHint().width() + frame + 2 * margin
        + qCeil(columns * metrics.horizontalAdvance(QLatin1Char('M')));
    const int height = frame + 2 * margin + qCeil(rows * metrics.height());
    return QSize(width, height);
}

QSize TerminalWidget::minimumSizeHint() const
{
    return sizeForWindow(80, 12);
}

QSize TerminalWidget::sizeHint() const
{
    return m_terminal ? sizeForWindow(m_terminal->columns(), m_terminal->rows()) : sizeForWindow(80, 12);
}

#include "moc_terminalwidget.cpp"
