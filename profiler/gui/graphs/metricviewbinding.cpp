// The half of the metrics panel that ties it to a loaded profile (rows,
// menus and presets from the metric definitions and errors) and to the
// current selection (models, glyph data, titles and value labels), with the
// show-and-hide operations, the legend's context menu and the bottom bar's
// state.

#include "profiler/gui/graphs/metricview.h"

#include "common/texthelpers.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/nomenclature/processsetdescription.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/gui/categories/regionscategorisationpolicy.h"
#include "profiler/gui/graphs/abstractmetricviewgraph.h"
#include "profiler/gui/graphs/metricviewentry.h"
#include "profiler/gui/graphs/metricviewgraph.h"
#include "profiler/gui/graphs/metricviewlegend.h"
#include "profiler/gui/graphs/metricviewtimeglyph.h"
#include "profiler/gui/graphs/sampleselectionundohistory.h"
#include "profiler/gui/profilerdataselection.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>
#include <QWhatsThis>

#include <algorithm>


namespace {

// The error id of a sampler warning that a metric could not be read.
constexpr int metricUnreadableWarning = -2999;
// A note longer than this is cut.
constexpr int longestNote = 50;

} // namespace

// ---------------------------------------------------------------------------
// A loaded profile
// ---------------------------------------------------------------------------

void MetricView::populateMetrics(MetricDefinitions definitions, ProfileMetricErrors errors, ProfilerData *profile)
{
    // Old rows must go first: addMetric only shares a row that already exists for an id, so the
    // previous profile's note and reason would stay on it.
    clearMetrics();
    QMap<QString, Metric> metrics = definitions.metricIds();
    QMap<QString, MetricGroup> groups = definitions.metricGroups();
    // A default preset that the new definitions still contain is kept; otherwise the lowest group
    // id is used, as QMap sorts by key. With no groups at all, the take below yields a
    // default-constructed group.
    if (!groups.contains(m_defaultPreset) && !groups.isEmpty())
        m_defaultPreset = groups.firstKey();
    // Taking the default group out puts its preset first in the menu and keeps it from the sorted
    // list, so it gets no submenu. Its metrics get rows only where another group lists them.
    const MetricGroup defaultGroup = groups.take(m_defaultPreset);

    QAction *preset = m_metricsMenu.addAction(tr("Preset: %1").arg(defaultGroup.name()));
    preset->setShortcut(QKeySequence());
    preset->setData(defaultGroup.id());
    connect(preset, &QAction::triggered, this, qOverload<>(&MetricView::doPreset));

    QList<MetricGroup> sorted = groups.values();
    std::sort(sorted.begin(), sorted.end(), [](const MetricGroup &a, const MetricGroup &b) {
        return QString::localeAwareCompare(a.name(), b.name()) < 0;
    });
    for (const MetricGroup &group : qAsConst(sorted)) {
        QAction *action = m_metricsMenu.addAction(tr("Preset: %1").arg(group.name()));
        action->setShortcut(QKeySequence());
        action->setData(group.id());
        connect(action, &QAction::triggered, this, qOverload<>(&MetricView::doPreset));
        // Recorded before the submenus are built, because addGroupMetrics looks the action up here
        // to remove the preset of a group without data.
        m_groupMenuActions.insert(group.id(), action);
    }
    m_metricsMenu.addSeparator();
    for (const MetricGroup &group : qAsConst(sorted))
        addGroupMetrics(group, metrics, errors, profile);
    if (!m_unavailableGroupsMenu.isEmpty()) {
        m_metricsMenu.addSeparator();
        m_metricsMenu.addMenu(&m_unavailableGroupsMenu);
    }

    // Read again from the definitions, since groups has lost the default group, which needs its
    // preset too.
    const QMap<QString, MetricGroup> allGroups = definitions.metricGroups();
    for (auto group = allGroups.cbegin(); group != allGroups.cend(); ++group) {
        QVector<MetricViewEntry *> &preset = m_presets[group.key()];
        for (const QString &id : group->metricIds()) {
            if (MetricViewEntry *entry = findEntry(id))
                preset.append(entry);
        }
    }
    m_metricsButton->setMenu(&m_metricsMenu);
    doPresetDefault();
    configChanged(QStringLiteral("editor"));
}

