// The profiler's kept settings as a user meets them in the whole window:
// a column the user hid in a stack view's menu stays hidden, with its
// menu entry unticked in every stack view, after a restart with the same
// home (a second window reading the same settings file) and after a switch
// to the debugger and back from the start page; hiding one column shows no
// other on a profile without that column's activity; and the folders the
// command line names for the sources hold for the whole run, across Close
// Profile and a switch of tools.

#include "orqguitesting.h"
#include "screenofsize.h"

#include "config/orqconfig.h"
#include "gui/welcomepage.h"
#include "profiler/gui/orqfilemenu.h"
#include "remote/frontendlocalportal.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/orqrundialog.h"
#include "profiler/gui/orqwelcomepage.h"
#include "profiler/gui/widgets/metricsenabler.h"
#include "profiler/gui/profilerdataselection.h"
#include "libs/util-gui/detailswidget.h"
#include "profiler/gui/source/torsamptableswidget.h"
#include "profiler/gui/source/torsamptreeview.h"
#include "profiler/gui/source/torsamptreeviewmodel.h"
#include "debugger/gui/stacks/parallelstackview.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/gui/stacks/orqparallelstackviewmodel.h"
#include "app/services.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace KeptSettings {

using Model = OrqParallelStackViewModel;

const QString kFunctions = QStringLiteral("mFunctionsDockWidget");
const QString kMainThread = QStringLiteral("mMainThreadOnlyPSVDockWidget");
const QString kThreadStacks = QStringLiteral("mPSVDockWidget");
const QString kOpenMpStacks = QStringLiteral("mMainThreadStretchedPSVDockWidget");

OrqParallelStackView *stackView(const QString &dockName)
{
    auto *dock = MainWindow::instance()->findChild<QDockWidget *>(dockName);
    return dock ? dock->findChild<OrqParallelStackView *>() : nullptr;
}

// The view's menu as the user opens it on its first row: each checkable
// entry's text with "*" when ticked and "-" when it cannot be chosen.
QStringList menuTicks(OrqParallelStackView *view)
{
    if (auto *dock = qobject_cast<QDockWidget *>(view->parentWidget()))
        dock->raise();
    QCoreApplication::processEvents();
    const QRect row = view->visualRect(view->model()->index(0, 0));
    const QPoint at = row.isValid() ? row.center() : QPoint(4, 4);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    QStringList ticks;
    for (QAction *action : view->contextMenu().actions()) {
        if (action->isCheckable())
            ticks << action->text() + (action->isChecked() ? "*" : "") + (action->isEnabled() ? "" : "-");
    }
    const_cast<QMenu &>(view->contextMenu()).close();
    return ticks;
}

