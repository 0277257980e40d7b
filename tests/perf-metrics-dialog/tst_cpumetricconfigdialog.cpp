/*
 * Drives the real CpuMetricConfigDialog through its widgets, found by object name, and checks both
 * what the window shows and what configuration() hands back. Key presses move events between the
 * available and the selected list, the command line field follows each change, and the choices end
 * up in one map keyed by probe file path. The tests share the hosts that initTestCase() sets up
 * once, while each builds a dialog of its own, so no test depends on what another one chose.
 */
#include "perfmetricsfixture.h"
#include "profiler/cpumetrics/cpumetricconfigdialog.h"
#include "profiler/cpumetrics/cpumetricconfigdialogmodel.h"
#include "testmain.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using TestSupport::namedChild;

namespace {

// Rows are rich text that starts with the event name in bold. Matching through the closing tag
// makes the name exact, so "cycle" does not stop at the row of "cycles". Gives -1 when no row
// matches.
int rowNamed(const QAbstractItemModel *model, const QString &name)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString().startsWith("<b>" + name + "</b>"))
            return row;
    return -1;
}

// Makes the named row current and the only one selected, as a click does.
void pick(QListView *list, const QString &name)
{
    const int row = rowNamed(list->model(), name);
    // On failure this returns from the helper only; the calling test is marked as failed but runs
    // on.
    QVERIFY2(row >= 0, qPrintable(name));
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

} // namespace

class CpuMetricConfigDialogTest : public QObject
{
    Q_OBJECT

    PerfMetricsFixture::Hosts m_hosts;

private slots:
    // When this check fails, Qt Test runs none of the test functions, so they may rely on complete
    // hosts.
    void initTestCase() { QVERIFY(m_hosts.setUp()); }

    void editsAndReturnsTheConfiguration()
    {
        CpuMetricConfiguration configuration = m_hosts.configuration(m_hosts.node1);
        // Gives node1 a stored choice, which the dialog has to show as its one selected row before
        // any key is pressed.
        configuration.perfMetricsByHost.insert(m_hosts.node1, QStringLiteral("cycles"));
        CpuMetricConfigDialog dialog(configuration);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QSignalSpy help(&dialog, &CpuMetricConfigDialog::helpRequested);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Configure Perf Metrics"));
        QCOMPARE(dialog.minimumSize(), QSize(800, 600));

        auto *hosts = namedChild<QComboBox>(&dialog, "availableTargetHostCombobox");
        auto *available = namedChild<QListView>(&dialog, "availableEventList");
        auto *selected = namedChild<QListView>(&dialog, "selectedEventList");
        auto *commandLine = namedChild<QLineEdit>(&dialog, "cmdLineEdit");
        QCOMPARE(hosts->currentText(), QStringLiteral("node1 (skylakex)"));
        QCOMPARE(selected->model()->rowCount(), 1);
        QCOMPARE(namedChild<QComboBox>(&dialog, "categoryFilter")->currentText(), QStringLiteral("All"));

        // Return in the available list adds and does not close the dialog;
        // Space adds too; Delete in the chosen list removes.
        pick(available, "page-faults");
        QTest::keyClick(available, Qt::Key_Return);
        pick(available, "CYCLE_ACTIVITY.STALLS");
        QTest::keyClick(available, Qt::Key_Space);
        // The stored "cycles" and the two events just added.
        QCOMPARE(selected->model()->rowCount(), 3);
        pick(selected, "cycles");
        QTest::keyClick(selected, Qt::Key_Delete);
        // Return can also press a dialog's default button; had the list let the key through, the
        // dialog would have been accepted by now.
        QCOMPARE(accepted.count(), 0);
        // The two events stand in the order they were added, and the target is given by CPU id
        // although the box shows the host name.
        QCOMPARE(commandLine->text(),
                 "--perf-metrics=\"page-faults; CYCLE_ACTIVITY.STALLS\" --target-host=\"" + PerfMetricsFixture::skylake() + "\"");

        // The name filter and its trash button.
        auto *filter = namedChild<QLineEdit>(&dialog, "availableEventFilterEdit");
        QTest::keyClicks(filter, "fault");
        QCOMPARE(available->model()->rowCount(), 1);
        namedChild<QPushButton>(&dialog, "clearNameFilterButton")->click();
        QCOMPARE(filter->text(), QString());
        // Two probed events of node1 and four from the pipeline file.
        QCOMPARE(available->model()->rowCount(), 6);

        // The other host keeps a choice of its own.
        hosts->setCurrentIndex(1);
        // The probe file of this host lists no events, so what it offers is the kernel-provided
        // "cpu-cycles".
        pick(available, "cpu-cycles");
        // Right is a further key that adds. Its effect is checked only at the end, in the map of
        // stored strings.
        QTest::keyClick(available, Qt::Key_Right);

        namedChild<QPushButton>(&dialog, "helpButton")->click();
        QCOMPARE(help.count(), 1);
        namedChild<QPushButton>(&dialog, "okButton")->click();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        const CpuMetricConfiguration result = dialog.configuration();
        QCOMPARE(result.selectedHost, m_hosts.odd);
        // What the dialog does not edit has to come back as it was handed in.
        QCOMPARE(result.targetHosts, configuration.targetHosts);
        QCOMPARE(result.probeText, configuration.probeText);
        QCOMPARE(result.pmuEventsDirectory, configuration.pmuEventsDirectory);
        // Both hosts are present although only the second one was current when the dialog was
        // accepted.
        const QMap<QString, QString> strings{{m_hosts.node1, "page-faults; CYCLE_ACTIVITY.STALLS"},
                                             {m_hosts.odd, "cpu-cycles"}};
        QCOMPARE(result.perfMetricsByHost, strings);
    }