// Builds one group's submenu and rows, then decides from the reasons found whether the group stays
// in the main menu or moves to the one for groups without data. The metrics map is the caller's
// working copy and may gain entries.
void MetricView::addGroupMetrics(const MetricGroup &group, QMap<QString, Metric> &metrics,
                                 const ProfileMetricErrors &errors, ProfilerData *profile)
{
    // The group's name is looked up as a translatable text; UTF-8 keeps a
    // name outside Latin-1 whole.
    QMenu *menu = m_metricsMenu.addMenu(tr(group.name().toUtf8().constData()));
    m_groupMenus.insert(group.id(), menu);
    // Stays true until one metric turns out usable, so a group that is empty or lists only metrics
    // outside the time domain counts as unavailable.
    bool allUnavailable = true;
    for (const QString &id : group.metricIds()) {
        if (!metrics.contains(id)) {
            Metric undefined;
            metrics.insert(id, undefined);
        }
        if (id == MetricViewIds::coreUsageGlyph || id == MetricViewIds::mainThreadGlyph) {
            addMetric(group.id(), id, MetricViewIds::bigTimeGlyph, QString(), QString(), QString());
            allUnavailable = false;
        } else if (id == MetricViewIds::regionsGlyph) {
            // Whether regions are enabled is known once a selection is bound.
            addMetric(group.id(), id, MetricViewIds::bigTimeGlyph, QString(), QString(), tr("no regions enabled"));
            // The reason given above is provisional: bindTimeGlyph works out the row's unavailable
            // flag again for each selection, so the group has to stay within reach in the main
            // menu.
            allUnavailable = false;
        } else if (id == MetricViewIds::gpuKernelGlyph) {
            QString note;
            QString reason;
            // Without a profile the first two tests fail, and the row gets the texts for a GPU
            // that was not used.
            if (profile && !profile->gpuProfilingEnabled()) {
                note = tr("disabled");
                reason = tr("GPU profiling disabled or unavailable");
            } else if (profile && profile->gpuUsed()) {
                allUnavailable = false;
            } else {
                note = tr("GPU not used");
                reason = tr("No GPU kernel was launched by this program");
            }
            addMetric(group.id(), id, MetricViewIds::bigTimeGlyph, QString(), note, reason);
        } else {
            const Metric metric = metrics.value(id);
            // Skipped before allUnavailable is touched: a metric of another domain gets no row and
            // does not make the group available.
            if (metric.domain() != QLatin1String("time"))
                continue;
            QString note;
            QString reason;
            metricNoteAndReason(id, metric, errors, profile, &note, &reason);
            addMetric(group.id(), metric.id(), metric.type(), metric.colour(), note, reason);
            if (reason.isEmpty())
                allUnavailable = false;
        }
    }
    if (allUnavailable) {
        setMenuItalic(menu, true);
        // Removing an action from a menu does not delete it, so the submenu can be hung into the
        // other menu and both maps keep valid pointers.
        m_metricsMenu.removeAction(menu->menuAction());
        m_unavailableGroupsMenu.addMenu(menu);
        if (QAction *preset = m_groupMenuActions.value(group.id()))
            m_metricsMenu.removeAction(preset);
    }
}

