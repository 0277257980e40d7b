// The backend tarball: its file list in a fake installation, and reuse of an
// archive that is still current.

#include "protocol/backendtarball.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

namespace {

bool setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

QStringList names(const Tar::TarEntryList &entries)
{
    QStringList result;
    for (const Tar::TarEntry &entry : entries)
        result.append(entry.name);
    return result;
}

const QStringList requiredFiles = {"libexec/corveth-treeserver", "libexec/gdb", "libexec/corveth-backend",
                                   "bin/corveth-client", "libexec/findarch"};
const QStringList optionalFiles = {"lib/environment", "libexec/udaserver"};
const QStringList runtimeLibraries = {"lib/libkyr-util.so", "lib/libQt5Xml.so.5", "lib/libQt5Network.so.5",
                                      "lib/libQt5Core.so.5"};

QString thrownBy(const std::function<void()> &call)
{
    try {
        call();
    } catch (const QString &message) {
        return message;
    }
    return QStringLiteral("<nothing thrown>");
}

} // namespace

class TestBackendTarball : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileListOfInstallation();
    void extraFilesAndPrefix();
    void missingFilePolicies();
    void dontSend();
    void danglingSymlink();
    void systemLibraryPaths();
    void reuseOfCurrentTarball_data();
    void reuseOfCurrentTarball();
    void archiverErrorIsThrown();

private:
    QString root() const { return QDir(m_dir->path() + "/inst").canonicalPath(); }
    // A non-canonical spelling: names must still come out relative to the root.
    QString installDirectory() const { return m_dir->path() + "/inst/../inst"; }

    std::unique_ptr<TestSupport::TemporaryHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestBackendTarball::init()
{
    m_home.reset(new TestSupport::TemporaryHome);
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QDir().mkpath(m_dir->path() + "/inst");
    for (const QString &file : requiredFiles + optionalFiles)
        QVERIFY(TestSupport::writeFile(root() + "/" + file, "x"));
}

void TestBackendTarball::cleanup()
{
    qunsetenv("KYR_DONT_SEND");
    qunsetenv("KYR_ALWAYS_CREATE_BACKEND_TARBALL");
    m_dir.reset();
    m_home.reset();
}

void TestBackendTarball::fileListOfInstallation()
{
    const Tar::TarEntryList entries = collectBackendFiles(false, nullptr, {}, installDirectory(), QString(), 1);
    // libexec/gdb is listed twice and shipped once, at its first place.
    QCOMPARE(names(entries), requiredFiles + optionalFiles + runtimeLibraries);
    for (const Tar::TarEntry &entry : entries) {
        QCOMPARE(entry.source, root() + "/" + entry.name);
        QVERIFY(entry.linkTarget.isEmpty());
    }

    const Tar::TarEntryList withSystem = collectBackendFiles(true, nullptr, {}, installDirectory(), QString(), 1);
    const QStringList systemLibraries = {"lib/libthread_db.so.1", "lib/libnss_files.so.2"};
    QCOMPARE(names(withSystem), requiredFiles + optionalFiles + systemLibraries + runtimeLibraries);
    QCOMPARE(withSystem.at(7).source, QString("/lib64/libthread_db.so.1"));
}

void TestBackendTarball::extraFilesAndPrefix()
{
    const QString systemFile = "/lib/x86_64-linux-gnu/libc.so.6";
    if (!QFileInfo::exists(systemFile))
        QSKIP("no system C library at the expected place");
    const QString outside = m_dir->path() + "/home/u/libbar.so";
    QVERIFY(TestSupport::writeFile(outside, "x"));
    QVERIFY(TestSupport::writeFile(root() + "/libexec/plugin.py", "x"));

    QTest::ignoreMessage(QtWarningMsg, qPrintable("Unexpected backend dependancy: " + outside));
    const Tar::TarEntryList entries = collectBackendFiles(
        false, nullptr, {systemFile, outside, root() + "/libexec/plugin.py"}, installDirectory(), "pfx", 1);
    QStringList expected = requiredFiles;
    expected << "lib/libc.so.6" << "lib/libbar.so" << "libexec/plugin.py";
    expected += optionalFiles + runtimeLibraries;
    for (QString &name : expected)
        name.prepend("pfx/");
    QCOMPARE(names(entries), expected);
    QCOMPARE(entries.at(5).source, systemFile);
    QCOMPARE(entries.at(6).source, outside);
}

