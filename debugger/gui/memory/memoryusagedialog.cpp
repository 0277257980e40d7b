#include "debugger/gui/memory/memoryusagedialog.h"

#include "common/timinglog.h"
#include "config/kyrconfig.h"
#include "libs/util/savefile.h"
#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/memory/addmemoryusageaction.h"
#include "debugger/gui/memory/allocationtabledelegate.h"
#include "debugger/gui/memory/allocationtableitem.h"
#include "debugger/gui/memory/allocationtablemodel.h"
#include "debugger/gui/memory/memkindutil.h"
#include "debugger/gui/memory/pointerdetailsdialog.h"
#include "debugger/gui/memory/pointeritem.h"
#include "debugger/gui/memory/progressdialog.h"
#include "debugger/gui/memory/showpointerlist.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/memorytypeselectorwidget.h"
#include "gui/valueformat.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util-gui/stringlisteditdialog.h"

#include "ui_memoryusagedialog.h"

#include <KChartAbstractCoordinatePlane>
#include <KChartAttributesModel>
#include <KChartBarAttributes>
#include <KChartBarDiagram>
#include <KChartCartesianAxis>
#include <KChartCartesianCoordinatePlane>
#include <KChartChart>
#include <KChartGridAttributes>
#include <KChartHeaderFooter>
#include <KChartLegend>
#include <KChartMeasure>
#include <KChartPieAttributes>
#include <KChartPieDiagram>
#include <KChartPolarCoordinatePlane>
#include <KChartTextAttributes>
#include <KChartThreeDPieAttributes>

#include <QCloseEvent>
#include <QSignalBlocker>
#include <QAction>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QTreeWidget>
#include <QTextStream>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// An amount taken out of another stops at 0: a reply whose parts do not add
// up must not turn a small figure into a huge one.
template <typename T>
void usageTakeOutOf(T &amount, T part)
{
    amount = part < amount ? T(amount - part) : T(0);
}

// The location key shortened for the stacked chart's legend, one step at a
// time while it is longer than 40 characters.
QString usageLegendText(QString text)
{
    const int maximum = 40;
    if (text.size() > maximum) {
        const int paren = text.indexOf(QLatin1Char('('));
        const QString head = paren < 0 ? text : text.left(paren);
        const int scope = head.lastIndexOf(QLatin1String("::"));
        if (scope >= 0)
            text = QStringLiteral("...") + text.mid(scope);
    }
    if (text.size() > maximum) {
        const int at = text.indexOf(QLatin1String(" ("));
        if (at >= 0)
            text = text.left(at);
    }
    if (text.size() > maximum) {
        const int at = text.indexOf(QLatin1Char('('));
        if (at >= 0)
            text = text.left(at) + QStringLiteral("(...)");
    }
    if (text.size() > maximum)
        text = text.left(37) + QStringLiteral("...");
    return text;
}

QString usageCsvField(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

struct UsageSiteTotal
{
    QString key;
    quint64 bytes = 0;
};

// The sites of the kept tables numbered by their keys. Equal keys of one
// reply share one string (the reply reads them so): a key is found by its
// string's address first, in a small table of the addresses seen last, and
// by its text only for an address not in that table.
class UsageSiteNumbers
{
public:
    explicit UsageSiteNumbers(std::vector<UsageSiteTotal> &totals)
        : m_totals(totals)
    {
    }

    int siteOf(const QString &key)
    {
        const QChar *text = key.constData();
        Seen &seen = m_seen[(quintptr(text) >> 4) & (seenSlots - 1)];
        if (seen.text == text && seen.size == key.size())
            return seen.site;
        auto known = m_byKey.constFind(key);
        if (known == m_byKey.constEnd()) {
            known = m_byKey.insert(key, int(m_totals.size()));
            m_totals.push_back(UsageSiteTotal{key});
        }
        seen = Seen{text, key.size(), known.value()};
        return known.value();
    }

private:
    struct Seen
    {
        const QChar *text = nullptr;
        int size = -1;
        int site = -1;
    };
    static constexpr size_t seenSlots = 4096;

    std::vector<UsageSiteTotal> &m_totals;
    QHash<QString, int> m_byKey;
    std::vector<Seen> m_seen = std::vector<Seen>(seenSlots);
};

// The pie's model: one column per process, the processes' names its
// column headers, which the pie's legend shows. The names are kept as one
// list rather than as a header item per column.
class UsagePieModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;

    void setColumnNames(const QStringList &names) { m_names = names; }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_names.size())
            return m_names.at(section);
        return QStandardItemModel::headerData(section, orientation, role);
    }

private:
    QStringList m_names;
};

// The pie of one slice per process. The library's pie asks for the sum of
// all slices once for every slice it places while it paints, each time
// reading every slice again (time quadratic in the processes at every
// paint); the sum is taken once when a paint starts and answered from then
// on, until the paint ends.
class UsagePieDiagram : public KChart::PieDiagram
{
public:
    using KChart::PieDiagram::PieDiagram;

    void paint(KChart::PaintContext *context) override
    {
        m_paintTotal = KChart::PieDiagram::valueTotals();
        m_painting = true;
        KChart::PieDiagram::paint(context);
        m_painting = false;
    }

    qreal valueTotals() const override
    {
        return m_painting ? m_paintTotal : KChart::PieDiagram::valueTotals();
    }

private:
    bool m_painting = false;
    qreal m_paintTotal = 0;
};

} // namespace

MemoryUsageDialog::AddressSite MemoryUsageDialog::AddressSite::from(const PointerListResponse::Site &site)
{
    AddressSite copy;
    copy.position = site.position;
    copy.size = site.size;
    copy.count = site.count;
    copy.pointers = site.pointers;
    copy.incomplete = site.incomplete;
    copy.children.reserve(site.children.size());
    for (const std::unique_ptr<PointerListResponse::Site> &child : site.children) {
        if (child)
            copy.children.push_back(from(*child));
    }
    return copy;
}

// ------------------------------------------------------------ construction

