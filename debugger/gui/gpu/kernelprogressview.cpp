/*
 * Keeps its own copy of the merged stack tree and turns it into table rows through two chained
 * requests: requestKernelData() asks for the dimensions, and their answer starts the progress
 * request whose answer fills the rows. Hit tests, tooltips and clicks then look up the stored
 * answers by the kernel name in column 0. Selection runs both ways: cellChanged() and
 * selectAtHit() pass a choice to the thread selector, while kernelChanged() moves the row to the
 * current kernel. Comparing names, together with mSuppressCellChange, keeps one direction from
 * setting off the other.
 */
#include "debugger/gui/gpu/kernelprogressview.h"

#include "debugger/gui/gpu/gputhreadwidget.h"
#include "debugger/gui/gpu/kernelprogressitemdelegate.h"
#include "debugger/gui/gpu/kernelprogressmousefilter.h"
#include "debugger/model/vprocess.h"
#include "gui/actoraction.h"
#include "protocol/commands/command.h"
#include "gui/maingui.h"
#include "protocol/replies/kernelprogressresponse.h"
#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/psvresponsebase.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Positions run from 0 to 999. The same number becomes mProgressScale and goes to the delegate, so
// hit tests and bars count in one scale.
constexpr int kernelProgressPositions = 1000;
const char kernelProgressHelpPage[] = "kyr/gpu_debugging/examine_gpu_threads_and_data.html#kernel-progress-view";

// The count of the range holding the position, or -1 when none does.
int kernelCountAtPosition(const IntProcessMap &map, int position)
{
    // Finds the first range starting after the position, then steps back to the one before it. The
    // ranges must be in ascending order and their ends are exclusive: with 0 to 100 holding 4 and
    // 250 to 400 holding 2, position 99 gives 4, 100 gives -1 and 300 gives 2.
    const auto end = map.rangesEnd();
    auto range = std::upper_bound(map.rangesBegin(), end, position,
                                  [](int p, const IntProcessMap::RangeEntry &e) { return p < e.first; });
    // Covers an empty map and a position before the first range; stepping back from the beginning
    // would be undefined.
    if (range == map.rangesBegin())
        return -1;
    --range;
    return position < range->second.end ? range->second.value : -1;
}

QLabel *kernelLegendSwatch(QWidget *parent, const QColor &colour, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, side - 1, side - 1);
    painter.end();
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    return label;
}

// The row text of toString(): count@position entries of one kernel.
QString kernelProgressRowText(const IntProcessMap &map, int scale)
{
    // Gaps are written as zero entries, so the text accounts for the whole scale. Ranges 100 to
    // 300 with 2 and 300 to 500 with 1 on a scale of 1000 give "0@0, 2@100, 1@300, 0@500"; an
    // empty map gives "0@0". A lastEnd of -1 means that no range has been seen yet.
    QStringList entries;
    auto add = [&entries](int count, int position) { entries << QStringLiteral("%1@%2").arg(count).arg(position); };
    int lastEnd = -1;
    for (auto range = map.rangesBegin(); range != map.rangesEnd(); ++range) {
        if (lastEnd < 0 && range->first > 0)
            add(0, 0);
        else if (lastEnd >= 0 && range->first > lastEnd)
            add(0, lastEnd);
        add(range->second.value, range->first);
        lastEnd = range->second.end;
    }
    if (lastEnd < 0)
        add(0, 0);
    else if (lastEnd < scale)
        add(0, lastEnd);
    return entries.join(QLatin1String(", "));
}

} // namespace

