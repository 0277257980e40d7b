/*
 * Asks the processes of the current group for their memory counters and shows the answer as a
 * sortable table and three bar charts. refreshData() drops an earlier request, pauses the group
 * and sends a new collector; the response arrives in showStatistics(), which fills the table, and
 * dataComplete() then ends the wait and draws the charts. The charts read their numbers back from
 * the table's first rows in the order shown, so a new sort order redraws them after a short delay.
 * While m_rowCount is 0 the charts are left alone.
 */
#include "debugger/gui/memory/memorystatistics.h"

#include "common/timinglog.h"
#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/memory/addmemorystats.h"
#include "debugger/gui/memory/memkindutil.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/mainwindow.h"
#include "gui/morphable.h"
#include "gui/sortabletable.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/savefile.h"
#include "ui_memorystatistics.h"

#include <QEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QShowEvent>
#include <QTextCodec>
#include <QTextStream>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

// Table columns.
enum MemoryStatisticsColumn {
    // The order matches the header labels set in the constructor. The memory type has to stay
    // last: showStatistics() hides it by setting the column count to StatsMemoryTypeColumn (7 of
    // the 8 columns), which cuts off whatever stands there or after it.
    StatsProcessColumn,
    StatsAllocatedColumn,
    StatsFreedColumn,
    StatsAllocCallsColumn,
    StatsFreeCallsColumn,
    StatsCurrentColumn,
    StatsFreeMemoryColumn,
    StatsMemoryTypeColumn,
    StatsColumnCount
};

// Marks a cell whose text shows a stored count, so that the export writes
// the count (also a count of 0) rather than the text.
constexpr int statsNumberCellRole = Qt::UserRole + 1;

// Keys under which the counters are looked up in a response table.
const char statsAllocatedName[] = "total allocated bytes";
const char statsFreedName[] = "total freed bytes";
const char statsAllocCallsName[] = "all alloc";
const char statsFreeCallsName[] = "all free";
const char statsFreeMemoryName[] = "free system memory";

const char statsHelpPage[] = "kyr/memory_debugging_kyr/memory_statistics.html#memory-statistics";

// The dataset colours of the charts, in order (they repeat).
const QRgb statsDatasetColours[] = {
    qRgb(224, 127, 112), qRgb(134, 224, 112), qRgb(112, 172, 224), qRgb(224, 112, 209), qRgb(224, 201, 112),
    qRgb(112, 224, 164), qRgb(127, 112, 224), qRgb(224, 112, 134), qRgb(172, 224, 112), qRgb(112, 209, 224),
    qRgb(201, 112, 224), qRgb(226, 165, 111), qRgb(112, 224, 127), qRgb(112, 134, 224), qRgb(224, 112, 172),
    qRgb(209, 224, 112), qRgb(112, 224, 201), qRgb(164, 112, 224)};
constexpr int statsDatasetColourCount = int(sizeof(statsDatasetColours) / sizeof(statsDatasetColours[0]));

// Takes one table's counters out of a working total; a counter never
// drops below 0. The free memory is left as it is.
void subtractStatsCounters(QMap<QString, quint64> &total, const MemoryStatisticsResponse::StatisticsTable &table)
{
    // Walks the total's keys, so a counter that the table has and the total lacks is ignored. The
    // comparison is needed because the values are unsigned: 100 less 30 gives 70, while 100 less
    // 130 gives 0 instead of wrapping round to a huge number.
    for (auto it = total.begin(); it != total.end(); ++it) {
        if (it.key() == QLatin1String(statsFreeMemoryName))
            continue;
        const quint64 value = table.item(it.key());
        it.value() = it.value() > value ? it.value() - value : 0;
    }
}