MemoryUsageDialog::MemoryUsageDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::MemoryUsageDialog>())
{
    ui->setupUi(this);
    connect(ui->mCloseButton, &QAbstractButton::clicked, this, &QWidget::close);
    connect(ui->mRefreshButton, &QAbstractButton::clicked, this, &MemoryUsageDialog::refreshButtonClicked);
    connectForm();
    setObjectName(QStringLiteral("Leak Detection"));
    // The legends' texts have absolute sizes, so the area a relative size
    // would be measured against is never used; the library still works out
    // what kind of object that area is for each text it measures (the
    // chart, by default). A plain widget, never shown, is told the quickest.
    m_legendReferenceArea = new QWidget(this);
    m_legendReferenceArea->hide();
    setUpCharts();

    m_addCustomAllocatorAction = new QAction(tr("&Add as Custom Allocator"), this);
    connect(m_addCustomAllocatorAction, &QAction::triggered, this, &MemoryUsageDialog::addCustomAllocator);

    QTreeView *table = ui->mAllocationsList;
    m_allocations = new AllocationTableModel(this);
    table->setModel(m_allocations);
    m_tableDelegate = new AllocationTableDelegate(table);
    table->setItemDelegate(m_tableDelegate);
    table->setSortingEnabled(true);
    table->setAllColumnsShowFocus(true);
    table->sortByColumn(AllocationTableItem::RankColumn, Qt::AscendingOrder);
    for (int column = 0; column < AllocationTableItem::MemoryKindColumn; ++column)
        table->resizeColumnToContents(column);
    // Column 1 holds the sort text of the pointers; only column 0 shows.
    ui->mAddressInfoView->setColumnCount(2);
    ui->mAddressInfoView->setColumnHidden(1, true);

    ui->exportPushButton->hide();
    m_graphTimer.setSingleShot(true);
    connect(&m_graphTimer, &QTimer::timeout, this, &MemoryUsageDialog::updateGraphicalData);
    connect(ui->exportPushButton, &QPushButton::clicked, this, &MemoryUsageDialog::exportCSV);
    connect(ui->mAllocationsSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &MemoryUsageDialog::updateGraphicalData);
    setWindowFlags((windowFlags() & ~Qt::Dialog) | Qt::Window);
    setModal(false);

    // Column 1 takes whatever width the others leave.
    layout()->activate();
    int widths = 0;
    for (int column = 0; column < AllocationTableItem::MemoryKindColumn; ++column) {
        table->resizeColumnToContents(column);
        widths += table->columnWidth(column);
    }
    if (table->width() > widths)
        table->setColumnWidth(AllocationTableItem::LocationColumn,
                              table->columnWidth(AllocationTableItem::LocationColumn) + table->width() - widths);
    applySessionWords();

    ui->tableFullLabel->hide();

    m_progress = new ProgressDialog(this);
    m_progress->setObjectName(QStringLiteral("memoryUsageProgress"));
    m_progress->setModal(false);
    m_progress->setWindowTitle(tr("Current Memory Usage"));
    m_progress->setLabelText(tr("Gathering current memory usage data..."));
    connect(m_progress, &QProgressDialog::canceled, this, &MemoryUsageDialog::cancel);

    connect(this, &MemoryUsageDialog::addressInfo, this, &MemoryUsageDialog::getPointersForAddress);
    connect(this, &MemoryUsageDialog::pointerClicked, this, &MemoryUsageDialog::showPointerDetails);

    ui->mAddressInfoView->installEventFilter(this);
    ui->mAllocationsList->installEventFilter(this);

    morph();
    KyrConfig *config = KyrConfig::instance();
    setColumnCountForBacktraces(!config || config->memoryDebuggingBacktracesEnabled());
    m_showDefault = true;
    m_showMemkind = true;
}

// The signals of the widgets from the form.
void MemoryUsageDialog::connectForm()
{
    connect(ui->mAllocationsList, &QAbstractItemView::activated, this, &MemoryUsageDialog::allocationActivated);
    connect(ui->mAddressInfoView, &QTreeWidget::itemActivated, this, &MemoryUsageDialog::addressInfoItemActivated);
    connect(ui->mAllocationsList, &QWidget::customContextMenuRequested, this,
            &MemoryUsageDialog::allocationsMenuRequested);
    connect(ui->mAddressInfoView, &QWidget::customContextMenuRequested, this,
            &MemoryUsageDialog::addressInfoMenuRequested);
    connect(ui->mStackedChart, &QWidget::customContextMenuRequested, this,
            &MemoryUsageDialog::stackedChartMenuRequested);
    connect(ui->mTabWidget, &QTabWidget::currentChanged, this, &MemoryUsageDialog::tabChanged);
    connect(ui->editCustomAllocatorsPushButton, &QAbstractButton::clicked, this,
            &MemoryUsageDialog::editCustomAllocators);
    connect(ui->memoryTypeWidget, &MemoryTypeSelectorWidget::memoryTypeChanged, this,
            &MemoryUsageDialog::memoryTypeChosen);
    connect(ui->helpPushButton, &QAbstractButton::clicked, this, &MemoryUsageDialog::showHelp);
}

MemoryUsageDialog::~MemoryUsageDialog()
{
    // The actions still registered go while this window's own reactions
    // to them still exist.
    cancelActions(true);
    // The charts go with empty models: a legend torn down with its datasets
    // in place reads every dataset's colours again for each one that goes.
    m_pieModel->clear();
    m_barModel->clear();
}

void MemoryUsageDialog::applySessionWords()
{
    ui->processTextLabel->setText(Nomenclature::processesTerm(false, true, false, true));
    m_allocations->setHeaderText(AllocationTableItem::RankColumn, ranksWord());
}

QString MemoryUsageDialog::ranksWord()
{
    return Nomenclature::ranksTerm(true, false, false, true);
}

void MemoryUsageDialog::setUpCharts()
{
    const QString processes = Nomenclature::processesTerm(true, true, false, true);

    // The pie: one slice per process.
    KChart::Chart *overall = ui->mOverallChart;
    m_pieHeader = new KChart::HeaderFooter(overall);
    m_pieHeader->setType(KChart::HeaderFooter::Header);
    m_pieHeader->setPosition(KChart::Position::North);
    m_pieHeader->setText(tr("Total Across %1 (in Bytes)").arg(processes));
    overall->addHeaderFooter(m_pieHeader);
    auto *polar = new KChart::PolarCoordinatePlane(overall);
    overall->replaceCoordinatePlane(polar);
    m_pieModel = new UsagePieModel(this);
    m_pieModel->insertRows(0, 1);
    m_pieDiagram = new UsagePieDiagram(overall, polar);
    m_pieDiagram->setModel(m_pieModel);
    auto *pieAttributesModel = new KChart::AttributesModel(m_pieModel, m_pieDiagram);
    pieAttributesModel->initFrom(m_pieDiagram->attributesModel());
    pieAttributesModel->setPaletteType(KChart::AttributesModel::PaletteTypeRainbow);
    m_pieDiagram->setAttributesModel(pieAttributesModel);
    polar->replaceDiagram(m_pieDiagram);
    KChart::PieAttributes pie = m_pieDiagram->pieAttributes();
    pie.setExplodeFactor(0.125);
    m_pieDiagram->setPieAttributes(pie);
    KChart::ThreeDPieAttributes depth = m_pieDiagram->threeDPieAttributes();
    depth.setEnabled(true);
    depth.setDepth(10);
    m_pieDiagram->setThreeDPieAttributes(depth);
    m_pieLegend = new KChart::Legend(m_pieDiagram, overall);
    m_pieLegend->setPosition(KChart::Position::East);
    m_pieLegend->setOrientation(Qt::Horizontal);
    m_pieLegend->setTitleText(tr("Legend"));
    overall->addLegend(m_pieLegend);
    m_pieLegend->setReferenceArea(m_legendReferenceArea);

    // The stacked bars: one bar per process, one segment per site.
    KChart::Chart *stacked = ui->mStackedChart;
    m_barHeader = new KChart::HeaderFooter(stacked);
    m_barHeader->setType(KChart::HeaderFooter::Header);
    m_barHeader->setPosition(KChart::Position::North);
    m_barHeader->setText(tr("Current Usage Across %1 (in Bytes)").arg(processes));
    stacked->addHeaderFooter(m_barHeader);
    m_barPlane = qobject_cast<KChart::CartesianCoordinatePlane *>(stacked->coordinatePlane());
    if (!m_barPlane) {
        m_barPlane = new KChart::CartesianCoordinatePlane(stacked);
        stacked->replaceCoordinatePlane(m_barPlane);
    }
    m_barModel = new QStandardItemModel(this);
    m_barDiagram = new KChart::BarDiagram(stacked, m_barPlane);
    m_barDiagram->setModel(m_barModel);
    m_barDiagram->setType(KChart::BarDiagram::Stacked);
    KChart::BarAttributes bars = m_barDiagram->barAttributes();
    bars.setGroupGapFactor(0.1);
    m_barDiagram->setBarAttributes(bars);
    auto *bottom = new KChart::CartesianAxis(m_barDiagram);
    bottom->setPosition(KChart::CartesianAxis::Bottom);
    m_barDiagram->addAxis(bottom);
    auto *left = new KChart::CartesianAxis(m_barDiagram);
    left->setPosition(KChart::CartesianAxis::Left);
    m_barDiagram->addAxis(left);
    // The bars keep the library's default palette: it knows no type "none".
    m_barPlane->replaceDiagram(m_barDiagram);
    connect(m_barDiagram, &KChart::AbstractDiagram::clicked, this, &MemoryUsageDialog::dataSelected);
    m_barLegend = new KChart::Legend(m_barDiagram, stacked);
    m_barLegend->setPosition(KChart::Position::East);
    m_barLegend->setOrientation(Qt::Horizontal);
    m_barLegend->setTitleText(tr("Legend"));
    stacked->addLegend(m_barLegend);
    m_barLegend->setReferenceArea(m_legendReferenceArea);
    KChart::GridAttributes grid = m_barPlane->gridAttributes(Qt::Vertical);
    QPen gridPen(Qt::lightGray);
    gridPen.setDashPattern({2, 1});
    grid.setGridPen(gridPen);
    m_barPlane->setGridAttributes(Qt::Vertical, grid);

    setChartLabelSettings();
}

