#include "gui/sourceviews/jumpcentring.h"

#include <QAbstractSlider>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

JumpCentring::JumpCentring(QPlainTextEdit *text) : QObject(text), m_text(text)
{
    text->viewport()->installEventFilter(this);
    // The user's scrolling: the scroll bar's own actions (dragging, clicks,
    // the wheel), and any move of the cursor that is not the jump's.
    connect(text->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &JumpCentring::stop);
    connect(text, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!m_centring)
            stop();
    });
}

JumpCentring::~JumpCentring() = default;

void JumpCentring::follow()
{
    m_following = true;
}

bool JumpCentring::eventFilter(QObject *watched, QEvent *event)
{
    // Centred once the view has taken its new size in, after the event.
    if (m_following && !m_pending && event->type() == QEvent::Resize && m_text && watched == m_text->viewport()) {
        m_pending = true;
        QTimer::singleShot(0, this, &JumpCentring::centreAgain);
    }
    return QObject::eventFilter(watched, event);
}

void JumpCentring::centreAgain()
{
    m_pending = false;
    if (!m_following || !m_text)
        return;
    m_centring = true;
    m_text->centerCursor();
    m_centring = false;
}
