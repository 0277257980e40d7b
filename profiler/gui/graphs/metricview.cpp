/*
 * Builds the metrics panel: a grid of rows, each a legend beside a graph, above a bar with the
 * details text and the zoom and metrics buttons. addMetric creates the rows, and presets and menu
 * actions then show or hide them. A gesture in one graph leaves it as a signal, passes through the
 * panel and comes back to every graph, which keeps their selections equal. The row list m_graphs
 * is the shared state: it owns the entries, gives each its grid row and is walked for heights,
 * details, keys and colours. Showing or hiding rows usually ends in a request for a new panel
 * height.
 */
#include "profiler/gui/graphs/metricview.h"

#include "common/texthelpers.h"
#include "config/configchanged.h"
#include "config/kyrconfig.h"
#include "profiler/gui/graphs/abstractmetricviewgraph.h"
#include "profiler/gui/graphs/metricviewgraph.h"
#include "profiler/gui/graphs/metricviewentry.h"
#include "profiler/gui/graphs/metricviewlegend.h"
#include "profiler/gui/graphs/metricviewtimeglyph.h"
#include "profiler/gui/graphs/metricviewcolours.h"
#include "profiler/gui/graphs/sampleselectionundohistory.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

// The height of a row that shows its not-available text.
constexpr int unavailableRowHeight = 25;

} // namespace

