#pragma once

// The text widget inside every code editor: the source text widget with a
// few event handlers replaced, so that the code editor can fill the
// context menu, jump to an identifier on Ctrl-click, show the hand cursor
// while Ctrl is held over an identifier, and hear when the text gets the
// focus. Drops never change the text.
//
// The application's override-cursor stack is shared with the code editor:
// it pushes the hand cursor on updateCursorOnIdentifier; releasing Ctrl,
// typing or moving the mouse without Ctrl pops it here.

#include "editor/plainscrivelwidget.h"

class QMenu;

class CodeEditorBaseWidget : public Scrivel::PlainScrivelWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(CodeEditorBaseWidget)

public:
    CodeEditorBaseWidget(Scrivel::MimeDatabase *database, QWidget *parent);

    int lastMousePosition() const { return m_lastMousePosition; }

signals:
    // Left button with Ctrl as the only modifier; line 1-based.
    void clickRequestJumpToIdentifier(int line, int pos);
    // The mouse moved with Ctrl or Meta as the only modifier, or that key
    // went down (with the last position under the mouse).
    void updateCursorOnIdentifier(int pos);
    // The Ctrl or Meta key went up.
    void restoreCachedIdentifier();
    // A context-menu request; the menu is run afterwards when not empty.
    void contextMenuRequested(int line, int pos, QMenu *contextMenu);
    void editorGainedFocus(QWidget *widget);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    // Before the first move over the text, a Ctrl press reports the start
    // of the document.
    int m_lastMousePosition = 0;
};
