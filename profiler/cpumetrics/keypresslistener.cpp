/*
 * Emits both keyPressed signals for a chosen key and stops the event there; other keys and event
 * types pass through. Modifiers are not looked at.
 */
#include "profiler/cpumetrics/keypresslistener.h"

#include <QKeyEvent>

KeyPressListener::KeyPressListener(const QList<int> &keys, QObject *parent)
    : QObject(parent), m_keys(keys.cbegin(), keys.cend())
{
}

bool KeyPressListener::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (m_keys.contains(key)) {
            emit keyPressed();
            emit keyPressed(key);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