// Quotes the field whatever it holds, so that a comma or line break in a heading or name stays
// inside it. An inner quote is doubled, as a reader of the file would otherwise take it for the
// end of the field.
QString statsCsvField(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

KDChart::TextAttributes statsChartTextAttributes()
{
    KDChart::TextAttributes attributes;
    QFont font(QStringLiteral("Sans"));
    font.setItalic(false);
    attributes.setFont(font);
    attributes.setFontSize(KDChart::Measure(8, KDChartEnums::MeasureCalculationModeAbsolute));
    return attributes;
}

// A row's cells in chart terms.
struct StatsChartValues
{
    quint64 allocCalls = 0;
    quint64 freeCalls = 0;
    quint64 allocated = 0;
    quint64 freed = 0;
    quint64 current = 0;
};

StatsChartValues statsChartValuesOf(const QTreeWidgetItem *item, quint64 divisor)
{
    // The cast holds because addData() fills the table with SortableTableItem rows. Call counts
    // are parsed from the cell text, which is plain digits; byte counts come from the stored
    // values. The division drops the remainder (7 calls over 2 processes give 3), and the divisor
    // must not be 0.
    const auto *row = static_cast<const SortableTableItem *>(item);
    StatsChartValues values;
    values.allocCalls = row->text(StatsAllocCallsColumn).toULongLong() / divisor;
    values.freeCalls = row->text(StatsFreeCallsColumn).toULongLong() / divisor;
    values.allocated = row->bytes(StatsAllocatedColumn) / divisor;
    values.freed = row->bytes(StatsFreedColumn) / divisor;
    values.current = row->bytes(StatsCurrentColumn) / divisor;
    return values;
}

// Every dataset of a chart gets its colour; beyond the 18 they repeat.
void applyStatsDatasetColours(KDChart::Chart *chart, int datasets)
{
    auto *diagram = qobject_cast<KDChart::AbstractDiagram *>(chart->coordinatePlane()->diagram());
    if (!diagram)
        return;
    // Covers the 18 colours even when the model has fewer columns, and goes on when it has more:
    // dataset 20 takes colour 20 % 18 = 2.
    for (int dataset = 0; dataset < std::max(datasets, statsDatasetColourCount); ++dataset)
        diagram->setBrush(dataset, QBrush(QColor(statsDatasetColours[dataset % statsDatasetColourCount])));
}

void setStatsChartCell(QStandardItemModel &model, int row, int column, const QVariant &value)
{
    // A position outside the model gives an invalid index, and the value is then dropped.
    const QModelIndex index = model.index(row, column);
    if (index.isValid())
        model.setData(index, value, Qt::EditRole);
}

} // namespace

MemoryStatistics::MemoryStatistics(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::MemoryStatistics>())
{
    ui->setupUi(this);
    connect(ui->mCloseButton, &QAbstractButton::clicked, this, &QWidget::close);
    connect(ui->mRefreshButton, &QAbstractButton::clicked, this, &MemoryStatistics::refreshButtonClicked);
    connect(ui->mTabWidget, &QTabWidget::currentChanged, this, &MemoryStatistics::tabChanged);
    connect(ui->helpPushButton, &QAbstractButton::clicked, this, &MemoryStatistics::showHelp);
    // Kept as members so that the table cells and the keys of the chart stacks hold the same
    // strings; updateGraphicalData() finds a row's stack by its kind text.
    m_defaultWord = tr("Default");
    m_allWord = tr("All");
    m_memoryTypeWord = tr("Memory Type");

    setupChart(ui->mTotalCallsChart, &m_callsModel, tr("Total number of memory allocation/deallocation calls"));
    setupChart(ui->mTotalBytesChart, &m_bytesModel, tr("Total bytes allocated/freed"));
    setupChart(ui->mCurrentBytesChart, &m_currentModel, tr("Currently allocated bytes"));

    ui->mStatsTable->setColumnCount(StatsColumnCount);
    ui->mStatsTable->setHeaderLabels({tr("Process"), tr("Total Allocated (bytes)"), tr("Total Freed (bytes)"),
                                  tr("Total Allocation Calls"), tr("Total Free Calls"),
                                  tr("Currently Allocated (bytes)"), tr("Free Memory (bytes)"), m_memoryTypeWord});
    ui->mStatsTable->setRootIsDecorated(false);
    ui->mStatsTable->setAllColumnsShowFocus(true);
    ui->mStatsTable->setSortingEnabled(true);
    for (int column = 0; column < StatsColumnCount; ++column)
        ui->mStatsTable->resizeColumnToContents(column);
    // Set before the sorting signals are connected further down, so this first order does not
    // start the chart timer.
    ui->mStatsTable->header()->setSortIndicator(StatsCurrentColumn, Qt::DescendingOrder);

    ui->exportPushButton->hide();
    m_updateTimer.setSingleShot(true);

    connect(&m_updateTimer, &QTimer::timeout, this, &MemoryStatistics::updateGraphicalData);
    connect(ui->mStatsTable, &SortableTable::orderChanged, this, &MemoryStatistics::startUpdateGraphsTimer);
    // The table signals a flipped order only; a new sort column changes the
    // charted rows as much.
    connect(ui->mStatsTable->header(), &QHeaderView::sortIndicatorChanged, this,
            &MemoryStatistics::startUpdateGraphsTimer);
    connect(ui->exportPushButton, &QPushButton::clicked, this, &MemoryStatistics::exportCSV);
    connect(ui->memoryTypeWidget, &MemoryTypeSelectorWidget::memoryTypeChanged, this, &MemoryStatistics::refreshData);

    m_rowCount = 0;
    // Qt::Dialog includes the Qt::Window bit, so clearing the one takes the other with it and it
    // has to be set again. The result is an ordinary window that can stay open beside the main
    // one.
    setWindowFlags((windowFlags() & ~Qt::Dialog) | Qt::Window);
    setModal(false);
}

