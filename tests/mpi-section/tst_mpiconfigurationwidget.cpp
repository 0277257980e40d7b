// The run dialog's MPI section over a configuration whose implementations a
// scripted far launch service describes: the linked processes and nodes up
// to the section's limit, the chain's enabled state, the rows each launch
// mode shows, MPC tasks, the summary, and reading and writing the
// configuration.

#include "testmain.h"
#include "testportal.h"
#include "testsupport.h"
#include "sampletool.h"

#include "config/kyrconfig.h"
#include "debugger/gui/sessiondialogs/mpiconfigurationwidget.h"
#include "gui/morphable.h"
#include "gui/rankswidget.h"
#include "portal/mpiversioninfo.h"
#include "portal/portalutilsimpl.h"
#include "portal/sessionlaunch.h"
#include "protocol/objectlooker.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// The defaults describe an implementation that takes every job-size value. Entries are filled by
// position and may stop early, so a new field belongs at the end or the existing entries shift.
struct Implementation {
    QString name;
    QString launcher = QStringLiteral("/usr/bin/mpirun");
    bool nodes = true;      // allows a node count
    bool perNode = true;    // allows processes per node
    bool upc = false;
    bool mpc = false;
};

// The arguments are positional and mostly bare flags, so their order must match the constructor
// exactly. A process count is allowed and required for each implementation, while nodes and
// processes per node are never required. That is why the process row shows a label and the other
// two show check boxes.
MPIVersionInfo describe(const Implementation &i)
{
    // "none" counts as neither MPI nor UPC: the two flags are false and false for it, false and
    // true for "upc", and true and false for the rest.
    const bool none = i.name == QLatin1String("none");
    return MPIVersionInfo(i.name, none ? QStringLiteral("none") : i.name, QStringLiteral("Sample %1").arg(i.name),
                          i.launcher, i.launcher, QStringList(), QString(), QString(),
                          QStringList(QStringLiteral("-np")), QStringList(), 2, !i.upc && !none, i.upc, false,
                          false, false, false, false, false, false, false, /*allows*/ true, i.nodes, i.perNode,
                          /*requires*/ true, false, false, false, i.mpc, i.mpc, false, QSet<int>(), QString());
}

const QList<Implementation> &implementations()
{
    // Built once on first use. "srunlike" differs from "full" only in its launcher, and
    // "procsonly" only in refusing nodes and processes per node, so a differing result can be
    // traced to that one property.
    static const QList<Implementation> list{
        {QStringLiteral("full")},
        {QStringLiteral("procsonly"), QStringLiteral("/usr/bin/mpirun"), false, false},
        {QStringLiteral("srunlike"), QStringLiteral("/opt/slurm/bin/srun")},
        {QStringLiteral("upc"), QStringLiteral("upcrun"), true, true, true},
        {QStringLiteral("mpc"), QStringLiteral("mpcrun"), true, true, false, true},
        {QStringLiteral("none"), QString(), false, false},
    };
    return list;
}

} // namespace

// A widget of the section's form, found by its object name.
template <typename T>
T *part(const std::unique_ptr<MPIConfigurationWidget> &section, const char *name)
{
    // The search covers all descendants and needs both type and name to match. With QWidget as T,
    // a widget of any class with that name is found.
    T *found = section->findChild<T *>(QLatin1String(name));
    // A wrong name ends the run here with its text, so callers may use the result without checking
    // it for null.
    if (!found)
        qFatal("the section has no %s", name);
    return found;
}

// The far launch service: describes the implementations above by name.
class SectionLaunchImpl : public ObjectLooker
{
    Q_OBJECT
public slots:
    // The answer depends on the name alone and the launch configuration is ignored. An unknown
    // name gives a default-constructed description.
    MPIVersionInfo getMPIVersionInfo(const QString &mpiName, const LaunchConfig &)
    {
        for (const Implementation &implementation : implementations()) {
            if (implementation.name == mpiName)
                return describe(implementation);
        }
        return MPIVersionInfo();
    }
};

