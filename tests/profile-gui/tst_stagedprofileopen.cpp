// A saved profile opened with no cluster by the staged program, as a user
// runs it: `corveth --tool=orq FILE` on an X server of its own (xvfbserver.h).
// Exploring has begun once the main window's title names the file; the
// screen is then grabbed and must not be blank, and the program prints no
// warnings on the way. A missing file leaves the title without it and shows
// the loader's message box.
//
// Each run starts the whole program on a real X server, so a case takes a
// few seconds.

#include "imagecolours.h"
#include "testprofiles.h"

#include "app/services.h"
#include "portal/portal.h"
#include "testmain.h"
#include "testsupport.h"
#include "xvfbserver.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TestSupport;

class TestStagedProfileOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void theStagedProgramExploresTheProfile_data();
    void theStagedProgramExploresTheProfile();
    void aMissingFileShowsTheLoadersMessage();

private:
    // The names of the X server's windows, one line each.
    QString windowTree() const;
    void startProgram(const QString &file);
    QString programWarnings();

    QTemporaryDir m_dir;
    QTemporaryDir m_home;
    XvfbServer m_server;
    QProcess m_program;
    QString m_display;
    QString m_authority;
    QString m_profiles[3];
};

void TestStagedProfileOpen::initTestCase()
{
    if (XvfbServer::program().isEmpty() || findProgram(QStringLiteral("xwininfo")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("Xvfb (Debian xvfb) and xwininfo (x11-utils)");
    QVERIFY(m_dir.isValid() && m_home.isValid());
    Portal::localPortal(true);
    QString error;
    QVERIFY2(TestProfiles::writeEachKind(m_dir.path(), m_profiles, &error), qPrintable(error));
    // One server for all the runs: each run's program is its only client
    // while it lives.
    QVERIFY2(m_server.start(QStringLiteral("1280x900x24"), &error), qPrintable(error));
    m_display = m_server.display();
    m_authority = m_server.authority();
}

void TestStagedProfileOpen::cleanupTestCase()
{
    m_server.stop();
}

void TestStagedProfileOpen::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.terminate();
        if (!m_program.waitForFinished(scaledTimeout(10000)))
            endProcess(m_program);
    }
}

QString TestStagedProfileOpen::windowTree() const
{
    QProcess tree;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XAUTHORITY"), m_authority);
    tree.setProcessEnvironment(env);
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), m_display, QStringLiteral("-root"),
                                            QStringLiteral("-tree")});
    tree.waitForFinished(scaledTimeout(10000));
    return QString::fromLocal8Bit(tree.readAllStandardOutput());
}

void TestStagedProfileOpen::startProgram(const QString &file)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("MORVANE_CONFIG_DIR"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("XAUTHORITY"), m_authority);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_program.setProcessEnvironment(env);
    m_program.setStandardInputFile(QProcess::nullDevice());
    m_program.start(QDir(stageDirectory()).filePath(QStringLiteral("bin/corveth")),
                    {QStringLiteral("--tool=orq"), file});
    QVERIFY(m_program.waitForStarted());
}

QString TestStagedProfileOpen::programWarnings()
{
    cleanup();
    return QString::fromLocal8Bit(m_program.readAllStandardError());
}

void TestStagedProfileOpen::theStagedProgramExploresTheProfile_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("CPU only") << int(TestProfiles::CpuOnly);
    QTest::newRow("GPU without kernels") << int(TestProfiles::GpuNoKernels);
    QTest::newRow("OpenMP regions") << int(TestProfiles::OpenMpRegions);
}

void TestStagedProfileOpen::theStagedProgramExploresTheProfile()
{
    QFETCH(int, kind);
    const QString file = m_profiles[kind];
    startProgram(file);
    const QString title = QStringLiteral("\"%1 - Tavik Orq - ").arg(file);
    QVERIFY2(waitUntil([this, &title] {
                 return windowTree().contains(title) || m_program.state() == QProcess::NotRunning;
             }),
             qPrintable(windowTree()));
    QVERIFY2(m_program.state() == QProcess::Running, qPrintable(QString::fromLocal8Bit(m_program.readAllStandardError())));

    // In the test's own folder: the test program's may not be writable.
    const QString image =
        m_dir.filePath(QStringLiteral("%1.png").arg(TestProfiles::kindName(TestProfiles::Kind(kind))));
    QFile::remove(image);
    // The title names the file as soon as exploring begins, while the window
    // still shows the loading page: grab until two grabs in a row agree. A
    // grab that keeps failing says why.
    QImage previous;
    QString failure;
    QVERIFY2(waitUntil([this, &image, &previous, &failure] {
                 QProcess grab;
                 QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                 env.insert(QStringLiteral("DISPLAY"), m_display);
                 env.insert(QStringLiteral("XAUTHORITY"), m_authority);
                 grab.setProcessEnvironment(env);
                 grab.setProcessChannelMode(QProcess::MergedChannels);
                 grab.start(QCoreApplication::applicationDirPath() + QStringLiteral("/screengrab"), {image});
                 if (!grab.waitForFinished(scaledTimeout(10000)) || grab.exitStatus() != QProcess::NormalExit
                     || grab.exitCode() != 0) {
                     failure = QStringLiteral("screengrab %1 failed (%2): %3")
                                   .arg(image, grab.errorString(), QString::fromLocal8Bit(grab.readAll()));
                     return false;
                 }
                 const QImage current(image);
                 failure = current.isNull() ? QStringLiteral("%1 is no image").arg(image)
                                            : QStringLiteral("the grabs of %1 kept changing").arg(image);
                 const bool settled = !current.isNull() && current == previous;
                 previous = current;
                 return settled;
             }),
             qPrintable(failure));
    QVERIFY2(ImageColours::count(previous, 20) >= 20, qPrintable(image));
    const QString warnings = programWarnings();
    QVERIFY2(!warnings.contains(QStringLiteral("QObject::")), qPrintable(warnings));
    QVERIFY2(!warnings.contains(QStringLiteral("QWidget::")), qPrintable(warnings));
}

void TestStagedProfileOpen::aMissingFileShowsTheLoadersMessage()
{
    const QString file = m_dir.filePath(QStringLiteral("missing.orq"));
    startProgram(file);
    // The message box over the main window carries the product's name.
    QVERIFY2(waitUntil([this] {
                 const QString tree = windowTree();
                 return tree.count(QStringLiteral("\"Tavik Orq\"")) >= 1 || m_program.state() == QProcess::NotRunning;
             }),
             qPrintable(windowTree()));
    QVERIFY2(m_program.state() == QProcess::Running, qPrintable(QString::fromLocal8Bit(m_program.readAllStandardError())));
    QVERIFY(!windowTree().contains(file));
    programWarnings();
}

CORVETH_TEST_SERVICES(TestStagedProfileOpen, registerProgramServices();)
CORVETH_TEST_MAIN(TestStagedProfileOpen)
#include "tst_stagedprofileopen.moc"
