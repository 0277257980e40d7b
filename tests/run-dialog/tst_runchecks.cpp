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
#include "debugger/gui/sessiondialogs/templatedialog.h"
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
    // An empty name makes the object do nothing, so a data row that needs no switch can pass an
    // empty QByteArray and the test can still create its ScopedEnv unconditionally.
    ScopedEnv(const QByteArray &name, const QByteArray &value) : m_name(name)
    {
        if (!name.isEmpty())
            sc_setenv(name.constData(), value.constData(), 1);
    }
    // The variable is removed here, not put back to an earlier value, so the rows that follow
    // start with it unset.
    ~ScopedEnv()
    {
        if (!m_name.isEmpty())
            sc_unsetenv(m_name.constData());
    }

private:
    // Kept for the destructor; empty means that nothing was set and nothing is to be removed.
    QByteArray m_name;
};

} // namespace

// The sample programs are built once and stay in m_dir for the whole run, while the configuration
// and the dialog are made anew for each data row. The dialog's questions end up in m_asked and are
// answered from m_answers, so a test fills m_answers, presses Run, and then compares what was
// asked, whether run was emitted and what the configuration holds.
class TestRunChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added, with init() before and cleanup() after each of those runs.
    void checks_data();
    void checks();
    void memoryDebuggingLinkage_data();
    void memoryDebuggingLinkage();
    void launcherArguments_data();
    void launcherArguments();
    void runWithoutConnectionClearsBusy();
    void programChangeDetects_data();
    void programChangeDetects();
    void gpuQuestions_data();
    void gpuQuestions();
    void queueTemplate_data();
    void queueTemplate();

private:
    // Writes the source to name.cpp in m_dir and compiles it to a program called name beside it.
    // Returns false if the file can't be written or the compiler fails or takes too long.
    bool build(const QString &name, const QByteArray &source, const QStringList &flags);
    // Presses Run and lets the queued checks run.
    void pressRun();

    std::unique_ptr<TemporaryHome> m_home;
    QTemporaryDir m_dir;
    // MorvaneTool::setCurrent() is given the address of this member, so it has to live as long as
    // the dialogs. It is declared before m_dialog, which is therefore destroyed first.
    SampleTool m_tool{QStringLiteral("kyr")};
    std::unique_ptr<KyrConfig> m_config;
    // Declared after m_config so that, even without cleanup(), the dialog would be destroyed
    // before the configuration it reads and writes.
    std::unique_ptr<KyrRunDialog> m_dialog;
    // The requests in the order they were asked. Tests compare the size before they index it,
    // because at() on a missing entry would assert.
    QList<KyrRun::MessageRequest> m_asked;
    // Taken from the front, one for each question. When the list is empty the answer is No.
    QList<int> m_answers;
};

bool TestRunChecks::build(const QString &name, const QByteArray &source, const QStringList &flags)
{
    const QString sourcePath = m_dir.filePath(name + QStringLiteral(".cpp"));
    if (!writeFile(sourcePath, source))
        return false;
    QProcess compiler;
    // Standard error is merged in so that readAll() below also returns the compiler's diagnostics,
    // which would otherwise be missing from the test log.
    compiler.setProcessChannelMode(QProcess::MergedChannels);
    compiler.start(findProgram(QStringLiteral("g++")),
                   flags + QStringList{QStringLiteral("-o"), m_dir.filePath(name), sourcePath});
    // waitForFinished() also returns false when the compiler could not be started or is still
    // running after two minutes, so the exit code is looked at only for a process that has ended.
    if (!compiler.waitForFinished(120000) || compiler.exitCode() != 0) {
        qWarning("%s", compiler.readAll().constData());
        return false;
    }
    return true;
}