void MemoryUsageDialog::setChartLabelSettings()
{
    // The font holds the size the texts are given: the library sets that
    // size on its copy of the font for each text it measures, and a copy
    // that has the size already keeps sharing the font's loaded data rather
    // than looking the font up again.
    KChart::TextAttributes text;
    text.setFont(QFont(QStringLiteral("Sans"), 8));
    text.setFontSize(KChart::Measure(8, KChartEnums::MeasureCalculationModeAbsolute));
    for (KChart::HeaderFooter *header : {m_pieHeader, m_barHeader})
        header->setTextAttributes(text);
    // A legend works out each text's size from its size and its smallest
    // size every time it measures an entry; a smallest size left to the
    // library's default is worked out from a scratch object each time (and
    // comes to 0). Given as the same 8 points, absolute, both are read as
    // they are, and the size is 8 points as before.
    KChart::TextAttributes legendText = text;
    legendText.setMinimalFontSize(KChart::Measure(8, KChartEnums::MeasureCalculationModeAbsolute));
    for (KChart::Legend *legend : {m_pieLegend, m_barLegend}) {
        legend->setTextAttributes(legendText);
        legend->setTitleTextAttributes(legendText);
    }
    for (KChart::CartesianAxis *axis : m_barDiagram->axes())
        axis->setTextAttributes(text);
    m_barDiagram->setPen(QPen(Qt::black, 0));
}

void MemoryUsageDialog::setColumnCountForBacktraces(bool backtracesStored)
{
    if (!backtracesStored)
        m_allocations->setColumnCount(4);
}

// ------------------------------------------------------------ refresh

void MemoryUsageDialog::refreshButtonClicked()
{
    TimingLog::instance()->start(QStringLiteral("leak_refresh"));
    PauseQuery query(this);
    if (!query.pauseCurrentGroup())
        return;
    m_showDefault = ui->showDefault->isChecked();
    m_showMemkind = ui->showMemkind->isChecked();
    clear();
    ui->memoryTypeWidget->refresh();
    refreshData();
}

void MemoryUsageDialog::refreshData()
{
    {
        PauseQuery query(this);
        if (!query.pauseCurrentGroup())
            return;
    }
    VProcessGroup *group = VProcessGroup::current();
    if (!group)
        return;
    ui->restrictSpinBox->setMaximum(group->size());
    QString title = tr("Memory Usage ");
    if (Morphable::isMultiProcess())
        title += tr("for \"%1\" group ").arg(group->name());
    title += QStringLiteral("(%1)").arg(QTime::currentTime().toString());
    setWindowTitle(title);

    const ProcessSet processes = ProcessSet(group->processes()).subtracted(VProcess::finishedProcesses());
    cancel();
    const ProcessRankSet all = group->processes();
    VMaster *master = all.isEmpty() ? nullptr : VMaster::fromRank(*all.begin());
    if (!master)
        return;
    const int limit = ui->restrictSpinBox->value();
    auto *action = new AddMemoryUsageAction(limit, this, m_progress);
    KyrConfig *config = KyrConfig::instance();
    master->getMemoryUsage(ui->memoryTypeWidget->currentMemoryType(), ProcessRankSet(processes), limit,
                           config ? config->customAllocators() : QStringList(), action, false, 0, 0);
}

void MemoryUsageDialog::memoryUsageResult(const MemoryUsageResponse *usage)
{
    if (usage) {
        m_usageTable = usageTable(*usage);
        keepTables(usage->items());
    }
    ui->tableFullLabel->setVisible(usage && usage->isFull());
    dataComplete();
    m_progress->accept();
    TimingLog::instance()->finish(QStringLiteral("leak_refresh"), true);
}

void MemoryUsageDialog::resetResponses()
{
    clear();
    ui->mRefreshButton->setEnabled(false);
    m_receivedCount = 0;
    ui->mStatusLabel->setText(tr("Waiting for data..."));
    ui->mStatusLabel->show();
    m_allocations->clear();
}

void MemoryUsageDialog::busy()
{
    resetResponses();
    m_progress->resetProgress();
    m_progress->show();
}

void MemoryUsageDialog::idle()
{
    m_progress->hide();
    cancel();
}

void MemoryUsageDialog::progressChanged(double progress)
{
    m_progress->setProgress(progress);
}

void MemoryUsageDialog::cancel()
{
    m_progress->reject();
    ActorBase::cancel();
    // Nothing is gathering any more, so a new snapshot can be asked for.
    ui->mRefreshButton->setEnabled(true);
}

void MemoryUsageDialog::closeEvent(QCloseEvent *event)
{
    // A closed window has no use for the answers still on their way.
    cancel();
    QDialog::closeEvent(event);
}

// ------------------------------------------------------------ data

QString MemoryUsageDialog::usageTable(const MemoryUsageResponse &usage)
{
    // One line a process: rank, total bytes and allocations, other bytes and
    // allocations, tab-separated.
    QString lines = tr("Rank\tTotal bytes\tAllocations\tOther bytes\tOther allocations");
    lines.reserve(lines.size() + usage.items().size() * 40);
    const QLatin1Char tab('\t');
    for (const MemoryUsageRow &row : usage.items()) {
        lines += QLatin1Char('\n');
        lines += QString::number(row.rank);
        lines += tab;
        lines += QString::number(row.totalSize);
        lines += tab;
        lines += QString::number(row.totalCount);
        lines += tab;
        lines += QString::number(row.otherSize);
        lines += tab;
        lines += QString::number(row.otherCount);
    }
    return lines;
}

void MemoryUsageDialog::addData(int process, MemoryUsageRow table)
{
    const RankNames names(ranksWord());
    showReceived(names, process, table);
    keepTable(process, std::move(table), names);
}

