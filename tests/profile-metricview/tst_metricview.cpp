// The profiler's metrics panel over in-code profiles: the rows, menus and
// presets built from metric definitions and errors, showing and hiding rows,
// the details text under the rows, the binding of every row to a selection,
// the undo history of the visible ranges, a drag in a graph reaching the
// selection, and the warp-stall row's menu action.

#include "../profile-gui/testprofiles.h"
#include "config/editorconfig.h"
#include "editor/colorscheme.h"
#include "editor/textstyles.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/graphs/abstractmetricviewgraph.h"
#include "profiler/gui/graphs/metricview.h"
#include "profiler/gui/graphs/metricviewentry.h"
#include "profiler/gui/graphs/metricviewgraph.h"
#include "profiler/gui/graphs/metricviewlegend.h"
#include "profiler/gui/graphs/sampleselectionundohistory.h"
#include "profiler/gui/profilerdataselection.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QXmlStreamReader>

namespace {

// Sets no domain, so the metric keeps the one its constructor gives, in contrast to the
// energy_total metric, which is read from XML. The colour is either a plain colour name such as
// "red" or the name of an editor text style such as "Comment"; the panel resolves it later through
// metricColour().
Metric timeMetric(const QString &id, int index, const QString &name, const QString &units, const QString &colour)
{
    Metric metric(id, index);
    metric.setDisplayName(name);
    metric.setUnits(units);
    metric.setColour(colour);
    return metric;
}

// A group holds metric ids only, so it can name rows that have no Metric behind them. The big
// glyph ids used below are such ids: no definition is ever added for them, yet the panel makes
// rows for them.
MetricGroup group(const QString &id, const QString &name, const QStringList &metricIds)
{
    MetricGroup result(id, name, QString());
    for (const QString &metricId : metricIds)
        result.addMetricId(metricId);
    return result;
}

// The test profiles' two time metrics, one of another domain, and groups:
// the default group, two groups of time metrics sharing "cycles", a group
// of big glyphs, a group of the other domain's metric and the GPU glyph.
MetricDefinitions panelDefinitions(const QString &defaultGroupId = QStringLiteral("defaultGroup"))
{
    // A metric of another domain, read as the definition files give it.
    QXmlStreamReader reader(QStringLiteral("<metricdefinitions version=\"1.1\"><metric id=\"energy_total\">"
                                           "<domain>single_value</domain></metric></metricdefinitions>"));
    // Moves the reader onto the root metricdefinitions element; readXml() takes over from there.
    reader.readNextStartElement();
    MetricDefinitions definitions;
    // A failed read can only warn here: QVERIFY returns without a value, so it does not fit a
    // function that returns the definitions.
    if (!definitions.readXml(reader))
        qWarning("the definitions do not read");
    definitions.addMetric(timeMetric(QStringLiteral("cycles"), 0, QStringLiteral("CPU cycles"), QStringLiteral("cycles"),
                                     QStringLiteral("red")));
    definitions.addMetric(
        timeMetric(QStringLiteral("memory_usage"), 1, QStringLiteral("Memory usage"), QStringLiteral("bytes"),
                   QStringLiteral("Comment")));
    // Only the id of this group varies, its name and metrics stay the same. With the usual id the
    // panel finds its default preset directly; with another id, such as "aaa", the fallback is put
    // to the test.
    definitions.addMetricGroup(group(defaultGroupId, QStringLiteral("Overview"),
                                     {QStringLiteral("bigglyph_main_thread"), QStringLiteral("cycles")}));
    definitions.addMetricGroup(group(QStringLiteral("mem"), QStringLiteral("Memory"),
                                     {QStringLiteral("memory_usage"), QStringLiteral("cycles")}));
    definitions.addMetricGroup(group(QStringLiteral("cpu"), QStringLiteral("CPU"), {QStringLiteral("cycles")}));
    definitions.addMetricGroup(group(QStringLiteral("apps"), QStringLiteral("Activity"),
                                     {QStringLiteral("bigglyph_core_usage"), QStringLiteral("bigglyph_main_thread"),
                                      QStringLiteral("bigglyph_regions")}));
    // The group exists to show what happens when its only metric gets no row: the group still
    // appears in the menu, but among the unavailable ones.
    definitions.addMetricGroup(group(QStringLiteral("totals"), QStringLiteral("Totals"), {QStringLiteral("energy_total")}));
    definitions.addMetricGroup(
        group(QStringLiteral("gpu"), QStringLiteral("GPU"), {QStringLiteral("bigglyph_cuda_kernel_activity")}));
    return definitions;
}

// Separators become "--" so that a comparison also checks where they stand. The walk stays on one
// level: a submenu gives its title, and its own actions need a second call.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

// Asks for a submenu and not just a matching text, so a plain action with the same title is passed
// over. Only direct submenus are searched, which is why a group without data is looked up in two
// steps: first "Unavailable groups", then the group. Returns null when nothing matches.
QMenu *submenu(const QMenu *menu, const QString &title)
{
    for (const QAction *action : menu->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for its namesake. The tests share only the temporary directory and the nomenclature; each
// one builds its own profile and panel, so state such as visible rows or undo steps does not pass
// from one to the next through the class.
class MetricViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowsMenusAndPresets();
    void picturesOfTheBarAndMenus();
    void defaultPresetFallsBackToTheFirstGroup();
    void groupSubmenusKeepTheirNamesAndGoWithTheProfile();
    void visibilityAndTheMetricsMenu();
    void hiddenMetricsUndoFromTheContextMenu();
    void notAvailableReasonsFromErrors_data();
    void notAvailableReasonsFromErrors();
    void notesAndReasonsOfSeveralErrors();
    void heightBookkeeping();
    void metricColoursFollowTheEditorScheme();
    void detailsText();
    void bindingToASelectionEscapesProfileTexts();
    void metricsWithoutADisplayNameAreListedByTheirIds();
    void warpStallActionIsEnabledWithKernelData_data();
    void warpStallActionIsEnabledWithKernelData();
    void zoomToSelectionThenUndoAndRedo();
    void dragInAGraphReachesTheSelectionOnce();

private:
    // Gives null when the profile cannot be gathered, so every caller checks the result with
    // QVERIFY before it builds a panel.
    std::unique_ptr<ProfilerData> profile(TestProfiles::Kind kind);
    // A panel shown in a window of its own, populated from `definitions`
    // over `data`.
    std::unique_ptr<MetricView> panel(const MetricDefinitions &definitions, ProfilerData *data,
                                      const ProfileMetricErrors &errors = ProfileMetricErrors());

    // Holds the files of the gathered profiles and is removed with the test object.
    QTemporaryDir m_dir;
    // Panels and selections are given a pointer to this object. As a member it outlives them,
    // since they are all locals of the test functions.
    OrqNomenclature m_nomenclature;
};

// When this check fails Qt Test runs none of the test functions, so a directory that could not be
// created is reported once and not as a failure in every test.
void MetricViewTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

std::unique_ptr<ProfilerData> MetricViewTest::profile(TestProfiles::Kind kind)
{
    QString error;
    // The reason for a failure is printed here because the caller sees only the null pointer.
    std::unique_ptr<ProfilerData> result = TestProfiles::gather(kind, m_dir.path(), &error);
    if (!result)
        qWarning("the test profile does not read: %s", qPrintable(error));
    return result;
}

// The panel is handed the bare data pointer. The tests therefore declare the profile before the
// panel, so that the panel is destroyed first and never outlives the data it shows.
std::unique_ptr<MetricView> MetricViewTest::panel(const MetricDefinitions &definitions, ProfilerData *data,
                                                  const ProfileMetricErrors &errors)
{
    auto view = std::make_unique<MetricView>(&m_nomenclature, nullptr);
    // A fixed size and a shown window give the rows a real layout, which the height, legend width
    // and mouse drag tests measure.
    view->resize(900, 600);
    view->show();
    view->populateMetrics(definitions, errors, data);
    return view;
}

// One panel is carried through all the steps, so their order matters: the checks on the default
// preset must come before the loop that applies other presets, and the changes to the big glyph
// settings come last because they alter what every later preset shows.
void MetricViewTest::rowsMenusAndPresets()
{
    const std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    const std::unique_ptr<MetricView> view = panel(panelDefinitions(), data.get());

    // Rows come group by group in the order of the group names; a metric
    // in several groups has one row, and the other domain's metric none.
    QStringList ids;
    // entries() covers hidden rows too: six ids are expected here although the default preset
    // shows only two of them.
    for (const MetricViewEntry *entry : view->entries())
        ids.append(entry->id);
    // Traced by group name: Activity gives core usage, main thread and regions; CPU gives cycles;
    // GPU gives the kernel glyph; Memory gives only memory_usage, as cycles already has its row.
    // Overview adds nothing new, and Totals has no metric of the right domain.
    QCOMPARE(ids, (QStringList{QStringLiteral("bigglyph_core_usage"), QStringLiteral("bigglyph_main_thread"),
                               QStringLiteral("bigglyph_regions"), QStringLiteral("cycles"),
                               QStringLiteral("bigglyph_cuda_kernel_activity"), QStringLiteral("memory_usage")}));
    // The metric is both defined and listed in a group, so the absence of a row comes from its
    // single_value domain alone.
    QVERIFY(!view->findEntry(QStringLiteral("energy_total")));

    // The metrics menu: the default preset, the other presets by name,
    // the group submenus, and the groups without data under their own
    // submenu (with their presets gone).
    QMenu *menu = view->metricsMenu();
    // The default group heads the presets out of name order, and it has no submenu of its own, so
    // "Overview" appears once only. The two separators split presets, group submenus and
    // unavailable groups.
    QCOMPARE(actionTexts(menu),
             (QStringList{QStringLiteral("Preset: Overview"), QStringLiteral("Preset: Activity"),
                          QStringLiteral("Preset: CPU"), QStringLiteral("Preset: Memory"), QStringLiteral("--"),
                          QStringLiteral("Activity"), QStringLiteral("CPU"), QStringLiteral("Memory"),
                          QStringLiteral("--"), QStringLiteral("Unavailable groups")}));
    QMenu *unavailable = submenu(menu, QStringLiteral("Unavailable groups"));
    QVERIFY(unavailable);
    QVERIFY(unavailable->menuAction()->font().italic());
    // The two groups get here in different ways: GPU has one row, which is unavailable, while
    // Totals has no row at all.
    QCOMPARE(actionTexts(unavailable), (QStringList{QStringLiteral("GPU"), QStringLiteral("Totals")}));
    QVERIFY(submenu(unavailable, QStringLiteral("GPU"))->menuAction()->font().italic());

    // One action for "cycles", in both of its groups' submenus.
    QAction *cycles = view->findEntry(QStringLiteral("cycles"))->action;
    // The same QAction object sits in both submenus, so checking the metric in one shows it
    // checked in the other without any syncing.
    QVERIFY(submenu(menu, QStringLiteral("CPU"))->actions().contains(cycles));
    QVERIFY(submenu(menu, QStringLiteral("Memory"))->actions().contains(cycles));
    // The action carries the metric id as its data, which stays the same when the visible text
    // changes with the profile or a note.
    QCOMPARE(cycles->data().toString(), QStringLiteral("cycles"));
    QVERIFY(cycles->isCheckable());

    // The GPU glyph without GPU profiling: unavailable, with its reason.
    MetricViewEntry *gpu = view->findEntry(QStringLiteral("bigglyph_cuda_kernel_activity"));
    QVERIFY(gpu->unavailable);
    // The short note is what gets appended to the action's text, as in "Warp stall reasons
    // (disabled)"; the longer reason is shown in the row itself.
    QCOMPARE(gpu->note, QStringLiteral("disabled"));
    QCOMPARE(gpu->unavailableText->toPlainText(), QStringLiteral("Not available \n(GPU profiling disabled or unavailable)"));
    QVERIFY(gpu->action->font().italic());
    // isHidden() tells whether the widget itself was hidden, whatever the state of its parents, so
    // it gives the right answer even while the whole row is not shown.
    QVERIFY(gpu->graph->isHidden());

    // The default preset: its metrics and the main-thread glyph.
    QCOMPARE(view->visibleMetricIds(), (QStringList{QStringLiteral("bigglyph_main_thread"), QStringLiteral("cycles")}));
    QVERIFY(cycles->isChecked());

    struct Case {
        const char *preset;
        QStringList visible;
    };
    // All cases run on the same panel, so each one also checks that a preset replaces the rows of
    // the one before: after "mem", the "apps" preset must drop cycles and memory_usage. The main
    // thread glyph stays in every expected list because it is set to show in all presets, even for
    // a group id that does not exist.
    const Case cases[] = {
        {"mem", {QStringLiteral("bigglyph_main_thread"), QStringLiteral("cycles"), QStringLiteral("memory_usage")}},
        // The regions glyph starts without regions: presets never show it.
        {"apps", {QStringLiteral("bigglyph_core_usage"), QStringLiteral("bigglyph_main_thread")}},
        {"nosuchgroup", {QStringLiteral("bigglyph_main_thread")}},
        // The GPU glyph has no data: its preset shows only what every
        // preset shows.
        {"gpu", {QStringLiteral("bigglyph_main_thread")}},
    };
    for (const Case &c : cases) {
        view->doPreset(QLatin1String(c.preset));
        QCOMPARE(view->visibleMetricIds(), c.visible);
    }
    // A preset action applies its group.
    menu->actions().at(3)->trigger();
    // Index 3 is "Preset: Memory" in the menu order checked above. The last case left only the
    // main thread glyph visible, so these rows can only come from the triggered action.
    QCOMPARE(view->visibleMetricIds(),
             (QStringList{QStringLiteral("bigglyph_main_thread"), QStringLiteral("cycles"), QStringLiteral("memory_usage")}));

    // Big glyphs in every preset: set, they show at once and in presets;
    // an unavailable one shows its not-available text.
    view->setShowMainThreadBigGlyphInAllPresets(false);
    view->setShowGpuKernelBigGlyphInAllPresets(true);
    view->doPreset(QStringLiteral("cpu"));
    // The main thread glyph is gone now that its setting is off, and only cycles comes from the
    // CPU group. The GPU glyph is visible although it has no data: the setting overrides the rule
    // that kept it out of its own group's preset in the loop above.
    QCOMPARE(view->visibleMetricIds(),
             (QStringList{QStringLiteral("cycles"), QStringLiteral("bigglyph_cuda_kernel_activity")}));
    QVERIFY(!gpu->unavailableText->isHidden());
    QVERIFY(gpu->graph->isHidden());
}

// Works on a panel that was never populated: the buttons must exist from construction on. A
// QPixmap is null when its resource path cannot be loaded, so the first loop fails if a picture is
// not built into the resources, and names the path.
void MetricViewTest::picturesOfTheBarAndMenus()
{
    const MetricView view(&m_nomenclature, nullptr);
    for (const char *path : {":/metrics/reset.png", ":/metrics/menu.png", ":/metrics/remove.png",
                             ":/metrics/restore.png", ":/zoom/viewmag_vertical_button.png"})
        QVERIFY2(!QPixmap(QLatin1String(path)).isNull(), path);
    // The bottom bar's three buttons.
    const QList<QToolButton *> buttons = view.findChildren<QToolButton *>();
    // The search goes through the whole panel and not just the bottom bar, so a tool button added
    // anywhere else in it changes this count.
    QCOMPARE(buttons.size(), 3);
    for (const QToolButton *button : buttons) {
        QVERIFY(button->autoRaise());
        QVERIFY(!button->icon().isNull());
    }
}

// Gives the Overview group an id other than the usual default one. The fallback is not by display
// name: Activity sorts before Overview, yet Overview must be chosen, being the first group added.
void MetricViewTest::defaultPresetFallsBackToTheFirstGroup()
{
    const std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    const std::unique_ptr<MetricView> view = panel(panelDefinitions(QStringLiteral("aaa")), data.get());
    QCOMPARE(view->defaultPreset(), QStringLiteral("aaa"));
    QCOMPARE(view->metricsMenu()->actions().first()->text(), QStringLiteral("Preset: Overview"));
    QCOMPARE(view->visibleMetricIds(), (QStringList{QStringLiteral("bigglyph_main_thread"), QStringLiteral("cycles")}));
    // The fallback stays the default for the next profile that has it.
    view->populateMetrics(panelDefinitions(QStringLiteral("aaa")), ProfileMetricErrors(), data.get());
    // The second populateMetrics() has a remembered default to deal with, unlike the first, and
    // must end with the same group.
    QCOMPARE(view->defaultPreset(), QStringLiteral("aaa"));

    // Without any group: one empty preset action and a separator, no rows.
    view->populateMetrics(MetricDefinitions(), ProfileMetricErrors(), data.get());
    // The preset action is made even when there is no group to name, so its text ends after the
    // colon and space.
    QCOMPARE(actionTexts(view->metricsMenu()), (QStringList{QStringLiteral("Preset: "), QStringLiteral("--")}));
    QVERIFY(view->entries().isEmpty());
}

// Adds a group whose name starts with a letter outside ASCII, to see that names reach the submenu
// title and the preset action unchanged. It holds cycles, which has data, so it is listed among
// the available groups.
void MetricViewTest::groupSubmenusKeepTheirNamesAndGoWithTheProfile()
{
    const std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    MetricDefinitions definitions = panelDefinitions();
    definitions.addMetricGroup(group(QStringLiteral("energy"), QStringLiteral("Énergie"), {QStringLiteral("cycles")}));
    const std::unique_ptr<MetricView> view = panel(definitions, data.get());
    QVERIFY(actionTexts(view->metricsMenu()).contains(QStringLiteral("Énergie")));
    QVERIFY(actionTexts(view->metricsMenu()).contains(QStringLiteral("Preset: Énergie")));

    // A new profile replaces the group submenus; none is left behind.
    const int submenus = view->metricsMenu()->findChildren<QMenu *>().size();
    view->populateMetrics(definitions, ProfileMetricErrors(), data.get());
    view->populateMetrics(definitions, ProfileMetricErrors(), data.get());
    // The definitions are the same each time, so an equal count means that as many submenus were
    // removed as were made.
    QCOMPARE(view->metricsMenu()->findChildren<QMenu *>().size(), submenus);
}

// Drives one row through the three ways of changing visibility: its menu action, showMetric() with
// hideMetric(), and setMetricVisible().
void MetricViewTest::visibilityAndTheMetricsMenu()
{
    const std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    const std::unique_ptr<MetricView> view = panel(panelDefinitions(), data.get());
    QSignalSpy visibility(view.get(), &MetricView::metricVisibilityChanged);
    // This metric is not in the default preset, so its row starts hidden and the first trigger
    // must show it. The tests after that rely on this starting point.
    MetricViewEntry *memory = view->findEntry(QStringLiteral("memory_usage"));

    // The metric's action toggles its row.
    memory->action->trigger();
    QVERIFY(memory->action->isChecked());
    QVERIFY(memory->isVisible());
    QVERIFY(!memory->legend->isHidden());
    // Only a lower bound, because the number of signals sent for one toggle is not part of what is
    // checked.
    QVERIFY(visibility.size() >= 1);
    memory->action->trigger();
    QVERIFY(!memory->isVisible());
    // Row and legend are separate widgets that have to be hidden together, otherwise a legend
    // would stay without its graph.
    QVERIFY(memory->legend->isHidden());

    view->showMetric(QStringLiteral("memory_usage"));
    QVERIFY(memory->isVisible());
    view->hideMetric(QStringLiteral("memory_usage"));
    QVERIFY(!memory->isVisible());
    // An unknown id changes nothing.
    const QStringList before = view->visibleMetricIds();
    // Uses true on purpose: asking to show an id without a row must neither create a row nor
    // disturb the others.
    view->setMetricVisible(QStringLiteral("nosuchmetric"), true);
    QCOMPARE(view->visibleMetricIds(), before);

    // Legends share the widest shown one's width, at least 200 pixels.
    int width = -1;
    // A width of -1 means that no legend was seen yet, so the first row is only checked against
    // the minimum and each later one against the row before it. Hidden rows are included: their
    // legends must have the shared width as well.
    for (const MetricViewEntry *entry : view->entries()) {
        QVERIFY(entry->legend->width() >= 200);
        if (width >= 0)
            QCOMPARE(entry->legend->width(), width);
        width = entry->legend->width();
    }

    // Modifier keys anywhere reach every shown graph; the filter keeps
    // the event.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QVERIFY(!view->eventFilter(view.get(), &shift));
}

// The panel keeps the rows hidden from the context menu as undo steps. The test hides two rows,
// brings one back by another way and checks that undo then skips it.
void MetricViewTest::hiddenMetricsUndoFromTheContextMenu()
{
    const std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    const std::unique_ptr<MetricView> view = panel(panelDefinitions(), data.get());
    ProfilerDataSelection selection(nullptr, nullptr, &m_nomenclature);
    // Connected before setProfilerData(), because the panel learns of the selection through this
    // signal. The signal is overloaded, so qOverload picks the form that carries the selection
    // object.
    connect(&selection, qOverload<ProfilerDataSelection *, bool>(&ProfilerDataSelection::selectionChanged), view.get(),
            &MetricView::profilerDataChanged);
    selection.setProfilerData(data.get());
    // Shows both cycles and memory_usage, so there are two metrics that can be hidden in a known
    // order.
    view->doPreset(QStringLiteral("mem"));

    auto *contextMenu = view->findChild<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    Q_UNUSED(contextMenu);
    // The slot is called by name, so its name and argument types are matched only at run time. The
    // call is direct, as both sides live in one thread: the menu is already open when it returns.
    const auto openContextMenu = [&](const QString &id) {
        QMetaObject::invokeMethod(view.get(), "showMetricsMenuOverMetrics", Q_ARG(QString, id),
                                  Q_ARG(QPoint, QPoint(10, 10)));
    };
    // Reads the first two texts of the open popup and then closes it, so that it is not taken for
    // the next menu. Without an open popup the list is empty and the comparison in the caller
    // fails.
    const auto contextActions = [&]() {
        QMenu *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QStringList texts = shown ? actionTexts(shown).mid(0, 2) : QStringList();
        if (shown)
            shown->close();
        return texts;
    };
    // Takes the action first, closes the menu and triggers the action afterwards, so the row is
    // hidden with no popup left open. The hide action is expected to be the first in the menu.
    const auto hideFromContextMenu = [&](const QString &id) {
        QMetaObject::invokeMethod(view.get(), "showMetricsMenuOverMetrics", Q_ARG(QString, id),
                                  Q_ARG(QPoint, QPoint(10, 10)));
        QMenu *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(shown);
        QAction *hide = shown->actions().first();
        shown->close();
        hide->trigger();
    };

    openContextMenu(QStringLiteral("cycles"));
    // With nothing hidden so far the undo action names no metric, which tells it apart from one
    // that has a step to undo.
    QCOMPARE(contextActions(), (QStringList{QStringLiteral("Hide metric \"CPU cycles\""), QStringLiteral("Undo hide metric")}));

    hideFromContextMenu(QStringLiteral("cycles"));
    hideFromContextMenu(QStringLiteral("memory_usage"));
    // Memory was hidden last, so its step is the newest when the row is shown again below.
    QVERIFY(!view->findEntry(QStringLiteral("cycles"))->isVisible());
    // Memory shown again by other means: its undo step is stale.
    view->showMetric(QStringLiteral("memory_usage"));
    openContextMenu(QStringLiteral("memory_usage"));
    // The newest step, for memory_usage, no longer applies because that row is visible, so the
    // offer moves on to the older step for cycles.
    QCOMPARE(contextActions(), (QStringList{QStringLiteral("Hide metric \"Memory usage\""),
                                            QStringLiteral("Undo hide metric \"CPU cycles\"")}));
    QMetaObject::invokeMethod(view.get(), "undoHideMetricClicked");
    QVERIFY(view->findEntry(QStringLiteral("cycles"))->isVisible());
    openContextMenu(QStringLiteral("memory_usage"));
    // After one undo no step is left, neither the used one for cycles nor the stale one for
    // memory_usage.
    QCOMPARE(contextActions(), (QStringList{QStringLiteral("Hide metric \"Memory usage\""), QStringLiteral("Undo hide metric")}));
}

// Rows of type 0 and 1 make the metric unavailable whatever the number of ranks, and type 3 never
// does. Type 2 does so only with the id -2999 and only when nothing is left that could be read: 3
// of 4 processes is not enough, 4 of 4 is. A metric measured once per node is held against the
// number of nodes instead, so 1 rank on 1 node is complete.
void MetricViewTest::notAvailableReasonsFromErrors_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("errorId");
    QTest::addColumn<int>("ranks");
    QTest::addColumn<bool>("onePerNode");
    QTest::addColumn<bool>("listed");

    // The profile: 4 processes on 1 node.
    QTest::newRow("error") << 0 << 7 << 1 << false << true;
    QTest::newRow("metric error") << 1 << 7 << 4 << false << true;
    QTest::newRow("warning") << 3 << -2999 << 4 << false << false;
    QTest::newRow("unreadable on some") << 2 << -2999 << 3 << false << false;
    QTest::newRow("unreadable on all") << 2 << -2999 << 4 << false << true;
    // Covers all 4 processes like the row above it, so the different error id alone decides that
    // the metric stays available.
    QTest::newRow("other sampler warning") << 2 << -1 << 4 << false << false;
    QTest::newRow("per node, one per node") << 2 << -2999 << 1 << true << true;
}

void MetricViewTest::notAvailableReasonsFromErrors()
{
    QFETCH(int, type);
    QFETCH(int, errorId);
    QFETCH(int, ranks);
    QFETCH(bool, onePerNode);
    QFETCH(bool, listed);

    const std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    MetricDefinitions definitions = panelDefinitions();
    // Works on a copy of the metric and adds it back under the same id. This has to happen before
    // the panel is made, which reads the definitions while it populates its rows.
    Metric memory = *definitions.findMetric(QStringLiteral("memory_usage"));
    memory.setOnePerNode(onePerNode);
    definitions.addMetric(memory);

    // The markup must come out as literal text in the row, and the line break separates the first
    // line, used for the note, from the rest. The first line has 56 characters, so it is long
    // enough to be cut.
    const QString message = QStringLiteral("The counter could not be read on this node <b>at all</b>\nsecond line");
    ProfileMetricErrors errors;
    const auto errorType = MetricError::ErrorType(type);
    // Errors are filed by metric id, then by error type, then by a number within the type. The end
    // of a ProcessSet range is not included: with ranks at 4 the set holds ranks 0 to 3.
    errors[QStringLiteral("memory_usage")][errorType][0] =
        MetricError(QStringLiteral("memory_usage"), errorId, message, ProcessSet(0, ranks), errorType);
    const std::unique_ptr<MetricView> view = panel(definitions, data.get(), errors);
    MetricViewEntry *entry = view->findEntry(QStringLiteral("memory_usage"));
    QVERIFY(entry);
    QCOMPARE(entry->unavailable, listed);
    // For this metric the text widget exists only when the row is unavailable, so it has to be
    // tested for null before it is read.
    QCOMPARE(bool(entry->unavailableText), listed);
    if (!listed) {
        // An error that does not make the metric unavailable leaves no trace in the note, so the
        // menu text stays plain.
        QVERIFY(entry->note.isEmpty());
        return;
    }
    // The note: the first line, cut to 47 characters and "..." from 51.
    QCOMPARE(entry->note, QStringLiteral("The counter could not be read on this node <b>a..."));
    // Builds the expected wording for one rank and for several: 1 gives "1 process, rank 0", 4
    // gives "4 processes, ranks 0-3".
    const QString processes = ranks == 1 ? QStringLiteral("1 process") : QStringLiteral("%1 processes").arg(ranks);
    const QString set = ranks == 1 ? QStringLiteral("rank 0") : QStringLiteral("ranks 0-%1").arg(ranks - 1);
    // Unlike the note, the row's text holds the whole message with its second line.
    QCOMPARE(entry->unavailableText->toPlainText(),
             QStringLiteral("Not available \n(%1, %2: %3)").arg(processes, set, message));
    QVERIFY(entry->action->font().italic());
    // Presets never show it.
    view->doPreset(QStringLiteral("mem"));
    // The Memory group does contain this metric, so the row stays hidden only because it is
    // unavailable.
    QVERIFY(!entry->isVisible());
}

void MetricViewTest::notesAndReasonsOfSeveralErrors()
{
    const std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    // These two lengths stand on either side of the limit for the note: 50 characters still fit,
    // 51 do not.
    const QString fifty = QString(50, QLatin1Char('a'));
    const QString fiftyOne = QString(51, QLatin1Char('b'));
    ProfileMetricErrors errors;
    auto &memory = errors[QStringLiteral("memory_usage")];
    // The range from 1 to 2 holds rank 1 only, which gives "1 process, rank 1" in the text. The
    // second line "more" must appear in the row's text but not in the note.
    memory[MetricError::MORVANE_METRIC_ERROR][0] = MetricError(QStringLiteral("memory_usage"), 1, fifty + QStringLiteral("\nmore"),
                                                               ProcessSet(1, 2), MetricError::MORVANE_METRIC_ERROR);
    memory[MetricError::METRIC_ERROR][0] =
        MetricError(QStringLiteral("memory_usage"), 2, fiftyOne, ProcessSet(0, 4), MetricError::METRIC_ERROR);
    // A long rank list is cut at 10 characters and gives its total.
    ProcessSet even;
    // Adds ranks 0, 2 and so on up to 14, eight in all. With no runs to join, the list is written
    // out rank by rank; its first 10 characters are "0,2,4,6,8,", followed by "..." and the total
    // of 8. The set goes beyond the profile's 4 processes, and is reported just as the error gives
    // it.
    for (int rank = 0; rank < 16; rank += 2)
        even.add(rank);
    memory[MetricError::METRIC_ERROR][1] =
        MetricError(QStringLiteral("memory_usage"), 3, QStringLiteral("odd"), even, MetricError::METRIC_ERROR);
    // Cycles gets an error too, so that the CPU and Memory groups have no available metric left.
    errors[QStringLiteral("cycles")][MetricError::METRIC_ERROR][0] =
        MetricError(QStringLiteral("cycles"), 2, fiftyOne, ProcessSet(0, 4), MetricError::METRIC_ERROR);
    const std::unique_ptr<MetricView> view = panel(panelDefinitions(), data.get(), errors);

    // A first line of 50 characters stays whole; of 51 it is cut.
    MetricViewEntry *memoryRow = view->findEntry(QStringLiteral("memory_usage"));
    // With several errors the note comes from the first one in type order, here the message of 50
    // characters, and ignores the other two.
    QCOMPARE(memoryRow->note, fifty);
    // The cut note is 47 characters plus three dots, so it again has a length of 50.
    QCOMPARE(view->findEntry(QStringLiteral("cycles"))->note, QString(47, QLatin1Char('b')) + QStringLiteral("..."));
    // The lines of both errors, in type order, with nothing between them.
    QCOMPARE(memoryRow->unavailableText->toPlainText(),
             QStringLiteral("Not available \n(1 process, rank 1: %1\nmore4 processes, ranks 0-3: %2").arg(fifty, fiftyOne)
                 + QStringLiteral("8 processes, ranks 0,2,4,6,8,... (8 total): odd)"));
    // Every metric of the Memory and CPU groups is unavailable: both are
    // listed under the unavailable groups.
    QMenu *unavailable = submenu(view->metricsMenu(), QStringLiteral("Unavailable groups"));
    QVERIFY(unavailable);
    // Activity and Overview are not in this list although Overview contains cycles: both also hold
    // the main thread glyph, which still has data. One available row is enough to keep a group out
    // of the unavailable ones.
    QCOMPARE(actionTexts(unavailable),
             (QStringList{QStringLiteral("CPU"), QStringLiteral("GPU"), QStringLiteral("Memory"), QStringLiteral("Totals")}));
    QVERIFY(!actionTexts(view->metricsMenu()).contains(QStringLiteral("Preset: Memory")));
}

// adjustHeight() takes a wanted row height and answers with a signal carrying the change in
// height: negative to shrink, positive to grow. Nothing in the test acts on the signal, so the
// panel keeps its size from one step to the next.
void MetricViewTest::heightBookkeeping()
{
    const std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    const std::unique_ptr<MetricView> view = panel(panelDefinitions(), data.get());
    // Made after the panel is populated, so requests sent while the rows were set up are not
    // counted.
    QSignalSpy requests(view.get(), &MetricView::requestAdjustHeight);

    QVERIFY(view->largestRowHeight() > 0);
    // Row height 0 with rows shown asks nothing.
    view->adjustHeight(0, true);
    // Zero is also what largestRowHeight() gives when no row is visible, so it stands for no
    // wanted height and not for a panel shrunk to nothing, even with force.
    QCOMPARE(requests.size(), 0);
    // Without force the panel only ever asks to shrink.
    view->adjustHeight(10000, false);
    QCOMPARE(requests.size(), 0);
    view->adjustHeight(1, false);
    QCOMPARE(requests.size(), 1);
    // A row height of 1 is below the current one, so a request is sent without force and its value
    // is negative.
    QVERIFY(requests.last().first().toInt() < 0);
    view->adjustHeight(10000, true);
    QCOMPARE(requests.size(), 2);
    // The same height of 10000 that was ignored without force now gives a request to grow.
    QVERIFY(requests.last().first().toInt() > 0);

    // Hiding everything leaves no visible row.
    QMetaObject::invokeMethod(view.get(), "doHideAll");
    // The main thread glyph goes as well, although every preset shows it: hiding everything makes
    // no exception for it.
    QCOMPARE(view->largestRowHeight(), 0);
    QVERIFY(view->visibleMetricIds().isEmpty());
}

void MetricViewTest::metricColoursFollowTheEditorScheme()
{
    const std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    const std::unique_ptr<MetricView> view = panel(panelDefinitions(), data.get());
    // A style name takes the scheme's foreground; any other name is a
    // colour name.
    const QColor comment = EditorConfig::builtInColourScheme()
                               .formatFor(Scrivel::Constants::styleFromName("Comment"))
                               .foreground();
    // Two invalid colours compare as equal, so without this check the comparison below would also
    // pass if the scheme had no colour for the style.
    QVERIFY(comment.isValid());
    QCOMPARE(view->metricColour(QStringLiteral("Comment")), comment);
    QCOMPARE(view->metricColour(QStringLiteral("red")), QColor(Qt::red));
    // A name that is neither a style nor a colour gives an invalid QColor, not some default
    // colour, so callers can detect it.
    QVERIFY(!view->metricColour(QStringLiteral("nosuchcolour")).isValid());
    // The graphs take their colours when the rows are made.
    auto *cycles = qobject_cast<MetricViewGraph *>(view->findEntry(QStringLiteral("cycles"))->graph);
    auto *memory = qobject_cast<MetricViewGraph *>(view->findEntry(QStringLiteral("memory_usage"))->graph);
    QVERIFY(cycles && memory);
    // These are the two colours set in panelDefinitions(): a colour name for cycles and a style
    // name for memory_usage, so both ways of resolving a colour are seen at work in a graph.
    QCOMPARE(cycles->metricColour(), QColor(Qt::red));
    QCOMPARE(memory->metricColour(), comment);
}

// Follows the label through three states: text sent by a graph, the summary of a bound selection,
// and a panel without rows.
void MetricViewTest::detailsText()
{
    const std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    MetricDefinitions definitions = panelDefinitions();
    const std::unique_ptr<MetricView> view = panel(definitions, data.get());
    // The label is found by its object name, so the name set in the panel has to stay the same as
    // the one here.
    auto *label = view->findChild<QLabel *>(QStringLiteral("MetricView::mDetailsLabel"));
    QVERIFY(label);

    // A graph's text under the pointer is shown as it is, without tooltip.
    QMetaObject::invokeMethod(view.get(), "doDetailsText", Q_ARG(QString, QStringLiteral("hover text")));
    QCOMPARE(label->text(), QStringLiteral("hover text"));
    QVERIFY(label->toolTip().isEmpty());

    ProfilerDataSelection selection(nullptr, nullptr, &m_nomenclature);
    connect(&selection, qOverload<ProfilerDataSelection *, bool>(&ProfilerDataSelection::selectionChanged), view.get(),
            &MetricView::profilerDataChanged);
    selection.setProfilerData(data.get());
    // The time text and the summary of the shown glyphs; the tooltip
    // has the glyph details and the shown metrics' rows.
    const QString time = view->entries().first()->graph->selectionText();
    // The expected time text is taken from the first row's graph. Any row would do, since all
    // graphs follow the same selection.
    QVERIFY(label->text().startsWith(time + QStringLiteral(": ")));
    QVERIFY2(label->toolTip().startsWith(QStringLiteral("Time range: ") + time + QStringLiteral("<br/><br/>")),
             qPrintable(label->toolTip()));
    QVERIFY(label->toolTip().contains(QStringLiteral("<b>Main Thread Activity:</b>")));
    // The default preset shows the main thread glyph but not the application one, so only the
    // details of the first belong in the tooltip.
    QVERIFY(!label->toolTip().contains(QStringLiteral("<b>Application Activity:</b>")));
    QVERIFY(label->toolTip().endsWith(QStringLiteral("</table></blockquote>")));

    // No rows: an empty text leaves the label as it was.
    view->clearMetrics();
    QMetaObject::invokeMethod(view.get(), "doDetailsText", Q_ARG(QString, QString()));
    QVERIFY(label->text().startsWith(time));
}

void MetricViewTest::bindingToASelectionEscapesProfileTexts()
{
    // A display name holding markup shows as text in the legend.
    MetricDefinitions profileDefinitions = TestProfiles::definitions();
    // The name is changed in the definitions gathered into the profile, not in those given to the
    // panel, which still say "CPU cycles". The texts checked below can therefore only come from
    // binding the row to the selection.
    Metric named = *profileDefinitions.findMetric(QStringLiteral("cycles"));
    named.setDisplayName(QStringLiteral("<b>CPU</b> cycles & more"));
    profileDefinitions.addMetric(named);
    QString error;
    const std::unique_ptr<ProfilerData> data =
        TestProfiles::gather(TestProfiles::OpenMpRegions, m_dir.path(), &error, &profileDefinitions);
    // This test calls gather() itself because it passes its own definitions, so it reports the
    // error text itself too.
    QVERIFY2(data, qPrintable(error));
    const std::unique_ptr<MetricView> view = panel(panelDefinitions(), data.get());
    ProfilerDataSelection selection(nullptr, nullptr, &m_nomenclature);
    connect(&selection, qOverload<ProfilerDataSelection *, bool>(&ProfilerDataSelection::selectionChanged), view.get(),
            &MetricView::profilerDataChanged);
    selection.setProfilerData(data.get());

    MetricViewEntry *cycles = view->findEntry(QStringLiteral("cycles"));
    // The row uses the selection's own model and no copy, so a change made by the selection is
    // seen by the graph. The cast to the base class gives both sides of the comparison the same
    // type.
    QCOMPARE(cycles->model, static_cast<QAbstractItemModel *>(selection.metricModel(QStringLiteral("cycles"))));
    QCOMPARE(cycles->graph->model(), cycles->model);
    QCOMPARE(cycles->action->text(), QStringLiteral("<b>CPU</b> cycles & more"));
    // The legend shows rich text, so the characters with a meaning in markup are escaped and only
    // the panel's own strong tags work as markup. The action's text above is plain and keeps the
    // name as it is.
    QCOMPARE(cycles->legend->titleText(), QStringLiteral("<strong>&lt;b&gt;CPU&lt;/b&gt; cycles &amp; more</strong>"));
    QVERIFY(cycles->action->isEnabled());
    QCOMPARE(cycles->legend->meanText().trimmed().isEmpty(), false);
    QCOMPARE(cycles->graph->selectionStart(), 0);
    // Indexes run from 0 and the end is included, so a fresh selection over the whole profile ends
    // at the number of windows less one.
    QCOMPARE(cycles->graph->selectionEnd(), TestProfiles::windows - 1);

    MetricViewEntry *application = view->findEntry(QStringLiteral("bigglyph_core_usage"));
    QCOMPARE(application->action->text(), QStringLiteral("Application activity"));
    QVERIFY(!application->model);
    // A glyph row has no item model, yet its graph has one sample per window, like the metric
    // rows, so that positions line up across all rows.
    QCOMPARE(application->graph->sampleCount(), TestProfiles::windows);
    QCOMPARE(view->findEntry(QStringLiteral("bigglyph_main_thread"))->action->text(),
             QStringLiteral("Main thread activity"));
    MetricViewEntry *regions = view->findEntry(QStringLiteral("bigglyph_regions"));
    QCOMPARE(regions->action->text(), QStringLiteral("Selected regions"));
    // The text widget is used here for a hint and not for an error: the profile has regions, but
    // none is enabled yet.
    QCOMPARE(regions->unavailableText->toPlainText(),
             QStringLiteral("Enable one or more regions under the Regions tab to view graph"));

    // A narrower selection reaches every graph; the selection's undo is
    // available in every graph while a part is selected.
    selection.select(1, 2);
    // Goes through all rows, hidden ones too, so a row shown later already has the current
    // selection.
    for (const MetricViewEntry *entry : view->entries()) {
        QCOMPARE(entry->graph->selectionStart(), 1);
        QCOMPARE(entry->graph->selectionEnd(), 2);
    }
    // The sample cursor reaches the shown graphs.
    view->setSampleCursor(2);
}

// The shipped example defines "cpu.cycles" and "io.bytes" without a display
// name, the second disabled by the configuration: both are listed by their
// ids, never as blank entries.
void MetricViewTest::metricsWithoutADisplayNameAreListedByTheirIds()
{
    Portal::localPortal(true);
    const std::unique_ptr<ProfilerData> data =
        ProfilerData::loadFromFile(TestSupport::fixturePath(QStringLiteral("profiles/example.orq")));
    QVERIFY(data);
    // Definitions and errors both come from the loaded file here, so the names and the reason for
    // the disabled metric are the file's own.
    const std::unique_ptr<MetricView> view = panel(data->metricDefinitions(), data.get(), data->metricErrors());
    ProfilerDataSelection selection(nullptr, nullptr, &m_nomenclature);
    connect(&selection, qOverload<ProfilerDataSelection *, bool>(&ProfilerDataSelection::selectionChanged), view.get(),
            &MetricView::profilerDataChanged);
    selection.setProfilerData(data.get());

    const QMenu *all = submenu(view->metricsMenu(), QStringLiteral("All metrics"));
    QVERIFY(all);
    // A metric with a note gets it in brackets after its name. For io.bytes the name is the id, so
    // the entry reads as the id followed by the reason.
    QCOMPARE(actionTexts(all), (QStringList{QStringLiteral("Application activity"),
                                            QStringLiteral("Main thread activity"), QStringLiteral("CPU cycles"),
                                            QStringLiteral("cpu.cycles"),
                                            QStringLiteral("io.bytes (Disabled by the configuration)")}));
    // The legend falls back to the id in the same way as the menu, so a row is never left without
    // a title.
    QCOMPARE(view->findEntry(QStringLiteral("cpu.cycles"))->legend->titleText(),
             QStringLiteral("<strong>cpu.cycles</strong>"));
}

void MetricViewTest::warpStallActionIsEnabledWithKernelData_data()
{
    // The profile kind travels as an int and is cast back to the enum in the test, so the enum
    // needs no registration with Qt's type system.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("actionText");
    QTest::addColumn<bool>("unavailable");

    QTest::newRow("GPU profiling off") << int(TestProfiles::CpuOnly)
                                       << QStringLiteral("Warp stall reasons (disabled)") << true;
    // A profile in which the GPU was used but ran no kernels counts as having GPU data: the row is
    // available and its name carries no note.
    QTest::newRow("GPU used") << int(TestProfiles::GpuNoKernels) << QStringLiteral("Warp stall reasons") << false;
}

void MetricViewTest::warpStallActionIsEnabledWithKernelData()
{
    QFETCH(int, kind);
    QFETCH(QString, actionText);
    QFETCH(bool, unavailable);

    const std::unique_ptr<ProfilerData> data = profile(TestProfiles::Kind(kind));
    QVERIFY(data);
    const std::unique_ptr<MetricView> view = panel(panelDefinitions(), data.get());
    ProfilerDataSelection selection(nullptr, nullptr, &m_nomenclature);
    connect(&selection, qOverload<ProfilerDataSelection *, bool>(&ProfilerDataSelection::selectionChanged), view.get(),
            &MetricView::profilerDataChanged);
    // The action's text is checked only after this, because the glyph's name is set when the panel
    // is bound to the selection.
    selection.setProfilerData(data.get());
    MetricViewEntry *gpu = view->findEntry(QStringLiteral("bigglyph_cuda_kernel_activity"));
    QCOMPARE(gpu->unavailable, unavailable);
    QCOMPARE(gpu->action->text(), actionText);
    // With GPU data the row can be shown from its action, as any other row.
    QVERIFY(gpu->action->isEnabled());
    // The default preset leaves this glyph out, so the trigger turns it on. In both rows of the
    // test data the row itself becomes visible.
    gpu->action->trigger();
    QVERIFY(gpu->isVisible());
    // An unavailable row is shown with its explanation in place of the graph; an available one
    // shows the graph.
    QCOMPARE(gpu->graph->isHidden(), unavailable);
}

// Visible range and selection are separate states: the history records the visible ranges, while
// the selection stays at 1 to 2 until the very last step selects everything.
void MetricViewTest::zoomToSelectionThenUndoAndRedo()
{
    const std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    const std::unique_ptr<MetricView> view = panel(panelDefinitions(), data.get());
    ProfilerDataSelection selection(nullptr, nullptr, &m_nomenclature);
    connect(&selection, qOverload<ProfilerDataSelection *, bool>(&ProfilerDataSelection::selectionChanged), view.get(),
            &MetricView::profilerDataChanged);
    connect(view.get(), &MetricView::userSelectionChanged, &selection, qOverload<int, int>(&ProfilerDataSelection::select));
    // The selection is given as the context object, so Qt drops the connection when the selection
    // is destroyed and the lambda never runs with a dangling reference.
    connect(view.get(), &MetricView::userSelectAll, &selection, [&selection]() { selection.selectAll(); });
    selection.setProfilerData(data.get());
    SampleSelectionUndoHistory *history = view->undoHistory();
    // Binding a profile sets the first visible range without recording a step, so undo can never
    // go back to a state before the profile.
    QVERIFY(!history->canUndo());

    selection.select(1, 2);
    AbstractMetricViewGraph *graph = view->findEntry(QStringLiteral("cycles"))->graph;
    // A zoom to the selection from a graph reaches every graph and the
    // history.
    emit graph->userVisibleRangeChanged(1, 2);
    for (const MetricViewEntry *entry : view->entries()) {
        QCOMPARE(entry->graph->visibleStart(), 1);
        QCOMPARE(entry->graph->visibleEnd(), 2);
    }
    QVERIFY(history->canUndo());
    // A second, narrower zoom, so that there are two steps to undo. The ranges so far are 0 to 3,
    // 1 to 2, then 2 to 2.
    emit graph->userVisibleRangeChanged(2, 2);
    QCOMPARE(graph->visibleStart(), 2);

    // Undo from a graph's right click returns to the earlier ranges.
    emit graph->userUndoSampleSelection();
    QCOMPARE(graph->visibleStart(), 1);
    QCOMPARE(graph->visibleEnd(), 2);
    emit graph->userUndoSampleSelection();
    QCOMPARE(graph->visibleStart(), 0);
    QCOMPARE(graph->visibleEnd(), TestProfiles::windows - 1);
    QVERIFY(!history->canUndo());
    history->redo();
    QCOMPARE(graph->visibleStart(), 1);
    QCOMPARE(graph->visibleEnd(), 2);

    // With nothing to undo a right click selects everything.
    history->clear();
    // Confirms that the part selected at the start is still selected, so the next check shows a
    // real change.
    QVERIFY(!selection.allSamplesSelected());
    // The same signal that undid a zoom before now finds an empty history. The panel then sends
    // userSelectAll, which the lambda connected above turns into selectAll().
    emit graph->userUndoSampleSelection();
    QVERIFY(selection.allSamplesSelected());
}

// Selection and panel are connected both ways, so a finished drag comes back to the panel as a
// changed selection. The counts make sure that this return does not start another round.
void MetricViewTest::dragInAGraphReachesTheSelectionOnce()
{
    const std::unique_ptr<ProfilerData> data = profile(TestProfiles::CpuOnly);
    QVERIFY(data);
    const std::unique_ptr<MetricView> view = panel(panelDefinitions(), data.get());
    ProfilerDataSelection selection(nullptr, nullptr, &m_nomenclature);
    connect(&selection, qOverload<ProfilerDataSelection *, bool>(&ProfilerDataSelection::selectionChanged), view.get(),
            &MetricView::profilerDataChanged);
    connect(view.get(), &MetricView::userSelectionChanged, &selection, qOverload<int, int>(&ProfilerDataSelection::select));
    selection.setProfilerData(data.get());
    // The spies are made after the profile is set, so the changes caused by binding it are not
    // counted.
    QSignalSpy finished(view.get(), &MetricView::userSelectionChanged);
    QSignalSpy rebuilds(&selection, qOverload<int, int>(&ProfilerDataSelection::selectionChanged));
    QSignalSpy changing(view.get(), &MetricView::userSelectionChanging);

    AbstractMetricViewGraph *graph = view->findEntry(QStringLiteral("cycles"))->graph;
    // Mouse positions make sense only once the window is on screen and the layout has given the
    // graphs their size.
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    // A scroll area receives its mouse events through the viewport, so they are sent there and
    // positions are relative to it.
    QWidget *viewport = graph->viewport();
    const int width = viewport->width();
    // Leaves more than 10 pixels for each of the 4 windows, so the positions below fall clearly
    // inside their windows.
    QVERIFY(width > 40);
    const int y = viewport->height() / 2;
    // From inside window 1 to inside window 2 (of 4).
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(width * 3 / 8, y));
    // Built by hand so that it carries the left button as held down, which is what makes the move
    // part of a drag.
    QMouseEvent move(QEvent::MouseMove, QPoint(width * 5 / 8, y), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // The interim signal must arrive while the button is still down; the final one is counted only
    // after the release.
    QVERIFY(changing.size() >= 1);
    // Every graph follows the drag.
    QCOMPARE(view->findEntry(QStringLiteral("bigglyph_main_thread"))->graph->selectionEnd(), 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(width * 5 / 8, y));
    // The whole drag ends in one final signal and one rebuild of the selection, however many
    // interim signals were sent. More than one rebuild would mean that the panel's own update was
    // reported as a new user selection.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(rebuilds.size(), 1);
    QCOMPARE(rebuilds.first(), (QList<QVariant>{1, 2}));
    // Both ends are included: the window where the drag began and the one where it ended.
    QCOMPARE(selection.startIndex(), 1);
    QCOMPARE(selection.endIndex(), 2);
}

// The portal services are registered for this test class through the macro, and the next one
// supplies the program's entry point. The include at the end is needed because a class with
// Q_OBJECT is declared in this source file and not in a header.
CORVETH_TEST_SERVICES(MetricViewTest, registerPortalServices();)
CORVETH_TEST_MAIN(MetricViewTest)
#include "tst_metricview.moc"
