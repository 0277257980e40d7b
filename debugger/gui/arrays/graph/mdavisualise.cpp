/*
 * Turns array answers into surfaces of the graph and keeps a legend row for each process that sent
 * data. addData finds or creates the process's entry, addRuns decodes each run and hands it to the
 * plot, and the surface ids kept in the entry let clicked and clear reach those surfaces later.
 * Changes to the surfaces are wrapped in a batch object, so that each group ends in one repaint.
 * The menus are refilled whenever they open, from the plot's current state.
 */
#include "debugger/gui/arrays/graph/mdavisualise.h"

#include "debugger/gui/arrays/graph/graph3dgl.h"
#include "debugger/gui/arrays/graph/legenditem.h"
#include "protocol/replies/arrayresponse.h"

#include "ui_mdavisualise.h"

#include <QAction>
#include <QByteArray>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QtEndian>

#include <cstring>
#include <iterator>
#include <vector>

namespace {

const QColor visualiseRankColours[13] = {
    {163, 163, 163}, {191, 127, 127}, {127, 191, 127}, {127, 127, 191}, {191, 127, 191},
    {191, 191, 127}, {127, 191, 191}, {191, 127, 163}, {163, 127, 191}, {191, 163, 127},
    {163, 191, 127}, {127, 191, 163}, {127, 163, 191},
};

// The vector `size` long: cut, or padded with 0.
QVector<qint64> visualiseComponents(const QVector<quint64> &vector, int size)
{
    QVector<qint64> result(size, 0);
    for (int d = 0; d < std::min(size, vector.size()); ++d)
        result[d] = qint64(vector[d]);
    return result;
}

// The doubles of a run's base64 text, in this front end's byte order; a
// tail shorter than a value is dropped.
std::vector<double> visualiseRunDoubles(const QString &text, bool swap)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    // The division rounds down, so 20 bytes give two values and the last 4 bytes are left out.
    std::vector<double> values(size_t(bytes.size()) / sizeof(double));
    if (!values.empty())
        std::memcpy(values.data(), bytes.constData(), values.size() * sizeof(double));
    if (swap) {
        for (double &value : values) {
            // The bytes are reversed in an integer, since a double with its bytes in the wrong
            // order may be a pattern that floating-point handling alters.
            quint64 bits;
            std::memcpy(&bits, &value, sizeof bits);
            bits = qbswap(bits);
            std::memcpy(&value, &bits, sizeof bits);
        }
    }
    return values;
}

// Keeps the graph from repainting while a batch of changes is made, then
// asks for one repaint.
class VisualiseGraphBatch
{
public:
    // The destructor turns auto-update on without regard to its earlier state, so batches must not
    // be nested: the inner one would end the outer one's silence. The graph must outlive the
    // batch.
    explicit VisualiseGraphBatch(Graph3DGL *graph)
        : m_graph(graph)
    {
        m_graph->setAutoUpdate(false);
    }
    ~VisualiseGraphBatch()
    {
        m_graph->setAutoUpdate(true);
        m_graph->refresh();
    }
    VisualiseGraphBatch(const VisualiseGraphBatch &) = delete;
    VisualiseGraphBatch &operator=(const VisualiseGraphBatch &) = delete;

private:
    Graph3DGL *m_graph;
};

} // namespace

MDAVisualise::MDAVisualise(QWidget *parent, const char *name)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::MDAVisualise>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_ui->setupUi(this);
    connect(m_ui->buttonBox, &QDialogButtonBox::helpRequested, this, &MDAVisualise::helpRequested);
    // The plot exists only after setupUi, and both buildMenus and clear use it, so this order must
    // stay.
    plot = m_ui->plot;
    buildMenus();

    m_legendLayout = new QVBoxLayout(m_ui->scrollAreaWidgetContents);
    m_legendLayout->setAlignment(Qt::AlignTop);
    m_legendLayout->setSizeConstraint(QLayout::SetMaximumSize);
    m_legendLayout->setSpacing(2);
    m_legendLayout->setContentsMargins(0, 0, 0, 0);

    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QWidget::close);
    clear();
}

MDAVisualise::~MDAVisualise()
{
    // Runs while the child widgets still exist, as QWidget deletes them only after this body; the
    // plot and the legend rows are therefore still usable.
    clear();
}

