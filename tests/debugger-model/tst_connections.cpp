// Backend connections: masters made for the paths the backend announces,
// and lost connections turned into finished processes and errors.

#include "modelsession.h"

#include "protocol/replies/exception.h"
#include "testmain.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Wraps host elements in a named reply. The two-argument arg() fills both places in one pass, so a
// percent sign with a digit inside hosts stays as it is. The hosts text goes in unescaped and has
// to be well-formed XML already.
QString connections(const char *name, const QString &hosts)
{
    return QStringLiteral("<response name=\"%1\">%2</response>").arg(QLatin1String(name), hosts);
}

} // namespace

class TestConnections : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    // One reply announces two paths. The signal comes once and carries the number of masters, 2,
    // while the host set has three entries because "node1,n1" is split at the comma.
    void establishedConnectionsMakeMasters()
    {
        ModelSession session;
        QSignalSpy starting(session.system.get(), &VSystem2::debuggersStarting);
        QSignalSpy connected(session.system.get(), &VSystem2::processesConnected);
        session.far->playText(connections("connection established",
                                          QStringLiteral("<host path=\"0.1\" names=\"node1,n1\"/>"
                                                         "<host path=\"0.2\" names=\"node2\"/>")));
        ModelSession::settle();
        QCOMPARE(session.system->connectedMasterCount(), 2);
        QCOMPARE(session.system->hostsWithDebuggers(),
                 (QSet<QString>{QStringLiteral("node1"), QStringLiteral("n1"), QStringLiteral("node2")}));
        QCOMPARE(connected.count(), 1);
        QCOMPARE(connected.first().first().toInt(), 2);

        // The same path announced again keeps its live master.
        QPointer<VMaster> first = session.system->masterForPath(QStringLiteral("0.1"));
        session.far->playText(connections("connection established", QStringLiteral("<host path=\"0.1\"/>")));
        ModelSession::settle();
        QCOMPARE(session.system->masterForPath(QStringLiteral("0.1")), first.data());
        QCOMPARE(session.system->connectedMasterCount(), 2);
        QCOMPARE(starting.count(), 1);
        // Counts masters in the system's whole object tree. A duplicate left behind for path 0.1
        // would show here even if masterForPath() still returned the first one.
        QCOMPARE(session.system->findChildren<VMaster *>().size(), 2);
    }

    // Two of five processes lose their connection, with different outcomes. Rank 3 closes with
    // reason "ignore" and is neither finished nor reported. Rank 4 closes with "node lost", so it
    // counts as finished and failed, raises error 5034, and its reason becomes the failedClients()
    // text.
    void closedConnectionsOfProcesses()
    {
        ModelSession session(5);
        VMaster::fromRank(3)->setPid(33);
        VMaster::fromRank(4)->setPid(44);
        QList<QPair<QString, QString>> reported;
        connect(session.system.get(), &VSystem2::reportException, this, [&](Exception *e) {
            reported << qMakePair(e->codePath(), e->processes().toString());
        });
        session.far->playText(connections("connection closed",
                                          QStringLiteral("<host path=\"0.3\" reason=\"ignore\"/>"
                                                         "<host path=\"0.4\" reason=\"node lost\"/>")));
        ModelSession::settle();
        // ProcessSet(4) is the set that holds rank 4, not a set of four processes.
        QCOMPARE(VProcess::finishedProcesses(), ProcessSet(4));
        QCOMPARE(VProcess::failedProcesses(), ProcessSet(4));
        QCOMPARE(reported, (QList<QPair<QString, QString>>{qMakePair(QStringLiteral("5034"), QStringLiteral("4"))}));
        QCOMPARE(session.system->failedClients(), QStringLiteral("node lost"));
    }

    void closedConnectionsOfHiddenAndUnknownMasters()
    {
        ModelSession session;
        session.far->playText(connections("connection established",
                                          QStringLiteral("<host path=\"0.7\"/><host path=\"0.8\"/>"
                                                         "<host path=\"0.9\"/>")));
        ModelSession::settle();
        // Paths 0.7 and 0.8 get a pid and rank -1, while 0.9 keeps the state its announcement gave
        // it. That difference decides below which closings are reported and which master goes
        // away.
        for (const char *path : {"0.7", "0.8"}) {
            VMaster *hidden = session.system->masterForPath(QLatin1String(path));
            hidden->setPid(1);
            hidden->setRank(-1, false);
        }
        QPointer<VMaster> unknown = session.system->masterForPath(QStringLiteral("0.9"));
        QList<int> counts;
        connect(session.system.get(), &VSystem2::reportException, this,
                [&](Exception *e) { counts << e->count(); });
        QSignalSpy disconnected(session.system.get(), &VSystem2::processesDisconnected);
        // Closes four paths at once: the two hidden masters, the untouched one with reason
        // "ignore", and 0.5, which this test did not announce.
        session.far->playText(connections("connection closed",
                                          QStringLiteral("<host path=\"0.7\"/><host path=\"0.8\"/>"
                                                         "<host path=\"0.9\" reason=\"ignore\"/>"
                                                         "<host path=\"0.5\"/>")));
        ModelSession::settle();
        // The list has one element of value 2: both hidden masters share a single exception whose
        // count() is 2, instead of raising one each.
        QCOMPARE(counts, QList<int>{2});
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(disconnected.first().first().toInt(), 1);
        QVERIFY(unknown.isNull());
        // Of the three announced masters just 0.9 was deleted, which is also the 1 that
        // processesDisconnected carried. The two hidden ones still count as connected after their
        // closing.
        QCOMPARE(session.system->connectedMasterCount(), 2);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestConnections)
#include "tst_connections.moc"