// Chooses the entry of the view's menu as the user does.
bool chooseInMenu(OrqParallelStackView *view, const QString &text)
{
    menuTicks(view);
    for (QAction *action : view->contextMenu().actions()) {
        if (action->text() == text && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

// How the entry stands in the view's menu: "ticked" or "unticked", with
// ", greyed" when it cannot be chosen, or "absent".
QString tickOf(OrqParallelStackView *view, const QString &text)
{
    for (QString entry : menuTicks(view)) {
        if (!entry.startsWith(text))
            continue;
        entry = entry.mid(text.size());
        const bool greyed = entry.endsWith(QLatin1Char('-'));
        return QLatin1String(entry.startsWith(QLatin1Char('*')) ? "ticked" : "unticked")
               + QLatin1String(greyed ? ", greyed" : "");
    }
    return QStringLiteral("absent");
}

// What the view shows of a column and what its menu says of it, as one
// text a failure names.
QString columnState(OrqParallelStackView *view, int column, const QString &entry)
{
    return QStringLiteral("%1, menu %2")
        .arg(view->isColumnHidden(column) ? QStringLiteral("hidden") : QStringLiteral("shown"), tickOf(view, entry));
}

// What a Torsamp table view shows of a column and how its menu, opened on
// the header, ticks the entry.
QString torsampColumnState(TorsampTreeView *view, int column, const QString &entry)
{
    QHeaderView *header = view->header();
    const QPoint at(4, header->height() / 2);
    emit header->customContextMenuRequested(at);
    QString tick = QStringLiteral("absent");
    for (QMenu *menu : view->findChildren<QMenu *>()) {
        for (QAction *action : menu->actions()) {
            if (action->text() == entry)
                tick = action->isChecked() ? QStringLiteral("ticked") : QStringLiteral("unticked");
        }
        menu->close();
    }
    return QStringLiteral("%1, menu %2").arg(view->isColumnHidden(column) ? QStringLiteral("hidden") : QStringLiteral("shown"), tick);
}

bool switchSettledOn(MorvaneToolWithLogic *tool)
{
    return !MorvaneToolWithLogic::isSwitchPending() && MorvaneTool::current() == tool && tool->mainGUI()
           && tool->mainGUI()->isBuilt();
}

// Close Profile, the debugger from the start page and back.
OrqMainGUI *switchToTheDebuggerAndBack(OrqMainGUI *gui)
{
    gui->orqFileMenu()->closeAction()->trigger();
    gui->welcomePage()->form().kyrButton->click();
    if (!waitUntil([] { return switchSettledOn(DebuggerTool::instance()); }))
        return nullptr;
    DebuggerTool::instance()->mainGUI()->welcomePage()->form().orqButton->click();
    if (!waitUntil([] { return switchSettledOn(ProfilerTool::instance()); }))
        return nullptr;
    return qobject_cast<OrqMainGUI *>(ProfilerTool::instance()->mainGUI());
}

// Opens the profile as the start page's Load Profile Data does, and waits
// for its views.
bool openAndWait(OrqMainGUI *gui, const QString &profile)
{
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    if (!gui->openProfileFile(profile) || !waitForSignals(exploring))
        return false;
    QCoreApplication::processEvents();
    if (!OrqGuiTesting::waitForProjectFiles(gui))
        return false;
    ProfilerDataSelection *selection = gui->selection();
    return waitUntil([selection] { return selection->hasBackgroundTasksFinished(); });
}

// The Source cells of every row of the view, the rows opened.
QStringList sourceCells(QTreeView *view, const QModelIndex &parent = QModelIndex())
{
    QStringList cells;
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        cells << model->index(row, Model::SourceColumn, parent).data().toString();
        if (model->rowCount(index) > 0) {
            view->expand(index);
            cells << sourceCells(view, index);
        }
    }
    return cells;
}

// The Position and Source columns of the GPU kernels' and memory
// transfers' views the profile enables: "DOCK COLUMN: hidden, menu
// unticked" and the like.
QStringList gpuColumnStates()
{
    QStringList all;
    for (const char *name : {"mGpuPSVDockWidget", "mGpuMemPSVDockWidget"}) {
        auto *dock = MainWindow::instance()->findChild<QDockWidget *>(QLatin1String(name));
        auto *view = dock ? dock->findChild<ParallelStackView *>() : nullptr;
        if (!view || !dock->isEnabled())
            continue;
        dock->raise();
        QCoreApplication::processEvents();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), view->viewport()->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(view->viewport(), &event);
        const QList<QAction *> actions = view->contextMenu().actions();
        const_cast<QMenu &>(view->contextMenu()).close();
        for (const auto &column : {qMakePair(QStringLiteral("Position"), QStringLiteral("Show position column")),
                                   qMakePair(QStringLiteral("Source"), QStringLiteral("Show source code column"))}) {
            int at = -1;
            for (int i = 0; i < view->model()->columnCount(); ++i) {
                if (view->model()->headerData(i, Qt::Horizontal).toString() == column.first)
                    at = i;
            }
            QString tick = QStringLiteral("absent");
            for (QAction *action : actions) {
                if (action->text() == column.second)
                    tick = action->isChecked() ? QStringLiteral("ticked") : QStringLiteral("unticked");
            }
            const QString shown = at < 0                    ? QStringLiteral("no column")
                                  : view->isColumnHidden(at) ? QStringLiteral("hidden")
                                                             : QStringLiteral("shown");
            all << QStringLiteral("%1 %2: %3, menu %4").arg(QLatin1String(name), column.first, shown, tick);
        }
    }
    return all;
}

// The Run dialog opened from the start page's PROFILE, once its metrics
// are listed; null when it does not open so.
OrqRunDialog *openRunDialog(OrqMainGUI *gui)
{
    auto *page = qobject_cast<OrqWelcomePage *>(gui->welcomePage());
    if (!page || !waitUntil([gui] { return gui->isWelcomePageShowing(); }))
        return nullptr;
    page->form().profileButton->click();
    auto *dialog = qobject_cast<OrqRunDialog *>(gui->runDialog());
    if (!dialog || !waitUntil([dialog] { return dialog->isVisible(); }))
        return nullptr;
    if (!waitUntil([dialog] { return !dialog->metricsEnabler()->enabledMetrics().isEmpty(); }))
        return nullptr;
    return dialog;
}

// The metric's item in the dialog's list: its text names its id in brackets.
QTreeWidgetItem *metricItem(OrqRunDialog *dialog, const QString &id)
{
    for (QTreeWidget *tree : dialog->findChildren<QTreeWidget *>()) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->text(0).endsWith(QStringLiteral("(%1)").arg(id)))
                return *it;
        }
    }
    return nullptr;
}