// The request is dropped first, so that a late answer does not reach a dialog that is being
// destroyed. The charts need an explicit delete because the models are members and would go before
// QWidget deletes its child widgets.
MemoryStatistics::~MemoryStatistics()
{
    dropPendingCollector();
    // The charts go before the models they draw.
    delete ui->mTotalBytesChart;
    delete ui->mTotalCallsChart;
    delete ui->mCurrentBytesChart;
}

// ------------------------------------------------------------- refreshing

void MemoryStatistics::clear() {}

// The timing started here is closed by dataComplete(). If the group does not get paused, the table
// and charts stay as they are. Otherwise the memory type selector is refreshed before
// refreshData() reads the chosen type from it.
void MemoryStatistics::refreshButtonClicked()
{
    TimingLog *log = TimingLog::instance();
    if (log->isEnabled())
        log->start(QStringLiteral("overall_memory"));
    PauseQuery query(this);
    if (!query.pauseCurrentGroup())
        return;
    clear();
    ui->memoryTypeWidget->refresh();
    refreshData();
}

void MemoryStatistics::dropPendingCollector()
{
    // The earlier request's answers would add a second set of rows: they
    // reach no view from now on, and what the processes still owe is
    // cancelled (the system model then deletes the collector).
    AddMemoryStats *pending = m_pending.data();
    // Emptied before the collector is cancelled or deleted, so that nothing run from there can
    // still find it through the dialog.
    m_pending.clear();
    if (!pending)
        return;
    pending->detach();
    if (!pending->hasExpectedProcesses()) {
        // Never sent (no session took it): no one else would delete it.
        delete pending;
        return;
    }
    if (VSystem2 *system = VSystem2::instance()) {
        if (!pending->isComplete())
            system->cancelAction(pending, false);
    }
}

// Connected to memoryTypeChanged as well as called for the Refresh button, so it can start while
// an earlier request is out. When there is a process to ask, it returns before the data is there,
// and showStatistics() finishes the work once the answer has come.
void MemoryStatistics::refreshData()
{
    dropPendingCollector();
    resetResponses();
    VProcessGroup *group = VProcessGroup::current();
    if (!group)
        return;
    // Lowering the maximum also pulls down a larger value, so the limit read further down fits the
    // group: 16 becomes 4 in a group of 4. An empty group still gets a maximum of 1.
    ui->restrictSpinBox->setMaximum(std::max(1, group->size()));

    QString title = tr("Memory Statistics");
    if (Morphable::isMultiProcess())
        title += QLatin1Char(' ') + tr("for \"%1\" group").arg(group->name());
    title += QLatin1Char(' ') + QStringLiteral("(%1)").arg(QTime::currentTime().toString());
    setWindowTitle(title);

    setProcessGroup(group);
    if (group->hasRunningProcesses())
        group->pause();

    // Finished processes cannot answer, so they are not asked. The test for an empty set comes
    // before first(), which needs a member; the master found through that rank takes the request
    // for the whole set.
    const ProcessSet ranks = group->processes().subtracted(VProcess::finishedProcesses());
    VMaster *master = ranks.isEmpty() ? nullptr : VMaster::fromRank(ranks.first());
    if (!master) {
        // No process left to answer: the refresh ends at once with an empty
        // table rather than waiting for ever with Refresh disabled.
        dataComplete();
        return;
    }
    const int limit = ui->restrictSpinBox->value();
    // Stored in m_pending before it is sent. Should the answer come during the call,
    // showStatistics() then clears the pointer; assigned afterwards, it would mark a finished
    // request as pending.
    auto *collector = new AddMemoryStats(limit, this);
    m_pending = collector;
    master->getMemoryStatistics(ui->memoryTypeWidget->currentMemoryType(), ranks, limit, collector);
}

void MemoryStatistics::setProcessGroup(VProcessGroup *group)
{
    if (!group)
        return;
    // A null name tells addData() and buildMeanXAxisLabels() to write plain "Total" and "Mean"
    // without a group.
    m_groupName = Morphable::isMultiProcess() ? group->name() : QString();
    // The divisor that turns the total row into the charted mean. A group of 8 gives 8; a group of
    // 0 or 1 gives 1, which rules out a division by zero.
    m_processesForMeans = group->size() < 2 ? 1 : quint64(group->size());
}