void MemoryUsageDialog::showReceived(const RankNames &names, int process, const MemoryUsageRow &table)
{
    ui->mStatusLabel->setText(tr("Received %1 %2's data...").arg(names.ranksWord).arg(process));
    setShowMemoryKindControls(anyMemoryKind(table));
}

MemoryUsageDialog::RankNames::RankNames(const QString &ranks)
    : ranksWord(ranks)
    , shortPattern(tr("%1"))
    , longPattern(tr("%1 %2"))
{
}

bool MemoryUsageDialog::anyMemoryKind(const MemoryUsageRow &table)
{
    return std::any_of(table.memkindItems.cbegin(), table.memkindItems.cend(),
                       [](const MemoryUsageResponse::UsageItem &item) { return !item.memkind.isEmpty(); });
}

void MemoryUsageDialog::keepTable(int process, MemoryUsageRow table, const RankNames &names)
{
    ++m_receivedCount;
    RankUsage usage;
    usage.shortName = names.shortPattern.arg(process);
    usage.longName = names.longPattern.arg(names.ranksWord).arg(process);
    usage.table = m_showDefault && m_showMemkind ? std::move(table) : filteredTable(table);
    // The ranks mostly come in order: each then goes after the last.
    if (m_usage.isEmpty() || m_usage.lastKey() < process)
        m_usage.insert(m_usage.constEnd(), process, usage);
    else
        m_usage.insert(process, usage);
}

void MemoryUsageDialog::keepTables(const QVector<MemoryUsageRow> &tables)
{
    // As addData does for each table in turn, with the words of the names
    // looked up once; the status text and the memory-kind controls are set
    // once, as the last table leaves them.
    if (tables.isEmpty())
        return;
    const RankNames names(ranksWord());
    for (const MemoryUsageRow &table : tables)
        keepTable(table.rank, table, names);
    showReceived(names, tables.constLast().rank, tables.constLast());
}

MemoryUsageRow MemoryUsageDialog::filteredTable(const MemoryUsageRow &table) const
{
    MemoryUsageRow filtered = table;
    QVector<MemoryUsageResponse::UsageItem> kept;
    for (const MemoryUsageResponse::UsageItem &kindItem : table.memkindItems) {
        const bool shown = kindItem.memkind.isEmpty() ? m_showDefault : m_showMemkind;
        if (shown) {
            kept.append(kindItem);
            continue;
        }
        auto site = std::find_if(filtered.usageItems.begin(), filtered.usageItems.end(),
                                 [&kindItem](const MemoryUsageResponse::UsageItem &item) {
                                     return item.key == kindItem.prettyAddress;
                                 });
        if (site == filtered.usageItems.end()) {
            // An inconsistent reply: nothing to take the amounts out of.
            qWarning("MemoryUsageDialog: rank %d names memory kind \"%s\" at site \"%s\", which its table "
                     "does not list; skipped.",
                     table.rank, qPrintable(kindItem.memkind), qPrintable(kindItem.prettyAddress));
            continue;
        }
        usageTakeOutOf(site->count, kindItem.count);
        usageTakeOutOf(site->size, kindItem.size);
        usageTakeOutOf(site->cumulativeCount, kindItem.cumulativeCount);
        usageTakeOutOf(site->cumulativeSize, kindItem.cumulativeSize);
        usageTakeOutOf(filtered.totalSize, kindItem.size);
        usageTakeOutOf(filtered.totalCount, kindItem.count);
        if (site->cumulativeSize == 0)
            filtered.usageItems.erase(site);
    }
    filtered.memkindItems = kept;
    return filtered;
}

MemoryUsageRow MemoryUsageDialog::storedTable(int rank) const
{
    return m_usage.value(rank).table;
}

void MemoryUsageDialog::dataComplete()
{
    ui->mAddressInfoView->clear();
    QTreeView *table = ui->mAllocationsList;
    table->setColumnHidden(AllocationTableItem::MemoryKindColumn, true);
    // The table's rows are the kept tables' sites, rank by rank.
    bool anyKind = false;
    QVector<QPair<int, quint64>> sizes;
    sizes.reserve(m_usage.size());
    std::vector<AllocationTableModel::RankSites> sites;
    sites.reserve(size_t(m_usage.size()));
    for (auto usage = m_usage.cbegin(); usage != m_usage.cend(); ++usage) {
        quint64 sum = 0;
        for (const MemoryUsageResponse::UsageItem &item : usage->table.usageItems) {
            sum += item.size;
            anyKind = anyKind || !item.memkind.isEmpty();
        }
        sizes.append({usage.key(), sum});
        sites.push_back(AllocationTableModel::RankSites{usage.key(), usage->table.usageItems});
    }
    m_allocations->setTables(std::move(sites));
    if (anyKind && m_allocations->columnCount() > AllocationTableItem::MemoryKindColumn)
        table->setColumnHidden(AllocationTableItem::MemoryKindColumn, false);
    // Measured without the sort arrow, as while the rows are filled in. The
    // view measures a column by the rows in view and those next to them, as
    // many as the header's precision; it sees twice as many rows while it
    // measures, rather than laying out every row of the table first.
    table->header()->setSortIndicatorShown(false);
    const int sample = table->header()->resizeContentsPrecision();
    if (sample > 0)
        m_allocations->setRowLimit(2 * sample);
    m_tableDelegate->beginMeasuring();
    for (int column = 0; column < AllocationTableItem::MemoryKindColumn; ++column)
        table->resizeColumnToContents(column);
    m_tableDelegate->endMeasuring();
    if (sample > 0)
        m_allocations->setRowLimit(-1);
    table->header()->setSortIndicatorShown(true);

    std::stable_sort(sizes.begin(), sizes.end(), [](const QPair<int, quint64> &a, const QPair<int, quint64> &b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first < b.first;
    });
    for (const QPair<int, quint64> &entry : qAsConst(sizes))
        m_rankOrder.append(entry.first);

    updateGraphicalData();
    // The rows come in rank order; the table's own order (the header's
    // column) is applied first, as a stable sort by size keeps it among
    // equal sizes.
    QHeaderView *header = table->header();
    if (header->sortIndicatorSection() != AllocationTableItem::RankColumn
        || header->sortIndicatorOrder() != Qt::AscendingOrder)
        m_allocations->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    // Sorted once: the view's own call would sort again for the arrow it
    // sets.
    m_allocations->sort(AllocationTableItem::SizeColumn, Qt::DescendingOrder);
    {
        const QSignalBlocker quiet(header);
        header->setSortIndicator(AllocationTableItem::SizeColumn, Qt::DescendingOrder);
    }
    ui->mRefreshButton->setEnabled(true);
    ui->mStatusLabel->clear();
    ui->mStatusLabel->hide();
}

void MemoryUsageDialog::addToTableView(int process, const QString &key, const QString &prettyAddress,
                                       uint numPointers, qulonglong size, uint cumulativeNumPointers,
                                       qulonglong cumulativeSize, const QString &memkindName)
{
    MemoryUsageResponse::UsageItem item;
    item.key = key;
    item.prettyAddress = prettyAddress;
    item.count = numPointers;
    item.size = size;
    item.cumulativeCount = cumulativeNumPointers;
    item.cumulativeSize = cumulativeSize;
    item.memkind = memkindName;
    m_allocations->appendRow(process, item);
}