void MDAVisualise::buildMenus()
{
    auto *bar = new QMenuBar(this);
    layout()->setMenuBar(bar);

    auto *file = new QMenu(tr("&File"), bar);
    m_saveImageAction = file->addAction(tr("&Save Image"));
    connect(m_saveImageAction, &QAction::triggered, plot, &GLView::saveImage);
    file->addSeparator();
    QAction *close = file->addAction(tr("&Close"));
    connect(close, &QAction::triggered, this, &QWidget::close);

    m_viewMenu = new QMenu(tr("&View"), bar);
    connect(m_viewMenu, &QMenu::aboutToShow, this, &MDAVisualise::viewMenuAboutToShow);
    viewMenuAboutToShow();

    m_viewpointMenu = new QMenu(tr("View&point"), bar);
    connect(m_viewpointMenu, &QMenu::aboutToShow, this, &MDAVisualise::viewpointMenuAboutToShow);
    // The menu's own signal reports every entry, including those that add and clear viewpoints;
    // changeViewpoint tells them apart by their data.
    connect(m_viewpointMenu, &QMenu::triggered, this, &MDAVisualise::changeViewpoint);
    viewpointMenuAboutToShow();

    bar->addMenu(file);
    bar->addMenu(m_viewMenu);
    bar->addMenu(m_viewpointMenu);
}

QColor MDAVisualise::processColour(int rank)
{
    // The second modulus brings negative ranks into the table. Rank -1 takes entry 0, rank 0 entry
    // 1, and rank 12 wraps round to entry 0; rank -3 gives -2, then 11.
    const int entry = ((rank + 1) % 13 + 13) % 13;
    return visualiseRankColours[entry];
}

QList<int> MDAVisualise::surfaceIds(int rank) const
{
    const auto it = m_processes.find(rank);
    return it == m_processes.end() ? QList<int>() : it->second->surfaceIds;
}

// Creates the entry and its legend row on first use; later answers of the same rank add to it. The
// entry lives on the heap, so the reference holds until clear, even if more ranks are added.
MDAVisualise::ProcessEntry &MDAVisualise::entryFor(int rank)
{
    auto it = m_processes.find(rank);
    if (it != m_processes.end())
        return *it->second;
    auto entry = std::make_unique<ProcessEntry>();
    entry->colour = processColour(rank);
    entry->pid = rank;
    addLegendRow(rank, entry->colour);
    return *m_processes.emplace(rank, std::move(entry)).first->second;
}

void MDAVisualise::addLegendRow(int rank, const QColor &colour)
{
    auto *row = new LegendItem(m_ui->scrollAreaWidgetContents, rank, colour);
    // Inserted before the position is worked out, because the row's own place in the map is its
    // place in the layout: with rows for ranks 0 and 4, rank 2 goes to position 1.
    m_legendItems.insert(rank, row);
    // Rows stay in rank order.
    const int position = int(std::distance(m_legendItems.begin(), m_legendItems.find(rank)));
    m_legendLayout->insertWidget(position, row);
    m_ui->mScrollView->setMinimumWidth(fontMetrics().horizontalAdvance(row->text()) + 80);
    connect(row, &LegendItem::clicked, this, &MDAVisualise::clicked);
}

void MDAVisualise::addData(const ArrayResponse *response)
{
    if (!response)
        return;
    // An answer always comes from at least one process; one that names none
    // cannot be given a colour.
    if (!response->hasProcesses()) {
        qWarning("Visualisation data without a process ignored");
        return;
    }
    // The whole answer counts as data of its first process, even if it names several.
    ProcessEntry &entry = entryFor(response->processes().first());
    VisualiseGraphBatch batch(plot);
    addRuns(*response, entry);
}

void MDAVisualise::addRuns(const ArrayResponse &response, ProcessEntry &entry)
{
    for (const ArrayBlock &block : response.blocks()) {
        // Only two subscripts are kept, as the graph plots no more: (2, 3, 7) becomes (2, 3) and
        // (5) becomes (5, 0).
        const QVector<qint64> from = visualiseComponents(block.from(), 2);
        const QVector<qint64> to = visualiseComponents(block.to(), 2);
        for (const ArrayRun &run : block.runs()) {
            // A blank run gives no surface and uses up no id.
            if (run.blankCount() > 0)
                continue;
            const std::vector<double> values = visualiseRunDoubles(run.packedText(), m_byteSwap);
            const int id = m_nextSurfaceId++;
            const QVector<qint64> start = visualiseComponents(run.start(), 2);
            const QVector<qint64> end = visualiseComponents(run.end(), 2);
            // The values need to last only for this call, since surfaceOfRun adds each one to the
            // surface before it returns.
            entry.surfaceIds.append(plot->addBlock(start, end, from, to, run.columnMajor(), values.data(),
                                                   int(values.size()), entry.colour, id));
        }
    }
}

