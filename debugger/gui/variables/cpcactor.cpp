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
