// The run dialog's metric tree over the definitions that the portal's
// definitions service reads from an installation and a user folder of the
// test's own.

#include "common/productpaths.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/data/portal/metricdefinitionsservices.h"
#include "profiler/gui/widgets/metricsenabler.h"
#include "remote/frontendlocalportal.h"
#include "testmain.h"
#include "testsupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

// Wraps the given elements in the XML header and root element, so a test only writes the metrics
// and groups it needs.
QByteArray definitions(const QByteArray &children)
{
    return "<?xml version=\"1.0\"?>\n<metricdefinitions version=\"1.1\">\n" + children + "</metricdefinitions>\n";
}

// The description is derived from the name, "About RSS" for "RSS", which is what the label test
// expects. The texts go in without escaping, so they must not contain XML special characters.
QByteArray metric(const char *id, const char *name, const char *enabled)
{
    return QByteArray("<metric id=\"") + id + "\"><display><displayName>" + name + "</displayName><description>About " + name
           + "</description></display><enabled>" + enabled + "</enabled></metric>\n";
}

// Installed: "RSS" is in two groups; "never" metrics and the hidden
// groups give no items; a group naming an unknown metric keeps the rest.
const QByteArray Installed = definitions(
    metric("cpu_time", "CPU time", "always") + metric("rss", "RSS", "default_yes")
    + metric("gpu_busy", "GPU busy", "default_no") + metric("secret", "Secret", "never")
    + "<metricGroup id=\"core\"><displayName>Core</displayName><description>Core metrics</description>"
      "<metric ref=\"rss\"/><metric ref=\"cpu_time\"/><metric ref=\"gpu_busy\"/><metric ref=\"nosuch\"/>"
      "</metricGroup>\n"
      "<metricGroup id=\"memory\"><displayName>Memory</displayName><metric ref=\"rss\"/></metricGroup>\n"
      "<metricGroup id=\"nevers\"><displayName>Nevers</displayName><metric ref=\"secret\"/></metricGroup>\n"
      "<metricGroup id=\"defaultGroup\"><displayName>Default</displayName><metric ref=\"rss\"/></metricGroup>\n"
      "<metricGroup id=\"activityGroup\"><displayName>Activity</displayName><metric ref=\"gpu_busy\"/>"
      "</metricGroup>\n");

// Looks an item up by the texts of its group and itself, because one metric can have an item in
// several groups. Returns null when either is not found.
QTreeWidgetItem *child(QTreeWidget *tree, const QString &group, const QString &text)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        if (top->text(0) != group)
            continue;
        for (int j = 0; j < top->childCount(); ++j)
            if (top->child(j)->text(0) == text)
                return top->child(j);
    }
    return nullptr;
}

} // namespace

// The installation folder is written once, while the tree and its enabler are made anew for each
// test, so check states set by one test don't carry over.
class MetricsEnablerTest : public QObject
{
    Q_OBJECT

    TestSupport::TemporaryHome m_home;
    // The tree given to the current m_enabler; init() replaces both together.
    QTreeWidget *m_tree = nullptr;
    std::unique_ptr<MetricsEnabler> m_enabler;

