/*
 * Tests the dialog's model without any window: the calls a view would make are made directly, and
 * the signals a view would listen to are caught by spies. Choosing a host loads its events and its
 * stored choice; adding and removing work on the two selection models, then update the lists, the
 * command line and the string stored for that host. The helpers read event names back from the
 * rich text of the rows, so the expectations can be written as plain names. Each test creates a
 * model of its own from the hosts prepared once in initTestCase().
 */
#include "perfmetricsfixture.h"
#include "profiler/cpumetrics/cpumetricconfigdialogmodel.h"
#include "profiler/data/cpumetricconfig.h"
#include "testmain.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>


namespace {

// Collects the display text of the rows in model order, so that order is part of each comparison
// made with it.
QStringList rowTexts(const QAbstractItemModel *model)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

// The event names of a list's rows, read from their bold first part.
QStringList rowNames(const QAbstractItemModel *model)
{
    QStringList names;
    // From "<b>cycles</b> (a_node1)" the section before the closing tag is "<b>cycles", and mid(3)
    // drops the opening tag. Names with markup characters would come back in their escaped form.
    for (const QString &text : rowTexts(model))
        names << text.section(QStringLiteral("</b>"), 0, 0).mid(3);
    return names;
}

// The whole name has to match, letter case included; -1 when it is not listed.
int rowOf(const QAbstractItemModel *model, const QString &name)
{
    return rowNames(model).indexOf(name);
}

// Selects the rows one at a time in the order of the names, because the model is expected to add
// events in selection order and not in row order. The earlier selection is dropped first. An
// unknown name ends the helper early, with the rows before it already selected.
void select(QItemSelectionModel *selection, const QStringList &names)
{
    selection->clearSelection();
    for (const QString &name : names) {
        const int row = rowOf(selection->model(), name);
        QVERIFY2(row >= 0, qPrintable(name));
        selection->select(selection->model()->index(row, 0), QItemSelectionModel::Select);
    }
}

// Meant for listed names only: another name gives row -1 and with it an invalid index, whose flags
// say nothing about an event.
bool isEnabledIn(const QAbstractItemModel *model, const QString &name)
{
    return model->flags(model->index(rowOf(model, name), 0)).testFlag(Qt::ItemIsEnabled);
}

// Takes the first argument of the latest emission. A signal that was never sent and one that was
// last sent with an empty text both give an empty string.
QString lastText(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QString() : spy.last().at(0).toString();
}

} // namespace

class CpuMetricConfigDialogModelTest : public QObject
{
    Q_OBJECT

    PerfMetricsFixture::Hosts m_hosts;

private slots:
    void initTestCase() { QVERIFY(m_hosts.setUp()); }

    // The third entry begins with a space because the broken file yields no host name. Names are
    // expected unescaped here, and an override replaces the CPU name of each host, including the
    // ones whose CPU is unknown.
    void listsTheProbedHosts_data()
    {
        QTest::addColumn<QString>("selectedHost");
        QTest::addColumn<QString>("cpuNameOverride");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("message");
        const QStringList entries{"node1 (skylakex)", "odd<host> (<unknown>)", " (<unknown>)"};
        QTest::newRow("no choice: the first host") << QString() << QString() << entries << 0 << QString();
        QTest::newRow("the configured host") << m_hosts.odd << QString() << entries << 1 << QString();
        QTest::newRow("an unknown host") << "/gone/host.json" << QString() << entries << 0
                                         << "(!) Target host '/gone/host.json' was not recognised.";
        QTest::newRow("CPU name override") << QString() << "Made-up CPU"
                                           << QStringList{"node1 (Made-up CPU)", "odd<host> (Made-up CPU)",
                                                          " (Made-up CPU)"}
                                           << 0 << QString();
    }

