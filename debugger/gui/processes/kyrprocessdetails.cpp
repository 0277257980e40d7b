#include "debugger/gui/processes/kyrprocessdetails.h"

#include <QTreeWidget>
#include <QVBoxLayout>

KyrProcessDetails::KyrProcessDetails(QWidget *parent, int, int) : QDialog(parent), m_table(new QTreeWidget(this))
{
    setWindowTitle(tr("Process Details"));
    m_table->setHeaderLabels({tr("Rank"), tr("Host"), tr("PID"), tr("State")});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
}

void KyrProcessDetails::fill()
{
    m_table->clear();
    m_refill = true;
}