// Turns the errors recorded for a metric into its row's two texts: the note comes from the first
// error that counts, the reason gathers each one that counts. Both must arrive empty; an empty
// reason afterwards is what addGroupMetrics takes as available.
void MetricView::metricNoteAndReason(const QString &id, const Metric &metric, const ProfileMetricErrors &errors,
                                     const ProfilerData *profile, QString *note, QString *reason) const
{
    const auto found = errors.constFind(id);
    if (found == errors.cend())
        return;
    const int processes = profile ? profile->numProcesses() : 0;
    const int nodes = profile ? profile->numNodes() : 0;
    for (auto type = found->cbegin(); type != found->cend(); ++type) {
        for (const MetricError &error : type.value()) {
            const int count = error.rankList().size();
            bool listed = false;
            // This warning counts only when the metric was unreadable everywhere. With 8 processes
            // on 2 nodes, a once-per-node metric needs at least 2 reporting ranks and any other
            // needs all 8; at 7 of 8 the metric stays available.
            if (type.key() == MetricError::MORVANE_METRIC_WARNING) {
                listed = error.errorId() == metricUnreadableWarning
                         && (metric.onePerNode() ? count >= nodes : count == processes);
            } else {
                // Plain metric warnings never make a metric unavailable; the remaining types do,
                // however few ranks report them.
                listed = type.key() != MetricError::METRIC_WARNING;
            }
            if (!listed)
                continue;
            if (note->isEmpty()) {
                // The 47 characters kept and the three dots add up to longestNote, so both numbers
                // must change together: a line of 50 stays whole, one of 60 is cut to 50.
                const QString firstLine = error.message().section(QLatin1Char('\n'), 0, 0);
                *note = firstLine.size() > longestNote ? firstLine.left(47) + QStringLiteral("...") : firstLine;
            }
            *reason += QStringLiteral("%1 %2").arg(count).arg(Nomenclature::processesTerm(false, count > 1, false, true))
                       + QStringLiteral(", ") + describeProcessSet(error.rankList(), false, 10, 0, true, nullptr, true)
                       + QStringLiteral(": ") + error.message();
        }
    }
}

// ---------------------------------------------------------------------------
// A new selection
// ---------------------------------------------------------------------------

void MetricView::profilerDataChanged(ProfilerDataSelection *data, bool selectingAll)
{
    show();
    // A null selection is stored too, and the rows then keep their last content; takeUserSelection
    // and onVerticalAutoZoomToggled test for it.
    m_selection = data;
    if (selectingAll && data)
        m_undoHistory->clear(data->numSamples());
    // Set before the rows are bound, because bindMetricGraph uses it to choose the units.
    m_selectingAll = selectingAll;
    updateSampleSelectionUndoAvailable();
    if (!data)
        return;
    for (MetricViewEntry *entry : qAsConst(m_graphs)) {
        if (entry->displayType == MetricViewIds::bigTimeGlyph)
            bindTimeGlyph(entry, data);
        else
            bindMetricGraph(entry, data);
        entry->graph->setSampleTimes(data->runStartTime(), data->runEndTime(), data->samplingStartDateTime());
        entry->graph->setSelectedRange(data->startIndex(), data->endIndex());
        entry->graph->doUserSelectionChanged(data->startIndex(), data->endIndex());
        entry->legend->setToolTip(entry->graph->statisticsToolTip());
    }
    // Asks the visible graphs for their zoom and range, so it has to follow the loop.
    updateSelectAllAvailable();
    equaliseLegendWidths();
    doDetailsText(QString());
}