void TestBackendTarball::missingFilePolicies()
{
    QVERIFY(QFile::remove(root() + "/libexec/findarch"));
    QCOMPARE(thrownBy([&] { collectBackendFiles(false, nullptr, {}, installDirectory(), QString(), 1); }),
             QString("Required file '%1/libexec/findarch' does not exist").arg(root()));
    // The extra files are required too.
    QVERIFY(TestSupport::writeFile(root() + "/libexec/findarch", "x"));
    const QString absent = m_dir->path() + "/absent.so";
    QCOMPARE(thrownBy([&] { collectBackendFiles(false, nullptr, {absent}, installDirectory(), QString(), 1); }),
             QString("Required file '%1' does not exist").arg(absent));

    QVERIFY(QFile::remove(root() + "/libexec/findarch"));
    QVERIFY(QFile::remove(root() + "/libexec/udaserver"));
    const Tar::TarEntryList entries = collectBackendFiles(false, nullptr, {absent}, installDirectory(), QString(), 0);
    QCOMPARE(names(entries), requiredFiles.mid(0, 4) + QStringList{"lib/environment"} + runtimeLibraries);

    for (int policy : {2, -1})
        QCOMPARE(thrownBy([&] { collectBackendFiles(false, nullptr, {}, installDirectory(), QString(), policy); }),
                 QString("Invalid value '%1' for missingFilePolicy").arg(policy));
    // Through the builder as well, before anything is written.
    const QString tarball = m_dir->path() + "/out.tar";
    QCOMPARE(thrownBy([&] { createBackendTarball(tarball, false, nullptr, {}, installDirectory(), true, 2); }),
             QString("Invalid value '2' for missingFilePolicy"));
    QVERIFY(!QFileInfo::exists(tarball));
}

void TestBackendTarball::dontSend()
{
    qputenv("KYR_DONT_SEND", (root() + "/libexec/udaserver,/nowhere,").toLocal8Bit());
    QStringList expected = requiredFiles + QStringList{"lib/environment"} + runtimeLibraries;
    QCOMPARE(names(collectBackendFiles(false, nullptr, {}, installDirectory(), QString(), 1)), expected);

    qputenv("KYR_DONT_SEND", "/nowhere");
    QCOMPARE(names(collectBackendFiles(false, nullptr, {}, installDirectory(), QString(), 1)),
             requiredFiles + optionalFiles + runtimeLibraries);
}

void TestBackendTarball::danglingSymlink()
{
    const QString gdb = root() + "/libexec/gdb";
    QVERIFY(QFile::remove(gdb));
    QVERIFY(QFile::link("/bin/true", gdb));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QString("Dangling symlink in backend tarball: %1 => /bin/true").arg(gdb)));
    const Tar::TarEntryList entries = collectBackendFiles(false, nullptr, {}, installDirectory(), QString(), 1);
    // Shipped all the same.
    QCOMPARE(entries.at(1).name, QString("libexec/gdb"));
}

void TestBackendTarball::systemLibraryPaths()
{
    QVERIFY(isSystemLibraryPath("/usr/lib64/libfoo.so", "/opt/inst"));
    QVERIFY(isSystemLibraryPath("/lib/libm.so.6", "/opt/inst"));
    QVERIFY(!isSystemLibraryPath("/opt/inst/lib/libkyr-util.so", "/opt/inst"));
    QVERIFY(isSystemLibraryPath("/opt/other/lib/x.so", "/opt/inst"));
    QVERIFY(!isSystemLibraryPath("/home/u/libbar.so", "/opt/inst"));
    QVERIFY(!isSystemLibraryPath("/Lib/libm.so", "/opt/inst"));
    QVERIFY(!isSystemLibraryPath("/usr/lib", "/opt/inst"));
    QCOMPARE(backendRuntimeLibraries("/i/lib"),
             (QStringList{"/i/lib/libkyr-util.so", "/i/lib/libQt5Xml.so.5", "/i/lib/libQt5Network.so.5",
                          "/i/lib/libQt5Core.so.5"}));
}

