#include "debugger/gui/variables/cpcactor.h"

#include "debugger/gui/variables/kyrcpcwidget.h"

CPCActor::CPCActor(QWidget *window, int mode) : m_widget(new KyrCPCWidget(window)), m_mode(mode) {}

CPCActor::~CPCActor()
{
    delete m_widget.data();
}

void CPCActor::updateProcessInfo()
{
    if (m_widget && m_widget->isVisible())
        m_widget->update();
}

void CPCActor::ranksChanged(const QString &)
{
    updateProcessInfo();
}

void CPCActor::show()
{
    if (!m_widget)
        return;
    m_widget->setWindowTitle(m_mode == 1 ? tr("Cross-Thread Comparison") : tr("Cross-Process Comparison"));
    m_widget->show();
    m_widget->raise();
}

void CPCActor::hide()
{
    if (m_widget)
        m_widget->hide();
}

bool CPCActor::isVisible() const
{
    return m_widget && m_widget->isVisible();
}

void CPCActor::startComparison()
{
    updateProcessInfo();
}