void MetricView::bindTimeGlyph(MetricViewEntry *entry, ProfilerDataSelection *selection)
{
    entry->model = nullptr;
    entry->action->setEnabled(true);
    auto *glyph = qobject_cast<MetricViewTimeGlyph *>(entry->graph);
    if (!glyph)
        return;
    if (entry->id == MetricViewIds::coreUsageGlyph || entry->id == MetricViewIds::mainThreadGlyph) {
        const bool application = entry->id == MetricViewIds::coreUsageGlyph;
        const QString title = application ? tr("Application activity") : tr("Main thread activity");
        entry->action->setText(title);
        entry->legend->setFixedLabels(htmlBold(title), QString());
        entry->legend->setRangeLabels(QString(), QString());
        glyph->setGlyphData(application ? selection->cpuTimeGlyphData() : selection->mainThreadTimeGlyphData());
    } else if (entry->id == MetricViewIds::regionsGlyph) {
        // There may be no policy: the row then has no source name or tool tip and is marked
        // unavailable, as it is when the policy has no region enabled.
        RegionsCategorisationPolicy *policy = selection->regionsCategorisationPolicy();
        const QString title = tr("Selected regions");
        entry->action->setText(title);
        const QString mean = policy ? tr("(%1)").arg(htmlEscape(policy->sourceName())) : QString();
        entry->legend->setFixedLabels(htmlBold(title), mean);
        entry->legend->setRangeLabels(QString(), QString());
        glyph->setGlyphData(selection->regionsTimeGlyphData(OrqViewMode::Enum(selection->viewMode())));
        glyph->setToolTipText(policy ? policy->sourceDescription() : QString());
        if (entry->unavailableText)
            entry->unavailableText->setPlainText(tr("Enable one or more regions under the Regions tab to view graph"));
        entry->unavailable = !policy || !policy->hasEnabledRegions();
        // Hands the row its present visibility again after the flag has changed. This goes past
        // setEntryVisible, so the panel does not emit metricVisibilityChanged for it.
        entry->setVisible(entry->isVisible());
    } else if (entry->id == MetricViewIds::gpuKernelGlyph) {
        // The note goes only into the menu text, for example "Warp stall reasons (disabled)"; the
        // legend keeps the bare heading.
        QString title = tr("Warp stall reasons");
        const QString heading = title;
        if (!entry->note.isEmpty())
            title += tr(" (%1)").arg(entry->note);
        entry->action->setText(title);
        entry->legend->setFixedLabels(htmlBold(heading), QString());
        entry->legend->setRangeLabels(QString(), QString());
        // Enabled like the other rows' actions: with kernel data to show, or
        // to show why there is none.
        entry->action->setEnabled(true);
        glyph->setGlyphData(selection->gpuTimeGlyphData());
    } else {
        qWarning("%s: Unknown timeglyph graph in metric view: %s", Q_FUNC_INFO, qPrintable(entry->id));
    }
}

void MetricView::bindMetricGraph(MetricViewEntry *entry, ProfilerDataSelection *selection)
{
    MetricModel *model = selection->metricModel(entry->id);
    if (model)
        model->setCoresPerProcess(selection->coresPerProcess());
    entry->model = model;
    // A metric defined without a display name keeps its id, the text its
    // action was made with: an entry must never be blank.
    const QString displayName = model ? model->displayName() : QString();
    const QString name = displayName.isEmpty() ? entry->id : displayName;
    if (!entry->note.isEmpty())
        entry->action->setText(QStringLiteral("%1 (%2)").arg(name, entry->note));
    else
        entry->action->setText(name);
    const bool hasRows = model && model->rowCount() > 0;
    // An unavailable metric can be picked without data, so that its row can be opened to read the
    // reason. Only an available metric with no rows is greyed out.
    entry->action->setEnabled(hasRows || entry->unavailable);
    entry->graph->setModel(model);

    auto *graph = qobject_cast<MetricViewGraph *>(entry->graph);
    if (hasRows && graph) {
        const MetricValue mean = selection->allSamplesSelected() ? model->averageMean() : graph->selectionMean();
        const MetricValue selectionMaximum = graph->selectionMaximum();
        // Units follow the selection only with vertical auto-zoom on, part of the profile selected
        // and a peak above zero. If the profile peaks at 4000000 and the selection at 3000, the
        // scale is chosen for 3000 in that case and for 4000000 otherwise.
        const bool followSelection = m_verticalAutoZoom && !m_selectingAll && selectionMaximum.toDouble() > 0;
        model->autoScaleUnits(followSelection ? selectionMaximum : model->overallMaximum());
        // Formatted after the units are chosen, so that the mean and the range labels agree. The
        // name is escaped because the label text is markup.
        entry->legend->setFixedLabels(QStringLiteral("<strong>%1</strong>").arg(htmlEscape(name)),
                                      model->formatValue(mean, MetricModel::WithUnits | MetricModel::FixedNotation));
        entry->legend->setRangeLabels(model->formatValue(graph->visibleBottomValue(), 0),
                                      model->formatValue(graph->visibleTopValue(), 0));
        // The row is bound again for each new selection; without the unique connection the legend
        // would be updated once more for every earlier binding.
        connect(graph, &MetricViewGraph::visibleRangeChanged, entry->legend, &MetricViewLegend::setRangeLabels,
                Qt::UniqueConnection);
    } else {
        entry->legend->setFixedLabels(model ? tr("<strong>%1</strong>").arg(htmlEscape(name)) : QString(), QString());
    }
}