void TestRunChecks::initTestCase()
{
    // Made before the first init(), which puts both configuration files inside this directory and
    // so keeps the tests away from the user's own settings.
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_dir.isValid());
    QVERIFY(Portal::instance());
    m_tool.asDebugger();
    MorvaneTool::setCurrent(&m_tool);
    // A safety net for a loaded machine, not a budget.
    ApplicationPropertiesProbe::setReadBudget(120000);
    if (findProgram(QStringLiteral("g++")).isEmpty() || findProgram(QStringLiteral("nm")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("g++ and nm (g++, binutils) are needed to build and list the probed programs");
    // The program calls an OpenMP function because the probe goes by the symbol listing: an empty
    // main built with -fopenmp would have no such call to leave a symbol behind.
    QVERIFY(build(QStringLiteral("omp"), "#include <omp.h>\nint main() { return omp_get_max_threads() > 0 ? 0 : 1; }\n",
                  {QStringLiteral("-fopenmp")}));
    QVERIFY(build(QStringLiteral("plain"), "int main() { return 0; }\n", {}));
    // Programs whose symbols say which model they use, as the probe reads
    // them.
    const struct {
        // Used as the file name of the program too, so the rows of the data functions refer to
        // these programs by the same words.
        const char *name;
        // A QByteArray rather than a plain pointer, so that the pieces of source text below can be
        // joined with the plus operator.
        QByteArray symbols;
    } models[] = {
        {"cuda", "void cudaLaunchKernel() {}\n"},
        {"rocm", "void hipLaunchKernel() {}\n"},
        {"both", "void cudaLaunchKernel() {}\nvoid hipLaunchKernel() {}\n"},
        {"mpi", "void MPI_Init() {}\n"},
        {"memlinked", "void dmalloc_malloc() {}\n"},
        {"mynumactl", ""},
    };
    // The extern "C" block keeps the symbol names as written. Without it the compiler would mangle
    // them, for example cudaLaunchKernel into _Z16cudaLaunchKernelv, and the listing would not
    // show the plain name. For mynumactl the block is simply empty.
    for (const auto &model : models)
        QVERIFY(build(QLatin1String(model.name),
                      "extern \"C\" {\n" + model.symbols + "}\nint main() { return 0; }\n", {}));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("job.sh")), "#!/bin/sh\necho job\n"));
    // The script needs the execute permission to get as far as the question about scripts. The
    // text file written next is left without it, which is what leads to the question about files
    // that are not executable.
    QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("job.sh")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("notes.txt")), "not a program\n"));
    // A directory for the row that chooses one. The name "missing", used by other rows, is
    // deliberately not created anywhere in m_dir.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
}

void TestRunChecks::init()
{
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.conf"),
                                           m_home->path() + QStringLiteral("/user.conf"));
    // MPI starts switched off, so its questions stay out of tests about other sections. The
    // launcher argument test switches it on again once the dialog reports MPI as available.
    m_config->setMPIEnabled(false);
    // Made after the configuration and destroyed before it in cleanup(), because readConfig()
    // reads from the configuration and an accepted run writes back to it.
    m_dialog = std::make_unique<KyrRunDialog>(nullptr, nullptr);
    m_asked.clear();
    m_answers.clear();
    // Stands in for the message box, so no modal window waits for a user. A question that a test
    // did not plan for is answered No and is still recorded, which makes the comparison of the
    // number of questions fail instead of letting it pass unseen.
    m_dialog->setMessageFunction([this](const KyrRun::MessageRequest &request) {
        m_asked << request;
        return m_answers.isEmpty() ? int(QMessageBox::No) : m_answers.takeFirst();
    });
}

void TestRunChecks::cleanup()
{
    // The dialog goes first, while the configuration it works on still exists.
    m_dialog.reset();
    m_config.reset();
}

void TestRunChecks::pressRun()
{
    // This marks the dialog busy at once but leaves the checks to a queued call, which is why the
    // busy state can be verified before any question has been asked.
    m_dialog->runClicked0();
    QVERIFY(m_dialog->isBusy());
    // Delivers just the queued calls addressed to the dialog, at once and without running the
    // event loop. When this returns, the checks are over and the tests can look at their results.
    // Note that a failed QVERIFY above leaves only this helper: the calling test carries on, with
    // the checks still waiting in the queue.
    QCoreApplication::sendPostedEvents(m_dialog.get(), QEvent::MetaCall);
}

