/*
 * Toggles one current widget out of a map keyed by name. The constructor or setCurrentWidget()
 * picks it, execute() flips its visibility, and updateChecked() brings the check mark back in line
 * with it.
 */
#include "gui/multiwidgettoggleaction.h"

MultiWidgetToggleAction::MultiWidgetToggleAction(QObject *parent, const QMap<QString, QWidget *> &widgets,
                                                 const QString &text, bool enabled)
    : QAction(text, parent), m_widgets(widgets), m_defaultText(text)
{
    connect(this, &QAction::triggered, this, &MultiWidgetToggleAction::execute);
    setCheckable(true);
    setEnabled(enabled);
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
        // A widget inside a hidden parent counts as not visible and is passed over.
        if (it.value() && it.value()->isVisible()) {
            m_current = it.value();
            setText(it.key());
            setChecked(true);
            return;
        }
    }
    setChecked(false);
}

void MultiWidgetToggleAction::setCurrentWidget(const QString &name)
{
    m_current = m_widgets[name];
    setText(name);
}

void MultiWidgetToggleAction::execute()
{
    if (!m_current)
        return;
    m_current->setVisible(!m_current->isVisible());
    // Asked again, because showing a widget whose parent is hidden leaves it invisible.
    if (m_current->isVisible())
        m_current->raise();
}

void MultiWidgetToggleAction::updateChecked()
{
    if (isEnabled()) {
        setChecked(m_current && m_current->isVisible());
        return;
    }
    // The current widget itself is kept while disabled.
    setText(m_defaultText);
    setChecked(false);
}

#include "moc_multiwidgettoggleaction.cpp"