QString metricState(OrqRunDialog *dialog, const QString &id)
{
    QTreeWidgetItem *item = metricItem(dialog, id);
    const QString state = !item                                 ? QStringLiteral("absent")
                          : item->checkState(0) == Qt::Checked ? QStringLiteral("on")
                                                               : QStringLiteral("off");
    return id + QLatin1Char(' ') + state;
}

// What the Run dialog shows of the kept sampling settings, the dialog
// opened from the start page and closed again. With relist, the metrics
// are listed again while it shows, as when the side the program runs on
// changes.
QString runDialogState(OrqMainGUI *gui, bool relist)
{
    OrqRunDialog *dialog = openRunDialog(gui);
    if (!dialog)
        return QStringLiteral("no Run dialog with metrics");
    if (relist) {
        auto *tree = dialog->metricsSection()->findChild<QTreeWidget *>();
        QSignalSpy listed(tree->model(), &QAbstractItemModel::rowsInserted);
        dialog->metricsEnabler()->loadMetricXMLs();
        if (!waitForSignals(listed))
            return QStringLiteral("not listed again");
    }
    const QString state = QStringLiteral("kernels %1, transfers %2, Torsamp %3, TLB walks %4, %5, %6, %7")
                              .arg(dialog->kernelAnalysisBox()->isChecked())
                              .arg(dialog->memoryTransfersBox()->isChecked())
                              .arg(dialog->torsampSection()->isChecked())
                              .arg(dialog->tlbWalksButton()->isChecked())
                              .arg(metricState(dialog, QStringLiteral("rss")),
                                   metricState(dialog, QStringLiteral("gpu_busy")),
                                   dialog->perfMetricsSection()->summaryText());
    dialog->hide();
    return state;
}

} // namespace KeptSettings

using namespace KeptSettings;

class TestOrqKeptSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void aHiddenColumnStaysHiddenAcrossARestartAndASwitch_data();
    void aHiddenColumnStaysHiddenAcrossARestartAndASwitch();
    void hidingTheMpiColumnShowsNoOtherWithoutOpenMp_data();
    void hidingTheMpiColumnShowsNoOtherWithoutOpenMp();
    void everyStackColumnSettingIsReadBack_data();
    void everyStackColumnSettingIsReadBack();
    void everyTorsampColumnSettingIsReadBack_data();
    void everyTorsampColumnSettingIsReadBack();
    void theGpuViewsReadTheStackViewsColumnSettings_data();
    void theGpuViewsReadTheStackViewsColumnSettings();
    void theRunDialogShowsTheKeptSamplingSettings_data();
    void theRunDialogShowsTheKeptSamplingSettings();
    void theTorsampWarningsChoiceHolds();
    void theCommandLinesSourceFoldersHoldAcrossASwitch_data();
    void theCommandLinesSourceFoldersHoldAcrossASwitch();

private:
    void screenRows();
    OrqMainGUI *start(const QStringList &extra, const QString &profile);
    void restart();

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    // The setters of the column settings' rows, by index.
    QVector<void (OrqConfig::*)(bool)> m_setters;
};

void TestOrqKeptSettings::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    // The program's own local portal, which serves the Run dialog's metric
    // definitions.
    QVERIFY(FrontendLocalPortal::install());
    m_config = OrqGuiTesting::prepareHome(m_home->path());
    // The metrics the Run dialog offers: the user's own definitions.
    const QString metrics = m_home->path() + QStringLiteral("/.morvane/orq/metrics");
    QVERIFY(QDir().mkpath(metrics));
    QFile file(metrics + QStringLiteral("/kept.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<metricdefinitions version=\"1.1\">\n"
               "<metric id=\"rss\"><display><displayName>RSS</displayName><description>About RSS</description>"
               "</display><enabled>default_yes</enabled></metric>\n"
               "<metric id=\"gpu_busy\"><display><displayName>GPU busy</displayName><description>About GPU busy"
               "</description></display><enabled>default_no</enabled></metric>\n"
               "<metricGroup id=\"core\"><displayName>Core</displayName><description>Core metrics</description>"
               "<metric ref=\"rss\"/><metric ref=\"gpu_busy\"/></metricGroup>\n</metricdefinitions>\n");
}