// Each row: the program, the sections checked, a switch, the answers
// given, and a piece of each question expected in order.
void TestRunChecks::checks_data()
{
    // QFETCH finds a column by its name and requires the same type, so a change here has to be
    // made in checks() as well.
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("openmp");
    // The environment variable to set during the row; empty for none.
    QTest::addColumn<QByteArray>("switchName");
    QTest::addColumn<QList<int>>("answers");
    // Both the number and the order count: checks() compares the sizes and then looks for entry i
    // in question i.
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("runs");

    // Stored as int because the answers column and m_answers hold plain integers.
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const QString notOpenMP = QStringLiteral("does not appear to be an OpenMP program");
    const QString script = QStringLiteral("looks like a script rather than a binary executable");
    const QString missing = QStringLiteral("does not exist on this machine. If the executable is in your PATH rather "
                                           "than relative to the current working directory, you will need to specify "
                                           "the full path.</p>");

    QTest::newRow("OpenMP program, OpenMP on") << "omp" << true << QByteArray() << QList<int>() << QStringList() << true;
    QTest::newRow("plain program, OpenMP off") << "plain" << false << QByteArray() << QList<int>() << QStringList()
                                               << true;
    // This row and the next differ only in the answer: the same question is asked, and Yes lets
    // the run go ahead while No stops it.
    QTest::newRow("plain program, OpenMP on, yes") << "plain" << true << QByteArray() << QList<int>{yes}
                                                   << QStringList{notOpenMP} << true;
    QTest::newRow("plain program, OpenMP on, no") << "plain" << true << QByteArray() << QList<int>{no}
                                                  << QStringList{notOpenMP} << false;
    // Same program and section as the two rows above, but with the variable set no question is
    // expected.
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
    // The empty answer list makes this row strict: had a question been asked, it would have been
    // answered No and the expected run would not have come.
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
    // The value 4 does for every row: it is a usable thread count for OMP_NUM_THREADS, while the
    // other switches just need to be set. The object lives until the function returns, including
    // an early return from a failed comparison, so no row leaks its switch into the next.
    const ScopedEnv env(switchName, "4");

    const QString path = m_dir.filePath(program);
    m_config->setApplicationPath(path);
    m_config->setArguments(QStringLiteral("--size 3"));
    m_config->setOpenMPEnabled(openmp);
    m_config->setNumOpenMPThreads(2);
    // Copies the configuration into the dialog. Changes made to the configuration after this are
    // not seen by the dialog, and the test relies on that when it flips the OpenMP setting below.
    m_dialog->readConfig();
    auto *openmpSection = m_dialog->findChild<DetailsWidget *>(QStringLiteral("openmpDetailsWidget"));
    QVERIFY(openmpSection);
    QCOMPARE(openmpSection->isChecked(), openmp);
    const QStringList recentBefore = m_config->recentExecutablesModel()->stringList();
    // With openmp true the configuration now says false. After a run it has to read true again,
    // which can only come from the dialog, and after a refusal it must still be false.
    m_config->setOpenMPEnabled(!openmp); // the dialog writes it back only on a run

    // Connected before Run is pressed, since the signal is emitted while pressRun() is delivering
    // the queued call.
    QSignalSpy run(m_dialog.get(), &KyrRun::run);
    m_answers = answers;
    pressRun();

    QCOMPARE(m_asked.size(), questions.size());
    for (int i = 0; i < questions.size(); ++i) {
        const KyrRun::MessageRequest &asked = m_asked.at(i);
        QVERIFY2(asked.text.contains(questions.at(i)), qPrintable(asked.text));
        QCOMPARE(asked.title, m_tool.productName());
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
        // With No as both the default and the escape button, pressing Enter or Escape on a
        // question does not start the program.
        QCOMPARE(asked.defaultButton, QMessageBox::No);
        QCOMPARE(asked.escapeButton, QMessageBox::No);
    }
    QCOMPARE(run.count(), runs ? 1 : 0);
    // A cursor still overridden here would mean that the checks changed the pointer for the whole
    // application and did not restore it. This has to hold after a refusal as well as after a run.
    QVERIFY(!QApplication::overrideCursor());
    if (runs) {
        // The run writes the dialog back; the busy state lasts until the
        // session start sets the running state.
        QCOMPARE(m_config->openMPEnabled(), openmp);
        // The newest entry is expected at the front. value(0) gives an empty string for an empty
        // list, so a missing entry shows up as a failed comparison and not as an assertion.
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

// The memory-debugging section against an unlinked program without MPI:
// without a preload refused with a message that offers Help, unless the
// warnings are off; a stored preload serves the program, unless preloading
// is switched off, which the launch would refuse it for.
void TestRunChecks::memoryDebuggingLinkage_data()
{
    QTest::addColumn<QByteArray>("switchName");
    QTest::addColumn<QString>("preload");
    QTest::addColumn<bool>("refused");
    QTest::newRow("warnings on") << QByteArray() << QString() << true;
    // The switches are used under several prefixes in these tests. The variable that turns
    // warnings off is spelled with KYR_ in other rows and with ORQ_ here, and both spellings have
    // to work.
    QTest::newRow("warnings off") << QByteArray("ORQ_NO_RUN_WARNINGS") << QString() << false;
    QTest::newRow("memory debugging detection off") << QByteArray("KYR_NO_MEMDEBUG_AUTODETECT") << QString() << false;
    QTest::newRow("a preload") << QByteArray() << QStringLiteral("dmalloc") << false;
    QTest::newRow("a preload, preloads skipped") << QByteArray("KYR_SKIP_PRELOADS") << QStringLiteral("dmalloc")
                                                 << true;
}

void TestRunChecks::memoryDebuggingLinkage()
{
    QFETCH(QByteArray, switchName);
    QFETCH(QString, preload);
    QFETCH(bool, refused);
    const ScopedEnv env(switchName, "yes");
    m_config->setApplicationPath(m_dir.filePath(QStringLiteral("plain")));
    m_config->setMemoryDebuggingEnabled(true);
    m_config->setMemoryDebuggingPreload(preload);
    m_dialog->readConfig();
    QSignalSpy run(m_dialog.get(), &KyrRun::run);
    QSignalSpy help(m_dialog.get(), &KyrRun::launchAssistant);
    // The answer is queued for all rows, but those that are not refused ask nothing and leave it
    // unused.
    m_answers = {QMessageBox::Help};
    pressRun();
    QCOMPARE(run.count(), refused ? 0 : 1);
    // The counts mirror each other: a refused row has one message and no run, the others a run and
    // no message.
    QCOMPARE(m_asked.size(), refused ? 1 : 0);
    if (refused) {
        QVERIFY(m_asked.at(0).text.contains(QLatin1String("does not appear to be linked with the Kyr memory")));
        // The message names the program by its file name, not by the full path that was put into
        // the configuration.
        QVERIFY(m_asked.at(0).text.contains(QLatin1String("<tt>plain</tt>")));
        // There is no Yes button here, unlike in the other questions: this message ends the
        // attempt, whichever button is chosen.
        QCOMPARE(m_asked.at(0).buttons, QMessageBox::Ok | QMessageBox::Help);
        QCOMPARE(help.count(), 1);
        // The signal's argument is the help page together with the anchor of the section, so
        // renaming either in the manual means changing it here too.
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
    // The message shows only the last part of the path: /opt/bin/srun in the row below becomes
    // srun.
    const QString launcher = QStringLiteral("should not contain the path to <tt>srun</tt>");
    const QString redirection = QStringLiteral("should not contain redirection symbols");
    QTest::newRow("clean") << "--bind-to core" << "" << QStringList();
    QTest::newRow("process count") << "-np 4" << "" << QStringList{count};
    // One argument string with two separate problems, the path of a launcher and a redirection
    // sign, to show that they are gathered into a single question.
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
    // Without this check an unticked section would surface later as a confusing mismatch in the
    // number of questions.
    QVERIFY(m_dialog->isMpiChecked());
    QSignalSpy run(m_dialog.get(), &KyrRun::run);
    m_answers = {QMessageBox::Yes, QMessageBox::Yes};
    pressRun();
    QCOMPARE(run.count(), 1);
    // The first question is there in every row, because the plain program uses no MPI. A second
    // one follows only if the arguments have problems, however many there are.
    QCOMPARE(m_asked.size(), paragraphs.isEmpty() ? 1 : 2);
    QVERIFY2(m_asked.at(0).text.contains(QLatin1String(
                 "does not appear to be an MPI program.</p><p>Try unchecking the MPI check box.</p>")),
             qPrintable(m_asked.at(0).text));
    if (paragraphs.isEmpty())
        return;
    const QString problems = m_asked.at(1).text;
    // The problems are separated by line breaks, one fewer than there are problems: a lone process
    // count gives none, the launcher with the redirection gives one. The closing question follows
    // the last problem without a break of its own.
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
    // The portal is a local object, so it must be taken out again before this function returns.
    Portal::setRemotePortal(&down, false);
    m_config->setApplicationPath(m_dir.filePath(QStringLiteral("omp")));
    QSignalSpy run(m_dialog.get(), &KyrRun::run);
    // Pressed directly and not through pressRun(), so this test makes no claim about the busy
    // state between the press and the queued checks.
    m_dialog->runClicked0();
    QCoreApplication::sendPostedEvents(m_dialog.get(), QEvent::MetaCall);
    // Done before the comparisons, because a failing one returns at once and would leave the
    // application pointing at a destroyed portal.
    Portal::setRemotePortal(nullptr, false);
    QCOMPARE(run.count(), 0);
    QVERIFY(!m_dialog->isBusy());
    QCOMPARE(m_asked.size(), 1);
    QVERIFY2(m_asked.at(0).text.contains(QLatin1String("connection")), qPrintable(m_asked.at(0).text));
}

namespace {

// These are the object names of the widgets. Their order is also the order of the list that
// tickedSections() returns, so expected lists must follow it, for instance mpi before cuda before
// openmp.
const char *const sectionNames[] = {"mpiDetailsWidget", "cudaDetailsWidget", "rocmDetailsWidget",
                                    "memoryDebuggingDetailsWidget", "openmpDetailsWidget"};

// The sections ticked, by their short names.
QStringList tickedSections(QWidget *dialog)
{
    QStringList ticked;
    for (const char *name : sectionNames) {
        // A section that the dialog does not have counts as not ticked.
        auto *section = dialog->findChild<DetailsWidget *>(QLatin1String(name));
        if (section && section->isChecked())
            ticked << QString::fromLatin1(name).remove(QStringLiteral("DetailsWidget"));
    }
    return ticked;
}

} // namespace

// A changed program ticks the sections of the models it uses and unticks
// the others; a program that is not looked at leaves them all alone.
void TestRunChecks::programChangeDetects_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("switchName");
    // The expected result of checkParams(): true when the program was examined, false when it was
    // passed over.
    QTest::addColumn<bool>("looked");
    QTest::addColumn<QStringList>("ticked");

    // The sections the test ticks before the check. ROCm is not among them, so the ROCm row shows
    // a section being newly ticked and not merely left alone.
    const QStringList before{"mpi", "cuda", "memoryDebugging", "openmp"};
    QTest::newRow("OpenMP program") << "omp" << QByteArray() << true << QStringList{"openmp"};
    QTest::newRow("plain program") << "plain" << QByteArray() << true << QStringList();
    QTest::newRow("CUDA program") << "cuda" << QByteArray() << true << QStringList{"cuda"};
    QTest::newRow("ROCm program") << "rocm" << QByteArray() << true << QStringList{"rocm"};
    QTest::newRow("both GPU kinds get neither") << "both" << QByteArray() << true << QStringList();
    QTest::newRow("MPI program") << "mpi" << QByteArray() << true << QStringList{"mpi"};
    QTest::newRow("linked with memory debugging") << "memlinked" << QByteArray() << true
                                                  << QStringList{"memoryDebugging"};
    // The plain program uses none of the models, so the other three sections are unticked; cuda
    // stays because its detection is off and its earlier tick is left as it was.
    QTest::newRow("CUDA detection off") << "plain" << QByteArray("ORQ_NO_CUDA_AUTODETECT") << true
                                        << QStringList{"cuda"};
    QTest::newRow("memory detection off only ticks") << "plain" << QByteArray("KYR_NO_MEMDEBUG_AUTODETECT") << true
                                                     << QStringList{"memoryDebugging"};
    QTest::newRow("MPI detection off") << "plain" << QByteArray("MORVANE_NO_MPI_AUTODETECT") << true
                                       << QStringList{"mpi"};
    QTest::newRow("script") << "job.sh" << QByteArray() << false << before;
    // This is a real executable, unlike the script and the text file around it; its name alone
    // keeps it from being examined.
    QTest::newRow("name ending in numactl") << "mynumactl" << QByteArray() << false << before;
    QTest::newRow("not executable") << "notes.txt" << QByteArray() << false << before;
    QTest::newRow("missing") << "missing" << QByteArray() << false << before;
}

void TestRunChecks::programChangeDetects()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, switchName);
    QFETCH(bool, looked);
    QFETCH(QStringList, ticked);
    const ScopedEnv env(switchName, "1");
    m_config->setMPIName(QStringLiteral("openmpi"));
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->isMpiAvailable(), 10000);
    m_config->setMemoryDebuggingPreload(QString());
    m_config->setApplicationPath(m_dir.filePath(program));
    m_dialog->readConfig();
    // Ticked after readConfig(), which sets the sections from the configuration and would undo
    // ticks made earlier.
    for (const char *name : {"mpiDetailsWidget", "cudaDetailsWidget", "memoryDebuggingDetailsWidget",
                             "openmpDetailsWidget"})
        m_dialog->findChild<DetailsWidget *>(QLatin1String(name))->setChecked(true);
    // Confirms the starting state, so that a section found unticked afterwards was unticked by the
    // check and not missing from the start.
    QCOMPARE(tickedSections(m_dialog.get()), (QStringList{"mpi", "cuda", "memoryDebugging", "openmp"}));

    QCOMPARE(m_dialog->checkParams(), looked);
    QCOMPARE(tickedSections(m_dialog.get()), ticked);
    // Changing the program adjusts the sections silently; questions are left to Run.
    QVERIFY(m_asked.isEmpty());
}

