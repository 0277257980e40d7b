// The regions table in the profiler's window: the window hands it the
// selection's regions model, a region enabled in it rebuilds the trees, and
// its "Reassign colours" reaches the selection.

#include "orqguitesting.h"
#include "regionprofiles.h"

#include "portal/portal.h"
#include "profiler/gui/categories/regions/regionsmodelitem.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/regionsview.h"
#include "profiler/gui/source/regionsviewitemmodel.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace TestSupport;

// Runs the real main window, so the table is reached through the window's own connections and not
// wired up by the test.
class RegionsDockTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after every test function, also when a check has returned early, so a failure does not
    // leave the window running.
    void cleanup() { OrqGuiTesting::stop(); }
    void theWindowFeedsTheRegionsTable();

private:
    // Members are destroyed in reverse order: the configuration goes before the temporary home it
    // was prepared in.
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
};

void RegionsDockTest::initTestCase()
{
    // Lets the signal spy keep the model pointer as a signal argument and hand it back through
    // value().
    qRegisterMetaType<RegionsModelRootItem *>();
    m_home = std::make_unique<TemporaryHome>();
    m_config = OrqGuiTesting::prepareHome(m_home->path());
}

void RegionsDockTest::theWindowFeedsTheRegionsTable()
{
    QString error;
    const std::unique_ptr<ProfilerData> profile = RegionProfiles::gather(&error);
    QVERIFY2(profile, qPrintable(error));
    OrqMainGUI *gui = OrqGuiTesting::start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
    QVERIFY(gui);
    auto *view = MainWindow::instance()->findChild<RegionsView *>(QStringLiteral("RegionsView"));
    QVERIFY(view);
    ProfilerDataSelection *selection = gui->selection();
    selection->setProfilerData(profile.get());
    RegionsModelRootItem *root = selection->regionsCategorisationPolicy()->regionsModel();
    // The view must hold the selection's own model, not a copy, since the colour and check changes
    // below go through both.
    QCOMPARE(view->regions(), root);
    QCOMPARE(view->model()->rowCount(), 3);

    int rebuilds = 0;
    connect(selection, &ProfilerDataSelection::psvDataChanged, this, [&rebuilds] { ++rebuilds; });
    // Checking the third row in the view's model has to reach the policy and cause exactly one
    // rebuild.
    QVERIFY(view->model()->setData(view->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(rebuilds, 1);
    QVERIFY(selection->regionsCategorisationPolicy()->hasEnabledRegions());
    QCOMPARE(view->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Kept for comparison: after the user's magenta, the reassignment must bring back this very
    // colour.
    const QColor first = root->child(0)->colour();
    root->child(0)->setColour(Qt::magenta, true);
    view->reassignColours();
    QCOMPARE(root->child(0)->colour(), first);

    // A profile replaced: the table drops the old model first.
    QSignalSpy models(selection, &ProfilerDataSelection::regionsDataChanged);
    selection->setProfilerData(nullptr);
    QCOMPARE(models.first().first().value<RegionsModelRootItem *>(), nullptr);
    // After the null, the view is given the model of the policy the selection holds without a
    // profile, which has no rows.
    QCOMPARE(view->regions(), selection->regionsCategorisationPolicy()->regionsModel());
    QCOMPARE(view->model()->rowCount(), 0);
}

CORVETH_TEST_MAIN(RegionsDockTest)

#include "tst_regionsdock.moc"
