// The remote process list against the staged backend (its hello and
// listing answers) run locally: the header's host information, the shared
// home flag, the listing and the exit status.

#include "launchsidetesting.h"

#include "launch/remoteprocesslistimpl.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

using namespace LaunchSideTesting;
using launch::internal::RemoteProcessListImpl;

// Both tests run a RemoteProcessListImpl as a child process and wait for its finished signal
// before reading any results. The spies are connected before start() so that no signal is lost. A
// listing built with a configuration here reads the header only, while initLocal() leads to a
// table of processes.
class TestRemoteProcessList : public QObject
{
    Q_OBJECT

private slots:
    void helloReadsTheHeader()
    {
        Stage stage;
        RemoteProcessListImpl listing(testConfig(), QString(), true);
        QSignalSpy info(&listing, &RemoteProcessListImpl::nodeInfoAvailable);
        // The signal has two overloads, one carrying the success flag and one the list, so the
        // wanted one must be picked explicitly.
        QSignalSpy status(&listing, QOverload<bool>::of(&RemoteProcessListImpl::finished));
        QVERIFY(listing.start(60));
        QVERIFY(TestSupport::waitForSignals(status));
        QCOMPARE(status.first().first().toBool(), true);
        QCOMPARE(info.count(), 1);
        QCOMPARE(info.first().at(0).toString(), QStringLiteral("Linux 6.1"));
        QCOMPARE(info.first().at(1).toString(), QStringLiteral("gdb 13"));
        QVERIFY(listing.hasSharedHomeDirectory());
        QCOMPARE(listing.getReportedHost(), QStringLiteral("node7"));
        // The hello run brings no processes, so the result stays empty.
        QVERIFY(listing.getResult().isEmpty());
        // With the run over there is no process left, which shows as -1.
        QCOMPARE(listing.pid(), -1);
    }

    void localListingReadsTheTable()
    {
        Stage stage;
        RemoteProcessListImpl listing;
        listing.initLocal();
        QSignalSpy finished(&listing, QOverload<const AttachList &>::of(&RemoteProcessListImpl::finished));
        QVERIFY(listing.start(60));
        QVERIFY(TestSupport::waitForSignals(finished));
        QCOMPARE(listing.getResult().size(), 1);
        QCOMPARE(listing.getResult().first().pid(), 4242);
        QCOMPARE(listing.getResult().first().executable(), QStringLiteral("/usr/bin/myprog"));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestRemoteProcessList)
#include "tst_remoteprocesslist.moc"
