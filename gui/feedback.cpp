/*
 * Keeps the warnings as a list with at most one entry per key and reports through changed()
 * whether it is empty. Bound widgets take that flag directly as their enabled state.
 */
#include "gui/feedback.h"

#include <QWidget>

Feedback::Feedback(QObject *parent) : QObject(parent) {}

int Feedback::indexOf(const QString &key) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).first == key)
            return i;
    }
    return -1;
}

bool Feedback::setWarning(const QString &key, bool active, const QString &message)
{
    int index = indexOf(key);
    // An active warning with unchanged text skips both the removal and the append. With A and B
    // standing, a new text for A gives the order B, A.
    if (index >= 0 && !(active && m_entries.at(index).second == message)) {
        m_entries.removeAt(index);
        index = -1;
    }
    if (active && index < 0)
        m_entries.append(qMakePair(key, message));
    emit changed(m_entries.isEmpty());
    return active;
}

void Feedback::removeWarning(const QString &key)
{
    const int index = indexOf(key);
    if (index < 0)
        return;
    m_entries.removeAt(index);
    emit changed(m_entries.isEmpty());
}

void Feedback::bindEnabled(QWidget *widget)
{
    // Set once by hand, since the signal reports later changes only.
    widget->setEnabled(m_entries.isEmpty());
    connect(this, &Feedback::changed, widget, &QWidget::setEnabled);
}

#include "moc_feedback.cpp"
