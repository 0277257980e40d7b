#include "debugger/gui/memory/memorystatistics.h"

#include "debugger/model/vprocessgroup.h"
#include "gui/morphable.h"

#include <QLabel>
#include <QTime>
#include <QVBoxLayout>

MemoryStatistics::MemoryStatistics(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MemoryStatistics"));
    setWindowFlags((windowFlags() & ~Qt::Dialog) | Qt::Window);
    setWindowTitle(tr("Overall Memory Stats"));
    resize(1200, 609);
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    layout->addWidget(m_status);
}

void MemoryStatistics::refreshData()
{
    QString title = tr("Memory Statistics");
    VProcessGroup *group = VProcessGroup::current();
    if (Morphable::isMultiProcess() && group)
        title += QLatin1Char(' ') + tr("for \"%1\" group").arg(group->name());
    title += QLatin1Char(' ') + QStringLiteral("(%1)").arg(QTime::currentTime().toString());
    setWindowTitle(title);
}
