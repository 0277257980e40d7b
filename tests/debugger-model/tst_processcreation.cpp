// Process creation from the masters of a job: binding by rank, numbering
// the rest, hidden masters, the numbering told to the backend, and
// renumbering the job.

#include "modelsession.h"

#include "config/kyrconfig.h"
#include "protocol/replies/exception.h"
#include "testmain.h"
#include "testsupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

QList<VMaster *> mastersWithRanks(VSystem2 &system, const QList<int> &ranks, int hidden = 0)
{
    QList<VMaster *> masters;
    for (int i = 0; i < ranks.size() + hidden; ++i) {
        auto *master = new VMaster(QStringLiteral("0.%1").arg(i));
        master->setParent(&system);
        system.addMaster(master);
        if (i < ranks.size())
            master->setRank(ranks.at(i), false);
        else
            master->setHidden(true);
        masters << master;
    }
    return masters;
}

} // namespace

class TestProcessCreation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void mastersWithoutUsableRanksAreNumberedOnwards()
    {
        ModelSession session;
        QStringList reported;
        connect(session.system.get(), &VSystem2::reportException, this,
                [&](Exception *e) { reported << e->codePath(); });
        const QList<VMaster *> masters = mastersWithRanks(*session.system, {0, 1, 1, -6});
        const ProcessRankSet ranks = session.system->makeVProcesses(masters, false);
        QCOMPARE(ranks, ProcessSet(QStringLiteral("0-3")));
        QCOMPARE(masters.at(2)->rank(), 2);
        QCOMPARE(masters.at(3)->rank(), 3);
        QCOMPARE(VProcess::fromRank(3)->master(), masters.at(3));
        QCOMPARE(reported, QStringList{QStringLiteral("5020")});
        QVERIFY(session.system->processesCreated());

        // The numbering went to the backend, then the first process was
        // asked for its debugger's version.
        const QStringList names = session.sentNames();
        QCOMPARE(names.mid(0, 2), (QStringList{QStringLiteral("set node ids"), QStringLiteral("check version")}));
        const QString nodeIds = session.far->sent.first().text;
        QVERIFY(nodeIds.contains(QLatin1String("replace=\"yes\" nodes=\"*\"")));
        QCOMPARE(nodeIds.count(QLatin1String("<nodeid ")), 4);
        QVERIFY(nodeIds.contains(QLatin1String("<nodeid id=\"3\" path=\"0.3\"/>")));
        session.system->cancelOutstandingCommands(ranks);
    }

    // Bound in an order other than that of their connections, the visible
    // masters pass from the system model to their processes; a hidden one
    // stays the system model's.
    void boundMastersPassToTheirProcesses()
    {
        ModelSession session;
        QList<VMaster *> masters = mastersWithRanks(*session.system, {0, 1, 2}, 1);
        std::reverse(masters.begin(), masters.end());
        session.system->makeVProcesses(masters, false);
        for (int rank = 0; rank < 3; ++rank) {
            VMaster *master = VMaster::fromRank(rank);
            QVERIFY(master);
            QCOMPARE(master->parent(), nullptr);
            QCOMPARE(VProcess::fromRank(rank)->master(), master);
            QVERIFY(!session.system->children().contains(master));
        }
        QCOMPARE(masters.first()->parent(), session.system.get());
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    // One representative process per executable, the first of each seen,
    // and the distinct hosts counted, whether a text repeats the one before
    // it or one seen earlier; the executables come from separate texts of
    // the same path, as replies give them. Bound out of order, every master
    // goes when the processes do.
    void representativesAndHostsOfAlternatingMasters()
    {
        QList<QPointer<VMaster>> kept;
        {
            TestSupport::TemporaryHome home;
            KyrConfig config(home.path() + QStringLiteral("/system.conf"), home.path() + QStringLiteral("/user.conf"));
            ModelSession session;
            QList<VMaster *> masters = mastersWithRanks(*session.system, {0, 1, 2, 3, 4, 5});
            const QStringList executables = {"/bin/a", "/bin/a", "/bin/b", "/bin/a", "/bin/c", "/bin/b"};
            const QStringList hosts = {"n1", "n1", "n2", "n1", "n3", "n3"};
            for (int i = 0; i < masters.size(); ++i) {
                masters.at(i)->setExecutable(QString(executables.at(i)).append(QString()));
                masters.at(i)->setNames({hosts.at(i)});
            }
            std::swap(masters[1], masters[4]);
            session.system->makeVProcesses(masters, false);
            QList<int> representatives;
            for (VProcess *process : session.system->representativeProcesses())
                representatives << process->rank();
            QCOMPARE(representatives, (QList<int>{0, 4, 2}));
            QCOMPARE(config.numNodes(), 3);
            for (VMaster *master : masters)
                kept << master;
            session.system->cancelOutstandingCommands(VProcess::allProcesses());
        }
        for (const QPointer<VMaster> &master : kept)
            QVERIFY(master.isNull());
    }

    void rankErrorsCanBeIgnored()
    {
        qputenv("KYR_IGNORE_MPI_RANK_ERRORS", "1");
        ModelSession session;
        QSignalSpy reported(session.system.get(), &VSystem2::reportException);
        session.system->makeVProcesses(mastersWithRanks(*session.system, {-6, -6}), false);
        qunsetenv("KYR_IGNORE_MPI_RANK_ERRORS");
        QCOMPARE(reported.count(), 0);
        QCOMPARE(VProcess::allProcesses(), ProcessSet(QStringLiteral("0-1")));
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    // Hidden masters count down from -1; the sixth and seventh lie below
    // the rank table and are found all the same.
    void hiddenMastersGetNegativeRanks()
    {
        ModelSession session;
        const QList<VMaster *> masters = mastersWithRanks(*session.system, {0}, 7);
        session.system->makeVProcesses(masters, false);
        for (int i = 1; i <= 7; ++i) {
            QCOMPARE(masters.at(i)->rank(), -i);
            QCOMPARE(VMaster::fromRank(-i), masters.at(i));
        }
        QCOMPARE(VProcess::tableCount(), 1);

        // Numbering the same hidden masters again changes nothing.
        const int sent = session.far->sent.size();
        session.system->makeVProcesses(masters.mid(1), false);
        QCOMPARE(session.far->sent.size(), sent);
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    void renumberingTheJob()
    {
        ModelSession session(4, true);
        QSignalSpy remapped(session.system.get(), &VSystem2::remappingRanks);
        QSignalSpy changed(session.system.get(), &VSystem2::ranksChanged);
        VProcess::getGpuDevices(ProcessSet(QStringLiteral("0-1")), nullptr);
        session.system->assignNewRanks(QStringLiteral("by x"), QMap<int, int>{{3, 0}, {0, 3}});
        QCOMPARE(vprocessAt(0)->rank(), 3);
        QCOMPARE(session.system->pendingProcesses(), ProcessSet(QStringLiteral("1,3")));
        const QString text = session.lastSent().text;
        QVERIFY(text.indexOf(QLatin1String("old=\"0\"")) < text.indexOf(QLatin1String("old=\"3\"")));
        QCOMPARE(session.lastSent().name, QStringLiteral("remap node ids"));
        QCOMPARE(remapped.count(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("by x"));
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    void pluginRanksAreHidden()
    {
        ModelSession session(10);
        session.system->setPluginRanks(2, 1);
        session.system->hidePluginRanks();
        QStringList hidden;
        for (int rank = 0; rank < 10; ++rank) {
            if (VMaster::fromRank(rank)->isHidden())
                hidden << QString::number(rank);
        }
        QCOMPARE(hidden, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("9")}));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestProcessCreation)
#include "tst_processcreation.moc"