void TestOrqKeptSettings::cleanup()
{
    OrqGuiTesting::stop();
    // Each case begins from the defaults.
    m_config.reset();
    QFile::remove(m_home->path() + QStringLiteral("/user.conf"));
    m_config = OrqGuiTesting::homeConfig(m_home->path());
}

void TestOrqKeptSettings::screenRows()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("dock");
    for (const QSize &size : {QSize(1600, 1000), QSize(1280, 800)}) {
        const QString screen = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        QTest::newRow(qPrintable(screen + QStringLiteral(", Functions"))) << size << kFunctions;
        QTest::newRow(qPrintable(screen + QStringLiteral(", Main Thread Stacks"))) << size << kMainThread;
    }
}

OrqMainGUI *TestOrqKeptSettings::start(const QStringList &extra, const QString &profile)
{
    QStringList arguments{QStringLiteral("corveth"), QStringLiteral("--tool=orq")};
    OrqMainGUI *gui = OrqGuiTesting::startWithWelcomePage(arguments << extra);
    if (!gui)
        return nullptr;
    MainWindow::instance()->showMaximized();
    if (!profile.isEmpty() && !openAndWait(gui, profile))
        return nullptr;
    return gui;
}

// Quit and start again with the same home: the settings written as the
// program writes them when it ends, and read again by a new configuration.
void TestOrqKeptSettings::restart()
{
    OrqGuiTesting::stop();
    m_config->saveAll();
    m_config.reset();
    m_config = OrqGuiTesting::homeConfig(m_home->path());
    m_config->read();
}

void TestOrqKeptSettings::aHiddenColumnStaysHiddenAcrossARestartAndASwitch_data()
{
    screenRows();
}

