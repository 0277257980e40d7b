#include "gui/codeeditorbasewidget.h"

#include "gui/mainwindow.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextBlock>

namespace {

bool isIdentifierModifier(Qt::KeyboardModifiers m)
{
    return m == Qt::ControlModifier || m == Qt::MetaModifier;
}

bool isIdentifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Meta;
}

} // namespace

CodeEditorBaseWidget::CodeEditorBaseWidget(Scrivel::MimeDatabase *database, QWidget *parent)
    : Scrivel::PlainScrivelWidget(database, parent)
{
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

int CodeEditorBaseWidget::positionAt(const QPoint &viewportPos) const
{
    return cursorForPosition(viewportPos).position();
}

void CodeEditorBaseWidget::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && e->modifiers() == Qt::ControlModifier) {
        const QTextCursor c = cursorForPosition(e->pos());
        emit clickRequestJumpToIdentifier(c.blockNumber() + 1, c.position());
        e->accept();
        return;
    }
    Scrivel::PlainScrivelWidget::mousePressEvent(e);
}

void CodeEditorBaseWidget::mouseMoveEvent(QMouseEvent *e)
{
    m_lastMousePosition = positionAt(e->pos());
    if (isIdentifierModifier(e->modifiers()))
        emit updateCursorOnIdentifier(m_lastMousePosition);
    Scrivel::PlainScrivelWidget::mouseMoveEvent(e);
}

void CodeEditorBaseWidget::keyPressEvent(QKeyEvent *e)
{
    if (isIdentifierKey(e->key()) && m_lastMousePosition >= 0)
        emit updateCursorOnIdentifier(m_lastMousePosition);
    Scrivel::PlainScrivelWidget::keyPressEvent(e);
}

void CodeEditorBaseWidget::keyReleaseEvent(QKeyEvent *e)
{
    if (isIdentifierKey(e->key()))
        emit restoreCachedIdentifier();
    Scrivel::PlainScrivelWidget::keyReleaseEvent(e);
}

void CodeEditorBaseWidget::contextMenuEvent(QContextMenuEvent *e)
{
    // The event comes through the viewport, in its coordinates.
    const QTextCursor c = cursorForPosition(e->pos());
    // The menu lives on the main window, as the dialogs do, and goes when
    // it closes.
    auto *menu = new QMenu(MainWindow::instance());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    emit contextMenuRequested(c.blockNumber() + 1, c.position(), menu);
    if (menu->isEmpty())
        delete menu;
    else
        menu->popup(e->globalPos());
}

void CodeEditorBaseWidget::focusInEvent(QFocusEvent *e)
{
    Scrivel::PlainScrivelWidget::focusInEvent(e);
    emit editorGainedFocus(this);
}

#include "moc_codeeditorbasewidget.cpp"