void MemoryUsageDialog::addSeriesLabels(const QString &longName, const QString &shortName)
{
    m_longNames.append(longName);
    m_shortNames.append(shortName);
}

void MemoryUsageDialog::clear()
{
    m_shownRank = -1;
    m_seriesToProcess.clear();
    m_processToSeries.clear();
    ui->mAddressInfoView->clear();
    m_allocations->clear();
    m_longNames.clear();
    m_shortNames.clear();
    m_cellInfo.clear();
    m_usage.clear();
    m_rankOrder.clear();
    m_addressKey.clear();
}

// ------------------------------------------------------------ charts

void MemoryUsageDialog::addToGraphicalView(int series, const QVector<MultipleAllocations> &cellInfo,
                                           qulonglong remainder)
{
    for (int i = 0; i < cellInfo.size(); ++i)
        m_barModel->setData(m_barModel->index(series, i), double(cellInfo.at(i).size), Qt::EditRole);
    // Each entry replaces the one recorded before in its column; the bar's
    // other columns keep theirs.
    if (series >= 0) {
        if (size_t(series) >= m_cellInfo.size())
            m_cellInfo.resize(size_t(series) + 1);
        QVector<MultipleAllocations> &cells = m_cellInfo[size_t(series)];
        if (cells.size() <= cellInfo.size()) {
            cells = cellInfo;
        } else {
            for (int i = 0; i < cellInfo.size(); ++i)
                cells[i] = cellInfo.at(i);
        }
    }
    if (remainder == 0)
        return;
    const int cells = cellInfo.size();
    if (m_barModel->columnCount() == cells) {
        m_barModel->insertColumns(cells, 1);
        m_barLegend->setText(uint(cells), AllocationTableItem::otherAllocationsText());
    }
    m_barModel->setData(m_barModel->index(series, m_barModel->columnCount() - 1), double(remainder), Qt::EditRole);
}

void MemoryUsageDialog::updateGraphicalData()
{
    if (m_receivedCount == 0)
        return;
    m_longNames.clear();
    m_shortNames.clear();
    m_cellInfo.clear();

    // Totals per site over all ranks, then the sites that use the most.
    // Each site key is looked up once: the sites are numbered, and every
    // item's number is kept for the cells below.
    std::vector<UsageSiteTotal> totals;
    UsageSiteNumbers sites(totals);
    std::vector<int> itemSites;
    size_t items = 0;
    for (auto usage = m_usage.cbegin(); usage != m_usage.cend(); ++usage)
        items += size_t(usage->table.usageItems.size());
    itemSites.reserve(items);
    // The kept table of each bar, found once.
    std::vector<const RankUsage *> ordered;
    ordered.reserve(size_t(m_rankOrder.size()));
    for (int rank : qAsConst(m_rankOrder))
        ordered.push_back(&m_usage[rank]);
    for (const RankUsage *usage : ordered) {
        for (const MemoryUsageResponse::UsageItem &item : usage->table.usageItems) {
            const int site = sites.siteOf(item.key);
            totals[size_t(site)].bytes += item.size;
            itemSites.push_back(site);
        }
    }
    // Largest first; equal totals by key, so that every site keeps a place.
    std::vector<int> ranking;
    for (size_t i = 0; i < totals.size(); ++i) {
        if (!totals[i].key.isEmpty() && totals[i].bytes != 0)
            ranking.push_back(int(i));
    }
    const int ranked = std::min(int(ranking.size()), std::max(0, ui->mAllocationsSpinBox->value()));
    std::partial_sort(ranking.begin(), ranking.begin() + ranked, ranking.end(), [&totals](int a, int b) {
        const UsageSiteTotal &x = totals[size_t(a)];
        const UsageSiteTotal &y = totals[size_t(b)];
        return x.bytes != y.bytes ? x.bytes > y.bytes : x.key < y.key;
    });

    m_barLegend->resetTexts();
    std::vector<int> seriesOfSite(totals.size(), -1);
    for (int i = 0; i < ranked; ++i) {
        seriesOfSite[size_t(ranking[size_t(i)])] = i;
        m_barLegend->setText(uint(i), usageLegendText(totals[size_t(ranking[size_t(i)])].key));
    }

    m_seriesToProcess.clear();
    m_processToSeries.clear();
    for (int i = 0; i < m_rankOrder.size(); ++i) {
        const int rank = m_rankOrder.at(i);
        const RankUsage &usage = *ordered[size_t(i)];
        addSeriesLabels(usage.longName, usage.shortName);
        m_processToSeries.insert(rank, i);
        m_seriesToProcess.insert(i, rank);
    }
    // The pie's legend lists every process and rebuilds itself at each
    // change of a text, a slice or the model's shape while it watches the
    // pie: it watches again once the pie is complete, and builds once. Its
    // texts are the pie's column headers, which it reads as it builds,
    // rather than one text set at a time (each would rebuild it).
    m_pieLegend->removeDiagram(m_pieDiagram);
    {
        // The pie hears of its slices when its model is filled below.
        const QSignalBlocker quiet(m_pieDiagram->attributesModel());
        for (int i = 0; i < m_longNames.size(); i += 2) {
            KChart::PieAttributes slice = m_pieDiagram->pieAttributes(i);
            slice.setExplode(true);
            m_pieDiagram->setPieAttributes(i, slice);
        }
    }
    const QList<KChart::CartesianAxis *> axes = m_barDiagram->axes();
    if (!axes.isEmpty()) {
        axes.first()->setLabels(m_longNames);
        axes.first()->setShortLabels(m_shortNames);
    }

    const int processes = m_rankOrder.size();
    m_pieModel->clear();
    m_pieModel->insertRows(0, 1);
    m_pieModel->insertColumns(0, processes);

    // The cells of every bar first, so that the models change shape once.
    std::vector<std::pair<QVector<MultipleAllocations>, quint64>> bars(static_cast<size_t>(processes));
    bool anyRemainder = false;
    qreal tallest = 0;
    size_t itemAt = 0;
    for (int series = 0; series < processes; ++series) {
        const RankUsage &usage = *ordered[size_t(series)];
        QVector<MultipleAllocations> cells(ranked);
        quint64 remainder = 0;
        // A site's cell sums its items, the text the last one seen.
        for (const MemoryUsageResponse::UsageItem &item : usage.table.usageItems) {
            const int at = seriesOfSite[size_t(itemSites[itemAt++])];
            if (at < 0) {
                remainder += item.size;
                continue;
            }
            MultipleAllocations &cell = cells[at];
            cell.key = item.key;
            cell.text = item.prettyAddress;
            cell.size += item.size;
        }
        anyRemainder = anyRemainder || remainder != 0;
        qreal height = double(remainder);
        for (const MultipleAllocations &cell : cells)
            height += double(cell.size);
        tallest = std::max(tallest, height);
        bars[size_t(series)] = {std::move(cells), remainder};
    }
    // The stacked model takes its columns before its rows: a column
    // inserted into a model of many rows moves every row's cells.
    const int columns = std::max(ranked, 1);
    const bool otherColumn = anyRemainder && columns == ranked;
    m_barModel->clear();
    // The value axis and its grid, like the legend, are told while the
    // chart is empty, so that the layout they cause passes over no bar.
    updateValueAxis(ranked, tallest);
    // Told while the stacked chart is empty, and only when it changes: each
    // time it is told, the chart lays out its legend and its plane again
    // over every bar.
    if (m_barLegend->isHidden() == (ranked > 0)) {
        m_barLegend->setVisible(ranked > 0);
        // The chart, told, takes the legend out and puts it back hidden: it
        // is shown again without telling the chart once more.
        if (ranked > 0 && m_barLegend->isHidden())
            m_barLegend->QWidget::setVisible(true);
    }
    m_barModel->insertColumns(0, columns + (otherColumn ? 1 : 0));
    m_barModel->insertRows(0, processes);
    if (otherColumn)
        m_barLegend->setText(uint(ranked), AllocationTableItem::otherAllocationsText());
    // The charts and their legends redo their layout for every changed
    // cell; they hear of all cells at once instead (a large job's charts
    // would otherwise take time quadratic in its processes).
    const QSignalBlocker pieQuiet(m_pieModel);
    const QSignalBlocker barQuiet(m_barModel);
    static_cast<UsagePieModel *>(m_pieModel)->setColumnNames(m_longNames);
    for (int series = 0; series < processes; ++series) {
        const RankUsage &usage = *ordered[size_t(series)];
        m_pieModel->setData(m_pieModel->index(0, series), double(usage.table.totalSize), Qt::EditRole);
        addToGraphicalView(series, bars[size_t(series)].first, bars[size_t(series)].second);
    }
    for (QStandardItemModel *model : {m_pieModel, m_barModel}) {
        model->blockSignals(false);
        if (model->rowCount() > 0 && model->columnCount() > 0)
            emit model->dataChanged(model->index(0, 0), model->index(model->rowCount() - 1, model->columnCount() - 1));
    }
    m_pieLegend->addDiagram(m_pieDiagram);

    m_barLegend->setMaximumSize(m_barLegend->minimumSizeHint());
    limitPieLegend();
    ui->overallChartFrame->resize(ui->overallChartFrame->width(), ui->overallChartFrame->height() - 1);
}