// Removes rows, surfaces and entries but leaves the plot's camera, flags and viewpoints alone. The
// surfaces must go before m_processes is emptied, as their ids are stored nowhere else.
void MDAVisualise::clear()
{
    qDeleteAll(m_legendItems);
    m_legendItems.clear();
    {
        VisualiseGraphBatch batch(plot);
        for (const auto &process : m_processes) {
            for (int id : process.second->surfaceIds)
                plot->removeSurface(id);
        }
        m_processes.clear();
    }
    // Ids can start again at 1 because the surfaces that carried them are gone.
    m_nextSurfaceId = 1;
}

void MDAVisualise::clicked(int pid, bool c)
{
    const auto it = m_processes.find(pid);
    if (it == m_processes.end())
        return;
    VisualiseGraphBatch batch(plot);
    for (int id : it->second->surfaceIds) {
        if (c)
            plot->showSurface(id);
        else
            plot->hideSurface(id);
    }
}

void MDAVisualise::viewMenuAboutToShow()
{
    struct Item
    {
        const char *text;
        bool checked;
        void (GLView::*slot)();
    };
    const RenderType mode = plot->getRenderMode();
    const Item modes[] = {
        {QT_TR_NOOP("Points"), mode == Points, &GLView::showPoints},
        {QT_TR_NOOP("Drop Lines"), mode == DropLines, &GLView::showDropLines},
        {QT_TR_NOOP("Bars"), mode == Bars, &GLView::showBars},
    };
    const Item flags[] = {
        {QT_TR_NOOP("Lighting"), plot->lightsEnabled(), &GLView::toggleLighting},
        {QT_TR_NOOP("Grid"), plot->gridEnabled(), &GLView::toggleGrid},
        {QT_TR_NOOP("Axis"), plot->axisEnabled(), &GLView::toggleAxis},
        {QT_TR_NOOP("Real center"), plot->axisCenter(), &GLView::toggleAxisAtRealCenter},
        {QT_TR_NOOP("Axis scale"), plot->axisScaleEnabled(), &GLView::toggleAxisScale},
    };
    // Clearing deletes the old actions and with them their connections, so refilling does not make
    // a slot run twice.
    m_viewMenu->clear();
    const auto addItem = [this](const Item &item) {
        QAction *action = m_viewMenu->addAction(tr(item.text));
        action->setCheckable(true);
        action->setChecked(item.checked);
        // The flag entries toggle rather than set a value, so the marks are right only because
        // they were read from the plot just before.
        connect(action, &QAction::triggered, plot, item.slot);
    };
    for (const Item &item : modes)
        addItem(item);
    m_viewMenu->addSeparator();
    for (const Item &item : flags)
        addItem(item);
}

void MDAVisualise::viewpointMenuAboutToShow()
{
    m_viewpointMenu->clear();
    connect(m_viewpointMenu->addAction(tr("Add viewpoint")), &QAction::triggered, plot, &GLView::addViewpoint);
    connect(m_viewpointMenu->addAction(tr("Clear viewpoints")), &QAction::triggered, plot, &GLView::clearViewpoints);
    m_viewpointMenu->addSeparator();
    const QMap<int, ViewPoint> viewpoints = plot->getViewpoints();
    for (auto it = viewpoints.constBegin(); it != viewpoints.constEnd(); ++it) {
        QAction *action = m_viewpointMenu->addAction(tr("User defined %1").arg(it.key()));
        // changeViewpoint reads the key back from here, so the visible text can be translated
        // freely.
        action->setData(it.key());
    }
}

void MDAVisualise::changeViewpoint(QAction *action)
{
    // An action without data yields 0, as does a null one. Viewpoint keys start at 1, so the add
    // and clear entries match no viewpoint and the camera stays put.
    const int key = action ? action->data().toInt() : 0;
    if (plot->getViewpoints().contains(key))
        plot->useViewpoint(key);
}

void MDAVisualise::helpRequested()
{
    emit launchAssistant(QStringLiteral("kyr/variables_and_data/multi_dimensional_array_viewer.html#visualization"));
}
