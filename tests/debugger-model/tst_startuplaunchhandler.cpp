// A launch handler that starts the job itself: the launcher's process
// table is written out as the topology and becomes the list to attach to,
// directly when the MPI implementation attaches from that table, else
// through the debugger starter.

#include "modelsession.h"

#include "testmain.h"

#include <QtTest>

namespace {

// Checks how an "init succeeded" reply carrying a process table is turned into an attach list. The
// helper builds that reply with one process on n0 and a table of two entries on n1 and n2, and its
// argument only switches is_mpi_starter. Each data row presets the answers of the scripted launch
// side, creates the session, sets how the MPI attaches, and then plays the connection followed by
// the reply. The recorded topologies, calls and commands show which route was taken.
QString launchHandlerReply(bool starter)
{
    return QStringLiteral(
               "<response name=\"init succeeded\" path=\"0\"><process path=\"0.1\" names=\"n0\" pid=\"5\" rank=\"0\" "
               "executable=\"/bin/a\"/><parameter name=\"is_mpi_starter\" type=\"bool\">%1</parameter>"
               "<parameter name=\"proctable\" type=\"pair list\"><item index=\"0\" host=\"n1\" pid=\"11\" "
               "executable=\"/bin/a\" name=\"a\"/><item index=\"1\" host=\"n2\" pid=\"12\" "
               "executable=\"/bin/a\" name=\"a\"/></parameter></response>")
        .arg(starter ? QStringLiteral("yes") : QStringLiteral("no"));
}

} // namespace

class TestStartupLaunchHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }
    // The preset answers are static and outlive a session, so they are emptied after each row to
    // keep one row from steering the next.
    void cleanup() { ScriptedLSystem2Impl::presetAnswers().clear(); }

    void theProcessTableBecomesTheAttachList_data()
    {
        QTest::addColumn<bool>("starter");
        QTest::addColumn<bool>("starterNull");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<int>("topologies");
        QTest::addColumn<bool>("throughStarter");
        QTest::newRow("MPI starter, attaches from the table") << true << false << true << 1 << false;
        QTest::newRow("MPI starter, through the debugger starter") << true << false << false << 1 << true;
        QTest::newRow("other reply, no starter yet") << false << true << false << 1 << true;
        // This row and the next expect no topology, and the test derives from that an empty attach
        // list and no "init" command.
        QTest::newRow("other reply, attaches from the table") << false << true << true << 0 << false;
        QTest::newRow("other reply, starter exists") << false << false << false << 0 << false;
    }
    void theProcessTableBecomesTheAttachList()
    {
        QFETCH(bool, starter);
        QFETCH(bool, starterNull);
        QFETCH(bool, direct);
        QFETCH(int, topologies);
        QFETCH(bool, throughStarter);
        QHash<QString, QVariant> &preset = ScriptedLSystem2Impl::presetAnswers();
        preset.insert(QStringLiteral("debugStarterProcess"), true);
        preset.insert(QStringLiteral("isStartupLaunchHandler"), true);
        preset.insert(QStringLiteral("isProcTableNeeded"), true);
        preset.insert(QStringLiteral("isDebuggerStarterNull"), starterNull);
        ModelSession session(0, false, 2);
        // The version info is changed in a local object, so it has to be set again for the system
        // to see the new value. This must happen before the reply is played, because the route is
        // chosen while handling it.
        MPIVersionInfo mpi = session.system->mpiVersionInfo();
        mpi.setAttachesFromProcTable(direct);
        session.system->setMpiVersionInfo(mpi);

        session.far->playText(QStringLiteral("<response name=\"connection established\"><host path=\"0.1\"/></response>"));
        session.far->playText(launchHandlerReply(starter));
        ModelSession::settle();

        QCOMPARE(session.far->topologyLists.size(), topologies);
        // Calling first() on an empty list is not allowed, hence the guard. The expected 2 counts
        // the table entries on n1 and n2, not the single process on n0.
        if (topologies)
            QCOMPARE(session.far->topologyLists.first().size(), 2);
        QCOMPARE(session.far->calls.contains(QStringLiteral("startDebuggerStarter")), throughStarter);
        // Writing a topology and attaching go together: with 1 topology the attach list has 2
        // entries and "init" is sent, with 0 the list stays empty and no "init" goes out.
        const bool attaches = topologies > 0;
        QCOMPARE(session.system->attachList().size(), attaches ? 2 : 0);
        QCOMPARE(session.sentNames().contains(QStringLiteral("init")), attaches);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestStartupLaunchHandler)
#include "tst_startuplaunchhandler.moc"
