// Saves killed at random moments, and saves that run out of room: the file
// left behind is always a whole one, the old or the new. A child program
// (save-loop) sets up one kind of file once; in each round a fork of it
// saves that file in a loop and is sent SIGKILL.

#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QStringList kinds = {QStringLiteral("portal"), QStringLiteral("config"), QStringLiteral("groups"),
                           QStringLiteral("viewer"), QStringLiteral("stacks"), QStringLiteral("htmllog")};

// Reads the child's output until a line starting with `prefix` arrives, the
// child ends or the time-out passes; returns that line (empty if none).
QString waitForLine(QProcess &child, const QString &prefix, QString *output)
{
    QByteArray pending;
    while (true) {
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            *output += line + QLatin1Char('\n');
            if (line.startsWith(prefix))
                return line;
        }
        if (child.state() == QProcess::NotRunning || !child.waitForReadyRead(TestSupport::scaledTimeout(60000))) {
            *output += QString::fromUtf8(child.readAll());
            return QString();
        }
    }
}

void start(QProcess &child, const QStringList &arguments)
{
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(SAVE_LOOP), arguments);
}

} // namespace

class TestKilledSaves : public QObject
{
    Q_OBJECT

private slots:
    void killedSavesLeaveAWholeFile_data();
    void killedSavesLeaveAWholeFile();
    void aFullDiskKeepsTheOldFileAndSaysWhy_data();
    void aFullDiskKeepsTheOldFileAndSaysWhy();
    void aFileTheUserMayNotWriteIsKept_data();
    void aFileTheUserMayNotWriteIsKept();
};

void TestKilledSaves::killedSavesLeaveAWholeFile_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : kinds)
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestKilledSaves::killedSavesLeaveAWholeFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("saved.file"));
    const QString refs = dir.filePath(QStringLiteral("refs"));
    QVERIFY(QDir().mkpath(refs));
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);

    QProcess server;
    start(server, {kind, path, refs, QStringLiteral("rounds")});
    QString output;
    const QString ready = waitForLine(server, QStringLiteral("ready"), &output);
    QVERIFY2(!ready.isEmpty(), qPrintable(output));
    const QByteArray versions[2] = {TestSupport::fileContentsOf(QDir(refs).filePath(QStringLiteral("ref0"))),
                                    TestSupport::fileContentsOf(QDir(refs).filePath(QStringLiteral("ref1")))};
    QVERIFY(!versions[0].isEmpty() && versions[0] != versions[1]);
    // Somewhere within the next few saves.
    const qint64 saveMicroseconds = qMax<qint64>(ready.section(QLatin1Char(' '), 1).toLongLong(), 100);

    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        server.write("round\n");
        QVERIFY(server.waitForBytesWritten(TestSupport::scaledTimeout(60000)));
        const QString started = waitForLine(server, QStringLiteral("child "), &output);
        const int child = started.section(QLatin1Char(' '), 1).toInt();
        // Never 0 or -1, which would signal a whole group or everyone.
        QVERIFY2(child > 1, qPrintable(output));
        ::usleep(useconds_t(random.bounded(quint32(3 * saveMicroseconds))));
        QCOMPARE(::kill(pid_t(child), SIGKILL), 0);
        QVERIFY2(!waitForLine(server, QStringLiteral("ended"), &output).isEmpty(), qPrintable(output));

        const QByteArray left = TestSupport::fileContentsOf(path);
        QVERIFY2(left == versions[0] || left == versions[1],
                 qPrintable(QStringLiteral("round %1 (seed %2): %3 bytes left, not %4 or %5; output:\n%6")
                                .arg(round)
                                .arg(seed)
                                .arg(left.size())
                                .arg(versions[0].size())
                                .arg(versions[1].size())
                                .arg(output)));
    }
    server.closeWriteChannel();
    QVERIFY(server.waitForFinished(TestSupport::scaledTimeout(60000)));
    QCOMPARE(server.exitCode(), 0);
}

void TestKilledSaves::aFullDiskKeepsTheOldFileAndSaysWhy_data()
{
    killedSavesLeaveAWholeFile_data();
}

// Files limited in size fail their writes as a full disk does; the save
// that fails names the reason and the previous file stays.
void TestKilledSaves::aFullDiskKeepsTheOldFileAndSaysWhy()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("saved.file"));
    QProcess child;
    start(child, {kind, path, dir.path(), QStringLiteral("200")});
    QString output;
    QVERIFY2(!waitForLine(child, QStringLiteral("done"), &output).isEmpty(), qPrintable(output));
    QVERIFY(child.waitForFinished(TestSupport::scaledTimeout(60000)));
    // The last save before the limited one was version 1.
    QCOMPARE(TestSupport::fileContentsOf(path), TestSupport::fileContentsOf(dir.filePath(QStringLiteral("ref1"))));
    QVERIFY2(output.contains(QLatin1String("failed")), qPrintable(output));
    QVERIFY2(output.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("Unknown error")), qPrintable(output));
}

void TestKilledSaves::aFileTheUserMayNotWriteIsKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // what the report says
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    for (const QString &kind : kinds)
        QTest::newRow(qPrintable(kind)) << kind
                                        << (kind == QLatin1String("stacks")
                                                ? QStringLiteral("Make sure you have write access.")
                                                : denied);
}

// A read-only file in a folder the user may write: a new file renamed over
// it would replace it, so the save is refused with the reason an open for
// writing gives, and the file stays as it was, read-only.
void TestKilledSaves::aFileTheUserMayNotWriteIsKept()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("saved.file"));
    QProcess child;
    start(child, {kind, path, dir.path(), QStringLiteral("readonly")});
    QString output;
    QVERIFY2(!waitForLine(child, QStringLiteral("done"), &output).isEmpty(), qPrintable(output));
    QVERIFY(child.waitForFinished(TestSupport::scaledTimeout(60000)));
    QCOMPARE(TestSupport::fileContentsOf(path), TestSupport::fileContentsOf(dir.filePath(QStringLiteral("ref1"))));
    QVERIFY(!(QFile::permissions(path) & QFileDevice::WriteOwner));
    QVERIFY2(output.contains(QLatin1String("failed")), qPrintable(output));
    QVERIFY2(output.contains(reason), qPrintable(output));
    // Nothing is left beside it either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("ref0"), QStringLiteral("ref1"), QStringLiteral("saved.file")}));
}

CORVETH_TEST_MAIN(TestKilledSaves)
#include "tst_killedsaves.moc"