void MemoryUsageDialog::limitPieLegend()
{
    // The pie's legend is one row of every process. The first time the
    // window shows, the tab widget's pages are laid out once at the size
    // their charts ask for before they get the window's, and the legend,
    // given its whole row, sets out every entry on one line, measuring the
    // line again for each entry it adds (time quadratic in the processes).
    // Until then it is kept no wider than the window; from the first show
    // on it may take its whole row again, as it always could, and every
    // layout after that is the one it was.
    QSize most = m_pieLegend->minimumSizeHint();
    if (!m_everShown)
        most.setWidth(std::min(most.width(), std::max(width(), 1)));
    m_pieLegend->setMaximumSize(most);
}

void MemoryUsageDialog::updateValueAxis(int rankedCount, qreal maximum)
{
    if (rankedCount <= 0)
        return;
    // The plane ranges itself to the bars only when the chart next lays
    // out, so it still holds the range of the bars before (or none); the
    // axis is labelled for the tallest new bar instead, and the grid steps
    // set here end the plane's range at the last label.
    double step = 0;
    double subStep = 0;
    const QMap<double, QString> annotations = MemkindUtil::axisAnnotations(maximum, step, subStep);
    if (annotations.isEmpty())
        return;
    const QList<KChart::CartesianAxis *> axes = m_barDiagram->axes();
    if (!axes.isEmpty()) {
        QMap<qreal, QString> labels;
        for (auto label = annotations.cbegin(); label != annotations.cend(); ++label)
            labels.insert(qreal(label.key()), label.value());
        axes.last()->setAnnotations(labels);
    }
    KChart::GridAttributes grid = m_barPlane->gridAttributes(Qt::Vertical);
    grid.setGridStepWidth(step);
    grid.setGridSubStepWidth(subStep);
    m_barPlane->setGridAttributes(Qt::Vertical, grid);
}

const MultipleAllocations *MemoryUsageDialog::cellAt(int column, int row) const
{
    if (row < 0 || size_t(row) >= m_cellInfo.size() || column < 0 || column >= m_cellInfo[size_t(row)].size())
        return nullptr;
    return &m_cellInfo[size_t(row)].at(column);
}

void MemoryUsageDialog::dataSelected(const QModelIndex &index)
{
    const MultipleAllocations *cell = cellAt(index.column(), index.row());
    requestAddressInfo(m_seriesToProcess.value(index.row(), -1), cell ? cell->key : QString());
}

// ------------------------------------------------------------ address view

void MemoryUsageDialog::requestAddressInfo(int rank, const QString &key)
{
    ui->mAddressInfoView->clear();
    if (key.isEmpty()) {
        new QTreeWidgetItem(ui->mAddressInfoView, QStringList{tr("See Table View")});
        return;
    }
    new QTreeWidgetItem(ui->mAddressInfoView, QStringList{tr("Waiting for data...")});
    m_shownRank = rank;
    emit addressInfo(rank, key);
}

void MemoryUsageDialog::getPointersForAddress(int rank, const QString &key)
{
    VProcess *process = VProcess::fromRank(rank);
    VMaster *master = process ? process->master() : nullptr;
    if (!master)
        return;
    auto *action = new ShowPointerList(this, key);
    master->getPointersForAddress(ui->memoryTypeWidget->currentMemoryType(), key, 200, 200, action);
}

void MemoryUsageDialog::displayAddressInfo(const QString &key, PointerListResponse *response)
{
    ui->mAddressInfoView->clear();
    m_addressKey = key;
    if (!response)
        return;
    AddressSite root = AddressSite::from(response->rootSite());
    // The table holds the full figures; the list stops at 200 pointers and
    // 200 sites.
    const AllocationTableItem row = m_allocations->row(m_allocations->findRow(response->rank(), key));
    if (!row.isNull()) {
        root.size = row.size();
        root.count = row.numPointers();
        root.incomplete = false;
        if (root.children.size() == 1) {
            root.children.front().size = root.size;
            root.children.front().count = root.count;
            root.children.front().incomplete = false;
        }
    }
    QTreeWidgetItem *item = buildAddressInfoTree(ui->mAddressInfoView, nullptr, root, m_showDefault, m_showMemkind);
    ui->mAddressInfoView->sortItems(1, Qt::AscendingOrder);
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        item->child(i)->setExpanded(true);
}

QTreeWidgetItem *MemoryUsageDialog::buildAddressInfoTree(QTreeWidget *tree, QTreeWidgetItem *parentItem,
                                                         AddressSite &site, bool showDefault, bool showOther)
{
    auto *item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(tree);
    quint64 childSize = 0;
    quint32 childCount = 0;
    for (AddressSite &child : site.children) {
        buildAddressInfoTree(tree, item, child, showDefault, showOther);
        childSize += child.size;
        childCount += child.count;
    }
    addPointerItems(item, site, showDefault, showOther);
    if (!site.children.empty()) {
        site.size = childSize;
        site.count = childCount;
    }
    item->setHidden(site.size == 0);
    item->setText(0, siteItemText(site));
    item->setToolTip(0, site.incomplete && site.count == 0 ? tr("missing data") : formatSiBytes(site.size));
    return item;
}

