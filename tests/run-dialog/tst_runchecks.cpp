// The checks of the debugger's run dialog when Run is pressed, over the
// local portal with programs made by the test: an OpenMP program and a
// plain one built with g++ and probed with the real symbol listing, a shell
// script (never probed), a file that is not executable, a directory and a
// missing path. Every question is answered through the dialog's message
// function, never through whatever widget is active.

#include "app/services.h"
#include "common/argumentsplit.h"
#include "common/envswitches.h"
#include "common/syscalls.h"
#include "config/kyrconfig.h"
#include "config/recentlyuseditemsmodel.h"
#include "debugger/gui/sessiondialogs/kyrrundialog.h"
#include "gui/frontendapplicationproperties.h"
#include "gui/maingui.h"
#include "libs/util-gui/detailswidget.h"
#include "portal/applicationpropertiesprobe.h"
#include "portal/portal.h"
#include "sampletool.h"
#include "testmain.h"
#include "testportal.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const QByteArray &name, const QByteArray &value) : m_name(name)
    {
        if (!name.isEmpty())
            sc_setenv(name.constData(), value.constData(), 1);
    }
    ~ScopedEnv()
    {
        if (!m_name.isEmpty())
            sc_unsetenv(m_name.constData());
    }

private:
    QByteArray m_name;
};

} // namespace

class TestRunChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checks_data();
    void checks();
    void memoryDebuggingLinkage_data();
    void memoryDebuggingLinkage();
    void launcherArguments_data();
    void launcherArguments();
    void runWithoutConnectionClearsBusy();

private:
    bool build(const QString &name, const QByteArray &source, const QStringList &flags);
    // Presses Run and lets the queued checks run.
    void pressRun();

    std::unique_ptr<TemporaryHome> m_home;
    QTemporaryDir m_dir;
    SampleTool m_tool{QStringLiteral("kyr")};
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<KyrRunDialog> m_dialog;
    QList<KyrRun::MessageRequest> m_asked;
    QList<int> m_answers;
};

bool TestRunChecks::build(const QString &name, const QByteArray &source, const QStringList &flags)
{
    const QString sourcePath = m_dir.filePath(name + QStringLiteral(".cpp"));
    if (!writeFile(sourcePath, source))
        return false;
    QProcess compiler;
    compiler.setProcessChannelMode(QProcess::MergedChannels);
    compiler.start(findProgram(QStringLiteral("g++")),
                   flags + QStringList{QStringLiteral("-o"), m_dir.filePath(name), sourcePath});
    if (!compiler.waitForFinished(120000) || compiler.exitCode() != 0) {
        qWarning("%s", compiler.readAll().constData());
        return false;
    }
    return true;
}

void TestRunChecks::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_dir.isValid());
    QVERIFY(Portal::instance());
    m_tool.asDebugger();
    MorvaneTool::setCurrent(&m_tool);
    // A safety net for a loaded machine, not a budget.
    ApplicationPropertiesProbe::setReadBudget(120000);
    if (findProgram(QStringLiteral("g++")).isEmpty() || findProgram(QStringLiteral("nm")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("g++ and nm (g++, binutils) are needed to build and list the probed programs");
    QVERIFY(build(QStringLiteral("omp"), "#include <omp.h>\nint main() { return omp_get_max_threads() > 0 ? 0 : 1; }\n",
                  {QStringLiteral("-fopenmp")}));
    QVERIFY(build(QStringLiteral("plain"), "int main() { return 0; }\n", {}));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("job.sh")), "#!/bin/sh\necho job\n"));
    QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("job.sh")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("notes.txt")), "not a program\n"));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
}

void TestRunChecks::init()
{
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.conf"),
                                           m_home->path() + QStringLiteral("/user.conf"));
    m_config->setMPIEnabled(false);
    m_dialog = std::make_unique<KyrRunDialog>(nullptr, nullptr);
    m_asked.clear();
    m_answers.clear();
    m_dialog->setMessageFunction([this](const KyrRun::MessageRequest &request) {
        m_asked << request;
        return m_answers.isEmpty() ? int(QMessageBox::No) : m_answers.takeFirst();
    });
}

void TestRunChecks::cleanup()
{
    m_dialog.reset();
    m_config.reset();
}

void TestRunChecks::pressRun()
{
    m_dialog->runClicked0();
    QVERIFY(m_dialog->isBusy());
    QCoreApplication::sendPostedEvents(m_dialog.get(), QEvent::MetaCall);
}

