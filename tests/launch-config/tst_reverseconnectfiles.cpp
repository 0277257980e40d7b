// Reverse-connect request files: written and read back, the statuses of
// incomplete files, and the checks that keep another user's request, or one
// that smuggles an option in as its host, from being accepted.

#include "common/productversion.h"
#include "common/syscalls.h"
#include "launch/sessionlaunchimpl.h"
#include "launch/values/reverseconnectrequest.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using launch::internal::SessionLaunchImpl;

namespace {

QByteArray requestBytes(const QString &host, const QString &portRange, int count = 1)
{
    return QStringLiteral("reverse-connect-request\n%1\n./job\n%2\n%3\n%4\ndebugger\n")
        .arg(versionWithProtocol(2))
        .arg(count)
        .arg(host, portRange)
        .toUtf8();
}

bool setMode(const QString &path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

} // namespace

class TestReverseConnectFiles : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { sc_unsetenv("KYR_IGNORE_VERSION_MISMATCH"); }

    void writtenRequestReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("job.request"));
        ReverseConnectRequest request;
        request.setCommandLine(QStringLiteral("mpirun -n 4 ./job"));
        RemoteParams::PreTcp connection;
        connection.arguments = QStringList{"login3", "login3.example.org"};
        connection.portRange = QStringLiteral("4200-4300");
        request.setConnection(connection);
        request.setTool(QStringLiteral("profiler"));
        QVERIFY(request.writeTo(path));
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
        QCOMPARE(request.connection().requestFile, path);

        ReverseConnectRequest back;
        back.read(path);
        QCOMPARE(back.status(), 0);
        QVERIFY(back == request);
        // An existing request is never replaced.
        QVERIFY(!request.write());
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));

        ReverseConnectRequest empty;
        QVERIFY(empty.writeTo(dir.filePath(QStringLiteral("empty.request"))));
        empty.read(dir.filePath(QStringLiteral("empty.request")));
        QCOMPARE(empty.status(), 2);
    }

    void incompleteFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ignoreVersion");
        QTest::addColumn<int>("status");
        const QByteArray version = versionWithProtocol(2).toUtf8();
        QTest::newRow("ends after the version") << "reverse-connect-request\n" + version + "\n" << false << 2;
        QTest::newRow("count 0") << "reverse-connect-request\n" + version + "\n./job\n0\n1-2\ntool\n" << false << 2;
        QTest::newRow("count beyond the lines") << requestBytes("h", "1-2", 5) << false << 2;
        QTest::newRow("other version") << QByteArray("reverse-connect-request\n0.0\n./job\n1\nh\n1-2\ndebugger\n") << false << 3;
        QTest::newRow("other version ignored")
            << QByteArray("reverse-connect-request\n0.0\n./job\n1\nh\n1-2\ndebugger\n") << true << 0;
    }

    void incompleteFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ignoreVersion);
        QFETCH(int, status);
        if (ignoreVersion)
            qputenv("KYR_IGNORE_VERSION_MISMATCH", "1");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.request"));
        QVERIFY(TestSupport::writeFile(path, bytes));
        ReverseConnectRequest request;
        request.read(path);
        QCOMPARE(request.status(), status);
        request.validateTool({QStringLiteral("debugger")});
        QCOMPARE(request.status(), status);
    }

    void toolIsValidated()
    {
        ReverseConnectRequest request;
        request.setTool(QStringLiteral("profiler"));
        request.validateTool({QStringLiteral("debugger")});
        QCOMPARE(request.status(), 4);
        ReverseConnectRequest current;
        current.validateTool({QStringLiteral("debugger")});
        QCOMPARE(current.status(), 0);
    }

    void onlyTrustedRequestsAreRead_data()
    {
        QTest::addColumn<int>("directoryMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("portRange");
        QTest::addColumn<QString>("refusal"); // empty when accepted
        const QString foreign = QStringLiteral("not a regular file of this user");
        QTest::newRow("private") << 0700 << 0600 << false << "node9" << "4200-4300" << QString();
        QTest::newRow("readable by others") << 0755 << 0644 << false << "node9.example.org" << "4200" << QString();
        QTest::newRow("empty port range") << 0700 << 0600 << false << "10.0.0.9" << "" << QString();
        QTest::newRow("group writable file") << 0700 << 0620 << false << "node9" << "4200" << foreign;
        QTest::newRow("world writable file") << 0700 << 0602 << false << "node9" << "4200" << foreign;
        QTest::newRow("link") << 0700 << 0600 << true << "node9" << "4200" << foreign;
        QTest::newRow("group writable directory") << 0770 << 0600 << false << "node9" << "4200"
                                                  << "can be written by other users";
        QTest::newRow("world writable directory") << 0777 << 0600 << false << "node9" << "4200"
                                                  << "can be written by other users";
        QTest::newRow("option as host") << 0700 << 0600 << false << "-oProxyCommand=sh" << "4200"
                                        << "is no host name";
        QTest::newRow("space in host") << 0700 << 0600 << false << "a b" << "4200" << "is no host name";
        QTest::newRow("port out of range") << 0700 << 0600 << false << "node9" << "4200-70000" << "is no port range";
        QTest::newRow("reversed range") << 0700 << 0600 << false << "node9" << "5-4" << "is no port range";
        QTest::newRow("port words") << 0700 << 0600 << false << "node9" << "-p 22" << "is no port range";
    }

    void onlyTrustedRequestsAreRead()
    {
        QFETCH(int, directoryMode);
        QFETCH(int, fileMode);
        QFETCH(bool, link);
        QFETCH(QString, host);
        QFETCH(QString, portRange);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString requests = dir.filePath(QStringLiteral("connect"));
        QVERIFY(QDir().mkdir(requests));
        const QString path = requests + QStringLiteral("/job.request");
        const QString real = link ? dir.filePath(QStringLiteral("elsewhere.request")) : path;
        QVERIFY(TestSupport::writeFile(real, requestBytes(host, portRange)));
        QVERIFY(setMode(real, fileMode));
        if (link)
            QVERIFY(QFile::link(real, path));
        QVERIFY(setMode(requests, directoryMode));

        ReverseConnectRequest request;
        QString reason;
        const bool accepted = request.readTrusted(path, &reason);
        QCOMPARE(accepted, refusal.isEmpty());
        if (accepted) {
            QCOMPARE(request.status(), 0);
            QCOMPARE(request.connection().arguments, QStringList{host});
            QCOMPARE(request.connection().requestFile, path);
        } else {
            QVERIFY2(reason.contains(refusal), qPrintable(reason));
            QVERIFY(request == ReverseConnectRequest());
        }
    }

    // No argument of a request may begin with "-", the later ones neither.
    void laterArgumentsAreNoOptions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("job.request"));
        QVERIFY(setMode(dir.path(), 0700));
        QVERIFY(TestSupport::writeFile(path, QStringLiteral("reverse-connect-request\n%1\n./job\n2\nnode9\n--flag\n4200\ndebugger\n")
                                                 .arg(versionWithProtocol(2))
                                                 .toUtf8()));
        QVERIFY(setMode(path, 0600));
        ReverseConnectRequest request;
        QString reason;
        QVERIFY(!request.readTrusted(path, &reason));
        QVERIFY2(reason.contains(QLatin1String("\"--flag\" begins with")), qPrintable(reason));
    }

    // The watcher skips a refused request with a warning that names it and
    // hands on the others.
    void scanSkipsRefusedRequestsByName()
    {
        TestSupport::TemporaryHome home;
        qputenv("KYR_REVERSE_CONNECT_DIR", QFile::encodeName(home.path()));
        const QString directory = SessionLaunchImpl::requestDirectory();
        QVERIFY(QDir().mkpath(directory));
        QVERIFY(TestSupport::writeFile(directory + QStringLiteral("/good.request"), requestBytes("node9", "4200")));
        QVERIFY(TestSupport::writeFile(directory + QStringLiteral("/bad.request"),
                                       requestBytes("--oProxyCommand=x", "4200")));
        SessionLaunchImpl service;
        QSignalSpy available(&service, &SessionLaunchImpl::reverseConnectionsAvailable);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("bad\\.request skipped: .*no host name")));
        QMetaObject::invokeMethod(&service, "checkForReverseConnectRequestFiles");
        qunsetenv("KYR_REVERSE_CONNECT_DIR");
        QCOMPARE(available.count(), 1);
        const ReverseConnectRequestList list = available.first().first().value<ReverseConnectRequestList>();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().connection().requestFile, directory + QStringLiteral("/good.request"));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestReverseConnectFiles)
#include "tst_reverseconnectfiles.moc"