    void listsTheProbedHosts()
    {
        QFETCH(QString, selectedHost);
        QFETCH(QString, cpuNameOverride);
        CpuMetricConfiguration configuration = m_hosts.configuration(selectedHost);
        configuration.cpuNameOverride = cpuNameOverride;
        CpuMetricConfigDialogModel model(configuration);
        // The spies have to be in place before refreshTargetHosts(), which sends the signals they
        // count.
        QSignalSpy messages(&model, &CpuMetricConfigDialogModel::updateMessage);
        QSignalSpy current(&model, &CpuMetricConfigDialogModel::updateSelectedHost);
        model.refreshTargetHosts();

        QTEST(model.targetHostListModel()->stringList(), "entries");
        // The index is announced exactly once, even when it is simply the first host.
        QCOMPARE(current.count(), 1);
        QTEST(current.at(0).at(0).toInt(), "current");
        QTEST(lastText(messages), "message");

        // The warning stays through the first selection and goes with the
        // first change of host.
        model.setSelectedHost(current.at(0).at(0).toInt());
        QTEST(lastText(messages), "message");
        // The data rows start at host 0 or 1, so going to 2 is a real change of host in each case.
        model.setSelectedHost(2);
        QCOMPARE(lastText(messages), QString());
        // A host whose probe file could not be parsed can still be chosen and is returned like the
        // others.
        QCOMPARE(model.configuration().selectedHost, m_hosts.broken);
        QCOMPARE(model.configuration().probeText, QStringLiteral("probe text"));
    }

    void noHostsLeavesNothingToChoose()
    {
        // Built without targets, yet with a selected host and a stored choice left in it, to see
        // that neither is passed on.
        CpuMetricConfiguration configuration(m_hosts.metricsDirectory);
        configuration.selectedHost = m_hosts.node1;
        configuration.perfMetricsByHost.insert(m_hosts.node1, QStringLiteral("cycles"));
        CpuMetricConfigDialogModel model(configuration);
        QSignalSpy messages(&model, &CpuMetricConfigDialogModel::updateMessage);
        QSignalSpy actions(&model, &CpuMetricConfigDialogModel::updateViewActionsEnabled);
        QSignalSpy commandLines(&model, &CpuMetricConfigDialogModel::updateViewCommandLine);
        model.refreshTargetHosts();
        QVERIFY(lastText(messages).startsWith("(!) No target hosts found. You must run the 'corveth-probe' utility"));
        // One signal switches the view's actions off; nothing switches them on again.
        QCOMPARE(actions.count(), 1);
        QCOMPARE(actions.at(0).at(0).toBool(), false);
        model.addSelectedEvents();
        model.removeSelectedEvents();
        // Adding and removing without a host must return before the command line is rebuilt.
        QCOMPARE(commandLines.count(), 0);
        QCOMPARE(model.targetHostListModel()->rowCount(), 0);
        QVERIFY(model.configuration().selectedHost.isEmpty());
        QVERIFY(model.configuration().perfMetricsByHost.isEmpty());
    }