KernelProgressView::KernelProgressView(MainGUI *gui, QWidget *window, GpuThreadWidget *threads)
    : FeatureDockWidget(window), mThreadSelector(threads)
{
    qRegisterMetaType<IntProcessMap>("IntProcessMap");
    setObjectName(QStringLiteral("kernel Progress View"));
    setWindowTitle(tr("Kernel Progress View"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setUserVisible(true);
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    mKernelTable = new QTableWidget(content);
    mKernelTable->setColumnCount(3);
    mKernelTable->setHorizontalHeaderLabels({tr("Kernel"), tr("Processes"), tr("Progress")});
    mKernelTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mKernelTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mKernelTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mKernelTable->verticalHeader()->hide();
    mKernelTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    mKernelTable->horizontalHeader()->setHighlightSections(false);
    mDelegate = new KernelProgressItemDelegate(mKernelTable);
    mKernelTable->setItemDelegateForColumn(2, mDelegate);
    layout->addWidget(mKernelTable);
    // Needs the layout already set on content, since the legend row adds itself through
    // content->layout(); coming after the table puts it below.
    buildLegend(content);
    setWidget(content);

    auto *filter = new KernelProgressMouseFilter(this);
    // A filter runs before the watched widget handles the event, so the tooltip text is renewed
    // before Qt shows it, and a press reaches selectAtHit() before the table moves its current
    // cell.
    mKernelTable->viewport()->installEventFilter(filter);
    mKernelTable->installEventFilter(filter);

    if (gui) {
        // A change of GPU thread alone repaints the bars; a change of process or thread also runs
        // kernelChanged(), as the current kernel may differ.
        for (auto signal : {&MainGUI::processChanged, &MainGUI::threadChanged, &MainGUI::gpuThreadChanged})
            connect(gui, signal, mKernelTable->viewport(), qOverload<>(&QWidget::update));
        connect(gui, &MainGUI::processChanged, this, &KernelProgressView::kernelChanged);
        connect(gui, &MainGUI::threadChanged, this, &KernelProgressView::kernelChanged);
    }
    connect(mKernelTable, &QTableWidget::currentCellChanged, this, &KernelProgressView::cellChanged);
    morph();
}

KernelProgressView::~KernelProgressView()
{
    delete mStackRoot;
}

void KernelProgressView::buildLegend(QWidget *content)
{
    auto *row = new QWidget(content);
    auto *legend = new QHBoxLayout(row);
    legend->setContentsMargins(6, 0, 6, 0);
    const int side = row->fontMetrics().height();
    const struct
    {
        const char *text;
        QColor colour;
    } entries[] = {
        {QT_TR_NOOP("not scheduled"), Qt::white},
        {QT_TR_NOOP("scheduled"), QColor(0, 240, 90)},
        {QT_TR_NOOP("selected"), Qt::blue},
    };
    for (const auto &entry : entries) {
        legend->addWidget(kernelLegendSwatch(row, entry.colour, side));
        legend->addWidget(new QLabel(tr(entry.text), row));
    }
    legend->addStretch(1);
    auto *link = new QLabel(row);
    link->setObjectName(QStringLiteral("kernelProgressHelpLink"));
    link->setTextFormat(Qt::RichText);
    link->setText(QStringLiteral("<a href=\"#kpvHelp\">%1</a>").arg(tr("How do I interpret GPU kernel progress?")));
    connect(link, &QLabel::linkActivated, this, &KernelProgressView::doLaunchAssistant);
    legend->addWidget(link);
    content->layout()->addWidget(row);
}

QString KernelProgressView::currentKernelName() const
{
    VProcess *process = VProcess::current();
    return process ? process->currentKernelName() : QString();
}

void KernelProgressView::psvModelChanged(PSVResponseBase *response)
{
    // The clone belongs to this view, so the old one goes before a new one is taken. A null
    // response leaves a null root and no processes, which makes requestKernelData() empty the
    // table.
    delete mStackRoot;
    mStackRoot = nullptr;
    if (response) {
        mStackRoot = response->rootItem()->clone();
        mStackProcesses = response->processes();
    } else {
        mStackProcesses = ProcessSet();
    }
    requestKernelData();
}

void KernelProgressView::requestKernelData()
{
    // Stands before the early return, so that emptying the table cancels actions too.
    cancelActions(true);
    auto *root = dynamic_cast<KyrPSVModelItem *>(mStackRoot);
    if (!root || root->processCount() == 0) {
        mKernelProgress.clear();
        mKernelTable->setRowCount(0);
        return;
    }
    mKernelProcesses.clear();
    // Top-level frames of the same function share one entry: if "foo" appears once with processes
    // 0-3 and once with 4-7, its entry holds 0-7.
    for (PSVModelItem *child : root->children()) {
        auto *frame = dynamic_cast<KyrPSVModelItem *>(child);
        if (!frame || frame->processCount() == 0)
            continue;
        mKernelProcesses[frame->position().function].unite(frame->processSet());
    }
    auto *action = new ActorAction(this);
    action->setMergedResponse(new MaxKernelDimensionsResponse);
    connect(action, &Action::completeMergedResponse, this, &KernelProgressView::maxKernelDimensionsResponseReceived);
    VProcess::getMaxKernelDimensions(mStackProcesses, action);
}

void KernelProgressView::maxKernelDimensionsResponseReceived(Command *, Response *response)
{
    // An answer of another type ends the chain here, and the table keeps its present rows.
    auto *dimensions = dynamic_cast<MaxKernelDimensionsResponse *>(response);
    if (!dimensions)
        return;
    mKernelDimensions = dimensions->kernels();
    auto *action = new ActorAction(this);
    action->setMergedResponse(new KernelProgressResponse);
    connect(action, qOverload<Command *, Response *>(&Action::mergedResponse), this, &KernelProgressView::kernelProgressResponseReceived);
    VProcess::getKernelProgress(dimensions->processes(), mKernelDimensions, action);
}

void KernelProgressView::kernelProgressResponseReceived(Command *, Response *response)
{
    auto *progress = dynamic_cast<KernelProgressResponse *>(response);
    if (!progress)
        return;
    mKernelProgress = progress->kernels();
    mProgressScale = kernelProgressPositions;
    // Sized before the loop because setItem() needs existing rows. QMap iterates in key order, so
    // the rows come out sorted by kernel name.
    mKernelTable->setRowCount(mKernelProgress.size());
    const QString current = currentKernelName();
    int maxCount = 0;
    int row = 0;
    for (auto kernel = mKernelProgress.cbegin(); kernel != mKernelProgress.cend(); ++kernel, ++row) {
        mKernelTable->setItem(row, 0, new QTableWidgetItem(kernel.key()));
        // A kernel in the answer that was not found among the stack frames still gets its row,
        // with the processes cell left blank.
        const auto processes = mKernelProcesses.constFind(kernel.key());
        mKernelTable->setItem(row, 1,
                              new QTableWidgetItem(processes == mKernelProcesses.cend()
                                                       ? QString()
                                                       : processes->toDisplayString(true)));
        auto *bar = new QTableWidgetItem;
        // The cell carries the whole map rather than text; toString() reads it back from the same
        // role.
        bar->setData(Qt::DisplayRole, QVariant::fromValue(kernel.value()));
        mKernelTable->setItem(row, 2, bar);
        maxCount = qMax(maxCount, kernel.value().maximum());
        // Column 0 must be filled by now: moving the current cell calls cellChanged(), which reads
        // the name there, finds it equal to the current kernel and selects nothing.
        if (kernel.key() == current)
            mKernelTable->setCurrentCell(row, 0, QItemSelectionModel::Select | QItemSelectionModel::Current);
    }
    if (current.isEmpty())
        mKernelTable->setCurrentItem(nullptr);
    // Waits for the end of the loop, since the highest count is taken over the rows together:
    // maxima of 4 and 16 pass on 16.
    mDelegate->setProgressData(mKernelDimensions, kernelProgressPositions, maxCount);
    mKernelTable->viewport()->update();
}

void KernelProgressView::cellChanged(int currentRow, int, int previousRow, int)
{
    // Moving between columns of one row is no new choice, and row -1 means that the current cell
    // was cleared. The flag is set when a press on a bar has already chosen a GPU thread;
    // selecting the kernel as well could replace that choice.
    if (!mSuppressCellChange && currentRow != previousRow && currentRow != -1) {
        QTableWidgetItem *item = mKernelTable->item(currentRow, 0);
        const QString kernel = item ? item->text() : QString();
        if (kernel != currentKernelName() && mThreadSelector)
            mThreadSelector->selectKernel(kernel);
    }
    mSuppressCellChange = false;
}

void KernelProgressView::kernelChanged()
{
    const int row = mKernelTable->currentRow();
    QTableWidgetItem *item = row >= 0 ? mKernelTable->item(row, 0) : nullptr;
    const QString selected = item ? item->text() : QString();
    const QString current = currentKernelName();
    if (current.isEmpty()) {
        mKernelTable->setCurrentItem(nullptr);
        return;
    }
    // Leaves the current cell where it is, column included, when its row already shows the right
    // kernel.
    if (selected == current)
        return;
    for (int r = 0; r < mKernelTable->rowCount(); ++r) {
        QTableWidgetItem *name = mKernelTable->item(r, 0);
        if (name && name->text() == current) {
            mKernelTable->setCurrentCell(r, 0, QItemSelectionModel::Select | QItemSelectionModel::Current);
            return;
        }
    }
}

KernelProgressView::Hit KernelProgressView::hitTest(const QPoint &globalPos) const
{
    Hit hit;
    const QPoint point = mKernelTable->viewport()->mapFromGlobal(globalPos);
    QTableWidgetItem *item = mKernelTable->itemAt(point);
    if (!item)
        return hit;
    QTableWidgetItem *name = mKernelTable->item(item->row(), 0);
    hit.kernel = name ? name->text() : QString();
    if (item->column() == 2) {
        // The pixels at the bar's edges do not count. In a column 505 wide, 500 are usable, and x
        // = 375 gives 375 / 500 * 1000 = 750. Keeping x below the usable width keeps the position
        // below the scale; outside it the hit has a kernel but position -1.
        const int x = point.x() - (mKernelTable->columnViewportPosition(2) + 2);
        const int usable = mKernelTable->columnWidth(2) - 5;
        if (x >= 0 && x < usable)
            hit.position = int(float(x) / float(qMax(usable, 1)) * float(mProgressScale));
    }
    return hit;
}

int KernelProgressView::countAt(const Hit &hit) const
{
    // The result is also -1 for an unknown kernel, whose map is empty, and for a gap between
    // ranges. Callers therefore treat anything below 1 as nobody there.
    if (hit.position < 0)
        return -1;
    return kernelCountAtPosition(mKernelProgress.value(hit.kernel), hit.position);
}

GpuThreadIdx KernelProgressView::gpuThreadAt(const Hit &hit) const
{
    // Does not check for position -1; handleToolTip() does so before calling.
    return kernelProgressSlotStart(hit.position, mKernelDimensions.value(hit.kernel));
}

bool KernelProgressView::handleMousePress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    return selectAtHit(hitTest(event->globalPos()));
}

bool KernelProgressView::selectAtHit(const Hit &hit)
{
    if (hit.position < 0 || countAt(hit) <= 0 || !mThreadSelector)
        return false;
    // Set after the checks, so that a press selecting no thread still lets cellChanged() choose
    // the row's kernel, and before the selector call, which may itself move the current cell.
    mSuppressCellChange = true;
    return mThreadSelector->selectGpuThreadAtProgress(hit.kernel, mKernelDimensions, hit.position);
}

bool KernelProgressView::handleToolTip(QHelpEvent *event)
{
    const Hit hit = hitTest(event->globalPos());
    // Clears the text, or the tip of the last bar would also appear over the other columns.
    if (hit.position < 0) {
        mKernelTable->setToolTip(QString());
        return false;
    }
    // The last two strings go in with one arg() call, so a percent sign in the first cannot be
    // taken for a placeholder.
    mKernelTable->setToolTip(tr("Kernels: %1\nGPU thread: %2\nDimensions: %3")
                                 .arg(qMax(countAt(hit), 0))
                                 .arg(gpuThreadAt(hit).toString(), mKernelDimensions.value(hit.kernel).toString()));
    return true;
}

QString KernelProgressView::toString() const
{
    QString text;
    if (mKernelTable->rowCount() == 0)
        text += QLatin1String("No rows in kpv");
    for (int row = 0; row < mKernelTable->rowCount(); ++row) {
        QTableWidgetItem *name = mKernelTable->item(row, 0);
        QTableWidgetItem *bar = mKernelTable->item(row, 2);
        const QVariant data = bar ? bar->data(Qt::DisplayRole) : QVariant();
        // A missing cell gives an invalid QVariant, which ends up in the error text instead of an
        // empty map's "0@0".
        const QString rowText = data.canConvert<IntProcessMap>()
            ? kernelProgressRowText(data.value<IntProcessMap>(), mProgressScale)
            : QStringLiteral("KernelProgressView::toString() unable to convert kpv data to expected format");
        if (row > 0)
            text += QLatin1Char('\n');
        text += (name ? name->text() : QString()) + QLatin1String(": ") + rowText;
    }
    return text;
}

QString KernelProgressView::getGpuThreadStringForCurrentKernel(const QString &kernel) const
{
    const GpuThreadRange range = mDelegate->currentRange(kernel);
    if (range.low().isValid() && range.high().isValid())
        return range.low().toString();
    return QString();
}

void KernelProgressView::doLaunchAssistant(const QString &link)
{
    if (link == QLatin1String("#kpvHelp"))
        emit launchAssistant(QLatin1String(kernelProgressHelpPage));
}

void KernelProgressView::reset()
{
    // The stored tree and answers stay, so requestKernelData() can fill the table again.
    mKernelTable->setRowCount(0);
}

void KernelProgressView::morphFocusMode(int mode)
{
    mKernelTable->setColumnHidden(1, mode != GroupFocus);
}