void MemoryStatistics::resetResponses()
{
    ui->mRefreshButton->setEnabled(false);
    // At 0 updateGraphicalData() returns at once, so a chart timer that fires during the wait
    // leaves the old charts standing instead of drawing an empty table.
    m_rowCount = 0;
    ui->mStatusLabel->setText(tr("Waiting for data to be processed..."));
    ui->mStatusLabel->show();
    clearTable();
}

void MemoryStatistics::clearTable()
{
    // The item it points to is deleted with the table's rows, so the pointer is given up first;
    // the charts later compare rows with it.
    m_totalItem = nullptr;
    ui->mStatsTable->clear();
}

// Adds a row for a process's default memory and one for each of its memory kinds, as far as the
// tick boxes allow, and then the row of the total. The total arrives with everything counted, so
// what is not shown is taken out of it: 1000 bytes with a hidden kind of 300 leave 700.
void MemoryStatistics::showStatistics(const MemoryStatisticsResponse &response)
{
    // Only the collector of the refresh under way gets here; the table
    // holds its rows alone.
    m_pending.clear();
    clearTable();
    m_rowCount = 0;
    const QVector<MemoryStatisticsResponse::StatisticsTable> tables = response.records();
    MemoryStatisticsResponse::StatisticsTable total = response.total();
    // The marker by which addData() recognises the total row.
    total.rank = TotalRank;

    // An earlier answer without kind rows has cut off the last column. It must be back before rows
    // are added, or their kind text would have no column to go to.
    if (ui->mStatsTable->columnCount() == StatsMemoryTypeColumn) {
        ui->mStatsTable->setColumnCount(StatsColumnCount);
        ui->mStatsTable->headerItem()->setText(StatsMemoryTypeColumn, m_memoryTypeWord);
    }

    // Rows go in unsorted and are ordered once at the end.
    ui->mStatsTable->setSortingEnabled(false);
    // memkindData says that kinds came in and keeps the tick boxes visible; memkindRows says that
    // a row was added for one and keeps the column. With kinds received but unticked, the column
    // goes while the boxes stay, so that they can be ticked again.
    bool memkindData = false;
    bool memkindRows = false;
    for (const MemoryStatisticsResponse::StatisticsTable &table : tables) {
        if (ui->showDefault->isChecked())
            addData(table, m_defaultWord, table.item(QLatin1String(statsFreeMemoryName)));
        else
            subtractStatsCounters(total.items, table);
        if (!table.memkindTables.isEmpty())
            memkindData = true;
        for (const MemoryStatisticsResponse::StatisticsTable &kind : table.memkindTables) {
            if (ui->showMemkind->isChecked()) {
                // The free system memory is reported for the process and not for a kind, so this
                // cell shows a dash.
                addData(kind, kind.memkind, NoFreeMemory);
                memkindRows = true;
            } else {
                subtractStatsCounters(total.items, kind);
            }
        }
    }
    addData(total, m_allWord, total.item(QLatin1String(statsFreeMemoryName)));
    if (!memkindRows)
        ui->mStatsTable->setColumnCount(StatsMemoryTypeColumn);
    // Switching sorting on orders the rows by the header's present indicator. It has to come
    // before dataComplete(), because the charts take the first rows in table order.
    ui->mStatsTable->setSortingEnabled(true);

    setMemkindControlsVisible(memkindData);
    dataComplete();
}

void MemoryStatistics::addData(const MemoryStatisticsResponse::StatisticsTable &table, const QString &memkindName,
                               quint64 freeMemory)
{
    addData(table.rank, table.item(QLatin1String(statsAllocatedName)), table.item(QLatin1String(statsFreedName)),
            table.item(QLatin1String(statsAllocCallsName)), table.item(QLatin1String(statsFreeCallsName)), freeMemory,
            memkindName);
}

void MemoryStatistics::setNumberCell(QTreeWidgetItem *item, int column, quint64 value)
{
    // The two calls belong together: without the marker, csvText() would export the cell's text
    // and not the stored count.
    static_cast<SortableTableItem *>(item)->setBytes(column, value);
    item->setData(column, statsNumberCellRole, true);
}