// Each row: the program, the sections checked, a switch, the answers
// given, and a piece of each question expected in order.
void TestRunChecks::checks_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("openmp");
    QTest::addColumn<QByteArray>("switchName");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("runs");

    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const QString notOpenMP = QStringLiteral("does not appear to be an OpenMP program");
    const QString script = QStringLiteral("looks like a script rather than a binary executable");
    const QString missing = QStringLiteral("does not exist on this machine");

    QTest::newRow("OpenMP program, OpenMP on") << "omp" << true << QByteArray() << QList<int>() << QStringList() << true;
    QTest::newRow("plain program, OpenMP off") << "plain" << false << QByteArray() << QList<int>() << QStringList()
                                               << true;
    QTest::newRow("plain program, OpenMP on, yes") << "plain" << true << QByteArray() << QList<int>{yes}
                                                   << QStringList{notOpenMP} << true;
    QTest::newRow("plain program, OpenMP on, no") << "plain" << true << QByteArray() << QList<int>{no}
                                                  << QStringList{notOpenMP} << false;
    QTest::newRow("plain program, OMP_NUM_THREADS set") << "plain" << true << QByteArray("OMP_NUM_THREADS")
                                                        << QList<int>() << QStringList() << true;
    // The script is never probed, so the OpenMP question does not follow.
    QTest::newRow("script, yes") << "job.sh" << true << QByteArray() << QList<int>{yes} << QStringList{script} << true;
    QTest::newRow("script, no") << "job.sh" << true << QByteArray() << QList<int>{no} << QStringList{script} << false;
    QTest::newRow("not executable, yes") << "notes.txt" << false << QByteArray() << QList<int>{yes}
                                         << QStringList{QStringLiteral("is not executable on this machine")} << true;
    QTest::newRow("directory, no") << "folder" << false << QByteArray() << QList<int>{no}
                                   << QStringList{QStringLiteral("is a directory on this machine")} << false;
    QTest::newRow("missing, yes") << "missing" << false << QByteArray() << QList<int>{yes} << QStringList{missing}
                                  << true;
    QTest::newRow("missing, no") << "missing" << false << QByteArray() << QList<int>{no} << QStringList{missing}
                                 << false;
    QTest::newRow("warnings off: missing") << "missing" << true << QByteArray("KYR_NO_RUN_WARNINGS") << QList<int>()
                                           << QStringList() << true;
    QTest::newRow("warnings off: plain program, OpenMP on") << "plain" << true << QByteArray("KYR_NO_RUN_WARNINGS")
                                                            << QList<int>() << QStringList() << true;
    QTest::newRow("OpenMP detection off") << "plain" << true << QByteArray("MORVANE_NO_OPENMP_AUTODETECT")
                                          << QList<int>() << QStringList() << true;
}

void TestRunChecks::checks()
{
    QFETCH(QString, program);
    QFETCH(bool, openmp);
    QFETCH(QByteArray, switchName);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, questions);
    QFETCH(bool, runs);
    const ScopedEnv env(switchName, "4");

    const QString path = m_dir.filePath(program);
    m_config->setApplicationPath(path);
    m_config->setArguments(QStringLiteral("--size 3"));
    m_config->setOpenMPEnabled(openmp);
    m_config->setNumOpenMPThreads(2);
    m_dialog->readConfig();
    auto *openmpSection = m_dialog->findChild<DetailsWidget *>(QStringLiteral("openmpDetailsWidget"));
    QVERIFY(openmpSection);
    QCOMPARE(openmpSection->isChecked(), openmp);
    const QStringList recentBefore = m_config->recentExecutablesModel()->stringList();
    m_config->setOpenMPEnabled(!openmp); // the dialog writes it back only on a run

    QSignalSpy run(m_dialog.get(), &KyrRun::run);
    m_answers = answers;
    pressRun();

    QCOMPARE(m_asked.size(), questions.size());
    for (int i = 0; i < questions.size(); ++i) {
        const KyrRun::MessageRequest &asked = m_asked.at(i);
        QVERIFY2(asked.text.contains(questions.at(i)), qPrintable(asked.text));
        QCOMPARE(asked.title, m_tool.productName());
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(asked.defaultButton, QMessageBox::No);
        QCOMPARE(asked.escapeButton, QMessageBox::No);
    }
    QCOMPARE(run.count(), runs ? 1 : 0);
    QVERIFY(!QApplication::overrideCursor());
    if (runs) {
        // The run writes the dialog back; the busy state lasts until the
        // session start sets the running state.
        QCOMPARE(m_config->openMPEnabled(), openmp);
        QCOMPARE(m_config->recentExecutablesModel()->stringList().value(0), path);
        QCOMPARE(m_config->recentArgumentsModel()->stringList().value(0), QStringLiteral("--size 3"));
        QVERIFY(m_dialog->isBusy());
    } else {
        // A refusal leaves the configuration as it was and Run usable.
        QCOMPARE(m_config->openMPEnabled(), !openmp);
        QCOMPARE(m_config->recentExecutablesModel()->stringList(), recentBefore);
        QVERIFY(!m_dialog->isBusy());
        QVERIFY(m_dialog->findChild<QPushButton *>(QStringLiteral("runButton"))->isEnabled());
    }
}

// The memory-debugging section against an unlinked program without a
// preload: refused with a message that offers Help, unless the warnings
// are off.
void TestRunChecks::memoryDebuggingLinkage_data()
{
    QTest::addColumn<QByteArray>("switchName");
    QTest::addColumn<bool>("refused");
    QTest::newRow("warnings on") << QByteArray() << true;
    QTest::newRow("warnings off") << QByteArray("ORQ_NO_RUN_WARNINGS") << false;
    QTest::newRow("memory debugging detection off") << QByteArray("KYR_NO_MEMDEBUG_AUTODETECT") << false;
}