// Q_INIT_RESOURCE declares an external function, so it has to be expanded outside any namespace,
// which is why this helper stands apart from the anonymous one above. The constructor calls it
// before buildBottomBar loads icons from resource paths.
static void initMetricViewResources()
{
    Q_INIT_RESOURCE(metricview);
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

MetricViewEntry::~MetricViewEntry()
{
    // The entry owns its widgets and its action even though the layout gives the widgets a parent.
    // A widget deleted here leaves its parent's child list, so the panel does not delete it again,
    // and a deleted action leaves every submenu that shows it. unavailableText is null for a row
    // that has data.
    delete graph;
    delete legend;
    delete action;
    delete unavailableText;
}

// Keeps the menu check mark, the legend and the right-hand cell in step. Once both parts of a row
// are hidden, the grid gives it no space.
void MetricViewEntry::setVisible(bool visible)
{
    // setChecked emits toggled but not triggered, so this does not call doToggleMetricVisibility
    // again.
    if (action)
        action->setChecked(visible);
    if (legend)
        legend->setVisible(visible);
    if (visible) {
        // The graph and the text share one grid cell, so exactly one of them may be shown, chosen
        // by the unavailable flag.
        if (unavailableText)
            unavailableText->setVisible(unavailable);
        if (graph)
            graph->setVisible(!unavailable);
    } else {
        if (unavailableText)
            unavailableText->hide();
        if (graph)
            graph->hide();
    }
}

bool MetricViewEntry::isVisible() const
{
    // Asks isHidden and not the widgets' own isVisible, which is false while the panel itself is
    // not on screen. A row chosen by a preset thus counts as visible before the panel is first
    // shown.
    return (graph && !graph->isHidden()) || (unavailableText && !unavailableText->isHidden());
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

MetricView::MetricView(OrqNomenclature *nomenclature, QWidget *parent)
    : QWidget(parent), m_nomenclature(nomenclature)
{
    initMetricViewResources();
    setObjectName(QStringLiteral("MetricView"));
    // Sets the glyph flags and the empty visible range; there are no rows to delete yet.
    clearMetrics();
    m_unavailableGroupsMenu.setTitle(tr("Unavailable groups"));
    setMenuItalic(&m_unavailableGroupsMenu, true);

    m_graphLayout = new QGridLayout;
    buildBottomBar();
    auto *layout = new QVBoxLayout;
    layout->setSpacing(2);
    layout->addLayout(m_graphLayout, 10);
    layout->addLayout(m_bottomLayout, 0);
    setLayout(layout);

    // Qt calls slots in the order of connection, so a new visible range is applied here before the
    // undo history records it through the last connection of this constructor.
    connect(this, &MetricView::userVisibleRangeChanged, this, &MetricView::setVisibleSamples);
    connect(this, &MetricView::userSelectedZoomVertical, this, &MetricView::onVerticalAutoZoomToggled);
    m_defaultPreset = QStringLiteral("defaultGroup");
    // Without a configuration object there are no change notices, and the direct call below is the
    // only one made from here.
    if (KyrConfig *config = KyrConfig::instance())
        connect(config->notifierFor(QStringLiteral("editor")), &ConfigChanged::changed, this,
                &MetricView::configChanged);
    configChanged(QStringLiteral("editor"));
    // Installed on the application because a modifier key goes to whichever widget has the focus,
    // which need not be a graph. The destructor removes it.
    qApp->installEventFilter(this);

    m_undoHistory = new SampleSelectionUndoHistory(this);
    // Connected to the slot and not to userVisibleRangeChanged, as that signal also feeds
    // pushVisibleRange and an undo would be recorded as a new step.
    connect(m_undoHistory, &SampleSelectionUndoHistory::changeVisibleRange, this, &MetricView::setVisibleSamples);
    connect(m_undoHistory, &SampleSelectionUndoHistory::undoAvailableChanged, this,
            &MetricView::updateSampleSelectionUndoAvailable);
    connect(this, &MetricView::userVisibleRangeChanged, m_undoHistory, &SampleSelectionUndoHistory::pushVisibleRange);
}

void MetricView::buildBottomBar()
{
    m_detailsLabel = new QLabel(this);
    // An explicit minimum overrides the label's own minimum size hint, so a long details text is
    // cut off instead of forcing the panel wider.
    m_detailsLabel->setMinimumWidth(10);
    m_detailsLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_detailsLabel->setContextMenuPolicy(Qt::CustomContextMenu);
    m_detailsLabel->setObjectName(QStringLiteral("MetricView::mDetailsLabel"));
    connect(m_detailsLabel, &QLabel::customContextMenuRequested, this, &MetricView::showMetricsMenuOverDetailsLabel);

    m_resetZoomButton = new QToolButton(this);
    m_resetZoomButton->setIcon(QIcon(QStringLiteral(":/metrics/reset.png")));
    m_resetZoomButton->setToolTip(htmlNoWrapSpan(tr("<p>Reset zoom and selection"))
                                  + tr("<i>(to change/reset the metrics, use the </i>Metrics<i> button</i>)"));
    m_resetZoomButton->setAutoRaise(true);
    connect(m_resetZoomButton, &QToolButton::clicked, this, &MetricView::onSelectAllButtonClicked);

    m_verticalZoomButton = new QToolButton(this);
    m_verticalZoomButton->setToolTip(
        htmlNoWrapSpan(tr("<p>Toggle vertical zoom to fit the data in the selected time range"))
        + tr("<i>(see the user guide for manual vertical zoom controls)</i>"));
    m_verticalZoomButton->setIcon(QIcon(QStringLiteral(":/zoom/viewmag_vertical_button.png")));
    m_verticalZoomButton->setAutoRaise(true);
    m_verticalZoomButton->setCheckable(true);
    // released comes from the user's click and not from setChecked, so code that sets the button's
    // state does not land in this slot.
    connect(m_verticalZoomButton, &QToolButton::released, this, &MetricView::onAutoZoomSelectionButtonReleased);

    m_metricsButton = new QToolButton(this);
    m_metricsButton->setIcon(QIcon(QStringLiteral(":/metrics/menu.png")));
    m_metricsButton->setToolTip(htmlNoWrapSpan(tr("Change the currently displayed metrics")));
    m_metricsButton->setPopupMode(QToolButton::InstantPopup);
    m_metricsButton->setAutoRaise(true);

    m_zoomLabel = new QLabel(tr("<a href=\"#explainZoom\">Zoom</a>"), this);
    connect(m_zoomLabel, &QLabel::linkActivated, this, &MetricView::onHowToZoomLabelClicked);

    m_bottomLayout = new QHBoxLayout;
    m_bottomLayout->addWidget(m_detailsLabel);
    m_bottomLayout->addWidget(m_zoomLabel);
    m_bottomLayout->addWidget(m_verticalZoomButton);
    m_bottomLayout->addWidget(m_metricsButton);
    m_bottomLayout->addWidget(m_resetZoomButton);
}

MetricView::~MetricView()
{
    // The filter goes first, since it walks m_graphs and must not meet entries that are being
    // deleted. The rows go while the panel is still whole, ahead of the child deletion in the
    // QWidget destructor.
    qApp->removeEventFilter(this);
    qDeleteAll(m_graphs);
    m_graphs.clear();
}

// ---------------------------------------------------------------------------
// Rows and menus
// ---------------------------------------------------------------------------

void MetricView::clearMetrics()
{
    m_showApplicationBigGlyphInAllPresets = false;
    // Of the four big glyphs that doPreset can show with every preset, only the main thread's is
    // on by default.
    m_showMainThreadBigGlyphInAllPresets = true;
    m_showGpuKernelBigGlyphInAllPresets = false;
    m_showRegionsBigGlyphInAllPresets = false;
    // -1 stands for no visible range, as 0 is a valid window.
    m_visibleStart = -1;
    m_visibleEnd = -1;
    // Deleting the entries also takes their actions out of the menus, so the submenus below hold
    // no row actions when they are deleted.
    qDeleteAll(m_graphs);
    m_graphs.clear();
    m_presets.clear();
    // The group submenus belong to the metrics menu, which only forgets
    // them when cleared.
    qDeleteAll(m_groupMenus);
    m_groupMenus.clear();
    m_groupMenuActions.clear();
    m_unavailableGroupsMenu.clear();
    m_metricsMenu.clear();
}

// Returns null for an unknown id, which addMetric takes as the sign to create a row.
MetricViewEntry *MetricView::findEntry(const QString &id) const
{
    for (MetricViewEntry *entry : m_graphs) {
        if (entry->id == id)
            return entry;
    }
    return nullptr;
}

// Ignores an empty id. For an id that already has a row, the type, colour and note of the first
// call stay. For example, a metric added to group A and then to group B gets one row and one
// action, listed in both submenus with a shared check mark.
void MetricView::addMetric(const QString &groupId, const QString &metricId, const QString &displayType,
                           const QString &colour, const QString &note, const QString &unavailableReason)
{
    if (metricId.isEmpty())
        return;
    // Null for an unknown group; the row and its action are still made, but no submenu lists the
    // action.
    QMenu *groupMenu = m_groupMenus.value(groupId);
    MetricViewEntry *entry = findEntry(metricId);
    if (entry) {
        // One metric in several groups: one row, its action in each submenu.
        if (groupMenu)
            groupMenu->addAction(entry->action);
    } else {
        const bool timeGlyph = displayType == MetricViewIds::bigTimeGlyph;
        entry = new MetricViewEntry;
        entry->id = metricId;
        entry->colour = colour;
        entry->displayType = displayType;
        entry->note = note;
        entry->legend = new MetricViewLegend(metricId, this);
        if (timeGlyph) {
            // Created without a parent; adding the graph to the grid below makes it a child of the
            // panel.
            auto *glyph = new MetricViewTimeGlyph(m_nomenclature, nullptr);
            connect(this, &MetricView::refreshTimeGlyphs, glyph, &MetricViewTimeGlyph::refresh);
            entry->graph = glyph;
        } else {
            entry->graph = new MetricViewGraph(nullptr);
        }
        if (metricId == MetricViewIds::regionsGlyph) {
            connect(entry->legend, &MetricViewLegend::timeGlyphSwitchButtonToggled, this,
                    &MetricView::regionsFocusedTimeGlyphModeChanged);
            connect(this, &MetricView::signalSetTimeGlyphSwitchButtonChecked, entry->legend,
                    &MetricViewLegend::signalSetTimeGlyphSwitchButtonChecked);
            entry->legend->addTimeGlyphSwitchButton();
        }
        connect(entry->legend, &MetricViewLegend::showMetricsMenu, this, &MetricView::showMetricsMenuOverMetrics);
        // A little over three text lines: a font height of 16 gives 16 x 3.2 = 51.2, cut to 51
        // pixels.
        entry->legend->setMinimumHeight(int(fontMetrics().height() * 3.2));

        AbstractMetricViewGraph *graph = entry->graph;
        connect(graph, &AbstractMetricViewGraph::detailsText, this, &MetricView::doDetailsText);
        // First half of the selection's round trip: the graph's signal becomes the panel's signal,
        // and the connections further down carry that to all graphs, including the one that sent
        // it. The finished selection passes through takeUserSelection instead of being forwarded
        // directly.
        connect(graph, &AbstractMetricViewGraph::userSelectionChanging, this, &MetricView::userSelectionChanging);
        connect(graph, &AbstractMetricViewGraph::userSelectionChanged, this, &MetricView::takeUserSelection);
        connect(graph, &AbstractMetricViewGraph::userSelectAll, this, &MetricView::userSelectAll);
        connect(graph, &AbstractMetricViewGraph::launchAssistant, this, &MetricView::launchAssistant);
        connect(graph, &AbstractMetricViewGraph::userVisibleRangeChanged, this, &MetricView::userVisibleRangeChanged);
        connect(graph, &AbstractMetricViewGraph::userChangedSampleCursor, this, &MetricView::userChangedSampleCursor);
        connect(graph, &AbstractMetricViewGraph::userUndoSampleSelection, this, &MetricView::doUndoSampleSelection);
        connect(graph, &AbstractMetricViewGraph::verticalAutoZoomEnabledChanged, this,
                &MetricView::updateAutoZoomSelectionButtonState);
        connect(graph, &AbstractMetricViewGraph::verticalRangeChanged, this, &MetricView::updateSelectAllAvailable);
        connect(this, &MetricView::userSelectionChanging, graph, &AbstractMetricViewGraph::doUserSelectionChanging);
        connect(this, &MetricView::userSelectionChanged, graph, &AbstractMetricViewGraph::doUserSelectionChanged);
        // Time glyphs are left out of the vertical auto zoom but do take part in the zoom reset
        // below.
        if (!timeGlyph)
            connect(this, &MetricView::userSelectedZoomVertical, graph,
                    &AbstractMetricViewGraph::setVerticalAutoZoomEnabled);
        connect(this, &MetricView::userResetZoom, graph, &AbstractMetricViewGraph::resetDisplay);

        // Taken before the entry is appended, so it is the next free grid row: the third metric
        // gets row 2. Rows are only removed all together, in clearMetrics, so numbers do not
        // clash.
        const int row = m_graphs.size();
        m_graphLayout->addWidget(entry->legend, row, 0, 1, 1);
        m_graphLayout->addWidget(graph, row, 1, 1, 1);
        // The graph exists even for an unavailable metric, so the loops over m_graphs can use
        // entry->graph without a test; the text merely takes its place in the cell.
        if (!unavailableReason.isEmpty()) {
            graph->hide();
            entry->unavailable = true;
            entry->unavailableText = new QTextEdit;
            entry->unavailableText->setPlainText(tr("Not available \n(%1)").arg(unavailableReason));
            entry->unavailableText->setReadOnly(true);
            // With the vertical size hint ignored, the text box does not make the row taller than
            // its legend needs.
            entry->unavailableText->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Ignored);
            m_graphLayout->addWidget(entry->unavailableText, row, 1, 1, 1);
        }

        // Has no parent, so the entry must delete it. The id in its data is how
        // doToggleMetricVisibility finds the row from the sender.
        entry->action = new QAction(metricId, nullptr);
        entry->action->setShortcut(QKeySequence());
        entry->action->setCheckable(true);
        entry->action->setData(metricId);
        connect(entry->action, &QAction::triggered, this, &MetricView::doToggleMetricVisibility);
        if (groupMenu)
            groupMenu->addAction(entry->action);
        m_graphs.append(entry);
    }
    // Stands outside the branch, so a reason given with a repeated id marks the action too. The
    // regions glyph keeps its plain look.
    if (!unavailableReason.isEmpty() && metricId != MetricViewIds::regionsGlyph) {
        QFont font = entry->action->font();
        font.setItalic(true);
        entry->action->setFont(font);
        entry->action->setIcon(QIcon(QStringLiteral(":/codedoc/warning.xpm")));
    }
    // An empty text rebuilds the selection summary, now with the new row taken into account.
    doDetailsText(QString());
}

int MetricView::visibleRowCount() const
{
    int count = 0;
    for (const MetricViewEntry *entry : m_graphs)
        count += entry->isVisible() ? 1 : 0;
    return count;
}

QStringList MetricView::visibleMetricIds() const
{
    QStringList ids;
    for (const MetricViewEntry *entry : m_graphs) {
        if (entry->isVisible())
            ids.append(entry->id);
    }
    return ids;
}

// ---------------------------------------------------------------------------
// Presets, showing and hiding
// ---------------------------------------------------------------------------

void MetricView::doPreset(const QString &presetId)
{
    // Measured before the rows are hidden, because largestRowHeight skips hidden rows and would
    // return 0 afterwards.
    const int height = largestRowHeight();
    doHideAll();
    const std::pair<bool, const QString *> always[] = {
        {m_showApplicationBigGlyphInAllPresets, &MetricViewIds::coreUsageGlyph},
        {m_showMainThreadBigGlyphInAllPresets, &MetricViewIds::mainThreadGlyph},
        {m_showGpuKernelBigGlyphInAllPresets, &MetricViewIds::gpuKernelGlyph},
        {m_showRegionsBigGlyphInAllPresets, &MetricViewIds::regionsGlyph},
    };
    for (const auto &glyph : always) {
        if (glyph.first)
            setEntryVisible(findEntry(*glyph.second), true);
    }
    // An unknown preset yields an empty list, which leaves just the glyphs switched on above.
    setMetricsVisible(m_presets.value(presetId), true);
    // The area fits the rows the preset chose, fewer or more, as it does
    // after a single row is shown or hidden.
    adjustHeight(height, true);
}

void MetricView::doPreset()
{
    // sender() is null when this is called directly and not through a signal; nothing happens
    // then.
    if (auto *action = qobject_cast<QAction *>(sender()))
        doPreset(action->data().toString());
}

void MetricView::doPresetDefault()
{
    // With all rows hidden before doPreset measures them, the height is 0, and adjustHeight makes
    // no request if the preset shows any row. The default preset thus fits into the present panel
    // height.
    doHideAll();
    doPreset(m_defaultPreset);
}

void MetricView::doHideAll()
{
    setMetricsVisible(m_graphs, false);
    // Forgets the metrics hidden from the context menu, so a preset starts with an empty list.
    m_hiddenMetrics.clear();
}

void MetricView::doToggleMetricVisibility()
{
    const int height = largestRowHeight();
    // Qt flips a checkable action before it emits triggered, so isChecked() is already the state
    // the user wants.
    if (auto *action = qobject_cast<QAction *>(sender()))
        setMetricVisible(action->data().toString(), action->isChecked());
    adjustHeight(height, true);
}

void MetricView::hideMetric(const QString &id)
{
    setMetricVisible(id, false);
}

void MetricView::hideMetricClicked()
{
    if (m_contextMetricId.isEmpty())
        return;
    // Recorded before the row is hidden; doHideAll empties the list again.
    m_hiddenMetrics.append(m_contextMetricId);
    const int height = largestRowHeight();
    hideMetric(m_contextMetricId);
    adjustHeight(height, true);
    updateAutoZoomSelectionButtonState();
}

// The height of the tallest visible row, or 0 when none is visible. With a legend hint of 40, a
// graph 90 pixels high gives 90, while an unavailable row gives max(40, 25) = 40 however far its
// text box is stretched.
int MetricView::largestRowHeight() const
{
    int largest = 0;
    for (const MetricViewEntry *entry : m_graphs) {
        if (!entry->isVisible())
            continue;
        const int rowHeight = entry->unavailable ? unavailableRowHeight : entry->graph->height();
        largest = std::max(largest, std::max(entry->legend->sizeHint().height(), rowHeight));
    }
    return largest;
}

// Emits the difference between the height the visible rows want and the height in sight. Without
// force it only asks to shrink.
void MetricView::adjustHeight(int rowHeight, bool force)
{
    const int rows = visibleRowCount();
    // A height of 0 with visible rows means there was nothing to measure, so even a forced call
    // makes no request. With no rows, 0 is right and the panel shrinks to what surrounds the grid.
    if (rowHeight == 0 && rows > 0)
        return;
    const QMargins margins = m_graphLayout->contentsMargins();
    // What surrounds the grid, plus the gaps between rows, plus the rows. With a panel height of
    // 300, a grid of 250, no margins, spacing 6 and three rows of 80, that is 50 + 12 + 240 = 302,
    // a request for 2 more pixels. With two rows it is 50 + 6 + 160 = 216, a request for -84.
    const int wanted = height() - m_graphLayout->contentsRect().height() + margins.top() + margins.bottom()
                       + m_graphLayout->verticalSpacing() * std::max(rows - 1, 0) + rowHeight * rows;
    const int shown = shownHeight();
    if (force || wanted < shown)
        emit requestAdjustHeight(wanted - shown);
}

int MetricView::shownHeight() const
{
    // Rows that do not fit the window scroll: the panel is then taller than
    // the part of it in sight, and the dock grows or shrinks by what the
    // rows want beyond that part.
    const QWidget *viewport = parentWidget();
    // A panel 500 high in a parent 300 high counts as 300, so rows that want 560 ask for 260 more
    // and not for 60. Without a parent it is the panel's own height.
    return viewport && viewport->height() < height() ? viewport->height() : height();
}

void MetricView::doUndoSampleSelection()
{
    // With no step left to undo, the gesture selects the whole run.
    if (m_undoHistory->canUndo())
        m_undoHistory->undo();
    else
        emit userSelectAll();
}

void MetricView::glyphColoursChanged()
{
    // Reaches only the time glyphs, which addMetric connects to this signal; the other graphs take
    // their colours in configChanged.
    emit refreshTimeGlyphs();
}

// ---------------------------------------------------------------------------
// Details text
// ---------------------------------------------------------------------------

void MetricView::doDetailsText(const QString &text)
{
    // Hover text replaces the summary and drops its tooltip, which describes the selection and not
    // the window under the mouse. An empty text brings the summary back.
    if (!text.isEmpty()) {
        m_detailsLabel->setText(text);
        m_detailsLabel->setToolTip(QString());
        return;
    }
    // The time text below is read from the first row, so there must be one.
    if (m_graphs.isEmpty())
        return;
    // Summary and details of the big glyphs: application, main thread,
    // GPU, regions.
    enum { Application, MainThread, Gpu, Regions, GlyphCount };
    QString summaries[GlyphCount];
    QString details[GlyphCount];
    // Indexed by the enum above, as are the templates below; all three must keep the same order.
    const QString ids[GlyphCount] = {MetricViewIds::coreUsageGlyph, MetricViewIds::mainThreadGlyph, MetricViewIds::gpuKernelGlyph, MetricViewIds::regionsGlyph};
    for (const MetricViewEntry *entry : qAsConst(m_graphs)) {
        // A hidden glyph leaves its strings empty, which drops it from both the summary and the
        // tooltip.
        if (!entry->isVisible())
            continue;
        for (int glyph = 0; glyph < GlyphCount; ++glyph) {
            if (entry->id == ids[glyph]) {
                summaries[glyph] = entry->graph->selectionSummaryText();
                details[glyph] = entry->graph->selectionDetailsRow();
            }
        }
    }
    QString summary;
    // The first glyph with a summary wins, and regions come before GPU here, unlike in the enum.
    // With the application glyph hidden and the main thread's shown, the label gives the main
    // thread's summary.
    for (int glyph : {Application, MainThread, Regions, Gpu}) {
        if (summary.isEmpty())
            summary = summaries[glyph];
    }
    const QString templates[GlyphCount] = {
        tr("<b>Application Activity:</b><blockquote><table cellpadding=1>%1</table></blockquote><br/>"),
        tr("<b>Main Thread Activity:</b><blockquote><table cellpadding=1>%1</table></blockquote><br/>"),
        tr("<b>Warp Stall Reasons:</b><blockquote><table cellpadding=1>%1</table></blockquote><br/>"),
        tr("<b>Selected Regions:</b><blockquote><table cellpadding=1>%1</table></blockquote><br/>"),
    };
    QString body;
    for (int glyph = 0; glyph < GlyphCount; ++glyph) {
        if (!details[glyph].isEmpty())
            body += templates[glyph].arg(details[glyph]);
    }
    body += QStringLiteral("<b>Metrics:</b><blockquote><table cellpadding=1>");
    for (const MetricViewEntry *entry : qAsConst(m_graphs)) {
        // Time glyphs already have their own sections above, and a graph without model rows has no
        // values to list.
        if (entry->isVisible() && !entry->graph->isTimeGlyph() && entry->model && entry->model->rowCount() > 0)
            body += entry->graph->selectionDetailsRow();
    }
    body += QStringLiteral("</table></blockquote>");
    // Any row would do, even a hidden one, since the selection signals go to all graphs.
    const QString time = m_graphs.first()->graph->selectionText();
    m_detailsLabel->setText(time + QStringLiteral(": ") + summary);
    m_detailsLabel->setToolTip(tr("Time range: ") + time + QStringLiteral("<br/><br/>") + body);
}

// ---------------------------------------------------------------------------
// Keys and colours
// ---------------------------------------------------------------------------

bool MetricView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta) {
            // Both press and release matter, because the cursor shape depends on the modifiers
            // held at the moment.
            for (MetricViewEntry *entry : qAsConst(m_graphs)) {
                if (entry->isVisible())
                    entry->graph->modifierKeyChanged();
            }
        }
        // The filter only watches: false lets the key go on to the widget it was meant for.
        return false;
    }
    return QObject::eventFilter(watched, event);
}

void MetricView::configChanged(const QString &what)
{
    // Notices about other parts of the configuration do not affect the graph colours.
    if (what != QLatin1String("editor"))
        return;
    const Scrivel::ColorScheme *scheme = MetricViewColours::editorColourScheme();
    // addMetric merely stores the colour's name; it is resolved here against the current scheme,
    // so a change of scheme recolours hidden rows too.
    for (MetricViewEntry *entry : qAsConst(m_graphs))
        entry->graph->setColorByName(*scheme, entry->colour);
}

QColor MetricView::metricColour(const QString &colourName) const
{
    // Looked up anew on each call in the same scheme that configChanged hands to the graphs, so
    // the result follows a change of scheme.
    return MetricViewColours::colour(MetricViewColours::editorColourScheme(), colourName);
}