// Runs the whole binding again for the same selection, since this flag decides which maximum the
// units are scaled to.
void MetricView::onVerticalAutoZoomToggled(bool enabled)
{
    m_verticalAutoZoom = enabled;
    if (m_selection)
        profilerDataChanged(m_selection, m_selectingAll);
}

// ---------------------------------------------------------------------------
// Showing and hiding rows
// ---------------------------------------------------------------------------

void MetricView::setEntryVisible(MetricViewEntry *entry, bool visible)
{
    if (!entry)
        return;
    // Big glyph rows are left out of vertical auto-zoom. The other rows take the button's state
    // here, so a row opened late matches those already shown.
    if (entry->displayType != MetricViewIds::bigTimeGlyph)
        entry->graph->setVerticalAutoZoomEnabled(m_verticalZoomButton->isChecked());
    entry->setVisible(visible);
    doDetailsText(QString());
    updateGeometry();
    equaliseLegendWidths();
    if (visible && m_visibleStart >= 0 && m_visibleEnd >= 0)
        entry->graph->updateVisibleRange();
    // Sent on each call, even if the row already had that state: setMetricsVisible with five rows
    // sends it five times.
    emit metricVisibilityChanged();
}

void MetricView::setMetricsVisible(QVector<MetricViewEntry *> entries, bool visible)
{
    // A row marked unavailable is hidden even when true is passed. The list is a copy, so a slot
    // that reacts to metricVisibilityChanged cannot alter it during the loop.
    for (MetricViewEntry *entry : qAsConst(entries))
        setEntryVisible(entry, visible && !entry->unavailable);
}

void MetricView::setMetricVisible(const QString &id, bool visible)
{
    // Unlike setMetricsVisible this does not test the unavailable flag, so a metric without data
    // can still be shown by id.
    setEntryVisible(findEntry(id), visible);
}

void MetricView::showMetric(const QString &id)
{
    setMetricVisible(id, true);
}

void MetricView::takeUserSelection(int startIndex, int endIndex)
{
    // With direct connections the slots have finished when emit returns, so the selection may have
    // been replaced by then; it is read only afterwards.
    emit userSelectionChanged(startIndex, endIndex);
    // The views may not have taken it (the user cancelled their build, or
    // another one ran): the graphs, and the details text the drag wrote,
    // show the windows the views show.
    if (!m_selection)
        return;
    const int shownStart = m_selection->startIndex();
    const int shownEnd = m_selection->endIndex();
    // Equal when the views took the selection. If a drag over 100 to 200 was refused while 0 to
    // 999 is shown, the graphs are set back to 0 to 999.
    if (shownStart == startIndex && shownEnd == endIndex)
        return;
    for (MetricViewEntry *entry : qAsConst(m_graphs)) {
        entry->graph->setSelectedRange(shownStart, shownEnd);
        entry->graph->doUserSelectionChanged(shownStart, shownEnd);
    }
    doDetailsText(QString());
}

void MetricView::setSampleCursor(int absoluteIndex)
{
    for (MetricViewEntry *entry : qAsConst(m_graphs)) {
        if (entry->isVisible())
            entry->graph->setSampleCursor(absoluteIndex);
    }
}

void MetricView::setShowApplicationBigGlyphInAllPresets(bool value)
{
    m_showApplicationBigGlyphInAllPresets = value;
    setEntryVisible(findEntry(MetricViewIds::coreUsageGlyph), value);
}

void MetricView::setShowMainThreadBigGlyphInAllPresets(bool value)
{
    m_showMainThreadBigGlyphInAllPresets = value;
    setEntryVisible(findEntry(MetricViewIds::mainThreadGlyph), value);
}

