#pragma once

// The text widget inside every code editor: the source text widget plus
// the requests of Ctrl-click and Ctrl-hover on identifiers, the context
// menu the editor fills, and the focus-in notice.

#include "editor/plainscrivelwidget.h"

class QMenu;

class CodeEditorBaseWidget : public Scrivel::PlainScrivelWidget
{
    Q_OBJECT

public:
    CodeEditorBaseWidget(Scrivel::MimeDatabase *database, QWidget *parent);

signals:
    // Left button with Ctrl as the only modifier; line 1-based.
    void clickRequestJumpToIdentifier(int line, int pos);
    // Mouse moved with Ctrl or Meta as the only modifier, or that key went
    // down (with the last position under the mouse).
    void updateCursorOnIdentifier(int pos);
    // The Ctrl or Meta key went up.
    void restoreCachedIdentifier();
    // A context-menu request; the menu is run afterwards when not empty.
    void contextMenuRequested(int line, int pos, QMenu *menu);
    void editorGainedFocus(QWidget *widget);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    int positionAt(const QPoint &viewportPos) const;

    int m_lastMousePosition = -1;
};