// The GPU questions of Run, asked from the probe the run itself made.
void TestRunChecks::gpuQuestions_data()
{
    QTest::addColumn<QString>("program");
    // Short names, to which the test adds DetailsWidget to find the section.
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QByteArray>("switchName");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("runs");

    const QString rocmForCuda = QStringLiteral("You selected ROCm debugging, but the application is CUDA.");
    const QString ambiguous = QStringLiteral("GPU debugging is disabled because the application is both CUDA and ROCm");
    const QString notCuda = QStringLiteral("does not appear to be a CUDA program.</p><p>Try unchecking the CUDA check "
                                           "box.</p><p>Do you want to start anyway?</p><p><small>Set the "
                                           "<tt>MORVANE_NO_CUDA_AUTODETECT</tt>");
    // Recognised just by the switch named in its hint, which is enough to tell it from the other
    // questions.
    const QString notRocm = QStringLiteral("<tt>MORVANE_NO_ROCM_AUTODETECT</tt>");
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("ROCm chosen for a CUDA program, no") << "cuda" << QStringList{"rocm"} << QByteArray() << no
                                                        << QStringList{rocmForCuda} << false;
    // The answer Yes leads on to a second question, since the CUDA program is not a ROCm one
    // either. In the row above, No to the first question ends the checks before the second is
    // reached.
    QTest::newRow("ROCm chosen for a CUDA program, yes") << "cuda" << QStringList{"rocm"} << QByteArray() << yes
                                                         << QStringList{rocmForCuda, notRocm} << true;
    QTest::newRow("both kinds, neither chosen") << "both" << QStringList() << QByteArray() << yes
                                                << QStringList{ambiguous} << true;
    // With ROCm detection off the program no longer counts as both kinds, so nothing is asked. The
    // answer No would have stopped the run had there been a question.
    QTest::newRow("both kinds, ROCm detection off") << "both" << QStringList() << QByteArray("KYR_NO_ROCM_AUTODETECT")
                                                    << no << QStringList() << true;
    QTest::newRow("CUDA chosen for a plain program") << "plain" << QStringList{"cuda"} << QByteArray() << no
                                                     << QStringList{notCuda} << false;
    QTest::newRow("CUDA chosen, detection off") << "plain" << QStringList{"cuda"}
                                                << QByteArray("MORVANE_NO_CUDA_AUTODETECT") << no << QStringList()
                                                << true;
    QTest::newRow("CUDA chosen for a CUDA program") << "cuda" << QStringList{"cuda"} << QByteArray() << no
                                                    << QStringList() << true;
    QTest::newRow("warnings off") << "cuda" << QStringList{"rocm"} << QByteArray("KYR_NO_RUN_WARNINGS") << no
                                  << QStringList() << true;
    QTest::newRow("an MPI program, MPI unticked") << "mpi" << QStringList() << QByteArray() << no
                                                  << QStringList{QStringLiteral(
                                                         "is an MPI program.</p><p>Try checking the MPI check box.</p>")}
                                                  << false;
}