void MetricView::setShowGpuKernelBigGlyphInAllPresets(bool value)
{
    m_showGpuKernelBigGlyphInAllPresets = value;
    // Goes past the unavailable test, so the row can appear even when no GPU kernel was launched.
    setEntryVisible(findEntry(MetricViewIds::gpuKernelGlyph), value);
}

void MetricView::setShowRegionsBigGlyphInAllPresets(bool value)
{
    m_showRegionsBigGlyphInAllPresets = value;
    setEntryVisible(findEntry(MetricViewIds::regionsGlyph), value);
}

void MetricView::onLoadProfilePhaseFinished()
{
    emit userSelectedZoomVertical(false);
}

void MetricView::setVisibleSamples(int startIndex, int endIndex)
{
    // Remembered for setEntryVisible, which refreshes a newly shown graph only once both ends are
    // 0 or more.
    m_visibleStart = startIndex;
    m_visibleEnd = endIndex;
    for (MetricViewEntry *entry : qAsConst(m_graphs))
        entry->graph->setVisibleRows(startIndex, endIndex);
}

void MetricView::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    emit signalSetTimeGlyphSwitchButtonChecked(enabled);
}

void MetricView::setMenuItalic(QMenu *menu, bool italic)
{
    QAction *action = menu ? menu->menuAction() : nullptr;
    if (!action)
        return;
    QFont font = action->font();
    font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
    action->setFont(font);
}

void MetricView::showEvent(QShowEvent *event)
{
    Q_UNUSED(event);
    equaliseLegendWidths();
}

void MetricView::equaliseLegendWidths()
{
    // Hints of 150 and 180 give 200; hints of 180 and 260 give 260. Hidden legends are not
    // measured but get the same width, so every graph starts at the same column.
    int width = 200;
    for (MetricViewEntry *entry : qAsConst(m_graphs)) {
        if (entry->isVisible()) {
            entry->legend->setVisible(true);
            width = std::max(width, entry->legend->sizeHint().width());
        }
    }
    for (MetricViewEntry *entry : qAsConst(m_graphs))
        entry->legend->setFixedWidth(width);
}

// ---------------------------------------------------------------------------
// The legends' context menu
// ---------------------------------------------------------------------------

void MetricView::showMetricsMenuOverMetrics(const QString &id, const QPoint &menuPosition)
{
    // The hide action carries no id of its own, so the metric the menu was opened for is kept
    // here.
    m_contextMetricId = id;
    // Clearing deletes the actions made for this menu last time; those borrowed from the metrics
    // menu survive, as they belong to that menu.
    m_contextMenu.clear();
    if (MetricViewEntry *entry = findEntry(id)) {
        QAction *hide = m_contextMenu.addAction(QIcon(QStringLiteral(":/metrics/remove.png")),
                                                tr("Hide metric \"%1\"").arg(entry->action->text()));
        hide->setShortcut(QKeySequence());
        connect(hide, &QAction::triggered, this, &MetricView::hideMetricClicked);
    }
    // Steps whose metric was shown again by other means are stale.
    while (!m_hiddenMetrics.isEmpty()) {
        // Pruned from the newest step back, stopping at the first metric still hidden: with A, B
        // and C hidden in turn and C shown again, C is dropped and B is offered.
        const MetricViewEntry *last = findEntry(m_hiddenMetrics.last());
        if (!last || !last->isVisible())
            break;
        m_hiddenMetrics.removeLast();
    }
    const QIcon restoreIcon(QStringLiteral(":/metrics/restore.png"));
    if (const MetricViewEntry *last = m_hiddenMetrics.isEmpty() ? nullptr : findEntry(m_hiddenMetrics.last())) {
        QAction *undo = m_contextMenu.addAction(restoreIcon, tr("Undo hide metric \"%1\"").arg(last->action->text()));
        connect(undo, &QAction::triggered, this, &MetricView::undoHideMetricClicked);
    } else {
        QAction *undo = m_contextMenu.addAction(restoreIcon, tr("Undo hide metric"));
        connect(undo, &QAction::triggered, this, &MetricView::undoHideMetricClicked);
        undo->setEnabled(false);
    }
    if (!m_contextMenu.isEmpty())
        m_contextMenu.addSeparator();
    // These are the same action objects as in the metrics button's menu, so check marks and
    // triggers agree in both.
    m_contextMenu.addActions(m_metricsMenu.actions());
    if (!m_contextMenu.isEmpty())
        m_contextMenu.popup(menuPosition);
}