void TestOrqKeptSettings::aHiddenColumnStaysHiddenAcrossARestartAndASwitch()
{
    QFETCH(QSize, screen);
    QFETCH(QString, dock);
    OrqGuiTesting::ScreenOfSize size(screen);
    QVERIFY(size.holds(screen));
    const QString profile = QDir(stageDirectory()).filePath(QStringLiteral("examples/slow.orq"));
    const QString entry = QStringLiteral("Show MPI column");
    OrqMainGUI *gui = start({}, profile);
    QVERIFY(gui);
    QVERIFY(gui->selection()->hasMpiActivity());
    for (const QString &name : {kFunctions, kMainThread})
        QCOMPARE(columnState(stackView(name), Model::MpiColumn, entry), QStringLiteral("shown, menu ticked"));

    QVERIFY(chooseInMenu(stackView(dock), entry));
    const auto hiddenEverywhere = [&](const char *when) {
        for (const QString &name : {kFunctions, kMainThread}) {
            OrqParallelStackView *view = stackView(name);
            if (!view)
                return QStringLiteral("%1: no view in %2").arg(QLatin1String(when), name);
            const QString state = columnState(view, Model::MpiColumn, entry);
            if (state != QLatin1String("hidden, menu unticked"))
                return QStringLiteral("%1: %2 has its MPI column %3").arg(QLatin1String(when), name, state);
        }
        return QString();
    };
    QTRY_COMPARE(hiddenEverywhere("hidden"), QString());
    QVERIFY(!m_config->orqConfig()->isPsvMpiColumnVisible());

    // A new profile in the same run.
    QVERIFY(openAndWait(gui, profile));
    QTRY_COMPARE(hiddenEverywhere("a new profile"), QString());

    restart();
    QFile file(m_home->path() + QStringLiteral("/user.conf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll()).contains(QLatin1String("show mpi column = no")));
    gui = start({}, profile);
    QVERIFY(gui);
    QTRY_COMPARE(hiddenEverywhere("after a restart"), QString());

    gui = switchToTheDebuggerAndBack(gui);
    QVERIFY(gui);
    QVERIFY(openAndWait(gui, profile));
    QTRY_COMPARE(hiddenEverywhere("after the debugger and back"), QString());

    // Ticked again, it is back in both views.
    QVERIFY(chooseInMenu(stackView(dock), entry));
    for (const QString &name : {kFunctions, kMainThread})
        QTRY_COMPARE(columnState(stackView(name), Model::MpiColumn, entry), QStringLiteral("shown, menu ticked"));
}

void TestOrqKeptSettings::hidingTheMpiColumnShowsNoOtherWithoutOpenMp_data()
{
    screenRows();
}

// The profile has no OpenMP activity: its Overhead column has nothing to
// show, and stays hidden whatever the user does with the MPI column.
void TestOrqKeptSettings::hidingTheMpiColumnShowsNoOtherWithoutOpenMp()
{
    QFETCH(QSize, screen);
    QFETCH(QString, dock);
    OrqGuiTesting::ScreenOfSize size(screen);
    QVERIFY(size.holds(screen));
    const QString profile = QDir(stageDirectory()).filePath(
        QStringLiteral("kyrdocs/userguide/screenshot-src/torsamp/slow_f_cache.orq"));
    OrqMainGUI *gui = start({}, profile);
    QVERIFY(gui);
    QVERIFY(!gui->selection()->hasOmp());
    const QString overhead = QStringLiteral("Show OpenMP overhead column");
    const QString mpi = QStringLiteral("Show MPI column");
    const auto overheadEverywhere = [&] {
        QStringList states;
        for (const QString &name : {kFunctions, kMainThread})
            states << name + QStringLiteral(": ") + columnState(stackView(name), Model::OverheadColumn, overhead);
        return states;
    };
    const QStringList hidden{kFunctions + QStringLiteral(": hidden, menu unticked, greyed"),
                             kMainThread + QStringLiteral(": hidden, menu unticked, greyed")};
    QCOMPARE(overheadEverywhere(), hidden);
    // Every view applies the stored choice on the settings' notice.
    const auto mpiEverywhere = [&] {
        QStringList states;
        for (const QString &name : {kFunctions, kMainThread})
            states << name + QStringLiteral(": ") + columnState(stackView(name), Model::MpiColumn, mpi);
        return states;
    };
    QVERIFY(chooseInMenu(stackView(dock), mpi));
    QTRY_COMPARE(mpiEverywhere(), (QStringList{kFunctions + QStringLiteral(": hidden, menu unticked"),
                                               kMainThread + QStringLiteral(": hidden, menu unticked")}));
    QCOMPARE(overheadEverywhere(), hidden);
    QVERIFY(chooseInMenu(stackView(dock), mpi));
    QTRY_COMPARE(mpiEverywhere(), (QStringList{kFunctions + QStringLiteral(": shown, menu ticked"),
                                               kMainThread + QStringLiteral(": shown, menu ticked")}));
    QCOMPARE(overheadEverywhere(), hidden);
}

void TestOrqKeptSettings::everyStackColumnSettingIsReadBack_data()
{
    using Setter = void (OrqConfig::*)(bool);
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("setter");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("inFunctions");
    QTest::addColumn<QString>("profile");
    struct Row
    {
        const char *name;
        Setter setter;
        bool shown;  // the user's choice, the other way from the default
        int column;
        const char *entry;
        bool inFunctions;
        const char *profile;
    };
    const char *const slow = "examples/slow.orq";
    const char *const openMp = "orq/frontend/screenshots/wave_openmp.orq";
    const char *const regions = "kyrdocs/userguide/screenshot-src/caliper/slow_caliper.orq";
    const Row rows[] = {
        {"self", &OrqConfig::setPsvSelfColumnVisible, true, Model::SelfOrTotalColumn, "Show self time column", false,
         slow},
        {"child", &OrqConfig::setPsvChildColumnVisible, true, Model::ChildColumn, "Show child time column", false,
         slow},
        {"MPI", &OrqConfig::setPsvMpiColumnVisible, false, Model::MpiColumn, "Show MPI column", true, slow},
        {"OpenMP overhead", &OrqConfig::setPsvOmpOverheadColumnVisible, false, Model::OverheadColumn,
         "Show OpenMP overhead column", true, openMp},
        {"regions", &OrqConfig::setPsvRegionsTimeColumnVisible, true, Model::RegionsColumn,
         "Show time in enabled region(s) column", true, regions},
        {"library", &OrqConfig::setPsvLibraryColumnVisible, false, Model::LibraryColumn, "Show library column", true,
         slow},
        {"source", &OrqConfig::setPsvSourceColumnVisible, false, Model::SourceColumn, "Show source code column",
         false, slow},
        {"position", &OrqConfig::setPsvPositionColumnVisible, false, Model::PositionColumn, "Show position column",
         false, slow},
    };
    static QVector<Setter> setters;
    for (const QSize &size : {QSize(1600, 1000), QSize(1280, 800)}) {
        for (const Row &row : rows) {
            setters << row.setter;
            QTest::newRow(qPrintable(QStringLiteral("%1x%2, %3").arg(size.width()).arg(size.height()).arg(row.name)))
                << size << int(setters.size() - 1) << row.shown << row.column << QString::fromLatin1(row.entry)
                << row.inFunctions << QString::fromLatin1(row.profile);
        }
    }
    m_setters = setters;
}

// Each column setting of the stack views, the other way from its default,
// holds after a restart and after the debugger and back: the column as the
// setting says and its menu entry ticked accordingly, in every stack view
// that has it.
void TestOrqKeptSettings::everyStackColumnSettingIsReadBack()
{
    QFETCH(QSize, screen);
    QFETCH(int, setter);
    QFETCH(bool, shown);
    QFETCH(int, column);
    QFETCH(QString, entry);
    QFETCH(bool, inFunctions);
    QFETCH(QString, profile);
    OrqGuiTesting::ScreenOfSize size(screen);
    QVERIFY(size.holds(screen));
    const QString path = QDir(stageDirectory()).filePath(profile);
    (m_config->orqConfig()->*m_setters.at(setter))(shown);
    restart();
    const QString wanted = QStringLiteral("%1, menu %2")
                               .arg(shown ? QStringLiteral("shown") : QStringLiteral("hidden"),
                                    shown ? QStringLiteral("ticked") : QStringLiteral("unticked"));
    // Every CPU stack view the profile's view mode offers the user.
    QStringList views;
    const auto offered = [&] {
        views.clear();
        for (const QString &name : {kThreadStacks, kMainThread, kOpenMpStacks, kFunctions}) {
            auto *dock = MainWindow::instance()->findChild<QDockWidget *>(name);
            if (dock && dock->isEnabled() && dock->toggleViewAction()->isChecked() && (inFunctions || name != kFunctions))
                views << name;
        }
        return views.size() >= (inFunctions ? 2 : 1);
    };
    const auto states = [&] {
        QStringList all;
        for (const QString &name : views)
            all << name + QStringLiteral(": ") + columnState(stackView(name), column, entry);
        return all;
    };
    const auto expected = [&] {
        QStringList all;
        for (const QString &name : views)
            all << name + QStringLiteral(": ") + wanted;
        return all;
    };

    OrqMainGUI *gui = start({}, path);
    QVERIFY(gui);
    QVERIFY(offered());
    QCOMPARE(states(), expected());
    gui = switchToTheDebuggerAndBack(gui);
    QVERIFY(gui);
    QVERIFY(openAndWait(gui, path));
    QVERIFY(offered());
    QCOMPARE(states(), expected());

    // Each view mode the profile enables rebuilds the views' columns.
    for (const char *mode : {"mThreadViewAction", "mOpenMPViewAction", "mMainThreadOnlyViewAction"}) {
        auto *action = gui->findChild<QAction *>(QLatin1String(mode));
        QVERIFY(action);
        if (!action->isEnabled())
            continue;
        action->trigger();
        ProfilerDataSelection *selection = gui->selection();
        QVERIFY(waitUntil([selection] { return selection->hasBackgroundTasksFinished(); }));
        QCoreApplication::processEvents();
        QVERIFY2(offered(), mode);
        QCOMPARE(states(), expected());
    }
}

void TestOrqKeptSettings::everyTorsampColumnSettingIsReadBack_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("entry");
    const QList<QPair<int, const char *>> columns{{TorsampTreeViewModel::PositionColumn, "Show Position column"},
                                                  {TorsampTreeViewModel::SourceColumn, "Show Source column"},
                                                  {TorsampTreeViewModel::SamplesColumn, "Show Hits column"},
                                                  {TorsampTreeViewModel::LibraryColumn, "Show Library column"}};
    for (const QSize &size : {QSize(1600, 1000), QSize(1280, 800)}) {
        for (const auto &column : columns)
            QTest::newRow(qPrintable(QStringLiteral("%1x%2, %3").arg(size.width()).arg(size.height()).arg(column.second)))
                << size << column.first << QString::fromLatin1(column.second);
    }
}

// A Torsamp table column the user hid in one table's menu is hidden in the
// flat and the tree table, and stays so after a restart and after the
// debugger and back.
void TestOrqKeptSettings::everyTorsampColumnSettingIsReadBack()
{
    QFETCH(QSize, screen);
    QFETCH(int, column);
    QFETCH(QString, entry);
    OrqGuiTesting::ScreenOfSize size(screen);
    QVERIFY(size.holds(screen));
    const QString profile = QDir(stageDirectory()).filePath(
        QStringLiteral("kyrdocs/userguide/screenshot-src/torsamp/slow_f_cache.orq"));
    OrqMainGUI *gui = start({}, profile);
    QVERIFY(gui);
    QVERIFY(gui->selection()->profilerData()->hasTorsampTables());
    const auto states = [&column, &entry] {
        auto *tables = MainWindow::instance()->findChild<TorsampTablesWidget *>();
        if (!tables)
            return QStringList{QStringLiteral("no tables")};
        return QStringList{torsampColumnState(tables->flatView(), column, entry),
                           torsampColumnState(tables->treeView(), column, entry)};
    };
    const QStringList shown{QStringLiteral("shown, menu ticked"), QStringLiteral("shown, menu ticked")};
    const QStringList hidden{QStringLiteral("hidden, menu unticked"), QStringLiteral("hidden, menu unticked")};
    QCOMPARE(states(), shown);
    TorsampTreeView *flat = gui->torsampTablesWidget()->flatView();
    emit flat->header()->customContextMenuRequested(QPoint(4, 4));
    bool chosen = false;
    for (QMenu *menu : flat->findChildren<QMenu *>()) {
        for (QAction *action : menu->actions()) {
            if (!chosen && action->text() == entry) {
                action->trigger();
                chosen = true;
            }
        }
        menu->close();
    }
    QVERIFY(chosen);
    QTRY_COMPARE(states(), hidden);

    restart();
    gui = start({}, profile);
    QVERIFY(gui);
    QCOMPARE(states(), hidden);
    gui = switchToTheDebuggerAndBack(gui);
    QVERIFY(gui);
    QVERIFY(openAndWait(gui, profile));
    QCOMPARE(states(), hidden);
}

void TestOrqKeptSettings::theGpuViewsReadTheStackViewsColumnSettings_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1600x1000") << QSize(1600, 1000);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

// The GPU kernels' and memory transfers' views keep their Position and
// Source columns by the stack views' settings: hidden after a restart
// that reads them hidden, and after the debugger and back.
void TestOrqKeptSettings::theGpuViewsReadTheStackViewsColumnSettings()
{
    QFETCH(QSize, screen);
    OrqGuiTesting::ScreenOfSize size(screen);
    QVERIFY(size.holds(screen));
    const QString profile =
        QDir(stageDirectory()).filePath(QStringLiteral("orq/frontend/screenshots/gpu-memory-transfers.orq"));
    m_config->orqConfig()->setPsvPositionColumnVisible(false);
    m_config->orqConfig()->setPsvSourceColumnVisible(false);
    restart();
    const auto allHidden = [](const QStringList &all) {
        return !all.isEmpty() && all.filter(QStringLiteral(": hidden, menu unticked")).size() == all.size();
    };
    OrqMainGUI *gui = start({}, profile);
    QVERIFY(gui);
    QVERIFY2(allHidden(gpuColumnStates()), qPrintable(gpuColumnStates().join(QStringLiteral("; "))));
    gui = switchToTheDebuggerAndBack(gui);
    QVERIFY(gui);
    QVERIFY(openAndWait(gui, profile));
    QVERIFY2(allHidden(gpuColumnStates()), qPrintable(gpuColumnStates().join(QStringLiteral("; "))));
}

void TestOrqKeptSettings::theRunDialogShowsTheKeptSamplingSettings_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1600x1000") << QSize(1600, 1000);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

// The sampling choices the Run dialog keeps (the GPU analyses, Torsamp and
// its filter, a metric switched off and one on, the perf metrics) come back in the dialog the start
// page's PROFILE opens after a restart and after the debugger and back.
void TestOrqKeptSettings::theRunDialogShowsTheKeptSamplingSettings()
{
    QFETCH(QSize, screen);
    OrqGuiTesting::ScreenOfSize size(screen);
    QVERIFY(size.holds(screen));
    OrqConfig *orq = m_config->orqConfig();
    orq->setCudaPcSamplingEnabled(true);
    orq->setCudaMemcpyAnalysisEnabled(true);
    orq->setTorsampEnabled(true);
    orq->setTorsampFilter(QStringLiteral("tlb-walk"));
    // On by default and switched off by the user; off by default, on.
    orq->setDisabledMetrics({QStringLiteral("rss")});
    orq->setEnabledMetrics({QStringLiteral("gpu_busy")});
    orq->setPerfMetricsString(QStringLiteral("cycles"));
    restart();
    const QString kept = QStringLiteral(
        "kernels 1, transfers 1, Torsamp 1, TLB walks 1, rss off, gpu_busy on, <b>Perf Metrics</b>: cycles");
    OrqMainGUI *gui = start({}, QString());
    QVERIFY(gui);
    QCOMPARE(runDialogState(gui, false), kept);
    gui = switchToTheDebuggerAndBack(gui);
    QVERIFY(gui);
    QCOMPARE(runDialogState(gui, true), kept);
}

// "Don't show this message again." in the warning a time subset of a
// profile with Torsamp tables brings holds after a restart and after the
// debugger and back.
void TestOrqKeptSettings::theTorsampWarningsChoiceHolds()
{
    const QString profile = QDir(stageDirectory()).filePath(
        QStringLiteral("kyrdocs/userguide/screenshot-src/torsamp/slow_f_cache.orq"));
    const auto shownWarnings = [] {
        QList<QMessageBox *> shown;
        for (QMessageBox *box : MainWindow::instance()->findChildren<QMessageBox *>()) {
            if (box->isVisible() && box->windowTitle() == QLatin1String("Time subset selected"))
                shown << box;
        }
        return shown;
    };
    // A time subset chosen, once its views are built.
    const auto narrow = [](OrqMainGUI *gui) {
        ProfilerDataSelection *selection = gui->selection();
        selection->select(1, 2);
        return waitUntil([selection] { return selection->hasBackgroundTasksFinished(); });
    };
    OrqMainGUI *gui = start({}, profile);
    QVERIFY(gui);
    QVERIFY(narrow(gui));
    QTRY_COMPARE(shownWarnings().size(), 1);
    QPointer<QMessageBox> box = shownWarnings().constFirst();
    box->checkBox()->click();
    box->close();
    QTRY_VERIFY(!box);

    restart();
    gui = start({}, profile);
    QVERIFY(gui);
    QVERIFY(narrow(gui));
    QCoreApplication::processEvents();
    QCOMPARE(shownWarnings().size(), 0);
    gui = switchToTheDebuggerAndBack(gui);
    QVERIFY(gui);
    QVERIFY(openAndWait(gui, profile));
    QVERIFY(narrow(gui));
    QCoreApplication::processEvents();
    QCOMPARE(shownWarnings().size(), 0);
}

void TestOrqKeptSettings::theCommandLinesSourceFoldersHoldAcrossASwitch_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1600x1000") << QSize(1600, 1000);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

void TestOrqKeptSettings::theCommandLinesSourceFoldersHoldAcrossASwitch()
{
    QFETCH(QSize, screen);
    OrqGuiTesting::ScreenOfSize size(screen);
    QVERIFY(size.holds(screen));
    const QDir stage(stageDirectory());
    const QString sources = stage.filePath(QStringLiteral("examples"));
    const QString profile = stage.filePath(QStringLiteral("examples/slow.orq"));
    OrqMainGUI *gui = start({QStringLiteral("--source-dirs=") + sources}, profile);
    QVERIFY(gui);
    const QStringList found = sourceCells(stackView(kMainThread));
    const auto notFound = [](const QStringList &cells) {
        return cells.filter(QStringLiteral("source file not found"));
    };
    QVERIFY(!found.isEmpty());
    QCOMPARE(notFound(found), QStringList());

    // Closed and opened again from the start page.
    gui->orqFileMenu()->closeAction()->trigger();
    QVERIFY(openAndWait(gui, profile));
    QCOMPARE(sourceCells(stackView(kMainThread)), found);

    gui = switchToTheDebuggerAndBack(gui);
    QVERIFY(gui);
    QCOMPARE(gui->projectFilesIndex()->sourceDirectories(), QStringList{sources});
    QVERIFY(openAndWait(gui, profile));
    QCOMPARE(notFound(sourceCells(stackView(kMainThread))), QStringList());
    QCOMPARE(sourceCells(stackView(kMainThread)), found);

    // Twice: the folders hold for every switch of the run.
    gui = switchToTheDebuggerAndBack(gui);
    QVERIFY(gui);
    QCOMPARE(gui->projectFilesIndex()->sourceDirectories(), QStringList{sources});
}

CORVETH_TEST_SERVICES(TestOrqKeptSettings, registerProgramServices();)
CORVETH_TEST_MAIN(TestOrqKeptSettings)
#include "tst_orqkeptsettings.moc"