class TestMPIConfigurationWidget : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. The scripted service is registered under the class name that
    // SessionLaunch uses, so the section's request for a description ends up in SectionLaunchImpl.
    void initTestCase()
    {
        m_portal = new TestPortal;
        m_portal->addClass<SectionLaunchImpl>(QString::fromLatin1(SessionLaunch::farClassName));
        // Queue templates are read through the portal's file service.
        m_portal->addClass<portal::internal::PortalUtilsImpl>(QStringLiteral("portal::internal::PortalUtilsImpl"));
        m_portal->callInitObjects();
        Portal::setRemotePortal(m_portal, false);
        m_tool.asDebugger();
        MorvaneTool::setCurrent(&m_tool);
    }
    // The global pointers to the tool and the portal are cleared before the portal is deleted, so
    // nothing can reach it through them afterwards.
    void cleanupTestCase()
    {
        MorvaneTool::setCurrent(nullptr);
        Portal::setRemotePortal(nullptr, false);
        m_portal->deleteObjects();
        delete m_portal;
    }
    // Runs before each test function and each data row, so no row sees the settings of an earlier
    // one. Multi-process is set again because summaryText() switches it off for one of its rows.
    void init()
    {
        m_config = std::make_unique<KyrConfig>(m_home.path() + QStringLiteral("/system.conf"),
                                               m_home.path() + QStringLiteral("/user.conf"));
        m_config->setMPIEnabled(true);
        Morphable::setMultiProcess(true);
    }
    // Sections are local to the tests and already destroyed here, so none outlives the
    // configuration it reads.
    void cleanup()
    {
        m_config.reset();
    }

    // With the chain closed, processes = nodes x per node (clamped to the
    // limit) and nodes = processes / per node, rounded up.
    void linkedProcessesAndNodes_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("perNode");
        QTest::addColumn<QString>("edit"); // "procs", "nodes" or "chain" (close it last)
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("processes");
        QTest::addColumn<int>("nodes");

        // 10 processes at 4 per node need 2.5 nodes, so 3. The process count stays at 10 and is
        // not raised to 3 x 4 = 12.
        QTest::addRow("processes give nodes, rounded up") << true << 4 << "procs" << 10 << 10 << 3;
        QTest::addRow("nodes give processes") << true << 4 << "nodes" << 3 << 12 << 3;
        // 2 nodes are entered with the chain open, which leaves processes alone. Closing it then
        // gives 2 x 4 = 8.
        QTest::addRow("closing the chain recomputes processes") << true << 4 << "chain" << 2 << 8 << 2;
        // In the two unlinked rows the value that was not edited keeps its initial 1.
        QTest::addRow("unlinked: processes alone") << false << 4 << "procs" << 10 << 10 << 1;
        QTest::addRow("unlinked: nodes alone") << false << 4 << "nodes" << 3 << 1 << 3;
        QTest::addRow("limit of processes, one per node") << true << 1 << "procs" << 9999999 << 9999999 << 9999999;
        QTest::addRow("limit of nodes, one per node") << true << 1 << "nodes" << 9999999 << 9999999 << 9999999;
        // 10 nodes hold 9999990 processes, and the remaining 9 need an eleventh.
        QTest::addRow("limit of processes, most per node") << true << 999999 << "procs" << 9999999 << 9999999 << 11;
        // The product is about 10^13, far beyond a 32-bit int, so it must be limited without
        // overflowing. The node count stays as entered even though processes are clamped.
        QTest::addRow("product above the limit is clamped") << true << 999999 << "nodes" << 9999999 << 9999999
                                                            << 9999999;
        // The box cuts 20000000 to 9999999 before nodes are derived: 9999999 / 3 = 3333333
        // exactly.
        QTest::addRow("typed above the limit") << true << 3 << "procs" << 20000000 << 9999999 << 3333333;
    }
    void linkedProcessesAndNodes()
    {
        QFETCH(bool, linked);
        QFETCH(int, perNode);
        QFETCH(QString, edit);
        QFETCH(int, value);
        QFETCH(int, processes);
        QFETCH(int, nodes);

        auto section = makeSection(QStringLiteral("full"));
        // Set while the chain is still open, so it does not alter processes or nodes before the
        // edit under test.
        part<QSpinBox>(section, "procsPerNode")->setValue(perNode);
        if (linked && edit != QLatin1String("chain"))
            part<QToolButton>(section, "linkProcsAndNodesButton")->click();
        QCOMPARE(section->isLinked(), linked && edit != QLatin1String("chain"));
        // Created after the preparation, so only signals caused by the edit are counted. The check
        // below asks for at least one, since a linked edit changes two values.
        QSignalSpy summaries(section.get(), &MPIConfigurationWidget::summaryTextNeedsUpdate);
        if (edit == QLatin1String("procs"))
            part<QSpinBox>(section, "numProc")->setValue(value);
        else
            part<QSpinBox>(section, "numNodes")->setValue(value);
        if (edit == QLatin1String("chain"))
            part<QToolButton>(section, "linkProcsAndNodesButton")->click();
        QCOMPARE(part<QSpinBox>(section, "numProc")->value(), processes);
        QCOMPARE(part<QSpinBox>(section, "numNodes")->value(), nodes);
        QVERIFY(!summaries.isEmpty());
    }

    // Linking needs all three values: an unchecked value disables the chain
    // and opens it; checking it again leaves the chain open. A hidden row
    // hides the chain.
    void chainFollowsTheUsedValues()
    {
        auto section = makeSection(QStringLiteral("full"));
        // The chain and its brackets have pictures, the closed chain another
        // than the open one.
        auto *chain = part<QToolButton>(section, "linkProcsAndNodesButton");
        // Taken as images because QImage compares pixel by pixel. pixmap() asks for the icon's
        // "off" picture by default, so the button's icon itself has to change when the chain
        // closes; a separate picture for the checked state would not be seen.
        const QImage open = chain->icon().pixmap(12, 24).toImage();
        QVERIFY(!open.isNull());
        QVERIFY(!part<QLabel>(section, "topBracket")->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(!part<QLabel>(section, "bottomBracket")->pixmap(Qt::ReturnByValue).isNull());
        chain->click();
        QVERIFY(section->isLinked());
        const QImage closed = chain->icon().pixmap(12, 24).toImage();
        QVERIFY(!closed.isNull());
        QVERIFY(closed != open);
        // Each pass starts with a closed chain. Unchecking opens and disables it, and checking
        // again only enables it.
        for (QCheckBox *box : {part<QCheckBox>(section, "useNumNodes"), part<QCheckBox>(section, "useProcsPerNode")}) {
            box->setChecked(false);
            QVERIFY(!part<QToolButton>(section, "linkProcsAndNodesButton")->isEnabled());
            QVERIFY(!part<QLabel>(section, "topBracket")->isEnabled() && !part<QLabel>(section, "bottomBracket")->isEnabled());
            QVERIFY(!section->isLinked());
            box->setChecked(true);
            QVERIFY(part<QToolButton>(section, "linkProcsAndNodesButton")->isEnabled());
            QVERIFY(!section->isLinked());
            // Closes the chain for the next pass. Without this the second box would find it open
            // already and the check that unchecking opens it would prove nothing.
            part<QToolButton>(section, "linkProcsAndNodesButton")->click();
        }
        // Open again: a change of nodes leaves processes alone.
        part<QToolButton>(section, "linkProcsAndNodesButton")->click();
        // With a closed chain 5 nodes would give at least 5 processes.
        part<QSpinBox>(section, "numNodes")->setValue(5);
        QCOMPARE(part<QSpinBox>(section, "numProc")->value(), 1);

        auto narrow = makeSection(QStringLiteral("procsonly"));
        // isHidden() reports the widget's own hidden flag, so it works although the section is
        // never shown on screen.
        QVERIFY(part<QSpinBox>(narrow, "numNodes")->isHidden());
        QVERIFY(part<QToolButton>(narrow, "linkProcsAndNodesButton")->isHidden());
        QVERIFY(!part<QToolButton>(narrow, "linkProcsAndNodesButton")->isEnabled());
        // A count of 0 tells the caller that the value is not in use, whatever its box contains.
        QCOMPARE(narrow->nodeCount(), 0);
        QCOMPARE(narrow->procsPerNodeCount(), 0);
    }

    // Which parts each launch mode shows.
    void modesShowTheirRows_data()
    {
        QTest::addColumn<QString>("mpi");
        QTest::addColumn<QString>("mode"); // "", "manual" or "express"
        QTest::addColumn<QString>("shown"); // the parts not hidden, in a fixed order

        // The names follow the order of the list in the test function, so both have to be changed
        // together.
        QTest::addRow("full") << "full" << "" << "size impl args procs nodes ppn chain";
        QTest::addRow("processes only") << "procsonly" << "" << "size impl args procs";
        QTest::addRow("manual launch") << "full" << "manual" << "size procs";
        // The implementation row stays, so that another implementation can still be chosen.
        QTest::addRow("no MPI") << "none" << "" << "impl";
        QTest::addRow("express launch") << "full" << "express" << "command";
        QTest::addRow("MPC tasks") << "mpc" << "" << "size impl args mpc procs nodes ppn chain";
    }
    void modesShowTheirRows()
    {
        QFETCH(QString, mpi);
        QFETCH(QString, mode);
        QFETCH(QString, shown);
        // Both modes have to be set before makeSection(), whose configChanged() call lays out the
        // rows.
        m_config->setManualLaunchModeEnabled(mode == QLatin1String("manual"));
        m_config->setExpressLaunchMode(mode == QLatin1String("express"));
        auto section = makeSection(mpi);

        const QList<QPair<QString, QWidget *>> parts{
            {QStringLiteral("size"), part<QWidget>(section, "numProcsWidget")},  {QStringLiteral("impl"), part<QWidget>(section, "mpiImplWidget")},
            {QStringLiteral("args"), part<QWidget>(section, "mpirunArgsWidget")}, {QStringLiteral("command"), part<QWidget>(section, "mpirunWidget")},
            {QStringLiteral("mpc"), part<QSpinBox>(section, "numMpcTasks")},       {QStringLiteral("procs"), part<QSpinBox>(section, "numProc")},
            {QStringLiteral("nodes"), part<QSpinBox>(section, "numNodes")},        {QStringLiteral("ppn"), part<QSpinBox>(section, "procsPerNode")},
            {QStringLiteral("chain"), part<QToolButton>(section, "linkProcsAndNodesButton")},
        };
        QStringList visible;
        // The loop variable hides the part() helper inside this loop.
        for (const auto &part : parts) {
            // isVisible() would be false for everything, as the section is never shown.
            // isVisibleTo() tells whether the part would appear if the section were, and so also
            // accounts for hidden parents.
            if (part.second->isVisibleTo(section.get()))
                visible << part.first;
        }
        QCOMPARE(visible.join(QLatin1Char(' ')), shown);
        // Every shown row has its selector in column 0 and its value in column 1.
        for (QSpinBox *box : {part<QSpinBox>(section, "numMpcTasks"), part<QSpinBox>(section, "numProc"), part<QSpinBox>(section, "numNodes"), part<QSpinBox>(section, "procsPerNode")}) {
            // indexOf() gives -1 for a widget outside the layout. A row that is not used must
            // therefore be taken out of the grid, not just hidden.
            const int index = part<QGridLayout>(section, "jobSizeTableLayout")->indexOf(box);
            QCOMPARE(index >= 0, !box->isHidden());
            if (index < 0)
                continue;
            int row, column, rowSpan, columnSpan;
            part<QGridLayout>(section, "jobSizeTableLayout")->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            QCOMPARE(column, 1);
            QVERIFY(part<QGridLayout>(section, "jobSizeTableLayout")->itemAtPosition(row, 0)->widget());
        }
        // A required value shows its label; an optional one its check box.
        QCOMPARE(part<QLabel>(section, "numProcsLbl")->isHidden(), part<QSpinBox>(section, "numProc")->isHidden());
        // The process count is required by each scripted implementation, so its check box never
        // appears.
        QVERIFY(part<QCheckBox>(section, "useNumProcs")->isHidden());
        if (!part<QSpinBox>(section, "numNodes")->isHidden()) {
            QVERIFY(!part<QCheckBox>(section, "useNumNodes")->isHidden());
            QVERIFY(part<QLabel>(section, "numNodesLbl")->isHidden());
        }
    }

    // In queue mode a job-size tag of the template makes its value
    // required, even where the implementation takes no such value.
    void queueTemplateRequiresItsTags_data()
    {
        QTest::addColumn<QString>("templateText"); // null: no file
        QTest::addColumn<bool>("queue");
        QTest::addColumn<bool>("nodesRequired");

        const QString nodes = QStringLiteral("#!/bin/sh\n#SBATCH --nodes=NUM_NODES_TAG\nMPIRUN_TAG\n");
        QTest::addRow("template with the nodes tag") << nodes << true << true;
        QTest::addRow("queue off") << nodes << false << false;
        QTest::addRow("template without it") << QStringLiteral("#!/bin/sh\nMPIRUN_TAG NUM_PROCS_TAG\n") << true
                                             << false;
        // A null string means that no file is written. An empty but non-null string would create
        // an empty file.
        QTest::addRow("template missing") << QString() << true << false;
    }
    void queueTemplateRequiresItsTags()
    {
        QFETCH(QString, templateText);
        QFETCH(bool, queue);
        QFETCH(bool, nodesRequired);
        const QString path = m_home.path() + QStringLiteral("/queue.qtf");
        // The temporary home is shared by all rows, so a template left by an earlier row has to go
        // first.
        QFile::remove(path);
        if (!templateText.isNull()) {
            // The inner scope closes the file and so writes out its contents before the section
            // reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(templateText.toUtf8());
        }
        m_config->setQueueTemplateFile(path);
        // This implementation takes no node count, so a node row can only come from the template.
        auto section = makeSection(QStringLiteral("procsonly"));
        // makeSection() leaves queue mode off, so it is set after that call.
        section->setQueueMode(queue);
        QCOMPARE(!part<QSpinBox>(section, "numNodes")->isHidden(), nodesRequired);
        QCOMPARE(!part<QLabel>(section, "numNodesLbl")->isHidden(), nodesRequired);
        // A required value shows its label and an unavailable one shows nothing, so the check box
        // is hidden in each row.
        QVERIFY(part<QCheckBox>(section, "useNumNodes")->isHidden());
        // Set even when the row is hidden, to show that such a value is not used: nodeCount() then
        // stays 0 instead of 3.
        part<QSpinBox>(section, "numNodes")->setValue(3);
        section->updateConfig();
        QCOMPARE(m_config->specifyNumNodes(), nodesRequired);
        QCOMPARE(section->nodeCount(), nodesRequired ? 3 : 0);
    }

    void summaryText_data()
    {
        QTest::addColumn<QString>("mpi");
        QTest::addColumn<QString>("mode"); // "", "manual", "express", "off" or "single"
        QTest::addColumn<int>("processes");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("perNode");
        QTest::addColumn<bool>("useNodes");
        QTest::addColumn<QString>("summary");

        QTest::addRow("all values") << "full" << "" << 8 << 2 << 4 << true
                                    << "<b>MPI</b>: 8 processes, 2 nodes, 4 ppn, Sample full";
        QTest::addRow("singular words") << "full" << "" << 1 << 1 << 1 << true
                                        << "<b>MPI</b>: 1 process, 1 node, 1 ppn, Sample full";
        // An unchecked value drops out of the text although its box still holds 2.
        QTest::addRow("nodes not used") << "full" << "" << 8 << 2 << 4 << false
                                        << "<b>MPI</b>: 8 processes, 4 ppn, Sample full";
        QTest::addRow("UPC words") << "upc" << "" << 3 << 1 << 3 << false
                                   << "<b>MPI/UPC</b>: 3 UPC threads, 3 ppn, Sample upc";
        // With the section off only the title remains, without any values.
        QTest::addRow("section off") << "full" << "off" << 8 << 2 << 4 << true << "<b>MPI</b>";
        QTest::addRow("manual launch") << "full" << "manual" << 8 << 2 << 4 << true
                                       << "<b>Runtime</b>: manual launch";
        QTest::addRow("no MPI") << "none" << "" << 8 << 2 << 4 << true << "<b>Runtime</b>: no MPI";
        QTest::addRow("single process") << "full" << "single" << 8 << 2 << 4 << true
                                        << "<b>Runtime</b>: Sample full";
        // The summary is rich text. The argument with the angle bracket is put in quotes, and both
        // the quotes and the bracket are escaped, while the plain arguments stay as they are.
        QTest::addRow("express launch") << "full" << "express" << 8 << 2 << 4 << true
                                        << "<b>Run:</b> mpirun -n 2 &quot;&lt;in&quot;";
    }
    void summaryText()
    {
        QFETCH(QString, mpi);
        QFETCH(QString, mode);
        QFETCH(int, processes);
        QFETCH(int, nodes);
        QFETCH(int, perNode);
        QFETCH(bool, useNodes);
        QFETCH(QString, summary);
        m_config->setManualLaunchModeEnabled(mode == QLatin1String("manual"));
        m_config->setExpressLaunchMode(mode == QLatin1String("express"));
        // Stored for express mode only, so the other rows must not show this command or its
        // arguments.
        m_config->setMpiRun(QStringLiteral("mpirun"), KyrConfig::ExpressRunMode);
        m_config->setMpiArguments({QStringLiteral("-n"), QStringLiteral("2"), QStringLiteral("<in")},
                                  KyrConfig::ExpressRunMode);
        Morphable::setMultiProcess(mode != QLatin1String("single"));
        auto section = makeSection(mpi);
        // Read before the boxes are set, otherwise the configuration's values would replace those
        // of the row.
        section->readConfig();
        part<QSpinBox>(section, "numProc")->setValue(processes);
        part<QSpinBox>(section, "numNodes")->setValue(nodes);
        part<QSpinBox>(section, "procsPerNode")->setValue(perNode);
        part<QCheckBox>(section, "useNumNodes")->setChecked(useNodes);
        part<QCheckBox>(section, "useProcsPerNode")->setChecked(true);
        QCOMPARE(section->summaryText(mode == QLatin1String("off")), summary);
    }

    void labelsFollowTheImplementation()
    {
        auto section = makeSection(QStringLiteral("upc"));
        QCOMPARE(part<QLabel>(section, "numProcsLbl")->text(), QStringLiteral("&Number of UPC Threads:"));
        // Only the visible label takes the UPC wording; the hidden check box keeps the general
        // one.
        QCOMPARE(part<QCheckBox>(section, "useNumProcs")->text(), QStringLiteral("&Number of Processes:"));
        QCOMPARE(section->mpirunArgumentsLabelText(), QStringLiteral("upcrun arguments"));
        auto slurm = makeSection(QStringLiteral("srunlike"));
        // The label uses the launcher's file name without its directory: /opt/slurm/bin/srun gives
        // "srun".
        QCOMPARE(slurm->mpirunArgumentsLabelText(), QStringLiteral("srun arguments"));
        QCOMPARE(part<QLabel>(slurm, "mpiName")->text(), QStringLiteral("Sample srunlike"));
        auto none = makeSection(QStringLiteral("none"));
        QCOMPARE(part<QLabel>(none, "mpiName")->text(), QStringLiteral("no MPI"));
    }

    // The task count caps the processes; leaving MPC lifts the cap without
    // restoring a value clamped meanwhile.
    void mpcTasksCapTheProcesses()
    {
        auto section = makeSection(QStringLiteral("mpc"));
        part<QSpinBox>(section, "numProc")->setValue(10);
        // Lowering the task count to 4 pulls the 10 processes down at once.
        part<QSpinBox>(section, "numMpcTasks")->setValue(4);
        QCOMPARE(part<QSpinBox>(section, "numProc")->value(), 4);
        // Setting the value from code meets the same cap as typing it: 6 becomes 4.
        section->setNumProcValue(6);
        QCOMPARE(section->numProcValue(), 4);
        QCOMPARE(section->mpcTaskCount(), 4);
        // For MPC the "np" setting changes the task count as well, so both end at 3.
        section->applyArguments({{QStringLiteral("np"), 3}});
        QCOMPARE(part<QSpinBox>(section, "numMpcTasks")->value(), 3);
        QCOMPARE(part<QSpinBox>(section, "numProc")->value(), 3);

        m_config->setMPIName(QStringLiteral("full"));
        section->configChanged();
        // The maximum returns to the section's general limit, but the value stays at 3 and the
        // earlier 10 is not brought back.
        QCOMPARE(part<QSpinBox>(section, "numProc")->maximum(), 9999999);
        QCOMPARE(part<QSpinBox>(section, "numProc")->value(), 3);
        QCOMPARE(section->mpcTaskCount(), 0);
    }

    // The profiler's ranks to profile are those of the processes the box
    // shows: a count above its maximum is clamped for both.
    void profiledRanksFollowTheShownProcesses_data()
    {
        QTest::addColumn<int>("configured");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("ranks");
        QTest::addRow("within the limit") << 16 << 16 << "0-15";
        // Ranks start at 0, so 9999999 processes end at rank 9999998. Ranks taken from the
        // configured number would run far beyond what the box shows.
        QTest::addRow("above the limit") << std::numeric_limits<int>::max() << 9999999 << "0-9999998";
    }
    void profiledRanksFollowTheShownProcesses()
    {
        QFETCH(int, configured);
        QFETCH(int, shown);
        QFETCH(QString, ranks);
        // The section has to be built and read while the tool is the profiler.
        m_tool.asProfiler();
        m_config->setSpecifyNumProcs(true);
        m_config->setNumProcesses(configured);
        auto section = makeSection(QStringLiteral("full"));
        section->readConfig();
        // Put back before the checks, because a failing QCOMPARE returns at once and would leave
        // the shared tool as the profiler for later tests.
        m_tool.asDebugger();
        QCOMPARE(part<QSpinBox>(section, "numProc")->value(), shown);
        QCOMPARE(part<RanksWidget>(section, "mRanksWidget")->allowedRanks().toString(), ranks);
    }

    void runSettings_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<int>("processes");
        QTest::addColumn<int>("perNode");

        // Numbers are accepted both as integers and as text.
        QTest::addRow("np and ppn") << QVariantMap{{"np", 16}, {"ppn", "4"}} << 16 << 4;
        // A missing "ppn" leaves the 2 that the test set beforehand.
        QTest::addRow("np alone") << QVariantMap{{"np", "16"}} << 16 << 2;
        // A key that is present but not a number still counts: processes per node drops from 2 to
        // 1 instead of staying.
        QTest::addRow("not numbers") << QVariantMap{{"np", "many"}, {"ppn", "x"}} << 1 << 1;
        // Each value is held to the maximum of its own box, and these differ by a factor of ten.
        QTest::addRow("above the limits") << QVariantMap{{"np", 99999999}, {"ppn", 9999999}} << 9999999 << 999999;
    }
    void runSettings()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(int, processes);
        QFETCH(int, perNode);
        auto section = makeSection(QStringLiteral("full"));
        part<QSpinBox>(section, "procsPerNode")->setValue(2);
        section->applyArguments(settings);
        QCOMPARE(part<QSpinBox>(section, "numProc")->value(), processes);
        QCOMPARE(part<QSpinBox>(section, "procsPerNode")->value(), perNode);
    }

    void readAndUpdateConfig()
    {
        m_config->setSpecifyNumProcs(true);
        // The node count of 3 is stored but marked as not used, so nodeCount() must give 0 later
        // on.
        m_config->setSpecifyNumNodes(false);
        m_config->setSpecifyProcsPerNode(true);
        m_config->setNumProcesses(12);
        m_config->setNumNodes(3);
        m_config->setProcsPerNode(4);
        m_config->setMpiArguments({QStringLiteral("--bind"), QStringLiteral("a b")}, KyrConfig::NormalRunMode);
        auto section = makeSection(QStringLiteral("full"));
        section->readConfig();
        QCOMPARE(part<QSpinBox>(section, "numProc")->value(), 12);
        QVERIFY(!part<QCheckBox>(section, "useNumNodes")->isChecked());
        QVERIFY(!part<QSpinBox>(section, "numNodes")->isEnabled());
        // Arguments are joined into one line, with quotes around the one that contains a space so
        // that it can be split again.
        QCOMPARE(section->mpirunArgumentsText(), QStringLiteral("--bind \"a b\""));
        QCOMPARE(section->processCount(), 12);
        QCOMPARE(section->nodeCount(), 0);
        QCOMPARE(section->procsPerNodeCount(), 4);

        part<QCheckBox>(section, "useNumNodes")->setChecked(true);
        part<QSpinBox>(section, "numNodes")->setValue(5);
        // Single quotes group words too: the line is split into "-x" and "c d".
        section->setMpirunArgumentsText(QStringLiteral("-x 'c d'"));
        section->updateConfig();
        QVERIFY(m_config->specifyNumNodes());
        QCOMPARE(m_config->numNodes(), 5);
        // The chain is open, so 5 nodes leave the processes alone. Linked, they would have become
        // 5 x 4 = 20.
        QCOMPARE(m_config->numProcesses(), 12);
        QCOMPARE(m_config->mpiArguments(KyrConfig::NormalRunMode),
                 (QStringList{QStringLiteral("-x"), QStringLiteral("c d")}));

        // Single-process: one process whatever the box shows.
        m_config->setSingleProcessMode(true);
        // The mode takes effect without configChanged() or readConfig(), so processCount()
        // consults the configuration at each call.
        QCOMPARE(section->processCount(), 1);
        m_config->setSingleProcessMode(false);

        // Express launch writes the MPC task count only.
        m_config->setExpressLaunchMode(true);
        part<QSpinBox>(section, "numNodes")->setValue(7);
        section->updateConfig();
        // The box shows 7, but the configuration keeps the 5 written before express mode was set.
        QCOMPARE(m_config->numNodes(), 5);
    }

private:
    // The implementation's name must be in the configuration before configChanged(), which makes
    // the section take up its description. Launch modes have to be set by the caller beforehand.
    // readConfig() is not called here, so a test that wants the configured values in the boxes
    // calls it itself.
    std::unique_ptr<MPIConfigurationWidget> makeSection(const QString &mpi)
    {
        m_config->setMPIEnabled(true);
        m_config->setMPIName(mpi);
        auto section = std::make_unique<MPIConfigurationWidget>();
        section->configChanged();
        section->setQueueMode(false);
        return section;
    }

    // Owned by the fixture through a plain pointer: created in initTestCase() and deleted in
    // cleanupTestCase().
    TestPortal *m_portal = nullptr;
    // Declared before m_config so that it is destroyed after it, as the configuration's files lie
    // in this directory.
    TestSupport::TemporaryHome m_home;
    std::unique_ptr<KyrConfig> m_config;
    // One tool serves the whole run and is registered by address, so a test that changes its role
    // must change it back.
    SampleTool m_tool{QStringLiteral("kyr")};
};

CORVETH_TEST_MAIN(TestMPIConfigurationWidget)
#include "tst_mpiconfigurationwidget.moc"
