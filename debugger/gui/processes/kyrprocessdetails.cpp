/*
 * Fills a sortable process table no earlier than its window is shown. m_refill carries the
 * request: clear() sets it, showEvent() trades it for a queued realFill(), and that reads the
 * process table, sorts by rank and grows the window to fit. Ranks and pids sit in NumericTableItem
 * cells, so sorting compares them by value, while hosts and threads compare as text.
 */
#include "debugger/gui/processes/kyrprocessdetails.h"

#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vprocess.h"
#include "gui/windowgrowth.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum DetailsColumn { RankColumn, HostColumn, PidColumn, MainThreadColumn, DetailsColumnCount };

// toLongLong() takes the whole text or nothing: "12a" gives 0, not 12, and so sorts between -1 and
// 1.
qint64 numericValue(const QTableWidgetItem &item)
{
    bool ok = false;
    const qint64 value = item.text().toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

// As text "10" would come before "9"; here 9 comes first.
bool NumericTableItem::operator<(const QTableWidgetItem &other) const
{
    // Compared as numbers, so that negative values sort below zero.
    return numericValue(*this) < numericValue(other);
}

KyrProcessDetails::KyrProcessDetails(QWidget *parent, const char *name, int flags)
    : QDialog(parent, Qt::WindowFlags(QFlag(flags)) | Qt::Tool), m_table(new QTableWidget(this))
{
    setObjectName(QString::fromLatin1(name ? name : "KyrProcessDetails"));
    setModal(false);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *help = buttons->addButton(tr("&Help"), QDialogButtonBox::HelpRole);
    buttons->addButton(tr("&Close"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &KyrProcessDetails::helpPushButton_clicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    help->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);

    // Has to precede the labels, since setHorizontalHeaderLabels() names just the columns that
    // exist.
    m_table->setColumnCount(DetailsColumnCount);
    m_table->setHorizontalHeaderLabels({Nomenclature::ranksTerm(true, false, false, true), tr("Host"), tr("PID"),
                                        tr("Main Thread")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setSortingEnabled(true);
    // The table asks for its columns' widths, so that the window opens
    // wide enough for them (fitToTable).
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

    setWindowTitle(tr("Process Details"));
    setSizeGripEnabled(true);
}

void KyrProcessDetails::fill()
{
    clear();
}

void KyrProcessDetails::clear()
{
    m_table->clearContents();
    m_refill = true;
}

void KyrProcessDetails::showEvent(QShowEvent *event)
{
    if (m_refill) {
        // Queued, so that the show finishes first and the rows are read from the event loop. The
        // flag is cleared at once, so a second show before then queues no second fill.
        QMetaObject::invokeMethod(this, &KyrProcessDetails::realFill, Qt::QueuedConnection);
        m_refill = false;
    }
    QDialog::showEvent(event);
}

void KyrProcessDetails::realFill()
{
    const int count = VProcess::tableCount();
    // With sorting on, setting one cell could move its row, and the next cells of the same process
    // would land in another one.
    m_table->setSortingEnabled(false);
    m_table->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        const VProcess *process = vprocessAt(row);
        if (!process)
            continue;
        m_table->setItem(row, RankColumn, new NumericTableItem(QString::number(process->rank())));
        m_table->setItem(row, HostColumn, new QTableWidgetItem(process->hostName()));
        m_table->setItem(row, PidColumn, new NumericTableItem(QString::number(process->pid())));
        m_table->setItem(row, MainThreadColumn,
                         new QTableWidgetItem(process->isFinished() ? tr("Finished") : process->mainThread()));
    }
    m_table->setSortingEnabled(true);
    // A refill returns to rank order, whatever column the user had sorted by.
    m_table->sortByColumn(RankColumn, Qt::AscendingOrder);
    m_table->verticalHeader()->hide();
    // Has to come before fitToTable(), whose size hint is taken from these column widths.
    m_table->resizeColumnsToContents();
    m_refill = false;
    fitToTable();
}

// Filled, the window grows until the table's columns show whole and its rows
// do up to two thirds of the screen, the share a window takes when it first
// opens at its size hint.
void KyrProcessDetails::fitToTable()
{
    growTowards(this, sizeHint(), screenRoom(this) * 2 / 3);
}

void KyrProcessDetails::helpPushButton_clicked()
{
    emit launchAssistant(QStringLiteral("kyr/variables_and_data/process_details.html#process-details"));
}
