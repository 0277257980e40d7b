#include "debugger/gui/memory/memoryusagedialog.h"

#include "protocol/replies/memoryusageresponse.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

MemoryUsageDialog::MemoryUsageDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MemoryUsageDialog"));
    setWindowTitle(tr("Current Memory Usage"));
    resize(1210, 650);
    auto *layout = new QVBoxLayout(this);
    m_table = new QPlainTextEdit(this);
    m_table->setReadOnly(true);
    layout->addWidget(m_table);
}

QString MemoryUsageDialog::usageTable(const MemoryUsageResponse &usage)
{
    QStringList lines{tr("Rank\tTotal bytes\tAllocations\tOther bytes\tOther allocations")};
    for (const MemoryUsageRow &row : usage.items())
        lines << QStringLiteral("%1\t%2\t%3\t%4\t%5")
                     .arg(row.rank)
                     .arg(row.totalSize)
                     .arg(row.totalCount)
                     .arg(row.otherSize)
                     .arg(row.otherCount);
    return lines.join(QLatin1Char('\n'));
}

void MemoryUsageDialog::refreshData() { m_table->setPlainText(m_usageTable); }

void MemoryUsageDialog::memoryUsageResult(MemoryUsageResponse *usage)
{
    if (!usage)
        return;
    m_usageTable = usageTable(*usage);
    m_table->setPlainText(m_usageTable);
}
