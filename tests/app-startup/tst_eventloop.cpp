// The event loop's end and the orderly shutdown, through a probe program
// per scenario.
#include "testmain.h"
#include "testsupport.h"

#include <QProcess>
#include <QTest>

// Each row runs the separate eventloopprobe program in one mode, because a scenario ends the whole
// application. The row's mode goes in as argv[1], and what comes back is compared as text and exit
// code.
class TestEventLoop : public QObject
{
    Q_OBJECT

private slots:
    void scenarios_data();
    void scenarios();
};

void TestEventLoop::scenarios_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");

    const QByteArray once = "participant shutdown\nparticipant finished\n";
    QTest::newRow("window closed") << "close" << QByteArray(once + "returned 0\n") << 0 << QByteArray();
    QTest::newRow("no participants, no nested loop") << "empty" << QByteArray("returned 0\n") << 0 << QByteArray();
    // The probe's main returns what runEventLoop returned, so the 3 must show up in both the text
    // and the exit code.
    QTest::newRow("shutdown group's exit code") << "exitcode" << QByteArray(once + "returned 3\n") << 3 << QByteArray();
    QTest::newRow("shut down twice, participant once") << "twice" << QByteArray(once + "returned 0\n") << 0
                                                       << QByteArray();
    QTest::newRow("nested loop") << "nested" << QByteArray(once + "returned 0\n") << 0 << QByteArray();
    // Nothing closes the window in this mode: the escaped exception itself must lead to the
    // shutdown.
    QTest::newRow("escaped exception") << "exception" << QByteArray(once + "returned 0\n") << 0
                                       << QByteArray("Trace: 5016, 5803\nMessage: outer\ninner\n\n");
}

void TestEventLoop::scenarios()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, out);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);

    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's own event dispatcher, so that an exception thrown from a slot
    // unwinds through C++ frames only.
    env.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
    probe.setProcessEnvironment(env);
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/eventloopprobe"), {mode});
    // Also fails if the probe could not be started.
    QVERIFY(probe.waitForFinished(20000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.readAllStandardOutput(), out);
    QCOMPARE(probe.exitCode(), exitCode);
    const QByteArray errors = probe.readAllStandardError();
    // Rows without expected error text leave standard error unchecked.
    if (!err.isEmpty()) {
        QVERIFY2(errors.contains(err), errors.constData());
        QCOMPARE(errors.count("Trace: "), 1);
    }
}

CORVETH_TEST_GUILESS_MAIN(TestEventLoop)
#include "tst_eventloop.moc"
