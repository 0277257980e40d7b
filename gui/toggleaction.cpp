/*
 * Ties a checkable action to one widget: triggering flips the widget's visibility, while the check
 * mark is read from the widget at construction and in updateChecked.
 */
#include "gui/toggleaction.h"

#include <QWidget>

ToggleAction::ToggleAction(QObject *parent, QWidget *widget, const QString &text, bool enabled)
    : QAction(parent), m_widget(widget)
{
    // Tests for null, not empty: the shorter constructor passes a null text to get the window
    // title.
    setText(text.isNull() && widget ? widget->windowTitle() : text);
    setCheckable(true);
    setChecked(widget && widget->isVisible());
    connect(this, &QAction::triggered, this, &ToggleAction::execute);
    setEnabled(enabled);
}

ToggleAction::ToggleAction(QObject *parent, QWidget *widget, bool enabled)
    : ToggleAction(parent, widget, QString(), enabled)
{
}

void ToggleAction::updateChecked()
{
    setChecked(m_widget && m_widget->isVisible());
}

void ToggleAction::execute()
{
    // The QPointer turns null when the widget is destroyed.
    if (!m_widget)
        return;
    m_widget->setVisible(!m_widget->isVisible());
    if (m_widget->isVisible())
        m_widget->raise();
}

#include "moc_toggleaction.cpp"