void TestBackendTarball::reuseOfCurrentTarball_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("kept");
    QTest::newRow("current") << "" << true;
    QTest::newRow("switch set, even empty") << "always" << false;
    QTest::newRow("one source as new") << "source" << false;
    QTest::newRow("empty archive") << "empty" << false;
    QTest::newRow("written yesterday") << "yesterday" << false;
}

void TestBackendTarball::reuseOfCurrentTarball()
{
    QFETCH(QString, change);
    QFETCH(bool, kept);
    const QString tarProgram = TestSupport::findProgram("tar");
    if (tarProgram.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("tar is not installed");

    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime earlier = now.addDays(-2);
    for (const QString &file : requiredFiles + optionalFiles)
        QVERIFY(setModified(root() + "/" + file, earlier));

    // An archive made earlier with the real tar.
    const QString tarball = m_dir->path() + "/backend.tar.gz";
    QProcess tar;
    tar.start(tarProgram, {"-czf", tarball, "-C", root(), "libexec", "bin"});
    QVERIFY(tar.waitForFinished(10000));
    QCOMPARE(tar.exitCode(), 0);

    if (change == "always")
        qputenv("KYR_ALWAYS_CREATE_BACKEND_TARBALL", "");
    else if (change == "source")
        QVERIFY(setModified(root() + "/libexec/corveth-backend", QFileInfo(tarball).lastModified()));
    else if (change == "empty")
        QVERIFY(QFile(tarball).resize(0));
    else if (change == "yesterday")
        QVERIFY(setModified(tarball, now.addDays(-1)));
    const QDateTime before = QFileInfo(tarball).lastModified();

    const QString thrown = thrownBy([&] {
        QVERIFY(createBackendTarball(tarball, false, nullptr, {}, installDirectory(), true, 1));
    });
    if (kept) {
        QCOMPARE(thrown, QString("<nothing thrown>"));
        QCOMPARE(QFileInfo(tarball).lastModified(), before);
        QProcess list;
        list.start(tarProgram, {"-tzf", tarball});
        QVERIFY(list.waitForFinished(10000));
        QCOMPARE(list.exitCode(), 0);
        const QString listing = QString::fromLocal8Bit(list.readAllStandardOutput());
        QVERIFY2(listing.contains("libexec/corveth-backend"), qPrintable(listing));
        QVERIFY(listing.contains("bin/corveth-client"));
    } else {
        // This build's archiver cannot write archives: the stale file is
        // removed and the failure reaches the caller.
        QVERIFY(thrown != QString("<nothing thrown>"));
        QVERIFY(!thrown.isEmpty());
        QVERIFY(!QFileInfo::exists(tarball));
    }
}

void TestBackendTarball::archiverErrorIsThrown()
{
    // The file below would otherwise count as a current archive.
    qputenv("KYR_ALWAYS_CREATE_BACKEND_TARBALL", "1");
    Tar archiver;
    emit archiver.error("No space left on device");
    const QString tarball = m_dir->path() + "/backend.tar";
    QVERIFY(TestSupport::writeFile(tarball, "half written"));
    QCOMPARE(thrownBy([&] { createBackendTarball(tarball, true, &archiver, {}, installDirectory(), false, 1); }),
             QString("No space left on device"));
    QVERIFY(!QFileInfo::exists(tarball));

    // A cancelled archiver fails the same way and says it was cancelled.
    Tar cancelled;
    QSignalSpy spy(&cancelled, &Tar::cancelled);
    cancelled.cancel();
    QVERIFY(!thrownBy([&] { createBackendTarball(tarball, false, &cancelled, {}, installDirectory(), true, 0); })
                 .isEmpty());
    QVERIFY(spy.count() >= 1);
}

CORVETH_TEST_GUILESS_MAIN(TestBackendTarball)
#include "tst_backendtarball.moc"