void MemoryUsageDialog::addPointerItems(QTreeWidgetItem *item, AddressSite &site, bool showDefault, bool showOther)
{
    const QLocale locale = QLocale::system();
    for (const PointerListResponse::Pointer &pointer : qAsConst(site.pointers)) {
        const bool shown = pointer.memkind.isEmpty() ? showDefault : showOther;
        if (!shown) {
            usageTakeOutOf(site.size, pointer.size);
            usageTakeOutOf(site.count, quint32(1));
            continue;
        }
        const QString address = QStringLiteral("0x") + QString::number(pointer.address, 16);
        const QString description =
            pointer.memkind.isEmpty()
                ? tr("At: %1, size: %2 bytes").arg(address, locale.toString(pointer.size))
                : tr("At: %1, size: %2 bytes, kind: %3").arg(address, locale.toString(pointer.size), pointer.memkind);
        auto *pointerItem = new PointerItem(item, description,
                                            QString::asprintf("0x%16llu", static_cast<unsigned long long>(pointer.address)),
                                            address);
        pointerItem->setToolTip(0, formatSiBytes(pointer.size));
    }
    if (!site.pointers.isEmpty() && quint32(site.pointers.size()) < site.count)
        new QTreeWidgetItem(item, QStringList{QStringLiteral("..."), QStringLiteral("0xffffffffffffffff")});
}

QString MemoryUsageDialog::siteItemText(const AddressSite &site)
{
    if (site.position == QLatin1String("..."))
        return site.position;
    const QLocale locale = QLocale::system();
    const QString size = locale.toString(site.size);
    const QString count = locale.toString(site.count);
    QString amounts;
    if (site.incomplete) {
        if (site.count == 0)
            amounts = tr("missing data");
        else if (site.count == 1)
            amounts = tr("%1+ bytes, %2+ allocation").arg(size, count);
        else
            amounts = tr("%1+ bytes, %2+ allocations").arg(size, count);
    } else if (site.count == 1) {
        amounts = tr("%1 bytes, %2 allocation").arg(size, count);
    } else {
        amounts = tr("%1 bytes, %2 allocations").arg(size, count);
    }
    return site.position.isEmpty() ? amounts : tr("%1 (%2)").arg(site.position, amounts);
}

void MemoryUsageDialog::showPointerDetails(int rank, const QString &pointer)
{
    auto *details = new PointerDetailsDialog(this);
    connect(details, &PointerDetailsDialog::launchAssistant, this, &MemoryUsageDialog::launchAssistant);
    connect(details, &PointerDetailsDialog::sendExpressionToCPC, this, &MemoryUsageDialog::sendExpressionToCPC);
    connect(details, &PointerDetailsDialog::sendExpressionToCTC, this, &MemoryUsageDialog::sendExpressionToCTC);
    PointerDetailsDialog::requestDetails(details, pointer, rank);
    details->setAttribute(Qt::WA_DeleteOnClose);
    details->show();
}

void MemoryUsageDialog::indicateFileAndLine(const QString &file, int line)
{
    emit jump(file, line);
}

// ------------------------------------------------------------ activation

void MemoryUsageDialog::allocationActivated(const QModelIndex &index)
{
    const AllocationTableItem row = m_allocations->row(index.isValid() ? index.row() : -1);
    if (row.isNull())
        return;
    // The key, not the location text: the pointer request, the table rows
    // by key and the way back from the address view all use it.
    requestAddressInfo(row.rank(), row.key());
    ui->mTabWidget->setCurrentIndex(0);
}

void MemoryUsageDialog::addressInfoItemActivated(QTreeWidgetItem *item)
{
    if (!item)
        return;
    if (auto *pointer = dynamic_cast<PointerItem *>(item)) {
        emit pointerClicked(m_shownRank, pointer->pointerText());
        return;
    }
    const int row = m_allocations->findRow(m_shownRank, m_addressKey);
    if (row >= 0)
        ui->mAllocationsList->setCurrentIndex(m_allocations->index(row, 0));
    ui->mTabWidget->setCurrentIndex(1);
}

void MemoryUsageDialog::activateCurrentAddressInfoItem()
{
    allocationActivated(ui->mAllocationsList->currentIndex());
}

void MemoryUsageDialog::activateCurrentAllocationsListItem()
{
    addressInfoItemActivated(ui->mAddressInfoView->currentItem());
}

bool MemoryUsageDialog::eventFilter(QObject *target, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (target == ui->mAllocationsList)
        allocationActivated(ui->mAllocationsList->currentIndex());
    else if (target == ui->mAddressInfoView)
        addressInfoItemActivated(ui->mAddressInfoView->currentItem());
    else
        qWarning("MemoryUsageDialog::eventFilter: Unknown target");
    return true;
}

// ------------------------------------------------------------ menus

void MemoryUsageDialog::addressInfoMenuRequested(const QPoint &pos)
{
    QTreeWidgetItem *item = ui->mAddressInfoView->itemAt(pos);
    if (!item)
        return;
    ui->mAddressInfoView->setCurrentItem(item);
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString text = dynamic_cast<PointerItem *>(item) ? tr("View Pointer Details") : tr("View Allocation Table");
    menu->addAction(text, this, &MemoryUsageDialog::activateCurrentAllocationsListItem);
    menu->popup(ui->mAddressInfoView->viewport()->mapToGlobal(pos));
}

void MemoryUsageDialog::allocationsMenuRequested(const QPoint &pos)
{
    m_contextMenuText.clear();
    const QModelIndex index = ui->mAllocationsList->indexAt(pos);
    const AllocationTableItem row = m_allocations->row(index.isValid() ? index.row() : -1);
    if (row.isNull())
        return;
    m_contextMenuText = row.prettyAddress();
    if (m_contextMenuText.isEmpty())
        return;
    ui->mAllocationsList->setCurrentIndex(index);
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Show Allocations"), this, &MemoryUsageDialog::activateCurrentAddressInfoItem);
    menu->addSeparator();
    menu->addAction(m_addCustomAllocatorAction);
    menu->popup(ui->mAllocationsList->viewport()->mapToGlobal(pos));
}

void MemoryUsageDialog::stackedChartMenuRequested(const QPoint &pos)
{
    m_contextMenuText.clear();
    const QModelIndex index = m_barDiagram->indexAt(m_barDiagram->mapFrom(ui->mStackedChart, pos));
    const MultipleAllocations *cell = cellAt(index.column(), index.row());
    if (index.isValid() && cell)
        m_contextMenuText = cell->text;
    if (m_contextMenuText.isEmpty())
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_addCustomAllocatorAction);
    menu->popup(ui->mStackedChart->mapToGlobal(pos));
}

void MemoryUsageDialog::addCustomAllocator()
{
    KyrConfig *config = KyrConfig::instance();
    if (!config || !config->memoryDebuggingBacktracesEnabled()) {
        warnBacktracesNeeded();
        return;
    }
    QString name = m_contextMenuText;
    const int location = name.indexOf(QLatin1String(" ("));
    if (location >= 0)
        name = name.left(location);
    QStringList allocators = config->customAllocators();
    allocators.append(name);
    config->setCustomAllocators(allocators);
    refreshData();
}