void TestRunChecks::memoryDebuggingLinkage()
{
    QFETCH(QByteArray, switchName);
    QFETCH(bool, refused);
    const ScopedEnv env(switchName, "yes");
    m_config->setApplicationPath(m_dir.filePath(QStringLiteral("plain")));
    m_config->setMemoryDebuggingEnabled(true);
    m_config->setMemoryDebuggingPreload(QString());
    m_dialog->readConfig();
    QSignalSpy run(m_dialog.get(), &KyrRun::run);
    QSignalSpy help(m_dialog.get(), &KyrRun::launchAssistant);
    m_answers = {QMessageBox::Help};
    pressRun();
    QCOMPARE(run.count(), refused ? 0 : 1);
    QCOMPARE(m_asked.size(), refused ? 1 : 0);
    if (refused) {
        QVERIFY(m_asked.at(0).text.contains(QLatin1String("does not appear to be linked with the Kyr memory")));
        QVERIFY(m_asked.at(0).text.contains(QLatin1String("<tt>plain</tt>")));
        QCOMPARE(m_asked.at(0).buttons, QMessageBox::Ok | QMessageBox::Help);
        QCOMPARE(help.count(), 1);
        QCOMPARE(help.at(0).at(0).toString(),
                 QStringLiteral("kyr/memory_debugging_kyr/memory_debugging_options.html#memory-debugging-options"));
        QVERIFY(!m_dialog->isBusy());
    }
}

// With MPI checked: the probed program that uses no MPI, then the launcher
// argument problems, all in one question.
void TestRunChecks::launcherArguments_data()
{
    QTest::addColumn<QString>("launcherArguments");
    QTest::addColumn<QString>("programArguments");
    QTest::addColumn<QStringList>("paragraphs");

    const QString count = QStringLiteral("box should not specify the number of processes");
    const QString launcher = QStringLiteral("should not contain the path to <tt>srun</tt>");
    const QString redirection = QStringLiteral("should not contain redirection symbols");
    QTest::newRow("clean") << "--bind-to core" << "" << QStringList();
    QTest::newRow("process count") << "-np 4" << "" << QStringList{count};
    QTest::newRow("launcher and redirection") << "/opt/bin/srun --x < in" << ""
                                              << QStringList{launcher, redirection};
    QTest::newRow("redirected arguments") << "" << "> out" << QStringList{QStringLiteral("<i>Arguments</i> box should not contain redirection")};
}

void TestRunChecks::launcherArguments()
{
    QFETCH(QString, launcherArguments);
    QFETCH(QString, programArguments);
    QFETCH(QStringList, paragraphs);
    m_config->setMPIName(QStringLiteral("openmpi"));
    QVERIFY(m_config->mpiVersionInfo().isMpi());
    // The dialog offers MPI once it has heard of the implementation.
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->isMpiAvailable(), 10000);
    m_config->setMPIEnabled(true);
    m_config->setMpiArguments(splitArguments(launcherArguments));
    m_config->setApplicationPath(m_dir.filePath(QStringLiteral("plain")));
    m_config->setArguments(programArguments);
    m_dialog->readConfig();
    QVERIFY(m_dialog->isMpiChecked());
    QSignalSpy run(m_dialog.get(), &KyrRun::run);
    m_answers = {QMessageBox::Yes, QMessageBox::Yes};
    pressRun();
    QCOMPARE(run.count(), 1);
    QCOMPARE(m_asked.size(), paragraphs.isEmpty() ? 1 : 2);
    QVERIFY2(m_asked.at(0).text.contains(QLatin1String("does not appear to be an MPI program")),
             qPrintable(m_asked.at(0).text));
    if (paragraphs.isEmpty())
        return;
    const QString problems = m_asked.at(1).text;
    QCOMPARE(problems.count(QLatin1Char('\n')), paragraphs.size() - 1);
    for (const QString &paragraph : paragraphs)
        QVERIFY2(problems.contains(paragraph), qPrintable(problems));
    QVERIFY(problems.endsWith(QLatin1String("<p>Do you want to start anyway?</p>")));
}

// Pressed while the portal's connection is down, Run becomes usable again
// and the user is told why nothing started.
void TestRunChecks::runWithoutConnectionClearsBusy()
{
    TestPortal down;
    down.loseConnection();
    Portal::setRemotePortal(&down, false);
    m_config->setApplicationPath(m_dir.filePath(QStringLiteral("omp")));
    QSignalSpy run(m_dialog.get(), &KyrRun::run);
    m_dialog->runClicked0();
    QCoreApplication::sendPostedEvents(m_dialog.get(), QEvent::MetaCall);
    Portal::setRemotePortal(nullptr, false);
    QCOMPARE(run.count(), 0);
    QVERIFY(!m_dialog->isBusy());
    QCOMPARE(m_asked.size(), 1);
    QVERIFY2(m_asked.at(0).text.contains(QLatin1String("connection")), qPrintable(m_asked.at(0).text));
}

CORVETH_TEST_SERVICES(TestRunChecks, registerProgramServices();)
CORVETH_TEST_MAIN(TestRunChecks)
#include "tst_runchecks.moc"