    void choosesEventsPerHost()
    {
        CpuMetricConfiguration configuration = m_hosts.configuration(m_hosts.node1);
        configuration.perfMetricsByHost.insert(m_hosts.node1,
                                               QStringLiteral("CYCLE_ACTIVITY.STALLS; BR_INST_RETIRED.ALL_BRANCHES"));
        CpuMetricConfigDialogModel model(configuration);
        QSignalSpy commandLines(&model, &CpuMetricConfigDialogModel::updateViewCommandLine);
        // Choosing a host by index works without a refreshTargetHosts() beforehand.
        model.setSelectedHost(0);
        QAbstractItemModel *available = model.availableEventModel();
        QAbstractItemModel *selected = model.selectedEventModel();

        // The stored choice, in its order, shown disabled among the available.
        QCOMPARE(rowNames(selected), (QStringList{"CYCLE_ACTIVITY.STALLS", "BR_INST_RETIRED.ALL_BRANCHES"}));
        // Available events are grouped by category and sorted within it. Capitals sort before
        // small letters, so "Front <end>" comes first, then "a_node1" and "pipeline", which is why
        // the list opens with UOPS_ISSUED.ANY.
        QCOMPARE(rowNames(available),
                 (QStringList{"UOPS_ISSUED.ANY", "cycles", "page-faults", "BR_INST_RETIRED.ALL_BRANCHES",
                              "CYCLE_ACTIVITY.STALLS", "MEM_LOAD_RETIRED.L1_HIT"}));
        QVERIFY(!isEnabledIn(available, "CYCLE_ACTIVITY.STALLS"));
        QVERIFY(isEnabledIn(available, "cycles"));
        // "All" leads the sorted categories. "a_node1" comes from the name of the probe file and
        // not from the host name inside it, "pipeline" from the event file, and "Front <end>" from
        // the entry's own category.
        QCOMPARE(model.categoryListModel()->stringList(), (QStringList{"All", "Front <end>", "a_node1", "pipeline"}));
        QCOMPARE(lastText(commandLines), QStringLiteral("--perf-metrics=\"CYCLE_ACTIVITY.STALLS; "
                                                        "BR_INST_RETIRED.ALL_BRANCHES\" --target-host=\"%1\"")
                                             .arg(PerfMetricsFixture::skylake()));

        // Three new events and one already chosen: three rows, in selection
        // order, and the string stored once.
        commandLines.clear();
        select(model.availableEventSelectionModel(),
               {"page-faults", "BR_INST_RETIRED.ALL_BRANCHES", "cycles", "MEM_LOAD_RETIRED.L1_HIT"});
        // The row order differs from the selection order here: "page-faults" is picked before
        // BR_INST_RETIRED.ALL_BRANCHES, which is already chosen and has to be skipped, not added
        // again or moved to the end.
        model.addSelectedEvents();
        const QStringList five{"CYCLE_ACTIVITY.STALLS", "BR_INST_RETIRED.ALL_BRANCHES", "page-faults", "cycles",
                               "MEM_LOAD_RETIRED.L1_HIT"};
        QCOMPARE(rowNames(selected), five);
        // The whole batch is announced with one new command line, not with one for each event.
        QCOMPARE(commandLines.count(), 1);
        QCOMPARE(model.configuration().perfMetricsByHost.value(m_hosts.node1), five.join("; "));
        // Adding clears the selection, so a second press does not work on the same rows again.
        QVERIFY(!model.availableEventSelectionModel()->hasSelection());

        // Adding what is chosen already changes nothing.
        select(model.availableEventSelectionModel(), {"cycles"});
        model.addSelectedEvents();
        QCOMPARE(rowNames(selected), five);
        // The count stays at 1: an add that changes nothing must not send a new command line
        // either.
        QCOMPARE(commandLines.count(), 1);

        // Two events apart are removed and shown enabled again.
        select(model.selectedEventSelectionModel(), {"MEM_LOAD_RETIRED.L1_HIT", "CYCLE_ACTIVITY.STALLS"});
        // The rows to go are 4 and 0, selected in that order. Taking one out must not make the
        // other index point at a wrong row, and the three left keep their order.
        model.removeSelectedEvents();
        const QStringList three{"BR_INST_RETIRED.ALL_BRANCHES", "page-faults", "cycles"};
        QCOMPARE(rowNames(selected), three);
        QCOMPARE(model.configuration().perfMetricsByHost.value(m_hosts.node1), three.join("; "));
        QVERIFY(isEnabledIn(available, "CYCLE_ACTIVITY.STALLS"));
        QVERIFY(isEnabledIn(available, "MEM_LOAD_RETIRED.L1_HIT"));
        QVERIFY(!isEnabledIn(available, "cycles"));

        // Another host has a choice of its own; coming back restores this one.
        model.setSelectedHost(1);
        // Nothing was stored for this host, so its list starts empty instead of taking over the
        // events of node1.
        QCOMPARE(rowNames(selected), QStringList());
        QCOMPARE(rowNames(available), QStringList{"cpu-cycles"});
        select(model.availableEventSelectionModel(), {"cpu-cycles"});
        model.addSelectedEvents();
        // Going back must both restore the three events of node1 and keep what was just added for
        // the other host.
        model.setSelectedHost(0);
        QCOMPARE(rowNames(selected), three);
        const CpuMetricConfiguration result = model.configuration();
        QCOMPARE(result.selectedHost, m_hosts.node1);
        QCOMPARE(result.perfMetricsByHost.value(m_hosts.odd), QStringLiteral("cpu-cycles"));
        // Exactly the two hosts that have a choice; the broken one was never selected and gets no
        // entry.
        QCOMPARE(result.perfMetricsByHost.size(), 2);
    }

    void quotesTheCommandLine()
    {
        // A CPU id from a probe file is outside text: inside the double
        // quotes of the shown options it is escaped as a shell reads it.
        CpuMetricConfigDialogModel model(m_hosts.configuration(m_hosts.odd));
        QSignalSpy commandLines(&model, &CpuMetricConfigDialogModel::updateViewCommandLine);
        model.setSelectedHost(1);
        // The quote, the dollar sign, the backquote and the backslash each gain a backslash, so
        // the final one becomes two and cannot escape the closing quote. With no events chosen,
        // the metrics option is still shown with an empty value.
        QCOMPARE(lastText(commandLines), QStringLiteral("--perf-metrics=\"\" --target-host=\"odd\\\"cpu\\$\\`x\\\\\""));
        // Escaping concerns the shown text only; the id kept for the target remains the raw one.
        QCOMPARE(findPmuTargetCpu(m_hosts.targets, m_hosts.odd).cpuId, PerfMetricsFixture::oddCpuId());
    }

