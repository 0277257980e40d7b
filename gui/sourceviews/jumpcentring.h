#pragma once

// Keeps the line that a jump centred in a text view in the middle while
// the view's size changes after the jump, until the user scrolls or moves
// the cursor. A window system lays a window out again after it has been shown (a tool
// switched back to, a window maximised as it opens): without this the view
// keeps its top line and a viewer that shrank shows lines above the one it
// jumped to, or cuts it off.

#include <QObject>
#include <QPointer>

class QPlainTextEdit;

class JumpCentring : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(JumpCentring)

public:
    // Follows `text`, its parent.
    explicit JumpCentring(QPlainTextEdit *text);
    ~JumpCentring() override;

    // The cursor's line has just been centred: keep it so.
    void follow();
    bool isFollowing() const { return m_following; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stop() { m_following = false; }
    void centreAgain();

    QPointer<QPlainTextEdit> m_text;
    bool m_following = false;
    bool m_centring = false;
    bool m_pending = false;
};