    void warnsBesideTheFirstHost()
    {
        CpuMetricConfigDialog dialog(m_hosts.configuration("/gone/host.json"));
        QCOMPARE(namedChild<QLabel>(&dialog, "messageLabel")->text(),
                 QStringLiteral("(!) Target host '/gone/host.json' was not recognised."));
        QCOMPARE(namedChild<QComboBox>(&dialog, "availableTargetHostCombobox")->currentIndex(), 0);
        // The unknown path is not kept: the result names the host that the dialog fell back to.
        QCOMPARE(dialog.configuration().selectedHost, m_hosts.node1);
        QVERIFY(namedChild<QListView>(&dialog, "availableEventList")->model()->rowCount() > 0);
    }

    void withoutHostsTheKeysDoNothing()
    {
        CpuMetricConfiguration configuration(m_hosts.metricsDirectory);
        // A choice for a host that is not among the targets, here because there are none; it must
        // not survive into the result.
        configuration.perfMetricsByHost.insert(m_hosts.node1, QStringLiteral("cycles"));
        CpuMetricConfigDialog dialog(configuration);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!namedChild<QToolButton>(&dialog, "addSelectedEventButton")->isEnabled());
        QVERIFY(!namedChild<QToolButton>(&dialog, "removeSelectedEventButton")->isEnabled());
        QVERIFY(namedChild<QLabel>(&dialog, "messageLabel")->text().startsWith("(!) No target hosts found."));
        // With nothing to add or remove, Return and Enter still must not reach the default button
        // and close the dialog.
        QTest::keyClick(namedChild<QListView>(&dialog, "availableEventList"), Qt::Key_Return);
        QTest::keyClick(namedChild<QListView>(&dialog, "selectedEventList"), Qt::Key_Enter);
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(namedChild<QLineEdit>(&dialog, "cmdLineEdit")->text(), QString());
        // Accepts directly, since the result has to be empty even when the dialog is confirmed.
        dialog.accept();
        QVERIFY(dialog.configuration().selectedHost.isEmpty());
        QVERIFY(dialog.configuration().perfMetricsByHost.isEmpty());
    }
};

// The class is declared with Q_OBJECT in a source file, so its generated moc code has to be
// included below, after the full declaration.
CORVETH_TEST_MAIN(CpuMetricConfigDialogTest)
#include "tst_cpumetricconfigdialog.moc"