void MemoryStatistics::addData(int process, quint64 totalAllocBytes, quint64 totalFreeBytes,
                               quint64 totalAllocCalls, quint64 totalFreeCalls, quint64 freeSystemMemory,
                               const QString &memkindName)
{
    ui->mStatusLabel->setText(tr("Received process %1 data...").arg(process));
    ++m_rowCount;
    // With the table as its parent the item is in the table at once. That is why showStatistics()
    // switches sorting off: otherwise the row could move while its cells are being filled.
    auto *item = new SortableTableItem(ui->mStatsTable);
    if (process == TotalRank) {
        item->setText(StatsProcessColumn,
                      m_groupName.isNull() ? tr("Total") : tr("Total (%1)").arg(m_groupName));
        m_totalItem = item;
    } else {
        item->setText(StatsProcessColumn, QString::number(process));
    }
    setNumberCell(item, StatsAllocatedColumn, totalAllocBytes);
    setNumberCell(item, StatsFreedColumn, totalFreeBytes);
    // The call counts are plain digits without the number marker, which is the form
    // statsChartValuesOf() parses and the export copies.
    item->setText(StatsAllocCallsColumn, QString::number(totalAllocCalls));
    item->setText(StatsFreeCallsColumn, QString::number(totalFreeCalls));
    // Counters that disagree (more freed than allocated) show nothing
    // allocated rather than a wrapped-round amount.
    setNumberCell(item, StatsCurrentColumn,
                  totalAllocBytes > totalFreeBytes ? totalAllocBytes - totalFreeBytes : 0);
    // NoFreeMemory stands for "not known", which is different from an amount of 0. The dash gets
    // no number marker and is exported as it stands.
    if (freeSystemMemory == NoFreeMemory)
        item->setText(StatsFreeMemoryColumn, QStringLiteral("-"));
    else
        setNumberCell(item, StatsFreeMemoryColumn, freeSystemMemory);
    item->setText(StatsMemoryTypeColumn, memkindName);
    ui->mStatsTable->viewport()->update();
}

// Ends a refresh, also one that found no process to ask; m_rowCount is then 0 and the charts keep
// what they showed. The loop goes by the table's present column count, because the memory type
// column may have been cut off.
void MemoryStatistics::dataComplete()
{
    for (int column = 0; column < ui->mStatsTable->columnCount(); ++column)
        ui->mStatsTable->resizeColumnToContents(column);
    ui->mRefreshButton->setEnabled(true);
    ui->mStatusLabel->clear();
    ui->mStatusLabel->hide();
    updateGraphicalData();
    TimingLog::instance()->finish(QStringLiteral("overall_memory"), true);
}

void MemoryStatistics::setMemkindControlsVisible(bool visible)
{
    ui->textLabelMemkind->setVisible(visible);
    ui->showMemkind->setVisible(visible);
    ui->showDefault->setVisible(visible);
    ui->processTextLabel->setText(MemkindUtil::processesLabel(visible));
}

// ------------------------------------------------------------------ events

void MemoryStatistics::showEvent(QShowEvent *event)
{
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored, and must not overwrite the limit the user chose. When the program shows the
    // dialog, the limit is preset to the group's size, capped at 16: 4 processes give 4, 100 give
    // 16.
    if (!event->spontaneous()) {
        if (VProcessGroup *group = VProcessGroup::current()) {
            const int size = std::max(1, group->size());
            ui->restrictSpinBox->setMaximum(size);
            ui->restrictSpinBox->setValue(std::min(size, 16));
        }
    }
    if (MainWindow *window = MainWindow::existingInstance()) {
        // Half the difference in size centres the dialog over the main window: widths of 1000 and
        // 600 move it 200 pixels in from the left edge. A dialog larger than the window gets a
        // negative offset and sticks out on both sides.
        const QSize difference = window->size() - size();
        move(window->pos()
             + QPoint(int(std::lround(difference.width() / 2.0)), int(std::lround(difference.height() / 2.0))));
    }
    QDialog::showEvent(event);
}

void MemoryStatistics::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}

void MemoryStatistics::tabChanged(int index)
{
    // The export is offered on the second tab alone; the constructor hides the button until then.
    ui->exportPushButton->setVisible(index == 1);
}

void MemoryStatistics::startUpdateGraphsTimer()
{
    // Restarting the single-shot timer merges a burst of signals. A click on a header can raise
    // both orderChanged and sortIndicatorChanged, yet the charts are redrawn once, 500 ms after
    // the last signal.
    m_updateTimer.stop();
    m_updateTimer.start(500);
}

void MemoryStatistics::showHelp()
{
    emit launchAssistant(QLatin1String(statsHelpPage));
}

// ------------------------------------------------------------------ export

void MemoryStatistics::exportCSV()
{
    const QString path = FileDialog::getLocalSaveFileName(this, tr("Export Data"), QString(),
                                                          tr("Comma Separated Values (*.csv)"));
    // An empty path means that the user cancelled.
    if (path.isEmpty())
        return;
    exportCSVTo(path);
}

