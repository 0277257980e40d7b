#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "common/productpaths.h"
#include "portal/buildcommandimpl.h"
#include "portal/findtoolimpl.h"
#include "portal/remotefilesystemwatcherimpl.h"
#include "testmain.h"
#include "testsupport.h"

class TestBuildFindServices : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
        file.write(bytes);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void buildWithOutputAndFailure()
    {
        BuildCommandImpl build;
        QStringList events;
        connect(&build, &BuildCommandImpl::started, [&] { events << QStringLiteral("started"); });
        connect(&build, &BuildCommandImpl::finished, [&] { events << QStringLiteral("finished"); });
        connect(&build, &BuildCommandImpl::failed, [&](const QString &m) { events << QStringLiteral("failed: ") + m; });
        QString out, err;
        connect(&build, &BuildCommandImpl::buildStdout, [&](const QString &t) { out += t; });
        connect(&build, &BuildCommandImpl::buildStderr, [&](const QString &t) { err += t; });
        QSignalSpy failed(&build, &BuildCommandImpl::failed);

        build.executeBuild(m_dir.path(), QStringLiteral("pwd; echo oops >&2; exit 2"));
        QVERIFY(TestSupport::waitForSignals(failed, 1, 10000));
        QCOMPARE(events, QStringList({QStringLiteral("started"), QStringLiteral("failed: Build failed with exit code: 2")}));
        QCOMPARE(out, QFileInfo(m_dir.path()).canonicalFilePath() + QLatin1Char('\n'));
        QCOMPARE(err, QStringLiteral("oops\n"));

        // The same process serves the next build.
        events.clear();
        out.clear();
        QSignalSpy finished(&build, &BuildCommandImpl::finished);
        build.executeBuild(m_dir.path(), QStringLiteral("echo 'a \"quoted\" $((1+2))'"));
        QVERIFY(TestSupport::waitForSignals(finished, 1, 10000));
        QCOMPARE(events, QStringList({QStringLiteral("started"), QStringLiteral("finished")}));
        QCOMPARE(out, QStringLiteral("a \"quoted\" $((1+2))\n"));
    }

    void buildInAMissingDirectoryFailsToStart()
    {
        BuildCommandImpl build;
        QSignalSpy failed(&build, &BuildCommandImpl::failed);
        build.executeBuild(path(QStringLiteral("no/such/dir")), QStringLiteral("true"));
        QVERIFY(TestSupport::waitForSignals(failed, 1, 5000));
        QVERIFY(failed.at(0).at(0).toString().startsWith(QStringLiteral("Start failed: ")));
    }

    void abortKillsTheBuild()
    {
        BuildCommandImpl build;
        QSignalSpy started(&build, &BuildCommandImpl::started);
        QSignalSpy failed(&build, &BuildCommandImpl::failed);
        QSignalSpy aborted(&build, &BuildCommandImpl::aborted);
        QSignalSpy finished(&build, &BuildCommandImpl::finished);
        build.executeBuild(m_dir.path(), QStringLiteral("exec sleep 30"));
        QVERIFY(started.count() == 1 || TestSupport::waitForSignals(started, 1, 5000));
        build.abortBuild();
        QCOMPARE(aborted.count(), 1);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(finished.count(), 0);
        // On an idle process only the abort is reported.
        build.abortBuild();
        QCOMPARE(aborted.count(), 2);
        QCOMPARE(failed.count(), 1);
    }

    void buildEnvironmentDropsSuiteLibraries_data()
    {
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("after");
        QTest::newRow("unset") << "/opt/suite" << "" << false << "";
        QTest::newRow("suite entries out")
            << "/opt/suite" << "/opt/suite/lib:/usr/local/lib:/opt/suite/lib64/x" << true << "/usr/local/lib";
        QTest::newRow("others kept") << "/opt/suite" << "/usr/lib/x:/home/me/lib" << true << "/usr/lib/x:/home/me/lib";
        // Pattern characters in the directory are literal text.
        QTest::newRow("dots literal") << "/opt/a.b" << "/opt/aXb/lib:/opt/a.b/lib" << true << "/opt/aXb/lib";
        QTest::newRow("hostile directory") << "/opt/(x|.*)+[" << "/keep:/opt/(x|.*)+[/lib" << true << "/keep";
        QTest::newRow("own empty entry kept") << "/opt/suite" << "/opt/suite/lib:/a:" << true << "/a:";
        QTest::newRow("no data directory") << "" << "/usr/lib:/opt/lib" << true << "/usr/lib:/opt/lib";
    }

    void buildEnvironmentDropsSuiteLibraries()
    {
        QFETCH(QString, dataDir);
        QFETCH(QString, before);
        QFETCH(bool, set);
        QFETCH(QString, after);
        QProcessEnvironment system;
        system.insert(QStringLiteral("OTHER"), QStringLiteral("1"));
        if (set)
            system.insert(QStringLiteral("LD_LIBRARY_PATH"), before);
        const QProcessEnvironment built = BuildCommandImpl::buildEnvironment(system, dataDir);
        QVERIFY(built.contains(QStringLiteral("LD_LIBRARY_PATH")));
        QCOMPARE(built.value(QStringLiteral("LD_LIBRARY_PATH")), after);
        QCOMPARE(built.value(QStringLiteral("OTHER")), QStringLiteral("1"));
    }

    void buildSeesTheCleanedVariable()
    {
        // An installation whose data directory holds pattern characters.
        const QString install = path(QStringLiteral("suite.v1+(x)"));
        QVERIFY(QDir().mkpath(install));
        ProductPaths::instance()->setInstallationDirectory(install);
        const QString data = ProductPaths::instance()->dataDirectory();
        QVERIFY(!data.isEmpty());
        const QByteArray old = qgetenv("LD_LIBRARY_PATH");
        qputenv("LD_LIBRARY_PATH", (data + QStringLiteral("/lib:/elsewhere:") + data + QStringLiteral("/lib64")).toLocal8Bit());
        BuildCommandImpl build;
        qputenv("LD_LIBRARY_PATH", old);
        QString out;
        connect(&build, &BuildCommandImpl::buildStdout, [&](const QString &t) { out += t; });
        QSignalSpy finished(&build, &BuildCommandImpl::finished);
        build.executeBuild(m_dir.path(), QStringLiteral("printf '%s' \"$LD_LIBRARY_PATH\""));
        QVERIFY(TestSupport::waitForSignals(finished, 1, 10000));
        QCOMPARE(out, QStringLiteral("/elsewhere"));
    }

    void watcherReportsDirectoriesUntilCleared()
    {
        const QString dir = path(QStringLiteral("watched")), file = path(QStringLiteral("watched-file"));
        QVERIFY(QDir().mkpath(dir));
        writeFile(file, "x");
        RemoteFileSystemWatcherImpl watcher;
        QSignalSpy changed(&watcher, &RemoteFileSystemWatcherImpl::directoryChanged);
        watcher.addPath(dir);
        watcher.addPath(file);
        watcher.addPath(path(QStringLiteral("not-there"))); // ignored
        writeFile(file, "changed"); // a file change is not forwarded
        writeFile(dir + QStringLiteral("/new"), "n");
        QVERIFY(TestSupport::waitForSignals(changed, 1, 5000));
        QCOMPARE(changed.at(0).at(0).toString(), dir);
        changed.clear();

        watcher.clear();
        writeFile(dir + QStringLiteral("/newer"), "n");
        writeFile(file, "again");
        QVERIFY(!TestSupport::waitForSignals(changed, 1, 500));

        watcher.addPath(dir);
        watcher.removePath(dir);
        writeFile(dir + QStringLiteral("/newest"), "n");
        QVERIFY(!TestSupport::waitForSignals(changed, 1, 500));
    }

    void findInFiles_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("regularExpression");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("hits");
        QTest::newRow("plain, case") << "Alpha" << false << true << 2;
        QTest::newRow("plain, no case") << "alpha" << false << false << 3;
        QTest::newRow("plain pattern characters") << "a(b" << false << true << 1;
        QTest::newRow("expression") << "^al.ha$" << true << false << 2;
        QTest::newRow("expression, case") << "^AL.HA" << true << true << 1;
        QTest::newRow("invalid expression") << "a(b" << true << true << 0;
        // The classic syntax users' saved patterns are written in: {,n} is
        // a quantifier, and there are no inline options.
        QTest::newRow("empty lower bound") << "Al{,1}pha" << true << true << 2;
        QTest::newRow("no inline option") << "(?i)alpha" << true << true << 0;
        QTest::newRow("empty text hits every line") << "" << false << true << 5;
    }

    void findInFiles()
    {
        QFETCH(QString, expression);
        QFETCH(bool, regularExpression);
        QFETCH(bool, caseSensitive);
        QFETCH(int, hits);
        // Directories whose names are pattern and shell text.
        const QString hostile = path(QStringLiteral("find/(a|b)*[x $(rm -rf)`id`"));
        QVERIFY(QDir().mkpath(hostile));
        const QString first = hostile + QStringLiteral("/one.txt"), second = path(QStringLiteral("find/two.c"));
        writeFile(first, "Alpha\nalpha\nbeta\n");
        writeFile(second, "ALPHA Alpha x\na(b\n");
        writeFile(path(QStringLiteral("find/empty")), "");
        const QStringList files{first, path(QStringLiteral("find/missing")), second, path(QStringLiteral("find/empty"))};

        FindToolImpl find;
        QSignalSpy hit(&find, &FindToolImpl::hit);
        QSignalSpy progress(&find, &FindToolImpl::progress);
        QSignalSpy finished(&find, &FindToolImpl::finished);
        find.init(files, expression, regularExpression, caseSensitive);
        find.start();
        QCOMPARE(progress.count(), 1); // the first file is searched inside start
        QVERIFY(TestSupport::waitForSignals(finished, 1, 5000));
        QCOMPARE(finished.at(0).at(0).toInt(), hits);
        QCOMPARE(finished.at(0).at(1).toInt(), 5);         // lines of the readable files
        QCOMPARE(finished.at(0).at(2).toInt(), 4);         // the unreadable one counts too
        QCOMPARE(hit.count(), hits);
        QCOMPARE(progress.count(), 4);
        QCOMPARE(progress.last(), (QList<QVariant>{4, 4}));
        if (hits > 0) {
            QCOMPARE(hit.at(0).at(0).toString(), hits == 1 ? second : first);
            QVERIFY(hit.at(0).at(1).toInt() >= 1);
        }
    }

    void findCancelAndRestart()
    {
        QStringList files;
        for (int i = 0; i < 5; ++i) {
            files << path(QStringLiteral("many%1.txt").arg(i));
            writeFile(files.last(), "needle\nhay\n");
        }
        FindToolImpl find;
        QSignalSpy finished(&find, &FindToolImpl::finished);
        QSignalSpy hit(&find, &FindToolImpl::hit);
        find.init(files, QStringLiteral("needle"), false, true);
        find.start();
        find.cancel();
        QVERIFY(TestSupport::waitForSignals(finished, 1, 5000));
        QCOMPARE(finished.at(0), (QList<QVariant>{1, 2, 1}));
        QCOMPARE(hit.count(), 1);
        // start does not rewind; the position was left after the first file,
        // so a start after a finished search goes on from there.
        finished.clear();
        find.init(files.mid(0, 1), QStringLiteral("needle"), false, true);
        find.start();
        QVERIFY(TestSupport::waitForSignals(finished, 1, 5000));
        QCOMPARE(finished.at(0), (QList<QVariant>{1, 2, 1}));
        finished.clear();
        find.start();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0), (QList<QVariant>{0, 0, 0}));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestBuildFindServices)
#include "tst_buildfindservices.moc"