void TestRunChecks::gpuQuestions()
{
    QFETCH(QString, program);
    QFETCH(QStringList, sections);
    QFETCH(QByteArray, switchName);
    QFETCH(int, answer);
    QFETCH(QStringList, questions);
    QFETCH(bool, runs);
    const ScopedEnv env(switchName, "1");
    m_config->setApplicationPath(m_dir.filePath(program));
    // OpenMP and memory debugging are switched off so that their own questions can't mix with
    // those about the GPU.
    m_config->setOpenMPEnabled(false);
    m_config->setMemoryDebuggingEnabled(false);
    m_dialog->readConfig();
    for (const QString &name : sections)
        m_dialog->findChild<DetailsWidget *>(name + QStringLiteral("DetailsWidget"))->setChecked(true);
    QSignalSpy run(m_dialog.get(), &KyrRun::run);
    // The same answer twice, because one row asks two questions. Unused answers do no harm.
    m_answers = {answer, answer};
    pressRun();
    QCOMPARE(m_asked.size(), questions.size());
    for (int i = 0; i < questions.size(); ++i)
        QVERIFY2(m_asked.at(i).text.contains(questions.at(i)), qPrintable(m_asked.at(i).text));
    QCOMPARE(run.count(), runs ? 1 : 0);
    // An accepted run stays busy while a refused one is released, so the busy state has to match
    // the expected outcome.
    QCOMPARE(m_dialog->isBusy(), runs);
    QVERIFY(!QApplication::overrideCursor());
}