// Follows the table as it stands: rows in the order shown and just the columns present, so no
// memory type once that column is cut off. A marked cell gives its exact count, other cells their
// text.
QString MemoryStatistics::csvText() const
{
    QString text;
    QStringList fields;
    const QTreeWidgetItem *header = ui->mStatsTable->headerItem();
    const int columns = ui->mStatsTable->columnCount();
    for (int column = 0; column < columns; ++column)
        fields << statsCsvField(header->text(column));
    text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (int row = 0; row < ui->mStatsTable->topLevelItemCount(); ++row) {
        const auto *item = static_cast<const SortableTableItem *>(ui->mStatsTable->topLevelItem(row));
        fields.clear();
        for (int column = 0; column < columns; ++column) {
            const bool number = item->data(column, statsNumberCellRole).toBool();
            fields << statsCsvField(number ? QString::number(item->bytes(column)) : item->text(column));
        }
        text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

void MemoryStatistics::showExportError(const QString &text)
{
    QMessageBox::critical(this, tr("Export Error"), text, QMessageBox::Ok);
}

bool MemoryStatistics::exportCSVTo(const QString &path)
{
    // Written whole or not at all: a write or close that fails leaves the
    // old file and says so.
    std::unique_ptr<QFileDevice> file = openFileForSaving(path);
    if (!file->isOpen()) {
        showExportError(tr("Could not open file for writing.\nMake sure you have write access."));
        return false;
    }
    QByteArray bytes;
    {
        // The stream buffers what it is given. Leaving the inner block destroys it, which flushes
        // the rest into bytes before finishSavedFile() uses them. The codec is named because the
        // stream would otherwise follow the locale.
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        stream.setCodec(QTextCodec::codecForName("UTF-8"));
        stream << csvText();
    }
    QString reason;
    if (finishSavedFile(file.get(), bytes, &reason))
        return true;
    QString text = tr("Could not write the exported data.\nMake sure there is enough space on the disk.");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    showExportError(text);
    return false;
}

// ------------------------------------------------------------------ charts

void MemoryStatistics::setupChart(KDChart::Chart *chart, QStandardItemModel *model, const QString &header)
{
    const QPen pen(Qt::black, 0);
    const KDChart::TextAttributes text = statsChartTextAttributes();

    auto *title = new KDChart::HeaderFooter(chart);
    title->setPosition(KDChart::Position::North);
    title->setText(header);
    title->setTextAttributes(text);
    chart->addHeaderFooter(title);

    auto *diagram = new KDChart::BarDiagram(chart);
    // Stacking piles the columns of one model row into one bar, which is why updateGraphicalData()
    // gives allocations and frees separate rows.
    diagram->setType(KDChart::BarDiagram::Stacked);
    diagram->setPen(pen);
    KDChart::BarAttributes bars = diagram->barAttributes();
    bars.setGroupGapFactor(0.15);
    diagram->setBarAttributes(bars);
    diagram->setModel(model);

    auto *bottom = new KDChart::CartesianAxis(diagram);
    bottom->setPosition(KDChart::CartesianAxis::Bottom);
    auto *left = new KDChart::CartesianAxis(diagram);
    left->setPosition(KDChart::CartesianAxis::Left);
    left->setCustomTickLength(5);
    // The order counts: setChartLabels() takes the first axis for the bottom one and the last for
    // the left one.
    diagram->addAxis(bottom);
    diagram->addAxis(left);
    for (KDChart::CartesianAxis *axis : diagram->axes())
        axis->setTextAttributes(text);

    chart->coordinatePlane()->replaceDiagram(diagram);
    // The colours are set per dataset, so they hold whatever the library's
    // own palettes are.
    applyStatsDatasetColours(chart, statsDatasetColourCount);

    // The entries follow the diagram's datasets; setChartLabels() names them by dataset number
    // once the data is known.
    auto *legend = new KDChart::Legend(diagram, chart);
    legend->setPosition(KDChart::Position::East);
    legend->setOrientation(Qt::Horizontal);
    legend->setTitleText(tr("Legend"));
    legend->setTextAttributes(text);
    legend->setTitleTextAttributes(text);
    chart->addLegend(legend);

    // A KDChart chart starts with a Cartesian plane and nothing here replaces it, so the cast
    // holds.
    auto *plane = static_cast<KDChart::CartesianCoordinatePlane *>(chart->coordinatePlane());
    KDChart::GridAttributes grid = plane->gridAttributes(Qt::Vertical);
    QPen subGrid(Qt::lightGray);
    subGrid.setDashPattern({2, 1});
    grid.setSubGridPen(subGrid);
    plane->setGridAttributes(Qt::Vertical, grid);
}

// The labels go in twice because a position takes two model rows in the calls and bytes charts,
// one for allocations and one for frees. The chart of current bytes has one row per position and
// gets its labels directly.
void MemoryStatistics::buildMeanXAxisLabels(QStringList &longLabels, QStringList &shortLabels)
{
    const QString mean = m_groupName.isNull() ? tr("Mean") : tr("Mean (%1)").arg(m_groupName);
    longLabels << mean << mean;
    shortLabels << tr("Mean") << tr("Mean");
}

void MemoryStatistics::buildXAxisLabels(QStringList &longLabels, QStringList &shortLabels,
                                        const QString &processText)
{
    const QString longLabel = tr("Process %1").arg(processText);
    const QString shortLabel = tr("P.%1").arg(processText);
    longLabels << longLabel << longLabel;
    shortLabels << shortLabel << shortLabel;
}

// Works in two passes over the table's first rows: the first numbers processes and kinds, which
// gives the size of the models, and the second writes the values. With the total row and then
// ranks 4 and 0, rank 0 gets position 2, so its allocations go to model row 4 and its frees to row
// 5 of 2 * 2 + 2 = 6 rows.
void MemoryStatistics::updateGraphicalData()
{
    if (m_rowCount == 0)
        return;
    // Rows past MaxChartedRows are not drawn. If the total row is sorted below that, the Mean
    // label stays but has no bar.
    const int charted = std::min({m_rowCount, int(MaxChartedRows), ui->mStatsTable->topLevelItemCount()});
    const bool hasKindColumn = ui->mStatsTable->columnCount() == StatsColumnCount;
    // With the kind column cut off a row has no kind text to read, so the rows, the total
    // included, are taken as default memory.
    auto kindOf = [&](const QTreeWidgetItem *item) {
        if (item == m_totalItem)
            return hasKindColumn ? m_allWord : m_defaultWord;
        return hasKindColumn ? item->text(StatsMemoryTypeColumn) : m_defaultWord;
    };

    QStringList longLabels[3];
    QStringList shortLabels[3];
    buildMeanXAxisLabels(longLabels[0], shortLabels[0]);
    buildMeanXAxisLabels(longLabels[1], shortLabels[1]);
    longLabels[2] << tr("Mean");
    shortLabels[2] << tr("Mean");

    // Positions by first appearance (0 is the mean), memory kinds likewise
    // (stack 0 is "All").
    QHash<int, int> positions;
    QMap<QString, int> stacks;
    int nextStack = 1;
    for (int row = 0; row < charted; ++row) {
        const QTreeWidgetItem *item = ui->mStatsTable->topLevelItem(row);
        if (item == m_totalItem)
            continue;
        const QString processText = item->text(StatsProcessColumn);
        const int rank = int(processText.toUInt());
        if (!positions.contains(rank)) {
            positions.insert(rank, positions.size() + 1);
            buildXAxisLabels(longLabels[0], shortLabels[0], processText);
            buildXAxisLabels(longLabels[1], shortLabels[1], processText);
            longLabels[2] << tr("Process %1").arg(processText);
            shortLabels[2] << tr("P.%1").arg(processText);
        }
        const QString kind = kindOf(item);
        if (!stacks.contains(kind))
            stacks.insert(kind, nextStack++);
    }
    // Added after the loop, so that "All" is counted as a kind even when the total row is not
    // among the charted ones.
    stacks.insert(m_allWord, 0);
    const int kinds = stacks.size();
    // A kind normally needs two columns, one for allocations and one for frees, so two kinds and
    // "All" take 2 * 3 = 6. With one kind besides "All" there is nothing to tell apart: both share
    // stack 0, and 1 * 2 = 2 columns are enough.
    int factor = 2;
    if (kinds == 2) {
        for (auto it = stacks.begin(); it != stacks.end(); ++it)
            it.value() = 0;
        factor = 1;
    }

    const int processes = positions.size();
    for (QStandardItemModel *model : {&m_callsModel, &m_bytesModel, &m_currentModel})
        model->clear();
    m_callsModel.setRowCount(2 * processes + 2);
    m_callsModel.setColumnCount(factor * kinds);
    m_bytesModel.setRowCount(2 * processes + 2);
    m_bytesModel.setColumnCount(factor * kinds);
    m_currentModel.setRowCount(processes + 1);
    // Without frees this chart needs one column per stack: two kinds sharing a stack give floor(1
    // * 0.5 * 2) = 1, three kinds give floor(2 * 0.5 * 3) = 3.
    m_currentModel.setColumnCount(int(std::floor(factor * 0.5 * kinds)));
    applyStatsDatasetColours(ui->mTotalCallsChart, m_callsModel.columnCount());
    applyStatsDatasetColours(ui->mTotalBytesChart, m_bytesModel.columnCount());
    applyStatsDatasetColours(ui->mCurrentBytesChart, m_currentModel.columnCount());

    for (int row = 0; row < charted; ++row) {
        const QTreeWidgetItem *item = ui->mStatsTable->topLevelItem(row);
        const bool total = item == m_totalItem;
        const int position = total ? 0 : positions.value(int(item->text(StatsProcessColumn).toUInt()));
        // The fallback serves a table with the total row alone and no kind column: its kind is
        // then the default word, which the first pass has not entered.
        const int stack = stacks.value(kindOf(item), 0);
        const StatsChartValues values = statsChartValuesOf(item, total ? m_processesForMeans : 1);
        // Even columns hold allocations and odd ones frees, in neighbouring rows, so the kinds
        // pile up in one bar for allocations beside one for frees. Position 1 with stack 2 writes
        // to row 2, column 4 and to row 3, column 5.
        setStatsChartCell(m_callsModel, 2 * position, 2 * stack, QVariant::fromValue(values.allocCalls));
        setStatsChartCell(m_callsModel, 2 * position + 1, 2 * stack + 1, QVariant::fromValue(values.freeCalls));
        setStatsChartCell(m_bytesModel, 2 * position, 2 * stack, double(values.allocated));
        setStatsChartCell(m_bytesModel, 2 * position + 1, 2 * stack + 1, double(values.freed));
        setStatsChartCell(m_currentModel, position, stack, double(values.current));
    }

    // Comes after the models are filled, because the scale is worked out from the chart's vertical
    // range. The empty second tag below marks the chart without frees.
    setChartLabels(stacks, ui->mTotalCallsChart, longLabels[0], shortLabels[0], tr("allocation calls"),
                   tr("deallocation calls"));
    setChartLabels(stacks, ui->mTotalBytesChart, longLabels[1], shortLabels[1], tr("bytes allocated"),
                   tr("bytes freed"));
    setChartLabels(stacks, ui->mCurrentBytesChart, longLabels[2], shortLabels[2], tr("currently allocated bytes"),
                   QString());
}

void MemoryStatistics::setChartLabels(const QMap<QString, int> &kindStacks, KDChart::Chart *chart,
                                      QStringList &longLabels, QStringList &shortLabels, const QString &tag1,
                                      const QString &tag2)
{
    auto *plane = static_cast<KDChart::CartesianCoordinatePlane *>(chart->coordinatePlane());
    auto *diagram = static_cast<KDChart::BarDiagram *>(plane->diagram());
    const KDChart::CartesianAxisList axes = diagram->axes();
    if (axes.isEmpty())
        return;
    axes.first()->setLabels(longLabels);
    axes.first()->setShortLabels(shortLabels);

    double step = 0;
    double subStep = 0;
    // The call works from the top of the vertical range and also fills in step and subStep. An
    // empty result leaves the axis and grid as they were.
    const QMap<double, QString> annotations = MemkindUtil::axisAnnotations(plane->verticalRange().second, step, subStep);
    if (!annotations.isEmpty()) {
        axes.last()->setAnnotations(annotations);
        KDChart::GridAttributes grid = plane->gridAttributes(Qt::Vertical);
        grid.setGridStepWidth(step);
        grid.setGridSubStepWidth(subStep);
        plane->setGridAttributes(Qt::Vertical, grid);
    }

    KDChart::Legend *legend = chart->legend();
    if (!legend)
        return;
    // "All" is the sole entry when no process row is charted.
    if (kindStacks.size() == 1) {
        legend->setText(0, tr("%1").arg(tag1));
        legend->setText(1, tr("%1").arg(tag2));
    } else if (kindStacks.size() == 2) {
        // updateGraphicalData() has set both entries to stack 0, so the first one serves for
        // either, and the text needs no kind.
        const int stack = kindStacks.constBegin().value();
        legend->setText(uint(stack), tag1);
        if (!tag2.isEmpty())
            legend->setText(uint(stack + 1), tag2);
    } else {
        // Here the text has to name the kind, and the numbering follows the models' columns: stack
        // 1 names datasets 2 and 3, the first for example "allocation calls (Default)". Without
        // frees the stack itself is the dataset number.
        for (auto it = kindStacks.constBegin(); it != kindStacks.constEnd(); ++it) {
            const int stack = it.value();
            if (!tag2.isEmpty()) {
                legend->setText(uint(2 * stack), tr("%2 (%1)").arg(it.key(), tag1));
                legend->setText(uint(2 * stack + 1), tr("%2 (%1)").arg(it.key(), tag2));
            } else {
                legend->setText(uint(stack), tr("%2 (%1)").arg(it.key(), tag1));
            }
        }
    }
    // Read after the texts are set, since they decide how much room the legend asks for.
    legend->setMaximumSize(legend->sizeHint());
}

// The table stays with the dialog. A refresh deletes its items, so a caller must not hold on to
// them.
SortableTable *MemoryStatistics::table() const
{
    return ui->mStatsTable;
}
