/*
 * Turns mouse, key, focus and menu events of the editor's text into signals for the code editor.
 * Each mouse move stores the text position under the pointer, and a later Ctrl or Meta press
 * reports that position, since a key event carries none. Events used for identifiers are accepted
 * and do not reach the base class.
 */
#include "gui/codeeditorbasewidget.h"

#include "gui/mainwindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QTextBlock>

namespace {

bool isIdentifierModifier(Qt::KeyboardModifiers m)
{
    // An exact comparison, not a bit test: Ctrl with Shift held as well does not count.
    return m == Qt::ControlModifier || m == Qt::MetaModifier;
}

bool isIdentifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Meta;
}

// Pops the top override cursor when there is one, else pushes the I-beam.
void toggleIdentifierCursor()
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    else
        QApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
}

} // namespace

CodeEditorBaseWidget::CodeEditorBaseWidget(Scrivel::MimeDatabase *database, QWidget *parent)
    : Scrivel::PlainScrivelWidget(database, parent)
{
    // Without tracking, moves arrive only while a button is down, and the stored position would go
    // stale.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

void CodeEditorBaseWidget::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && e->modifiers() == Qt::ControlModifier) {
        // Block numbers start at 0, hence the + 1 below; the position is an offset in the whole
        // document.
        const QTextCursor c = cursorForPosition(e->pos());
        emit clickRequestJumpToIdentifier(c.blockNumber() + 1, c.position());
        e->accept();
        return;
    }
    Scrivel::BaseScrivelWidget::mousePressEvent(e);
}

void CodeEditorBaseWidget::mouseMoveEvent(QMouseEvent *e)
{
    // Stored before the modifiers are looked at, so that plain moves count too.
    m_lastMousePosition = cursorForPosition(e->pos()).position();
    if (isIdentifierModifier(e->modifiers())) {
        emit updateCursorOnIdentifier(m_lastMousePosition);
        e->accept();
        return;
    }
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Scrivel::BaseScrivelWidget::mouseMoveEvent(e);
}

void CodeEditorBaseWidget::keyPressEvent(QKeyEvent *e)
{
    if (isIdentifierKey(e->key())) {
        emit updateCursorOnIdentifier(m_lastMousePosition);
        e->accept();
        return;
    }
    toggleIdentifierCursor();
    Scrivel::BaseScrivelWidget::keyPressEvent(e);
}

void CodeEditorBaseWidget::keyReleaseEvent(QKeyEvent *e)
{
    if (isIdentifierKey(e->key())) {
        toggleIdentifierCursor();
        emit restoreCachedIdentifier();
        e->accept();
        return;
    }
    Scrivel::BaseScrivelWidget::keyReleaseEvent(e);
}

void CodeEditorBaseWidget::contextMenuEvent(QContextMenuEvent *e)
{
    // The event comes through the viewport, in its coordinates.
    const QTextCursor c = cursorForPosition(e->pos());
    // The menu lives on the main window, as the dialogs do, and goes when
    // it closes.
    auto *menu = new QMenu(MainWindow::instance());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Slots must be connected directly, because the menu is checked as soon as the signal returns.
    // An empty one is deleted by hand: it is never shown and so never closes.
    emit contextMenuRequested(c.blockNumber() + 1, c.position(), menu);
    if (menu->isEmpty())
        delete menu;
    else
        menu->exec(e->globalPos());
}

void CodeEditorBaseWidget::focusInEvent(QFocusEvent *e)
{
    Scrivel::BaseScrivelWidget::focusInEvent(e);
    emit editorGainedFocus(this);
}

void CodeEditorBaseWidget::dropEvent(QDropEvent *e)
{
    // The text is never changed by a drop.
    e->acceptProposedAction();
}

#include "moc_codeeditorbasewidget.cpp"
