/*
 * Keeps a permanent message page and at most one content page in the stack, and switches between
 * them on request.
 */
#include "gui/disabledpanel.h"

#include <QLabel>

DisabledPanel::DisabledPanel(QWidget *parent) : QStackedWidget(parent), m_label(new QLabel(this))
{
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    addWidget(m_label);
    setCurrentWidget(m_label);
}

void DisabledPanel::setWidget(QWidget *content)
{
    // The guarded pointer is null if the content was deleted elsewhere, in which case there is
    // nothing to remove.
    if (m_content)
        removeWidget(m_content);
    m_content = content;
    if (content)
        addWidget(content);
}

void DisabledPanel::showMessage(const QString &message)
{
    m_label->setText(message);
    setCurrentWidget(m_label);
}

void DisabledPanel::showWidget()
{
    if (m_content)
        setCurrentWidget(m_content);
}

#include "moc_disabledpanel.cpp"
