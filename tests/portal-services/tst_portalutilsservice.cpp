#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>
#include <unistd.h>

#include "common/productinfo.h"
#include "common/productpaths.h"
#include "portal/debuggersimpl.h"
#include "portal/portalservices.h"
#include "portal/portalutilsimpl.h"
#include "profiler/data/metricdefinitions.h"
#include "testmain.h"
#include "testsupport.h"

using portal::internal::DebuggersImpl;
using portal::internal::PortalUtilsImpl;

class TestPortalUtilsService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PortalUtilsImpl m_utils;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
        file.write(bytes);
    }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList leftovers(const QString &dir) const
    {
        return QDir(dir).entryList(QStringList(QStringLiteral(".morvane-*")), QDir::AllEntries | QDir::Hidden);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void serviceIsCreatableByNameAndCallableBySlotName()
    {
        // The class name and the slot order are shared with the far daemon.
        const QMetaObject &meta = PortalUtilsImpl::staticMetaObject;
        QCOMPARE(QByteArray(meta.className()), QByteArray("portal::internal::PortalUtilsImpl"));
        QStringList names;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
            names << QString::fromLatin1(meta.method(i).name());
        QCOMPARE(names.first(), QStringLiteral("printToStdErr"));
        QCOMPARE(names.at(14), QStringLiteral("createTempFile"));
        QCOMPARE(names.at(15), QStringLiteral("getSystemInfo"));
        QCOMPARE(names.last(), QStringLiteral("getPmuProbes"));
        QCOMPARE(names.size(), 33);
        QCOMPARE(QByteArray(meta.method(meta.methodOffset()).tag()), QByteArray("ASYNC"));
        QCOMPARE(QByteArray(meta.method(meta.methodOffset() + 15).tag()), QByteArray("CACHED"));

        writeFile(path(QStringLiteral("bynname.txt")), "abc");
        FileOperation result;
        QVERIFY(QMetaObject::invokeMethod(&m_utils, "readFile", Q_RETURN_ARG(FileOperation, result),
                                          Q_ARG(QString, path(QStringLiteral("bynname.txt"))), Q_ARG(bool, true)));
        QCOMPARE(result.data.toString(), QStringLiteral("abc"));
    }

    void writeBinaryFileReplacesSafely()
    {
        const QString file = path(QStringLiteral("keep/perm.txt"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("keep"))));
        writeFile(file, "old");
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup));
        const QFile::Permissions before = QFile::permissions(file);
        QCOMPARE(m_utils.writeBinaryFile(file, QByteArray("new\0bytes", 9)).code, FileSystemError::NoError);
        QCOMPARE(contents(file), QByteArray("new\0bytes", 9));
        QCOMPARE(QFile::permissions(file), before);
        QVERIFY(leftovers(path(QStringLiteral("keep"))).isEmpty());

        // A name already taken beside the file is passed over.
        writeFile(path(QStringLiteral("keep/.morvane-0")), "someone else's");
        QCOMPARE(m_utils.writeTextFile(file, QStringLiteral("third")).code, FileSystemError::NoError);
        QCOMPARE(contents(file), QByteArray("third"));
        QCOMPARE(contents(path(QStringLiteral("keep/.morvane-0"))), QByteArray("someone else's"));
        QCOMPARE(leftovers(path(QStringLiteral("keep"))), QStringList{QStringLiteral(".morvane-0")});
    }

    // Saves that run at once in one folder (threads here, or programs) may
    // pick the same free temporary name; the one that finds it taken by
    // the time it creates it takes the next: every save succeeds, whole.
    void savesSideBySideInOneFolder()
    {
        const QString folder = path(QStringLiteral("together"));
        QVERIFY(QDir().mkpath(folder));
        const int writers = 6;
        const int rounds = 40;
        std::vector<QStringList> failures(writers);
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w) {
            threads.emplace_back([&, w] {
                const QString file = QDir(folder).filePath(QStringLiteral("file-%1").arg(w));
                for (int round = 0; round < rounds; ++round) {
                    const QByteArray data = QByteArray::number(w) + '/' + QByteArray::number(round);
                    const FileSystemError written = PortalUtilsImpl::writeFileThrough(
                        file, [&data](QIODevice &device, QString *) { return device.write(data) == data.size(); });
                    if (written.code != FileSystemError::NoError || contents(file) != data)
                        failures[w] << QStringLiteral("%1: %2").arg(round).arg(written.message);
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (const QStringList &failed : failures)
            QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
        QVERIFY(leftovers(folder).isEmpty());
    }

    void writeBinaryFileFailures()
    {
        const QString lost = path(QStringLiteral("nowhere/file.txt"));
        const FileSystemError missing = m_utils.writeBinaryFile(lost, "x");
        QCOMPARE(missing.code, FileSystemError::DirectoryNotFound);
        QCOMPARE(missing.message, QStringLiteral("Parent directory of \"%1\" does not exist.").arg(lost));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("nowhere"))));

        // A directory in the way cannot be opened as a file; it stays as it was.
        const QString dir = path(QStringLiteral("inway"));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/child")));
        const FileSystemError blocked = m_utils.writeBinaryFile(dir, "x");
        QCOMPARE(blocked.code, FileSystemError::OpenFailed);
        QVERIFY(blocked.message.startsWith(QStringLiteral("Unable to open file \"%1\": ").arg(dir)));
        QVERIFY(QFileInfo(dir + QStringLiteral("/child")).isDir());
        QVERIFY(leftovers(m_dir.path()).isEmpty());

        // A device is written in place, and a full disk is named as such.
        const FileSystemError full = m_utils.writeBinaryFile(QStringLiteral("/dev/full"), "x");
        QCOMPARE(full.code, FileSystemError::WriteFailed);
        // The reason as the file device gives it: Qt's own text, which for
        // some errors stays English in any locale.
        QCOMPARE(full.message, QStringLiteral("Unable to write to file \"/dev/full\": %1")
                                   .arg(qt_error_string(ENOSPC)));
    }

    void copyRenameRemove()
    {
        const QString a = path(QStringLiteral("crr/a")), b = path(QStringLiteral("crr/b"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("crr"))));
        writeFile(a, "A");
        writeFile(b, "B");
        // Copy never overwrites, and an existing destination is reported first.
        QCOMPARE(m_utils.copyFile(a, b).code, FileSystemError::AlreadyExists);
        QCOMPARE(m_utils.copyFile(path(QStringLiteral("crr/none")), b).code, FileSystemError::AlreadyExists);
        QCOMPARE(m_utils.copyFile(a, path(QStringLiteral("crr/no/dir"))).code, FileSystemError::DirectoryNotFound);
        QCOMPARE(m_utils.copyFile(path(QStringLiteral("crr/none")), path(QStringLiteral("crr/c"))).code,
                 FileSystemError::NotFound);
        QCOMPARE(m_utils.copyFile(a, path(QStringLiteral("crr/c"))).code, FileSystemError::NoError);
        QCOMPARE(contents(path(QStringLiteral("crr/c"))), QByteArray("A"));
        QCOMPARE(contents(b), QByteArray("B"));

        QCOMPARE(m_utils.renameFile(a, b, false).code, FileSystemError::AlreadyExists);
        QCOMPARE(contents(a), QByteArray("A"));
        QCOMPARE(contents(b), QByteArray("B"));
        QCOMPARE(m_utils.renameFile(path(QStringLiteral("crr/none")), b, true).code, FileSystemError::NotFound);
        QCOMPARE(m_utils.renameFile(a, b, true).code, FileSystemError::NoError);
        QCOMPARE(contents(b), QByteArray("A"));
        QVERIFY(!QFileInfo::exists(a));

        const QString link = path(QStringLiteral("crr/dangling"));
        QVERIFY(QFile::link(path(QStringLiteral("crr/gone")), link));
        QCOMPARE(m_utils.removeFile(link).code, FileSystemError::NoError);
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(m_utils.removeFile(link).code, FileSystemError::NotFound);
        QCOMPARE(m_utils.removeFile(path(QStringLiteral("crr"))).code, FileSystemError::NotFound); // a directory
    }

    void directories()
    {
        const QString top = path(QStringLiteral("dirs"));
        QCOMPARE(m_utils.makeDirectory(top + QStringLiteral("/a/b")).code, FileSystemError::DirectoryNotFound);
        QCOMPARE(m_utils.makeDirectory(top).code, FileSystemError::NoError);
        QCOMPARE(m_utils.makeDirectory(top + QLatin1Char('/')).code, FileSystemError::AlreadyExists);
        QVERIFY(m_utils.mkdirp(top + QStringLiteral("/x/y/z")));
        QCOMPARE(m_utils.removeDirectory(top + QStringLiteral("/x")).code, FileSystemError::OtherError); // not empty
        QCOMPARE(m_utils.removeDirectory(top + QStringLiteral("/x/y/z")).code, FileSystemError::NoError);
        QCOMPARE(m_utils.removeDirectory(top + QStringLiteral("/x/y/z")).code, FileSystemError::DirectoryNotFound);
    }

    void readFileAndTemporaryFiles()
    {
        const QByteArray bytes("\xff\xfe\x00\x80 not text", 14);
        writeFile(path(QStringLiteral("bin")), bytes);
        const FileOperation binary = m_utils.readFile(path(QStringLiteral("bin")), false);
        QCOMPARE(binary.error.code, FileSystemError::NoError);
        QCOMPARE(binary.data.userType(), int(QMetaType::QByteArray));
        QCOMPARE(binary.data.toByteArray(), bytes);
        const FileOperation missing = m_utils.readFile(path(QStringLiteral("none")), true);
        QCOMPARE(missing.error.code, FileSystemError::NotFound);
        QVERIFY(!missing.data.isValid());
        const FileOperation directory = m_utils.readFile(m_dir.path(), true);
        QVERIFY(directory.error.code == FileSystemError::OpenFailed || directory.error.code == FileSystemError::NoError);

        const FileOperation temp = m_utils.createTempFile();
        QCOMPARE(temp.error.code, FileSystemError::NoError);
        const QString name = temp.data.toString();
        QVERIFY(QFileInfo(name).isFile());
        QCOMPARE(QFileInfo(name).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QFile::remove(name);
        const FileOperation suffixed = m_utils.createTempFile(path(QStringLiteral("plain-name")));
        QVERIFY(suffixed.data.toString().startsWith(path(QStringLiteral("plain-name."))));
        QVERIFY(QFileInfo(suffixed.data.toString()).isFile());
        const FileOperation failed = m_utils.createTempFile(path(QStringLiteral("no/dir/XXXXXX")));
        QCOMPARE(failed.error.code, FileSystemError::OpenFailed);
        QVERIFY(!failed.data.isValid());
    }

    void xmlScriptsAndCommands()
    {
        writeFile(path(QStringLiteral("doc.xml")), "<a><b x=\"1\">t</b></a>");
        QCOMPARE(m_utils.readXmlFile(path(QStringLiteral("doc.xml"))), QStringLiteral("<a>\n <b x=\"1\">t</b>\n</a>\n"));
        writeFile(path(QStringLiteral("bad.xml")), "<a><b></a>");
        QCOMPARE(m_utils.readXmlFile(path(QStringLiteral("bad.xml"))), QString());
        QCOMPARE(m_utils.readXmlFile(path(QStringLiteral("none.xml"))), QString());

        writeFile(path(QStringLiteral("script")), "#!/bin/sh\n");
        QVERIFY(m_utils.isScript(path(QStringLiteral("script"))));
        QVERIFY(!m_utils.isScript(path(QStringLiteral("doc.xml"))));

        QCOMPARE(m_utils.getCommandOutput(QStringLiteral("sh"),
                                          {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2")}, -1, false),
                 QStringLiteral("out\n"));
        QCOMPARE(m_utils.getCommandOutput(QStringLiteral("/nonexistent/program"), {}, 1000, true), QString());
        // The command must have printed before the wait ends: three seconds
        // leave a loaded machine room to start it.
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(m_utils.getCommandOutput(QStringLiteral("sh"),
                                          {QStringLiteral("-c"), QStringLiteral("echo early; exec sleep 30")}, 3000, true),
                 QStringLiteral("early\n"));
        QVERIFY(clock.elapsed() < 10000);
    }

    void searchForFile()
    {
        // /build/src/a/b.c is gone; D1 and D2 both hold b.c.
        const QString d1 = path(QStringLiteral("search/other/a")), d2 = path(QStringLiteral("search/src/a"));
        QVERIFY(QDir().mkpath(d1) && QDir().mkpath(d2));
        writeFile(d1 + QStringLiteral("/b.c"), "1");
        writeFile(d2 + QStringLiteral("/b.c"), "2");
        const QString debugPath = QStringLiteral("/build/src/a/b.c");
        QCOMPARE(m_utils.searchForFile(debugPath, {d1, d2}), d2 + QStringLiteral("/b.c"));
        QCOMPARE(m_utils.searchForFile(QStringLiteral("/build/x/a/b.c"), {d2, d1}), d2 + QStringLiteral("/b.c"));
        QCOMPARE(m_utils.searchForFile(QStringLiteral("/build/x/a/b.c"), {d1, d2}), d1 + QStringLiteral("/b.c"));
        QCOMPARE(m_utils.searchForFile(QString(), {d1}), QString());
        QCOMPARE(m_utils.searchForFile(QStringLiteral("/build/none.c"), {d1, d2}), QString());
        // An existing path is answered directly, cleaned.
        QCOMPARE(m_utils.searchForFile(d1 + QStringLiteral("/../a/./b.c"), {}), d1 + QStringLiteral("/b.c"));
    }

    void filesInDir()
    {
        const QString dir = path(QStringLiteral("files"));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/foo.d")));
        for (const char *name : {"foo.txt", "FOO.c", "foo.tar.gz", "food.c"})
            writeFile(dir + QLatin1Char('/') + QLatin1String(name), "x");
        QCOMPARE(m_utils.filesInDir(dir, QStringLiteral("Foo")),
                 QStringList({dir + QStringLiteral("/FOO.c"), dir + QStringLiteral("/foo.txt")}));
        QCOMPARE(m_utils.filesInDir(dir + QStringLiteral("/none"), QStringLiteral("foo")), QStringList());
    }

    void environmentAndHost()
    {
        qputenv("PORTAL_SERVICE_A", "alpha");
        qunsetenv("PORTAL_SERVICE_UNSET");
        const StringMap values = m_utils.getEnvironmentVariables(
            {QStringLiteral("PORTAL_SERVICE_A"), QStringLiteral("PORTAL_SERVICE_UNSET"), QStringLiteral("PORTAL_SERVICE_A")});
        QCOMPARE(values.size(), 2);
        QCOMPARE(values.value(QStringLiteral("PORTAL_SERVICE_A")), QStringLiteral("alpha"));
        QCOMPARE(values.value(QStringLiteral("PORTAL_SERVICE_UNSET"), QStringLiteral("?")), QString());

        QCOMPARE(m_utils.remoteDaemonPid(), int(::getpid()));
        QCOMPARE(m_utils.workingDirectory(), QDir::currentPath());
        qunsetenv("KYR_LOCALHOST");
        qunsetenv("ORQ_LOCALHOST");
        qunsetenv("MORVANE_LOCALHOST");
        qunsetenv("KYR_LOCALHOST_IPV6");
        qunsetenv("ORQ_LOCALHOST_IPV6");
        qunsetenv("MORVANE_LOCALHOST_IPV6");
        QCOMPARE(m_utils.getHostAddress(), QStringLiteral("127.0.0.1"));
        qputenv("KYR_LOCALHOST", "10.1.2.3");
        QCOMPARE(m_utils.getHostAddress(), QStringLiteral("10.1.2.3"));
        qunsetenv("KYR_LOCALHOST");
        QVERIFY(!m_utils.getSystemInfo().hostName().isEmpty());
    }

    void configAndSharedSubdirectories()
    {
        TestSupport::TemporaryHome home;
        const QString previous = ProductPaths::instance()->userConfigDirectory();
        const QString config = home.path() + QStringLiteral("/.cfg");
        ProductPaths::instance()->setUserConfigDirectory(config);
        QCOMPARE(m_utils.configDir(), config);
        QCOMPARE(m_utils.ensureConfigDirectorySubdir(QStringLiteral("a/b")), QString()); // no config dir yet
        QVERIFY(QDir().mkpath(config));
        QCOMPARE(m_utils.ensureConfigDirectorySubdir(QStringLiteral("a/b")), config + QStringLiteral("/a/b"));
        QVERIFY(QFileInfo(config + QStringLiteral("/a/b")).isDir());

        qputenv("PORTAL_SHARED_ROOT", home.path().toLocal8Bit());
        qputenv("PORTAL_SHARED_SUB", "team");
        QCOMPARE(m_utils.ensureSharedDirectorySubdir(QStringLiteral("%PORTAL_SHARED_ROOT%"), QStringLiteral("%PORTAL_SHARED_SUB%/x")),
                 home.path() + QStringLiteral("/team/x"));
        QCOMPARE(m_utils.ensureSharedDirectorySubdir(home.path() + QStringLiteral("/none"), QStringLiteral("x")), QString());
        // The default shared directory, "~", is the home directory here.
        QCOMPARE(m_utils.ensureSharedDirectorySubdir(QStringLiteral("~"), QStringLiteral(".morvane")),
                 home.path() + QStringLiteral("/.morvane"));
        QVERIFY(QFileInfo(home.path() + QStringLiteral("/.morvane")).isDir());
        QCOMPARE(m_utils.ensureSharedDirectorySubdir(QStringLiteral("~/team"), QStringLiteral("y")),
                 home.path() + QStringLiteral("/team/y"));

        ProductPaths::instance()->setUserConfigDirectory(QStringLiteral(".relative-cfg"));
        QCOMPARE(m_utils.configDir(), home.path() + QStringLiteral("/.relative-cfg"));
        ProductPaths::instance()->setUserConfigDirectory(previous);
    }

    void versionAndBuildTexts()
    {
        for (const char *prefix : {"KYR_", "ORQ_", "MORVANE_"})
            qunsetenv((QByteArray(prefix) + "VERBOSE_BUILD_INFO").constData());
        const QString tail = QStringLiteral(", ID %1, ReviewID %2, PatchID %3")
                                 .arg(QLatin1String(ProductInfo::commitId), QLatin1String(ProductInfo::reviewId),
                                      QLatin1String(ProductInfo::patchNumber));
        const QString version = m_utils.getVersion();
        QVERIFY2(version.endsWith(tail), qPrintable(version));
        QVERIFY(!version.startsWith(QLatin1String(", ")));
        const QString build = m_utils.getBuild();
        QVERIFY(build.endsWith(QStringLiteral(", %1").arg(QLatin1String(ProductInfo::buildTimestamp))));
        QVERIFY(!build.contains(QStringLiteral(", host ")));
        QVERIFY(build.contains(QLatin1String(ProductInfo::buildArchitecture)));
        // "Linux" is not named twice when a release starts the text.
        QVERIFY(build.count(QStringLiteral("Linux")) <= 1);

        qputenv("ORQ_VERBOSE_BUILD_INFO", "1");
        QCOMPARE(m_utils.getVersion(), version.left(version.size() - tail.size())
                                           + QStringLiteral(", %1").arg(QLatin1String(ProductInfo::revision)) + tail);
        QVERIFY(m_utils.getBuild().contains(QStringLiteral(", host %1,").arg(QLatin1String(ProductInfo::buildHost))));
        qputenv("KYR_VERBOSE_BUILD_INFO", "0"); // the first prefix that is set decides
        QCOMPARE(m_utils.getVersion(), version);
        qunsetenv("KYR_VERBOSE_BUILD_INFO");
        qunsetenv("ORQ_VERBOSE_BUILD_INFO");
    }

    void startupScripts()
    {
        TestSupport::TemporaryHome home;
        const QString previousInstall = ProductPaths::instance()->installationDirectory();
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/install")));
        ProductPaths::instance()->setInstallationDirectory(home.path() + QStringLiteral("/install"));
        // Nothing found: one empty element.
        QCOMPARE(m_utils.getStartupScripts(QString(), QString()), QStringList{QString()});
        writeFile(home.path() + QStringLiteral("/.kyrscriptrc"), "rc();");
        QCOMPARE(m_utils.getStartupScripts(QString(), QString()),
                 QStringList({QString(), home.path() + QStringLiteral("/.kyrscriptrc"), QStringLiteral("rc();")}));

        // The include directory is found upwards from the script.
        const QString root = home.path() + QStringLiteral("/tests");
        QVERIFY(QDir().mkpath(root + QStringLiteral("/include")) && QDir().mkpath(root + QStringLiteral("/deep/er")));
        writeFile(root + QStringLiteral("/include/common.js"), "common();");
        writeFile(root + QStringLiteral("/include/core.js"), "core();");
        const QString script = root + QStringLiteral("/deep/er/run.js");
        writeFile(script, "run();");
        const QStringList all = m_utils.getStartupScripts(script, QStringLiteral("go();"));
        QCOMPARE(all, QStringList({script, root + QStringLiteral("/include/core.js"), QStringLiteral("core();"),
                                   home.path() + QStringLiteral("/.kyrscriptrc"), QStringLiteral("rc();"),
                                   QStringLiteral("<command-line>"),
                                   QStringLiteral("include('%1');go();").arg(root + QStringLiteral("/include/common.js")),
                                   script, QStringLiteral("run();")}));
        // An unreadable script is left out with a warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not execute script file: \".*gone.js\"")));
        const QStringList missing = m_utils.getStartupScripts(root + QStringLiteral("/gone.js"), QString());
        QCOMPARE(missing.first(), QString());
        QCOMPARE(missing.size(), 5);
        if (!previousInstall.isEmpty())
            ProductPaths::instance()->setInstallationDirectory(previousInstall);
    }

    void pmuProbes()
    {
        TestSupport::TemporaryHome home;
        const QString previousConfig = ProductPaths::instance()->userConfigDirectory();
        const QString previousInstall = ProductPaths::instance()->installationDirectory();
        const QString config = home.path() + QStringLiteral("/cfg"), install = home.path() + QStringLiteral("/inst");
        ProductPaths::instance()->setUserConfigDirectory(config);
        const QString known = QStringLiteral("/orq/metrics/pmu-events/known-hosts");
        QVERIFY(QDir().mkpath(config + known) && QDir().mkpath(install + known));
        ProductPaths::instance()->setInstallationDirectory(install);
        writeFile(config + known + QStringLiteral("/Beta.host.json"),
                  R"({"Hostname": "beta", "Cpu ID": "GenuineIntel-6-55", "PerfEvents": [{"EventName": "e1", "Morvane/Category": "old"}, 7]})");
        writeFile(config + known + QStringLiteral("/alpha.json"), "{ not json");
        writeFile(config + known + QStringLiteral("/notes.txt"), "{}");
        writeFile(install + known + QStringLiteral("/gamma.json"), R"({"Hostname": "gamma"})");

        const PmuProbeResult result = m_utils.getPmuProbes();
        QCOMPARE(result.error, QString());
        QCOMPARE(result.targets.size(), 3);
        QCOMPARE(result.targets.at(0).probeFile, config + known + QStringLiteral("/alpha.json"));
        QCOMPARE(result.targets.at(0).hostName, QString());
        QVERIFY(result.targets.at(0).perfEvents.isEmpty());
        const PmuTargetCpu beta = result.targets.at(1);
        QCOMPARE(beta.hostName, QStringLiteral("beta"));
        QCOMPARE(beta.cpuId, QStringLiteral("GenuineIntel-6-55"));
        QCOMPARE(beta.perfEvents.size(), 2);
        QCOMPARE(beta.perfEvents.at(0).value(QStringLiteral("Morvane/Category")).toString(), QStringLiteral("Beta"));
        QCOMPARE(beta.perfEvents.at(0).value(QStringLiteral("EventName")).toString(), QStringLiteral("e1"));
        QCOMPARE(beta.perfEvents.at(1), (QVariantMap{{QStringLiteral("Morvane/Category"), QStringLiteral("Beta")}}));
        QCOMPARE(result.targets.at(2).hostName, QStringLiteral("gamma"));
        QCOMPARE(findPmuTargetCpu(result.targets, beta.probeFile), beta);
        QCOMPARE(findPmuTargetCpu(result.targets, QStringLiteral("none")), PmuTargetCpu());

        // The stream form reads back; a cut stream leaves the list empty.
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << result;
        }
        PmuProbeResult back;
        {
            QDataStream in(bytes);
            in >> back;
        }
        QCOMPARE(back, result);
        PmuProbeResult cut;
        cut.targets << PmuTargetCpu();
        {
            QDataStream in(bytes.left(bytes.size() / 2));
            in >> cut;
        }
        QVERIFY(cut.targets.isEmpty());
        ProductPaths::instance()->setUserConfigDirectory(previousConfig);
        if (!previousInstall.isEmpty())
            ProductPaths::instance()->setInstallationDirectory(previousInstall);
    }

    void metricDefinitionsTravelAsTheirMap()
    {
        registerMetricDefinitionsType();
        registerPmuProbeResultType();
        QVERIFY(QMetaType::type("MetricDefinitions") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("PmuProbeResult") != QMetaType::UnknownType);
        const QVariantMap empty = MetricDefinitions().toVariantMap();
        QCOMPARE(empty.value(QStringLiteral("indexForNewMetric")).toString(), QStringLiteral("0"));
        QCOMPARE(empty.value(QStringLiteral("mProcessorType")).toString(), QStringLiteral("Unknown"));
        QCOMPARE(empty.value(QStringLiteral("metrics")).toMap(), QVariantMap());

        QVariantMap map = empty;
        map.insert(QStringLiteral("metrics"), QVariantMap{{QStringLiteral("m1"), QVariantMap{{QStringLiteral("id"), 1}}}});
        map.insert(QStringLiteral("configs"), QVariantMap{{QStringLiteral("m1"), QByteArray("\x00\xff", 2).toBase64()}});
        const MetricDefinitions definitions = MetricDefinitions::fromVariantMap(map);
        // Through a QVariant with the registered stream form, as a portal carries it.
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << QVariant::fromValue(definitions);
        }
        QVariant back;
        {
            QDataStream in(bytes);
            in >> back;
        }
        QCOMPARE(back.value<MetricDefinitions>(), definitions);
        QByteArray direct;
        {
            QDataStream out(&direct, QIODevice::WriteOnly);
            out << definitions;
        }
        MetricDefinitions whole, other;
        {
            QDataStream in(direct);
            in >> whole;
        }
        QCOMPARE(whole, definitions);
        QDataStream cut(direct.left(direct.size() - 3));
        cut >> other; // a failed read leaves the value alone
        QCOMPARE(other, MetricDefinitions());
    }

    void debuggerTable()
    {
        DebuggersImpl debuggers;
        QCOMPARE(QByteArray(DebuggersImpl::staticMetaObject.className()), QByteArray("portal::internal::DebuggersImpl"));
        const QStringList friendly = debuggers.getFriendlyNames();
        QCOMPARE(friendly, QStringList({QStringLiteral("Automatic (recommended)"), QStringLiteral("GNU 10.0 (gdb-100)"),
                                        QStringLiteral("GNU 11.1 (gdb-111)"), QStringLiteral("GNU 12.1 (gdb-121)"),
                                        QStringLiteral("GNU 7.6.2 (gdb-762)"), QStringLiteral("GNU 8.2 (gdb-82)"),
                                        QStringLiteral("GNU default (gdb)"), QStringLiteral("GNU/AMD GDB for HIP (rocm-gdb)"),
                                        QStringLiteral("GNU/NVIDIA GDB for CUDA (cuda-gdb)")}));
        QCOMPARE(debuggers.getDebuggerNames(),
                 QStringList({QStringLiteral("default"), QStringLiteral("gdb-100"), QStringLiteral("gdb-111"),
                              QStringLiteral("gdb-121"), QStringLiteral("gdb-762"), QStringLiteral("gdb-82"),
                              QStringLiteral("gdb"), QStringLiteral("rocm-gdb"), QStringLiteral("cuda-gdb")}));
        QCOMPARE(debuggers.getFirstRealName(), QStringLiteral("default"));
        QCOMPARE(debuggers.getDebuggerName(QStringLiteral("GNU 8.2 (gdb-82)")), QStringLiteral("gdb-82"));
        QCOMPARE(debuggers.getDebuggerName(QStringLiteral("unknown")), QString());
        QCOMPARE(debuggers.getFriendlyNames().size(), 9); // the lookup left no trace
        QCOMPARE(debuggers.userDebuggerView().size(), 6);

        const QStringList reals{QStringLiteral("default"), QStringLiteral("gdb-100"), QStringLiteral("gdb-111"),
                                QStringLiteral("gdb-121"), QStringLiteral("gdb-82"), QStringLiteral("gdb")};
        for (int i = 0; i < reals.size(); ++i)
            QCOMPARE(debuggers.userDebuggerIndex(reals.at(i)), i);
        QCOMPARE(debuggers.userDebuggerIndex(QStringLiteral("gdb-762")), -1);
        QCOMPARE(debuggers.userDebuggerIndex(QStringLiteral("cuda-gdb")), -1);
        QCOMPARE(debuggers.userDebuggerIndex(QStringLiteral("lldb")), -1);
    }

    void debuggerAvailabilityFollowsSearchPath()
    {
        const QString bin = path(QStringLiteral("dbgbin"));
        QVERIFY(QDir().mkpath(bin));
        writeFile(bin + QStringLiteral("/gdb"), "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/gdb"), QFile::ReadOwner | QFile::ExeOwner));
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.toLocal8Bit());
        DebuggersImpl debuggers;
        const QList<bool> available = debuggers.userAvailabilityView();
        qputenv("PATH", oldPath);
        QCOMPARE(available, (QList<bool>{true, false, false, false, false, true}));
    }
};

CORVETH_TEST_SERVICES(TestPortalUtilsService, registerPortalServices();)
CORVETH_TEST_GUILESS_MAIN(TestPortalUtilsService)
#include "tst_portalutilsservice.moc"