void MemoryUsageDialog::warnBacktracesNeeded()
{
    // Opened, not run: a test answers it through the object.
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Custom Allocators"),
                                tr("To edit custom allocators enable the <i>Store stack backtraces for memory "
                                   "allocations option</i> in the <i>Memory Debugging Settings</i> window."),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("customAllocatorsWarning"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MemoryUsageDialog::editCustomAllocators()
{
    KyrConfig *config = KyrConfig::instance();
    if (!config || !config->memoryDebuggingBacktracesEnabled()) {
        warnBacktracesNeeded();
        return;
    }
    StringListEditDialog editor(config->customAllocators(), this);
    editor.setWindowTitle(tr("Edit Custom Allocators"));
    if (editor.exec() != QDialog::Accepted)
        return;
    config->setCustomAllocators(editor.stringList());
    refreshData();
}

void MemoryUsageDialog::memoryTypeChosen()
{
    refreshData();
}

void MemoryUsageDialog::showHelp()
{
    emit launchAssistant(QStringLiteral("kyr/memory_debugging_kyr/current_memory_usage.html#current-memory-usage"));
}

void MemoryUsageDialog::startUpdateGraphsTimer()
{
    m_graphTimer.stop();
    m_graphTimer.start(500);
}

void MemoryUsageDialog::exportCSV()
{
    const QString path = FileDialog::getLocalSaveFileName(this, tr("Export Data"), QString(),
                                                          tr("Comma Separated Values (*.csv)"));
    if (path.isEmpty())
        return;
    // Written whole or not at all.
    const std::unique_ptr<QFileDevice> file = openFileForSaving(path);
    QString reason;
    if (!finishSavedFile(file.get(), allocationTableCsv().toLocal8Bit(), &reason)) {
        auto *box = new QMessageBox(QMessageBox::Critical, tr("Export Error"),
                                    tr("Could not open file for writing.\nMake sure you have write access."),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("exportErrorBox"));
        box->setDetailedText(reason);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

void MemoryUsageDialog::tabChanged(int index)
{
    ui->exportPushButton->setVisible(index == 1);
}

// ------------------------------------------------------------ state

void MemoryUsageDialog::setShowMemoryKindControls(bool visible)
{
    ui->textLabelMemkind->setVisible(visible);
    ui->showMemkind->setVisible(visible);
    ui->showDefault->setVisible(visible);
    ui->processTextLabel->setText(MemkindUtil::processesLabel(visible));
}

void MemoryUsageDialog::morphMultiProcess(bool multiProcess)
{
    ui->overallChartFrame->setVisible(multiProcess);
    ui->mAllocationsList->setColumnHidden(AllocationTableItem::RankColumn, !multiProcess);
}

void MemoryUsageDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        m_allocations->retranslate();
        applySessionWords();
    }
    QDialog::changeEvent(event);
}

void MemoryUsageDialog::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        if (VProcessGroup *group = VProcessGroup::current()) {
            const int processes = group->size();
            setRestrictLimits(std::min(processes, 16), std::min(processes, 64));
        }
    }
    move(pos());
    if (!m_everShown) {
        m_everShown = true;
        limitPieLegend();
    }
    QDialog::showEvent(event);
}

void MemoryUsageDialog::setShowDefaultMemory(bool show)
{
    ui->showDefault->setChecked(show);
}

void MemoryUsageDialog::setShowMemkind(bool show)
{
    ui->showMemkind->setChecked(show);
}

void MemoryUsageDialog::setRestrictLimits(int value, int maximum)
{
    ui->restrictSpinBox->setMaximum(maximum);
    ui->restrictSpinBox->setValue(value);
}

// ------------------------------------------------------------ reading back

QList<QVariantMap> MemoryUsageDialog::tableRows() const
{
    QList<QVariantMap> rows;
    const QTreeView *table = ui->mAllocationsList;
    const int columns = m_allocations->columnCount();
    for (int i = 0; i < m_allocations->rowCount(); ++i) {
        const AllocationTableItem item = m_allocations->row(i);
        QVariantMap row;
        for (int column = 0; column < columns; ++column) {
            if (!table->isColumnHidden(column))
                row.insert(m_allocations->headerData(column, Qt::Horizontal).toString(), item.text(column));
        }
        rows.append(row);
    }
    return rows;
}

QString MemoryUsageDialog::addressRootText() const
{
    const QTreeWidgetItem *root = ui->mAddressInfoView->topLevelItem(0);
    return root ? root->text(0) : QString();
}

QString MemoryUsageDialog::addressItemText(int i, int j) const
{
    const QTreeWidgetItem *root = ui->mAddressInfoView->topLevelItem(0);
    const QTreeWidgetItem *child = root ? root->child(i) : nullptr;
    const QTreeWidgetItem *grandChild = child ? child->child(j) : nullptr;
    return grandChild ? grandChild->text(0) : QString();
}

bool MemoryUsageDialog::isMemoryTypeColumnShown() const
{
    return m_allocations->columnCount() > AllocationTableItem::MemoryKindColumn
           && !ui->mAllocationsList->isColumnHidden(AllocationTableItem::MemoryKindColumn);
}

namespace {

// The bytes a chart cell holds, read as the number it is (its text would
// be "1e+06" for a megabyte); 0 for an empty cell or one that is not a
// whole number of bytes.
quint64 usageCellBytes(const QVariant &cell)
{
    bool ok = false;
    const double value = cell.toDouble(&ok);
    if (!cell.isValid() || !ok || value < 0 || value >= 18446744073709551616.0 || value != std::floor(value))
        return 0;
    return quint64(value);
}

} // namespace

quint64 MemoryUsageDialog::pieValue(int column) const
{
    if (column < 0 || column >= m_pieModel->columnCount() || m_pieModel->rowCount() < 1)
        return 0;
    return usageCellBytes(m_pieModel->data(m_pieModel->index(0, column)));
}

quint64 MemoryUsageDialog::barValue(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_barModel->columnCount() || row >= m_barModel->rowCount())
        return 0;
    return usageCellBytes(m_barModel->data(m_barModel->index(row, column)));
}

QString MemoryUsageDialog::stackedLegendText(int n) const
{
    return m_barLegend->text(uint(n));
}

int MemoryUsageDialog::stackedLegendCount() const
{
    return int(m_barLegend->datasetCount());
}

// ------------------------------------------------------------ export

QString MemoryUsageDialog::allocationTableCsv() const
{
    const bool kindShown = isMemoryTypeColumnShown();
    QString text;
    QTextStream out(&text);
    for (int column = 0; column < m_allocations->columnCount(); ++column) {
        if (column == AllocationTableItem::MemoryKindColumn && !kindShown)
            continue;
        if (column > 0)
            out << ',';
        out << usageCsvField(m_allocations->headerData(column, Qt::Horizontal).toString());
    }
    out << '\n';
    for (int i = 0; i < m_allocations->rowCount(); ++i) {
        const AllocationTableItem row = m_allocations->row(i);
        QStringList fields{QString::number(row.rank()),
                           row.prettyAddress().isEmpty() ? AllocationTableItem::otherAllocationsText()
                                                         : row.prettyAddress(),
                           QString::number(row.numPointers()),
                           QString::number(row.size()),
                           QString::number(row.cumulativeNumPointers()),
                           QString::number(row.cumulativeSize())};
        if (kindShown)
            fields << (row.memkindName().isEmpty() ? AllocationTableItem::defaultKindText() : row.memkindName());
        for (int f = 0; f < fields.size(); ++f) {
            if (f > 0)
                out << ',';
            out << usageCsvField(fields.at(f));
        }
        out << '\n';
    }
    out.flush();
    return text;
}