// A queued run asks for the first template tag that has no value, nor a
// default, nor an environment variable of its name; the tags the launch
// fills itself never count.
void TestRunChecks::queueTemplate_data()
{
    QTest::addColumn<bool>("writeTemplate");
    QTest::addColumn<QVariantMap>("variables");
    QTest::addColumn<QByteArray>("switchName");
    // Answers the message about a template file that is missing. Where the template is written no
    // message comes, and the value has no effect.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("dialogAnswer"); // -1: the dialog must not open
    QTest::addColumn<bool>("runs");

    const QVariantMap none;
    const QVariantMap account{{"ACCOUNT_TAG", "proj1"}};
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    // WALL_TAG has a default and the last two tags are filled in by the launch, so ACCOUNT_TAG
    // alone makes the dialog open.
    QTest::newRow("missing tag, accepted") << true << none << QByteArray() << no << 1 << true;
    QTest::newRow("missing tag, cancelled") << true << none << QByteArray() << no << 0 << false;
    QTest::newRow("warnings off still ask for it") << true << none << QByteArray("KYR_NO_RUN_WARNINGS") << no << 0
                                                   << false;
    // The stored account leaves no tag without a value, so the run goes ahead without the dialog.
    QTest::newRow("every tag has a value") << true << account << QByteArray() << no << -1 << true;
    QTest::newRow("template missing, yes") << false << none << QByteArray() << yes << -1 << true;
    QTest::newRow("template missing, no") << false << none << QByteArray() << no << -1 << false;
}

