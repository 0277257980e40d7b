#include "debugger/gui/variables/variableviewcontainer.h"

#include <QLabel>
#include <QVBoxLayout>

VariableViewContainer::VariableViewContainer(QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_label(new QLabel(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_label);
}

void VariableViewContainer::setView(QWidget *view)
{
    if (m_view)
        m_layout->removeWidget(m_view);
    m_view = view;
    if (view)
        m_layout->addWidget(view, 1);
}

void VariableViewContainer::setLabelHidden(bool hidden)
{
    m_label->setHidden(hidden);
}
