/*
 * Shows coloured text paragraphs in a read-only editor. The named append methods differ only in
 * the colour they hand to appendColoured, which sets the current character format and then
 * appends. Clearing is reached through the extra entry of the context menu.
 */
#include "gui/sourceviews/simpleviewer.h"

#include "config/sharedhelpers.h"

#include <QContextMenuEvent>
#include <QMenu>

SimpleViewer::SimpleViewer(QWidget *parent) : QPlainTextEdit(tr("Build Output Viewer"), parent)
{
    setObjectName(QStringLiteral("Build Output Viewer"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setWordWrapMode(QTextOption::NoWrap);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Once the limit is reached, the document drops blocks from the top by itself, so the append
    // methods need no trimming.
    document()->setMaximumBlockCount(maximumParagraphs());
    setFont(fixedWidthFont());
    show();
}

void SimpleViewer::clear()
{
    QPlainTextEdit::clear();
}

bool SimpleViewer::appendColoured(const QString &text, const QColor &colour)
{
    // Starts from the current format so that only the colour changes; the new format stays set
    // until the next append.
    QTextCharFormat format = currentCharFormat();
    format.setForeground(QBrush(colour, Qt::SolidPattern));
    setCurrentCharFormat(format);
    appendPlainText(text);
    return true;
}

bool SimpleViewer::appendHighlighted(const QString &text)
{
    return appendColoured(text, QColor(255, 0, 0));
}

bool SimpleViewer::appendSuccess(const QString &text)
{
    return appendColoured(text, QColor(48, 145, 41));
}

bool SimpleViewer::appendError(const QString &text)
{
    return appendColoured(text, QColor(176, 16, 16));
}

bool SimpleViewer::appendOutput(const QString &text)
{
    return appendColoured(text, QColor(32, 32, 32));
}

void SimpleViewer::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->addSeparator();
    menu->addAction(tr("C&lear"), this, &SimpleViewer::clear, QKeySequence());
    // popup() returns at once and a new menu is built for each event, so the menu has to delete
    // itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