void TestRunChecks::queueTemplate()
{
    QFETCH(bool, writeTemplate);
    QFETCH(QVariantMap, variables);
    QFETCH(QByteArray, switchName);
    QFETCH(int, answer);
    QFETCH(int, dialogAnswer);
    QFETCH(bool, runs);
    const ScopedEnv env(switchName, "1");
    const QString path = m_dir.filePath(QStringLiteral("queue.qtf"));
    // The path is the same for all rows and m_dir outlives them, so a template written by an
    // earlier row has to go before a row that expects none.
    QFile::remove(path);
    if (writeTemplate)
        QVERIFY(writeFile(path, "# WALL_TAG: {label=Wall clock, default=00:30}\n#PBS -l walltime=WALL_TAG\n"
                                "#PBS -A ACCOUNT_TAG\nmpirun -np NUM_PROCS_TAG PROGRAM_TAG\n"));
    // Converts the row's variant map to the string map that the configuration takes; it serves
    // later as the state a refused run must leave unchanged.
    QMap<QString, QString> stored;
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it)
        stored.insert(it.key(), it.value().toString());
    m_config->setApplicationPath(m_dir.filePath(QStringLiteral("plain")));
    m_config->setOpenMPEnabled(false);
    m_config->setQueueUsed(true);
    m_config->setQueueSubmitCommand(QStringLiteral("qsub"));
    m_config->setQueueTemplateFile(path);
    m_config->setQueueTemplateVariables(stored);
    m_dialog->readConfig();
    int dialogs = 0;
    m_dialog->setTemplateDialogFunction([&](TemplateDialog &dialog) {
        ++dialogs;
        // The dialog is preset with the defaults the check added.
        if (dialog.values().value(QStringLiteral("WALL_TAG")) != QLatin1String("00:30"))
            return false;
        // Only the account is entered here; the accepted row still expects the preset wall time in
        // the configuration afterwards.
        dialog.setValues({{QStringLiteral("ACCOUNT_TAG"), QStringLiteral("proj9")}});
        return dialogAnswer == 1;
    });
    QSignalSpy run(m_dialog.get(), &KyrRun::run);
    m_answers = {answer};
    pressRun();
    // The function captured local variables by reference, while the dialog lives on until
    // cleanup(), so it is removed before those variables go out of scope.
    m_dialog->setTemplateDialogFunction({});

    QCOMPARE(dialogs, dialogAnswer < 0 ? 0 : 1);
    QCOMPARE(m_asked.size(), writeTemplate ? 0 : 1);
    if (!writeTemplate) {
        // The whole text is compared, and as plain text: the path appears exactly as it is,
        // without markup.
        QCOMPARE(m_asked.at(0).text, QStringLiteral("The submission template file \"%1\" could not be found.\nDo you "
                                                     "want to try starting anyway?")
                                         .arg(path));
        QCOMPARE(m_asked.at(0).format, Qt::PlainText);
    }
    QCOMPARE(run.count(), runs ? 1 : 0);
    QVERIFY(!QApplication::overrideCursor());
    if (!runs) {
        QVERIFY(!m_dialog->isBusy());
        // Values added or typed during the checks must not reach the configuration when the run
        // was cancelled or declined.
        QCOMPARE(m_config->queueTemplateVariables(), stored);
        return;
    }
    // The values reach the configuration with the accepted run.
    const QMap<QString, QString> written = m_config->queueTemplateVariables();
    // A run started in spite of a missing template has no tags whose values could be compared.
    if (writeTemplate) {
        QCOMPARE(written.value(QStringLiteral("WALL_TAG")), QStringLiteral("00:30"));
        // An accepted dialog replaces the account with proj9. Where the dialog did not open, the
        // stored proj1 stays, while WALL_TAG is still written with its default of 00:30.
        QCOMPARE(written.value(QStringLiteral("ACCOUNT_TAG")), dialogAnswer == 1 ? QStringLiteral("proj9")
                                                                                 : QStringLiteral("proj1"));
    }
}

CORVETH_TEST_SERVICES(TestRunChecks, registerProgramServices();)
CORVETH_TEST_MAIN(TestRunChecks)
#include "tst_runchecks.moc"