    QTreeWidgetItem *item(const QString &group, const QString &text) const { return child(m_tree, group, text); }
    // Answers "partially checked" for a missing item. The tests expect only checked or unchecked
    // from it, so a wrong name fails the comparison instead of dereferencing null.
    Qt::CheckState state(const QString &group, const QString &text) const
    {
        QTreeWidgetItem *found = item(group, text);
        return found ? found->checkState(0) : Qt::PartiallyChecked;
    }
    void setState(const QString &group, const QString &text, Qt::CheckState checkState)
    {
        QTreeWidgetItem *found = item(group, text);
        // On failure this returns from the helper only: the test is marked as failed, but the
        // calling function goes on.
        QVERIFY(found);
        found->setCheckState(0, checkState);
    }

private slots:
    // Types and portal are set up first and the folders are filled before ProductPaths points to
    // them, so they are complete by the time init() creates the first enabler.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        Portal::registerValueTypes();
        registerMetricDefinitionsType();
        QVERIFY(FrontendLocalPortal::install());
        QVERIFY(TestSupport::writeFile(m_home.path() + "/install/orq/metrics/base.xml", Installed));
        // Exists but stays empty, so the definitions come from base.xml alone.
        QVERIFY(QDir().mkpath(m_home.path() + "/config/orq/metrics"));
        ProductPaths::instance()->setInstallationDirectory(m_home.path() + "/install");
        ProductPaths::instance()->setUserConfigDirectory(m_home.path() + "/config");
    }

    // The definitions arrive through the portal after the constructor has returned. Without the
    // wait the tests would look at an empty tree.
    void init()
    {
        m_tree = new QTreeWidget;
        m_enabler = std::make_unique<MetricsEnabler>(m_tree, new QLabel, new QPlainTextEdit);
        QVERIFY(TestSupport::waitUntil([this] { return m_tree->topLevelItemCount() > 0; }));
    }

    void cleanup() { m_enabler.reset(); }

    void showsTheInstalledGroups()
    {
        QStringList groups;
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            groups << m_tree->topLevelItem(i)->text(0);
        // Five groups are installed and two appear. "Nevers" is left with no metric to show, and
        // the default and activity groups are hidden.
        QCOMPARE(groups, (QStringList{"Core", "Memory"}));
        QTreeWidgetItem *core = m_tree->topLevelItem(0);
        QStringList metrics;
        for (int i = 0; i < core->childCount(); ++i)
            metrics << core->child(i)->text(0);
        // The file lists rss, cpu_time, gpu_busy and nosuch in that order. The tree shows them
        // ordered by text and drops the unknown one.
        QCOMPARE(metrics, (QStringList{"CPU time (cpu_time)", "GPU busy (gpu_busy)", "RSS (rss)"}));
        QCOMPARE(state("Core", "CPU time (cpu_time)"), Qt::Checked);
        QCOMPARE(state("Core", "GPU busy (gpu_busy)"), Qt::Unchecked);
        // An always-enabled metric can't be switched off by the user, so its box is not checkable.
        QVERIFY(!item("Core", "CPU time (cpu_time)")->flags().testFlag(Qt::ItemIsUserCheckable));

        // Every item once, in one of the two lists.
        QStringList all = m_enabler->enabledMetrics() + m_enabler->disabledMetrics();
        all.sort();
        // The lists hold one id for each item, not for each metric, so rss is there twice, from
        // Core and from Memory.
        QCOMPARE(all, (QStringList{"cpu_time", "gpu_busy", "rss", "rss"}));

    }

    // Check states travel in two directions: from a group down to its metrics, and from one item
    // of a metric to its items in other groups.
    void keepsTheCheckRules()
    {
        // Unchecking the group leaves the always-enabled metric checked.
        m_tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(state("Core", "CPU time (cpu_time)"), Qt::Checked);
        // CPU time stays checked while the other two are off, so the group shows a mixed state
        // instead of the unchecked one just set.
        QCOMPARE(m_tree->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);
        // A metric in two groups follows itself.
        QCOMPARE(state("Memory", "RSS (rss)"), Qt::Unchecked);
        // The same link the other way round, from Memory to Core.
        setState("Memory", "RSS (rss)", Qt::Checked);
        QCOMPARE(state("Core", "RSS (rss)"), Qt::Checked);
    }

    void appliesAndRestoresChoices()
    {
        // The run dialog's round trip: stored lists in, the same lists out;
        // an id in both ends disabled, an always-enabled one stays on.
        m_enabler->setEnabledMetrics({"gpu_busy", "rss", "nosuch"});
        // The disabled list is applied second. It names rss, which was just enabled, and cpu_time,
        // which cannot be disabled.
        m_enabler->setDisabledMetrics({"rss", "cpu_time"});
        QStringList enabled = m_enabler->enabledMetrics();
        enabled.sort();
        QStringList disabled = m_enabler->disabledMetrics();
        disabled.sort();
        // The unknown id "nosuch" is dropped and does not come back in either list.
        QCOMPARE(enabled, (QStringList{"cpu_time", "gpu_busy"}));
        // Twice, because both items of the metric follow the choice.
        QCOMPARE(disabled, (QStringList{"rss", "rss"}));

        // Goes back to the modes in the definitions: gpu_busy is default_no and rss is
        // default_yes, the opposite of what the two lists asked for.
        m_enabler->restoreDefaults();
        QCOMPARE(state("Core", "GPU busy (gpu_busy)"), Qt::Unchecked);
        QCOMPARE(state("Memory", "RSS (rss)"), Qt::Checked);
        // Both items of the metric disabled at the start of the session
        // return to that, whichever comes first.
        for (const char *group : {"Core", "Memory"})
            QCOMPARE(dynamic_cast<MetricsEnabler::MetricItem *>(item(group, "RSS (rss)"))->sessionEnabledMode,
                     QStringLiteral("default_no"));
        // Brings back the choices made through the two lists, which shows that restoring the
        // defaults did not overwrite them.
        m_enabler->restoreSession();
        QCOMPARE(state("Core", "GPU busy (gpu_busy)"), Qt::Checked);
        QCOMPARE(state("Core", "RSS (rss)"), Qt::Unchecked);
        QCOMPARE(state("Memory", "RSS (rss)"), Qt::Unchecked);
    }

    // Uses widgets of its own because the fixture keeps no pointer to the label or the error box
    // it creates.
    void describesTheSelection()
    {
        auto *label = new QLabel;
        auto *errors = new QPlainTextEdit;
        auto *tree = new QTreeWidget;
        MetricsEnabler enabler(tree, label, errors);
        QVERIFY(TestSupport::waitUntil([tree] { return tree->topLevelItemCount() > 0; }));
        // There is nothing to describe until an item is selected.
        QVERIFY(label->isHidden());
        tree->setCurrentItem(child(tree, "Core", "GPU busy (gpu_busy)"));
        // The text is the item's name and id, then its mode in words, then the description. An
        // always-enabled metric has its mode in bold, and a group has none.
        QCOMPARE(label->text(), QStringLiteral("GPU busy (gpu_busy) disabled by default: About GPU busy"));
        tree->setCurrentItem(child(tree, "Core", "CPU time (cpu_time)"));
        QCOMPARE(label->text(), QStringLiteral("CPU time (cpu_time) <b>always enabled</b>: About CPU time"));
        tree->setCurrentItem(tree->topLevelItem(0));
        QCOMPARE(label->text(), QStringLiteral("Core (core): Core metrics"));
        QVERIFY(!label->isHidden());

        // Called directly to stand for a failed load: the tree gives way to the error box.
        enabler.loadXMLsFailed(QStringLiteral("no folder"));
        QVERIFY(tree->isHidden());
        QVERIFY(!errors->isHidden());
        QCOMPARE(errors->toPlainText(),
                 QStringLiteral("Tavik Corveth failed to load metric definition XML files: no folder"));
    }

    void emptyWithOnlyHiddenGroups()
    {
        // This local variable hides the function of the same name, so the XML is built in a static
        // member outside this scope.
        MetricDefinitions definitions;
        QVERIFY(TestSupport::writeFile(m_home.path() + "/hidden/only.xml",
                                       definitions_only_hidden()));
        QVERIFY(definitions.loadDirectory(m_home.path() + "/hidden"));
        // Fills the tree directly, without the portal. It already shows the installed groups, so a
        // count of 0 also proves that the old items were removed.
        m_enabler->populateMetricsList(definitions);
        QCOMPARE(m_tree->topLevelItemCount(), 0);
        QVERIFY(m_enabler->enabledMetrics().isEmpty());
    }

private:
    // The metric itself is an ordinary one, enabled by default, so an empty tree can only be due
    // to the two hidden groups.
    static QByteArray definitions_only_hidden()
    {
        return definitions(metric("rss", "RSS", "default_yes")
                           + "<metricGroup id=\"defaultGroup\"><metric ref=\"rss\"/></metricGroup>\n"
                             "<metricGroup id=\"activityGroup\"><metric ref=\"rss\"/></metricGroup>\n");
    }
};

CORVETH_TEST_SERVICES(MetricsEnablerTest, registerPortalServices(); registerMetricDefinitionsServices();)
CORVETH_TEST_MAIN(MetricsEnablerTest)
#include "tst_metricsenabler.moc"