void MetricView::undoHideMetricClicked()
{
    if (m_hiddenMetrics.isEmpty())
        return;
    // Measured before the row returns, so that it reflects the rows already in sight. The height
    // is then forced, because the panel has to grow and adjustHeight without force only shrinks
    // it.
    const int height = largestRowHeight();
    showMetric(m_hiddenMetrics.takeLast());
    adjustHeight(height, true);
    updateAutoZoomSelectionButtonState();
}

void MetricView::showMetricsMenuOverDetailsLabel(const QPoint &menuPosition)
{
    // The position is in the label's own coordinates, while popup expects screen coordinates.
    m_metricsMenu.popup(m_detailsLabel->mapToGlobal(menuPosition));
}

// ---------------------------------------------------------------------------
// The bottom bar
// ---------------------------------------------------------------------------

void MetricView::updateSelectAllAvailable()
{
    // A partial selection is enough by itself. With everything selected, one visible row that is
    // zoomed vertically or shows less than the full range keeps the button enabled.
    bool available = !m_selectingAll;
    for (const MetricViewEntry *entry : qAsConst(m_graphs)) {
        if (available)
            break;
        if (entry->isVisible())
            available = entry->graph->isVerticallyZoomed() || !entry->graph->visibleRangeCoversAll();
    }
    m_resetZoomButton->setEnabled(available);
}

void MetricView::updateSampleSelectionUndoAvailable()
{
    // Undo is unavailable only when the whole profile is selected and the history has no step
    // left.
    const bool available = !m_selectingAll || m_undoHistory->canUndo();
    for (MetricViewEntry *entry : qAsConst(m_graphs))
        entry->graph->setSampleSelectionUndoAvailable(available);
}

void MetricView::updateAutoZoomSelectionButtonState()
{
    // Glyph rows and hidden rows do not count, so the button ends up unchecked when no metric row
    // is visible.
    bool checked = false;
    for (const MetricViewEntry *entry : qAsConst(m_graphs)) {
        if (entry->isVisible() && entry->displayType != MetricViewIds::bigTimeGlyph && entry->graph->isVerticalAutoZoomEnabled())
            checked = true;
    }
    m_verticalZoomButton->setChecked(checked);
}

void MetricView::onAutoZoomSelectionButtonReleased()
{
    const bool checked = m_verticalZoomButton->isChecked();
    m_verticalZoomButton->setChecked(checked);
    // The choice leaves as a request; the units follow once onVerticalAutoZoomToggled is called.
    emit userSelectedZoomVertical(checked);
}

void MetricView::onSelectAllButtonClicked()
{
    emit userSelectedZoomVertical(false);
    emit userResetZoom();
    // Has to precede userSelectAll: when the full selection comes back through
    // profilerDataChanged, the history is cleared again with the real number of samples, and
    // clearing it afterwards would replace that with -1.
    m_undoHistory->clear(-1);
    emit userSelectAll();
}

void MetricView::onHowToZoomLabelClicked()
{
    QWhatsThis::showText(
        QCursor::pos(),
        tr("<span style=\"padding:5px; border:1px;\"><table cellpadding=5><tr>  <td>Click and drag</td>  <td>Select a "
           "time region</td></tr><tr>  <td>Left click</td>  <td>Zoom in to selected region</td></tr><tr>  <td>Right "
           "click</td>  <td>Zoom out</td></tr><tr>  <td><img src=\":/zoom/viewmag_vertical_button.png\"/></td>  "
           "<td>Toggle vertical zoom</td></tr></table></span>"));
}