    // Letter case is ignored and a match may start anywhere. "CYCLES" still leaves out
    // CYCLE_ACTIVITY.STALLS, which has an underscore where the S would be, while "cycle" finds
    // both. A category that does not exist filters nothing instead of hiding everything.
    void filtersAvailableEvents_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"UOPS_ISSUED.ANY", "cycles", "page-faults", "BR_INST_RETIRED.ALL_BRANCHES",
                              "CYCLE_ACTIVITY.STALLS", "MEM_LOAD_RETIRED.L1_HIT"};
        QTest::newRow("nothing") << QString() << "All" << all;
        QTest::newRow("name in capitals") << "CYCLES" << "All" << QStringList{"cycles"};
        QTest::newRow("part of a name") << "cycle" << "All" << QStringList{"cycles", "CYCLE_ACTIVITY.STALLS"};
        QTest::newRow("category") << QString() << "a_node1" << QStringList{"cycles", "page-faults"};
        QTest::newRow("category and name") << "CYCLE" << "pipeline" << QStringList{"CYCLE_ACTIVITY.STALLS"};
        QTest::newRow("category naming nothing") << QString() << "no such category" << all;
    }

    void filtersAvailableEvents()
    {
        QFETCH(QString, name);
        QFETCH(QString, category);
        CpuMetricConfigDialogModel model(m_hosts.configuration());
        model.setSelectedHost(0);
        // Name and category are set one after the other and must hold together: "CYCLE" with
        // "pipeline" leaves one event, where the name alone would leave two.
        model.setFilter(name);
        model.setCategoryFilter(category);
        QTEST(rowNames(model.availableEventModel()), "shown");
    }

    // The shown text is built from the brief description, the tool tip from the public one where
    // an entry has it and otherwise from the brief one. Text from the catalogue is escaped and its
    // line breaks become break tags, so markup in it is displayed and not interpreted.
    void showsEventsAsText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QVariant>("toolTip");
        // 97 characters and three dots make exactly the limit of 100 that the test passes. The
        // tool tip shows the other description and is not cut.
        QTest::newRow("98 characters are cut")
            << "MEM_LOAD_RETIRED.L1_HIT"
            << "<b>MEM_LOAD_RETIRED.L1_HIT</b> (pipeline)<br/>" + PerfMetricsFixture::longDescription().left(97) + "..."
            << QVariant("<p>Counts &lt;loads&gt; &amp; hits</p>");
        // Despite the limit of 100, 97 is the longest text left whole, since room for the dots is
        // always counted. The full description serves as tool tip because the entry has no public
        // one.
        QTest::newRow("97 characters stay whole")
            << "CYCLE_ACTIVITY.STALLS" << "<b>CYCLE_ACTIVITY.STALLS</b> (pipeline)<br/>" + PerfMetricsFixture::fullDescription()
            << QVariant("<p>" + PerfMetricsFixture::fullDescription() + "</p>");
        QTest::newRow("markup in the catalogue")
            << "UOPS_ISSUED.ANY"
            << "<b>UOPS_ISSUED.ANY</b> (Front &lt;end&gt;)<br/>&lt;script&gt;alert(1)&lt;/script&gt;<br />second line"
            << QVariant("<p>&lt;script&gt;alert(1)&lt;/script&gt;<br />second line</p>");
        // An event written with its own code has no entry: no category is shown, the event's text
        // takes the place of the description, and the tool tip is an invalid QVariant and not an
        // empty paragraph.
        QTest::newRow("not in the catalogue") << "raw<1>{0x3c}" << "<b>raw&lt;1&gt;{0x3c}</b><br/>raw&lt;1&gt;{0x3c}"
                                              << QVariant();
    }

    void showsEventsAsText()
    {
        QFETCH(QString, name);
        CpuMetricConfigDialogModel model(m_hosts.configuration());
        model.setSelectedHost(0);
        // makeEvent() accepts names the catalogue does not know, which the last data row relies
        // on; catalogueEntry() then has nothing to give for them.
        const PerfEvent event = model.specification().makeEvent(name);
        const QVariantMap attributes = model.specification().catalogueEntry(name);
        QTEST(CpuMetricConfigDialogModel::eventDisplayText(event, attributes, 100), "display");
        QTEST(CpuMetricConfigDialogModel::eventToolTip(attributes), "toolTip");
    }
};

CORVETH_TEST_MAIN(CpuMetricConfigDialogModelTest)
#include "tst_cpumetricconfigdialogmodel.moc"
