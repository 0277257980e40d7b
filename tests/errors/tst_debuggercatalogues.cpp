// The debugger's message catalogues as tables: code path, messages and run
// output in; kind, texts, details, help page and follow-up button out, in
// the session states the rules depend on.

#include "cataloguefixture.h"
#include "common/errors/cataloguetext.h"
#include "common/errors/exceptionhandler.h"
#include "common/errors/messagecontext.h"
#include "common/errors/messagemarkup.h"
#include "gui/guiservices.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "remote/remoteservices.h"
#include "testmain.h"

#include "common/productinfo.h"
#include "common/syscalls.h"
#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/model/vsystem2.h"
#include "gui/morphable.h"
#include "portal/localportal.h"
#include "portal/portal.h"
#include "sampletool.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTest>

#include <memory>

namespace {

// A portal whose far side never answers.
class SilentPortal : public LocalPortal
{
public:
    using Portal::deleteObjects;
    using Portal::initObjects;
    // Both forms of the call are overridden, because a caller may use either the one that takes a
    // place for a return value or the one that takes only a flag. Overriding one alone would leave
    // the other with LocalPortal's behaviour. The return argument is never written, so a caller
    // has nothing but the result to go by.
    bool invoke(int, const QString &, QGenericReturnArgument, QGenericArgument = QGenericArgument(),
                QGenericArgument = QGenericArgument(), QGenericArgument = QGenericArgument(),
                QGenericArgument = QGenericArgument(), QGenericArgument = QGenericArgument(),
                QGenericArgument = QGenericArgument(), QGenericArgument = QGenericArgument(),
                QGenericArgument = QGenericArgument(), QGenericArgument = QGenericArgument(),
                QGenericArgument = QGenericArgument()) override
    {
        // False reports that the call did not go through. The rules under test must therefore tell
        // "no answer" apart from the answer "this is not a script".
        return false;
    }
    bool invoke(int, const QString &, bool, QGenericArgument = QGenericArgument(),
                QGenericArgument = QGenericArgument(), QGenericArgument = QGenericArgument(),
                QGenericArgument = QGenericArgument(), QGenericArgument = QGenericArgument(),
                QGenericArgument = QGenericArgument(), QGenericArgument = QGenericArgument(),
                QGenericArgument = QGenericArgument(), QGenericArgument = QGenericArgument(),
                QGenericArgument = QGenericArgument()) override
    {
        return false;
    }
};

// Translates a few texts of the handler's context, markers moved about.
class SampleTranslator : public QTranslator
{
public:
    // QTranslator counts as empty while no translation file is loaded. This one takes its texts
    // from code, so it has to state that it has some.
    bool isEmpty() const override { return false; }
    // Works by exact comparison with the source text, markers unfilled. A text that was filled
    // before it was looked up would match nothing here, and this is how translatedBeforeFilling()
    // notices a wrong order.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "ExceptionHandler") != 0)
            return QString();
        // The translation puts the second marker before the first, so values have to be placed by
        // marker number and not by position. With "Tavik Kyr" and "x" as values the result is "'x'
        // fehlt (Tavik Kyr)."
        if (qstrcmp(source, "%1 could not find '%2'.\nCheck that it exists.") == 0)
            return QStringLiteral("'%2' fehlt (%1).");
        if (qstrcmp(source, "unknown") == 0)
            return QStringLiteral("unbekannt");
        // A null string tells Qt that there is no translation, and the source text is then used
        // unchanged.
        return QString();
    }
};

// Differs from the fixture's mpi() in taking isUpc as well, so that a UPC implementation can be
// described. An empty mpirun is allowed; the "no launcher" setup uses it to get a description that
// names no launcher.
MPIVersionInfo description(const QString &name, const QString &family, const QString &displayName,
                           const QString &mpirun, const QString &defaultLauncher, bool isMpi, bool isUpc)
{
    // The constructor takes its arguments by position, with a long run of plain bools. A value put
    // one place too early or too late still compiles, so count the places when changing this call;
    // isMpi and isUpc directly follow the number 2.
    return MPIVersionInfo(name, family, displayName, mpirun, defaultLauncher, QStringList(), QString(), QString(),
                          QStringList(QStringLiteral("-np")), QStringList(), 2, isMpi, isUpc, false, false, false,
                          false, false, false, false, false, true, false, false, false, false, false, false, false,
                          false, false, QSet<int>(), QString());
}

// The expected texts in the tables spell this path out as /home/u/a.out, so a change here has to
// be made in those literals as well. The file need not exist.
const QString program = QStringLiteral("/home/u/a.out");
// The leading 2 is the code Qt's SIGNAL() macro puts before a signature, so this equals
// SIGNAL(switchToOpenMPICompat()) and can be compared with the string stored in a record.
const char *const compatSignal = "2switchToOpenMPICompat()";

// The address is put into the expected texts from ProductInfo, so the tables hold when the contact
// changes.
QString support()
{
    return QString::fromLatin1(ProductInfo::supportContact);
}

} // namespace

// Checks the rules that turn an exception into the record a user sees. Most cases are rows of
// catalogue(): applySetup() puts the process into a named state, a RecordingHandler handles the
// exception, and the record is compared field by field. The other tests cover what a row cannot
// express: declined codes, emitted signals, a run that ends the process, translation, and the text
// helpers. The rules read process-wide state (current tool, configuration, portals, session,
// environment), so init() and cleanup() bring it back around every test.
class TestDebuggerCatalogues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls init() and cleanup() around each data row, not just around each test function.
    // No row sees the session or tool of the row before it.
    void init();
    void cleanup();

    void catalogue_data();
    void catalogue();
    void declinedCodesLeaveTheRecord_data();
    void declinedCodesLeaveTheRecord();
    void contextFallbacks();
    void cudaProcessesSwitch_data();
    void cudaProcessesSwitch();
    void followUpSignals();
    void launcherWithoutAnswer();
    void unattendedMemoryDebuggingEndsTheRun_data();
    void unattendedMemoryDebuggingEndsTheRun();
    // Also runs as an ordinary test in a normal pass, where it skips itself because its
    // environment variable is missing.
    void fatalChild();
    void translatedBeforeFilling();
    void markersAreFilledOnce();
    void outsideRichText_data();
    void outsideRichText();

private:
    // Puts the session, tool and configuration into the named state.
    void applySetup(const QString &setup);

    // Holds the two configuration files and the launcher script. It is declared first and so
    // destroyed last, after the members whose files lie inside it.
    std::unique_ptr<TestSupport::TemporaryHome> m_home;
    // Portal gets only the raw pointer; the object has to stay alive for as long as tests use the
    // local portal.
    std::unique_ptr<LocalPortal> m_portal;
    std::unique_ptr<KyrConfig> m_config;
    // Null means that there is no session, which is a state of its own: the MPI words of the
    // messages then come from fallbacks.
    std::unique_ptr<VSystem2> m_session;
    // Path of a real shell script on disk, for rules that look at the launcher file and not just
    // at its name.
    QString m_script;
    // The tools are members because setCurrent() is given their addresses. cleanup() clears the
    // current tool after every row, so no pointer to them is left when the test object goes away.
    SampleTool m_debugger = SampleTool(QStringLiteral("Tavik Kyr")).asDebugger();
    SampleTool m_profiler = SampleTool(QStringLiteral("Tavik Orq")).asProfiler();
};

// Builds what all tests share, once. The portal and the configuration are reached through static
// functions by the code under test, so both must be in place before the first message is built.
void TestDebuggerCatalogues::initTestCase()
{
    m_home.reset(new TestSupport::TemporaryHome);
    QVERIFY(m_home->isValid());
    m_portal.reset(new LocalPortal);
    Portal::setLocalPortal(m_portal.get());
    // Both paths point into the temporary home and not at the configuration files of the user who
    // runs the tests.
    m_config.reset(new KyrConfig(m_home->path() + QStringLiteral("/system.config"),
                                 m_home->path() + QStringLiteral("/user.config")));
    // Constructing a KyrConfig is expected to make it the current instance. If it did not, the
    // settings made in init() would go to an object that the rules never read, and rows could pass
    // or fail for the wrong reason.
    QCOMPARE(KyrConfig::instance(), m_config.get());

    // A launcher that is a shell script, for the rules that ask the far side.
    m_script = m_home->path() + QStringLiteral("/mpirun");
    // The file must really be a script: the 3036 row that names it expects the "is a shell script"
    // wording, while the row that names /usr/bin/mpirun.real expects the "stripped" wording for
    // the same code.
    QFile script(m_script);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec /usr/bin/true \"$@\"\n");
    script.close();
    // The owner's execute bit is added to whatever permissions the new file got, so that it can
    // pass for a launcher.
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
}

// The configuration goes while the temporary home still exists; the home itself is removed later,
// with the test object.
void TestDebuggerCatalogues::cleanupTestCase()
{
    m_session.reset();
    m_config.reset();
}

// Sets the baseline for each row: the debugger as tool, a known program path, memory debugging and
// express launch off, a single process. No session is made here; a test that needs one calls
// applySetup().
void TestDebuggerCatalogues::init()
{
    MorvaneTool::setCurrent(&m_debugger);
    // With no session, this is where messages get the program's path from, as contextFallbacks()
    // checks.
    m_config->setApplicationPath(program);
    m_config->setMemoryDebuggingEnabled(false);
    // The two temporary switches are separate from the permanent one and need their own reset.
    // followUpSignals() sets one of them, and the 5033 rule behaves differently while it is on.
    m_config->setMemoryDebuggingTemporarilyEnabled(false);
    m_config->setMemoryDebuggingTemporarilyDisabled(false);
    m_config->setExpressLaunchMode(false);
    Morphable::setMultiProcess(false);
}

// Runs after a failed test too, so a row that stops at its first wrong comparison still leaves no
// session, tool or variable behind.
void TestDebuggerCatalogues::cleanup()
{
    m_session.reset();
    MorvaneTool::setCurrent(nullptr);
    // The same switch can be set under three prefixes. All three are cleared, since a value left
    // under one of them could decide the outcome of the next row.
    sc_unsetenv("KYR_IGNORE_MULTIPLE_CUDA_PROCS");
    sc_unsetenv("ORQ_IGNORE_MULTIPLE_CUDA_PROCS");
    sc_unsetenv("MORVANE_IGNORE_MULTIPLE_CUDA_PROCS");
}

// Meant to be called at most once in a test, on top of the baseline from init(). A name that
// matches no branch is not rejected: it ends in the last one and gives an Intel MPI session whose
// start-up is not complete, which is also how "mpi" itself works.
void TestDebuggerCatalogues::applySetup(const QString &setup)
{
    // "none": no session and no configured MPI, so every MPI word falls back.
    if (setup == QLatin1String("none"))
        return;
    // Changes the tool only. There is still no session, so differences from a "none" row come from
    // the tool alone.
    if (setup == QLatin1String("profiler")) {
        MorvaneTool::setCurrent(&m_profiler);
        return;
    }
    m_session.reset(new VSystem2(LaunchParams()));
    // Takes in both "openmpi" and "openmpi express". They share one description and differ only in
    // the express launch setting, which decides whether a message offers the compatibility button.
    if (setup.startsWith(QLatin1String("openmpi"))) {
        // The launcher is the script written by initTestCase(), so a rule that inspects this
        // session's launcher finds a real file.
        m_session->setMpiVersionInfo(description(QStringLiteral("OpenMPI"), QStringLiteral("openmpi"),
                                                 QStringLiteral("Open MPI"), m_script, QStringLiteral("mpirun"),
                                                 true, false));
        m_config->setExpressLaunchMode(setup == QLatin1String("openmpi express"));
    } else if (setup == QLatin1String("upc")) {
        // isMpi is false and isUpc is true here. The messages then say "UPC thread index" and
        // "upcrun" where an MPI session has "MPI rank" and its own launcher.
        m_session->setMpiVersionInfo(description(QStringLiteral("Berkeley UPC"), QStringLiteral("upc"),
                                                 QStringLiteral("Berkeley UPC"), QStringLiteral("/opt/upc/bin/upcrun"),
                                                 QStringLiteral("upcrun"), false, true));
        // With the library marked as found, 1033 reports a failed initialization. The "no uda"
        // setup marks it as missing and gets the text about detecting the implementation instead.
        m_session->setUdaPluginLibrary(true);
    } else if (setup == QLatin1String("no launcher")) {
        // The description is there but its mpirun is empty, unlike "none", where there is no
        // description at all. Code 1056 tells them apart: '<mpiexec>' in this state, 'mpiexec' in
        // the other.
        m_session->setMpiVersionInfo(description(QStringLiteral("mpich 2 mpmd"), QStringLiteral("mpich"),
                                                 QStringLiteral("MPICH 2"), QString(), QStringLiteral("mpiexec"), true,
                                                 false));
    } else {
        // "mpi", "started", "no uda"
        m_session->setMpiVersionInfo(description(QStringLiteral("intel mpi"), QStringLiteral("mpich"),
                                                 QStringLiteral("Intel MPI"),
                                                 QStringLiteral("/opt/mpi/bin/mpiexec.hydra"),
                                                 QStringLiteral("/usr/bin/srun"), true, false));
        // Completed start-up changes how serious some codes are: 4031 goes from type 1 to type 2,
        // and 9024 is no longer shown at all.
        m_session->setStartupComplete(setup == QLatin1String("started"));
        if (setup == QLatin1String("no uda"))
            m_session->setUdaPluginLibrary(false);
    }
}

// One row is one exception together with the whole record expected for it. A row fills message or
// html but not both, since a record carries its text in one of the two. Type 4 means that nothing
// is shown, and the text columns of such a row are not compared.
void TestDebuggerCatalogues::catalogue_data()
{
    // Values are streamed into a row in the order in which the columns are added here, so a new
    // column needs a value at the same place in every row. catalogue() fetches them by name.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("interactive");
    // Given as text because a code path can hold more than the code: "1022, 7" is still handled by
    // the rule for 1022.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("runOutput");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("helpPage");
    QTest::addColumn<QString>("button");

    // Compared as a whole, anchor included, so a changed heading in the user guide shows up as a
    // failed row.
    const QString cudaPage =
        QStringLiteral("notes_and_known_issues_appendix/platform_notes_and_known_issues/nvidia_cuda.html#index-2");
    const QString ubuntuPage = QStringLiteral(
        "general_troubleshooting_appendix/attaching/system_not_connecting_debuggers_fedora_ubuntu.html"
        "#the-system-does-not-allow-connecting-debuggers-to-processes-fedora-ubuntu");
    const QString gpuPage = QStringLiteral("kyr/gpu_debugging/examine_gpu_threads_and_data.html#select-gpu-threads");
    const QString compat = QStringLiteral("Switch to OpenMPI Compatibility Mode");
    // A null string stands for "field not set". QString compares null and empty as equal, so these
    // rows do not tell an unset field from one set to an empty text.
    const QString none;
    const QStringList noMessages;
    const QString longOutput = QStringLiteral("1\n2\n3\n4\n5\n6\n7");

    // Debugger start-up and attach.
    QTest::newRow("1021 core file")
        << "none" << true << "1021" << noMessages << none << 1
        << "Tavik Kyr could not open the core file you selected.\nCheck that it exists and was generated by the "
           "application that you selected."
        << none << none << none << none;
    // A message about the CUDA API selects the rich text form with a help page. The debugger's
    // words appear in the text itself, and the details stay empty.
    QTest::newRow("1022 CUDA timeout")
        << "none" << true << "1022, 7" << QStringList{"Timed out waiting for the CUDA API to initialize."} << none
        << 1 << none
        << "The CUDA debugger failed to attach with:<br><br>Timed out waiting for the CUDA API to "
           "initialize.<br><br>See 'Platform notes and known issues > NVIDIA CUDA' in the User Guide for help "
           "troubleshooting this issue.<br><br>Contact the Tavik Corveth support team if you require further "
           "assistance."
        << none << cudaPage << none;
    // Shortening applies to the visible text only. The details keep all seven lines, so nothing
    // the debugger said is lost to the user.
    QTest::newRow("1022 other output, truncated")
        << "none" << true << "1022" << QStringList{longOutput} << none << 1
        << "Tavik Kyr could not attach to a process.\n\nThe debugger provided the following output:\n1\n2\n3\n4\n5..."
        << none << longOutput << none << none;
    // A message that is present but empty adds no "provided the following output" part. Compare
    // 1044 below, where a message of blanks keeps that heading.
    QTest::newRow("1022 no output") << "none" << true << "1022" << QStringList{QString()} << none << 1
                                    << "Tavik Kyr could not attach to a process." << none << none << none << none;
    // The file named in the first message wins. The next row has no messages and falls back to the
    // program's path.
    QTest::newRow("1024 local, message names the file")
        << "none" << true << "1024" << QStringList{"/data/in.dat"} << none << 1
        << "Tavik Kyr could not find '/data/in.dat'.\nCheck that it exists." << none << none << none << none;
    QTest::newRow("1024 local, no messages names the program")
        << "none" << true << "1024" << noMessages << none << 1
        << "Tavik Kyr could not find '/home/u/a.out'.\nCheck that it exists." << none << none << none << none;
    QTest::newRow("1028 ptrace scope")
        << "none" << true << "1028" << noMessages << none << 1 << none
        << QStringLiteral("Your system does not allow the debugger to connect to an executable.<br><br>To ensure "
                          "that Tavik Kyr functions correctly, disable the ptrace scope control feature.<br><br>See <a "
                          "href=\"%1\">'The system does not allow connecting debuggers to processes (Fedora, "
                          "Ubuntu)'</a> in the user guide for instructions.")
               .arg(ubuntuPage)
        << none << ubuntuPage << none;
    // The text shows the output trimmed, "uda: bad", while the details keep it exactly as it came,
    // with its leading blanks and its newline.
    QTest::newRow("1033 no session, output")
        << "none" << true << "1033" << QStringList{"  uda: bad\n"} << none << 2
        << QStringLiteral("Failed to initialize UPC support.\n\nThe debugger provided the following output:\nuda: "
                          "bad\n\nContact support at %1.")
               .arg(support())
        << none << "  uda: bad\n" << none << none;
    QTest::newRow("1033 UPC session, no output")
        << "upc" << true << "1033" << noMessages << none << 2
        << QStringLiteral("Failed to initialize UPC support.\n\nContact support at %1.").arg(support()) << none << none
        << none << none;
    // The text about detecting the UPC implementation replaces the general one, and the debugger's
    // message "x" is then left out of the text and the details alike.
    QTest::newRow("1033 session without UDA library")
        << "no uda" << true << "1033" << QStringList{"x"} << none << 2
        << QStringLiteral("Tavik Kyr could not automatically detect which UPC implementation /home/u/a.out "
                          "uses.\nCheck that you enabled UPC-specific DWARF debug information in your compiler if "
                          "necessary.\n\nIf this problem persists, contact support at %1.")
               .arg(support())
        << none << none << none << none;
    // The output comes from setRunOutput() and not from the messages. Its trailing newline stays
    // in the text, unlike the trimmed message of 1033.
    QTest::newRow("1035 run output") << "none" << true << "1035" << noMessages << "cuda: no driver\n" << 1
                                     << "/home/u/a.out failed to start because of a problem initializing the CUDA "
                                        "driver. The driver might need restarting. Check /tmp for any cuda-gdb.lock "
                                        "or cuda-gdb.pipe.* files, and delete them if they exist. Also, check that "
                                        "you are using an appropriate CUDA development driver.\n\nThe debugger "
                                        "provided the following output:\ncuda: no driver\n"
                                     << none << "cuda: no driver\n" << none << none;
    QTest::newRow("1039 all messages") << "none" << true << "1039" << QStringList{"a", "b"} << none << 1 << "a\n\nb"
                                       << none << "a\n\nb" << none << none;
    // The path contains "%2", which looks like a marker. It has to reach the user unchanged, so
    // inserted values must not be searched for markers again.
    QTest::newRow("1043 message with a marker")
        << "none" << true << "1043" << QStringList{"/bin/run%2.sh"} << none << 1
        << "Tavik Kyr could not start your program because /bin/run%2.sh is a shell script.\n\nSpecify the path to "
           "the real executable instead."
        << none << none << none << none;
    // The output is trimmed to nothing, yet its heading stays because the message itself is not
    // empty. This leaves three newlines in a row before the support line. The details keep the
    // three blanks.
    QTest::newRow("1044 blank output")
        << "none" << true << "1044" << QStringList{"   "} << none << 1
        << QStringLiteral("The debugger is in an inconsistent state.\n\nThe debugger provided the following "
                          "output:\n\n\nContact support at %1.")
               .arg(support())
        << none << "   " << none << none;
    QTest::newRow("1046 no output")
        << "none" << true << "1046" << noMessages << none << 1
        << "The CUDA driver installed on this machine is incompatible with the version of the CUDA toolkit or "
           "debugger being used by Kyr.\n\nYou can override the CUDA toolkit version used by Kyr to match the driver "
           "by setting the MORVANE_FORCE_CUDA_VERSION environment variable.\n\nFor example, "
           "MORVANE_FORCE_CUDA_VERSION=10.1\n\nNote: Forcing Kyr to use the wrong CUDA toolkit version might cause "
           "problems debugging CUDA programs."
        << none << none << none << none;
    // The command is the session's mpirun, /opt/mpi/bin/mpiexec.hydra, and not its default
    // launcher /usr/bin/srun. The two are different in this setup so that each row shows which one
    // a rule uses.
    QTest::newRow("1056 session launcher")
        << "mpi" << true << "1056" << QStringList{"mpiexec: not found"} << none << 1
        << "Tavik Kyr could not launch your MPI job using the '/opt/mpi/bin/mpiexec.hydra' command.\n\nCheck that "
           "you have selected the correct MPI implementation.\n\nmpiexec: not found"
        << none << "mpiexec: not found" << none << none;
    QTest::newRow("1056 no description")
        << "none" << true << "1056" << noMessages << none << 1
        << "Tavik Kyr could not launch your MPI job using the 'mpiexec' command.\n\nCheck that you have selected the "
           "correct MPI implementation."
        << none << none << none << none;
    // The angle brackets mark a description that lacks a launcher. This case also logs a critical
    // message, which catalogue() has to announce in advance.
    QTest::newRow("1056 description without launcher")
        << "no launcher" << true << "1056" << noMessages << none << 1
        << "Tavik Kyr could not launch your MPI job using the '<mpiexec>' command.\n\nCheck that you have selected "
           "the correct MPI implementation."
        << none << none << none << none;
    // The messages are kernel, thread and reason, in that order, although the text names the
    // thread first. A missing third message leaves the reason empty, and the blank after "Reason:"
    // remains.
    QTest::newRow("1058 missing reason") << "none" << true << "1058" << QStringList{"k1", "3"} << none << 2
                                         << "Unable to switch to thread 3 in GPU kernel k1.\nReason: " << none << none
                                         << gpuPage << none;
    QTest::newRow("1061 debugger")
        << "none" << true << "1061" << noMessages << none << 2
        << "It looks like you might be debugging a Python interpreter, but have not selected the correct debugger. "
           "Python stack frames and local variables will not be visible.\n\nFor Python debugging support, select "
           "'GNU 7.12.1' or newer from Options -> System -> Debugger.\n\nSee 'Python debugging' in the user guide for "
           "more details."
        << none << none << none << none;
    // The same code gives a warning in the debugger and nothing in the profiler, so the current
    // tool alone decides.
    QTest::newRow("1061 profiler") << "profiler" << true << "1061" << noMessages << none << 4 << none << none << none
                                   << none << none;
    // No message at all gives the word "unknown", while the empty message of the next row is taken
    // as it is and leaves the place blank. Absent and empty are different inputs to this rule.
    QTest::newRow("1066 no messages") << "none" << true << "1066" << noMessages << none << 1
                                      << "Cuda Driver Version not supported: unknown" << none << none << none << none;
    QTest::newRow("1066 empty message") << "none" << true << "1066" << QStringList{QString()} << none << 1
                                        << "Cuda Driver Version not supported: " << none << none << none << none;

    // Backend start-up and process control.
    QTest::newRow("3014 no messages") << "none" << true << "3014" << noMessages << none << 1
                                      << "Tavik Kyr could not break at function <unknown>." << none << none << none
                                      << none;
    // The function name is compared with case. In the same session "MPIR_Breakpoint" leads to the
    // text about the launcher, and this spelling gets the general one.
    QTest::newRow("3014 lower-case name") << "mpi" << true << "3014" << QStringList{"mpir_breakpoint"} << none << 1
                                          << "Tavik Kyr could not break at function mpir_breakpoint." << none << none
                                          << none << none;
    QTest::newRow("3014 stripped launcher")
        << "mpi" << true << "3014" << QStringList{"MPIR_Breakpoint"} << none << 1
        << "Tavik Kyr could not start your program because /opt/mpi/bin/mpiexec.hydra has been stripped of debug "
           "symbols or is not the original file."
        << none << none << none << none;
    // A missing function name leaves an empty place here, where 3014 writes "<unknown>".
    QTest::newRow("3016 no messages")
        << "none" << true << "3016" << noMessages << none << 1
        << "Tavik Kyr could not break at function .\nCheck that /home/u/a.out is a MPI executable compiled with debug "
           "information.\nIf you are attempting to debug a non-MPI program on Cray, see the \"Compile scalar "
           "programs on Cray\" section in the Tavik Corveth user guide.\n\nContact the Tavik Corveth support team if "
           "you require further assistance."
        << none << none << none << none;
    // The message is passed over: this rule looks at the run output only, and there is none.
    QTest::newRow("3017 messages but no run output")
        << "none" << true << "3017" << QStringList{"ignored"} << none << 1
        << "/home/u/a.out exited before completing startup." << none << none << none << none;
    // Output goes into rich text here, so "<", ">" and "&" are escaped and the newline becomes a
    // line break. The details are plain text and keep the output unescaped.
    QTest::newRow("3018 run output is escaped")
        << "none" << true << "3018" << noMessages << "<b>libx.so</b> & co\nmissing" << 1 << none
        << "<p><tt>/home/u/a.out</tt> exited before completing startup.</p><p>Check that the <tt>LD_LIBRARY_PATH</tt> "
           "environment variable contains the paths to all the libraries it needs.</p><p>The debugger provided the "
           "following output:</p><p>&lt;b&gt;libx.so&lt;/b&gt; &amp; co<br />missing</p>"
        << "<b>libx.so</b> & co\nmissing" << none << none;
    QTest::newRow("3030 no messages")
        << "none" << true << "3030" << noMessages << none << 2
        << "The program tried to execute another program with a different architecture:\n\nTavik Kyr cannot debug the "
           "new program.\nYou can turn this message off by deselecting Control->Default Breakpoints->Stop on Fork."
        << none << none << none << none;
    QTest::newRow("3032 no description")
        << "none" << true << "3032" << noMessages << none << 1
        << "Mismatched queue script template.\n\nThe queue script template you are using is not the right one for "
           "your selected MPI implementation (unknown)\n\nTry selecting a different queue script template or "
           "replacing the unknown / corveth-backend line with AUTO_LAUNCH_TAG.\n\nSee the User Guide for more "
           "information."
        << none << none << none << none;
    QTest::newRow("3035 nothing") << "none" << true << "3035" << noMessages << none << 4 << none << none << none
                                  << none << none;
    // The file is a script and the session is OpenMPI, so the message recommends the compatibility
    // mode and carries the button that switches to it.
    QTest::newRow("3036 script in OpenMPI session")
        << "openmpi" << true << "3036" << QStringList{m_script} << none << 1
        << QStringLiteral("Tavik Kyr could not start your program because %1 is a shell script.\n\nChange the MPI "
                          "Implementation to OpenMPI (Compatibility), which works with shell scripts.")
               .arg(m_script)
        << none << none << none << compat;
    // The text names the launcher as "mpirun" and not by the path in the message. That path is not
    // the script, so the "stripped" wording is chosen.
    QTest::newRow("3036 stripped, OpenMPI session")
        << "openmpi" << true << "3036" << QStringList{"/usr/bin/mpirun.real"} << none << 1
        << "Tavik Kyr could not start your program because mpirun has been stripped of debug symbols or is not the "
           "original file.\n\nChange the MPI Implementation to OpenMPI (Compatibility), which works with a stripped "
           "mpirun."
        << none << none << none << compat;
    // Under express launch the user has to change the launch mode as well. One button cannot do
    // both, so the advice gets longer and the button is left out.
    QTest::newRow("3036 stripped, OpenMPI session, express launch")
        << "openmpi express" << true << "3036" << QStringList{"/usr/bin/mpirun.real"} << none << 1
        << "Tavik Kyr could not start your program because mpirun has been stripped of debug symbols or is not the "
           "original file.\n\nChange the MPI Implementation to OpenMPI (Compatibility) and use Compatibility Launch "
           "Mode instead of Express Launch, which works with a stripped mpirun."
        << none << none << none << none;
    // The switch to compatibility mode exists for OpenMPI only. Other implementations are pointed
    // to the real executable, named by the session's default launcher.
    QTest::newRow("3036 script, other MPI")
        << "mpi" << true << "3036" << QStringList{m_script} << none << 1
        << QStringLiteral("Tavik Kyr could not start your program because %1 is a shell script.\n\nSpecify the path "
                          "to the real /usr/bin/srun executable in the Options.")
               .arg(m_script)
        << none << none << none << none;
    // One message carries library and reason, split at the first blank: "libmq.so bad queue" gives
    // "libmq.so" and "bad queue". A split at the last blank would give "libmq.so bad" and "queue".
    QTest::newRow("3037 library and reason")
        << "none" << true << "3037" << QStringList{"libmq.so bad queue"} << none << 2
        << "The message queue debugging library libmq.so crashed while retrieving message queues: bad queue" << none
        << none << none << none;
    // Without a blank the whole message is the library, and the reason is empty.
    QTest::newRow("3037 no space") << "none" << true << "3037" << QStringList{"libmq.so"} << none << 2
                                   << "The message queue debugging library libmq.so crashed while retrieving message "
                                      "queues: "
                                   << none << none << none << none;
    QTest::newRow("3043 consideration")
        << "none" << true << "3043" << noMessages << none << 5
        << "The debugger cannot find the dynamic linker breakpoint function and it is unable to properly debug shared "
           "libraries.\nThis can often be caused by the workload manager changing the mount namespace, causing the "
           "debugger to search for shared libraries in the wrong place.\nYou can specify the local directory which "
           "contains the shared libraries in the corresponding subdirectories by setting the MORVANE_SET_SYSROOT "
           "environment variable.\ne.g. MORVANE_SET_SYSROOT=\"/\""
        << none << none << none << none;

    // Connections.
    QTest::newRow("4016 blank message")
        << "none" << true << "4016" << QStringList{" \n\t\n"} << none << 1
        << "One of the debuggers Tavik Kyr is communicating with has ended unexpectedly." << none << " \n\t\n" << none
        << none;
    // The text takes the message trimmed and the details take it as it came. In the blank case
    // above, trimming leaves nothing, and the heading for the message is dropped with it.
    QTest::newRow("4016 message") << "none" << true << "4016" << QStringList{"  gdb: killed\n"} << none << 1
                                  << "One of the debuggers Tavik Kyr is communicating with has ended "
                                     "unexpectedly.\n\nThe debugger exited with the following message:\n\ngdb: killed"
                                  << none << "  gdb: killed\n" << none << none;
    QTest::newRow("4029 no description") << "none" << true << "4029" << noMessages << none << 1
                                         << "Failed to start \"mpirun\"." << none << none << none << none;
    // Only the file name of /opt/mpi/bin/mpiexec.hydra is shown. With no description the name
    // falls back to "mpirun", where 1056 falls back to "mpiexec".
    QTest::newRow("4029 launcher path") << "mpi" << true << "4029" << noMessages << none << 1
                                        << "Failed to start \"mpiexec.hydra\"." << none << none << none << none;
    QTest::newRow("4031 during start-up") << "mpi" << true << "4031" << noMessages << none << 1
                                          << "One or more processes were killed or died without warning." << none
                                          << none << none << none;
    // Processes that die once the session is running leave something to debug, so the record drops
    // from type 1 to type 2 with the same words.
    QTest::newRow("4031 after start-up") << "started" << true << "4031" << noMessages << none << 2
                                         << "One or more processes were killed or died without warning." << none
                                         << none << none << none;
    QTest::newRow("4033 no file") << "none" << true << "4033" << noMessages << none << 1
                                  << "Tavik Kyr failed to write the topology file:\n\n<unknown file name>\n\nEnsure the "
                                     "directory exists and is writable."
                                  << none << none << none << none;
    // This rule does not shorten: all seven lines appear, and the details stay empty because they
    // would add nothing.
    QTest::newRow("4512 whole message") << "none" << true << "4512" << QStringList{longOutput} << none << 1
                                        << "Failed to restart debugger:\n\n" + longOutput << none << none << none
                                        << none;
    QTest::newRow("4512 no messages") << "none" << true << "4512" << noMessages << none << 1
                                      << "Failed to restart debugger:\n\n" << none << none << none << none;

    // The front end.
    QTest::newRow("5017 queue") << "none" << true << "5017" << QStringList{"qdel: denied", "job 12"} << none << 1
                                << "Tavik Kyr could not remove your job from the queue, you might need to remove it "
                                   "manually.\nqdel: denied\njob 12"
                                << none << "qdel: denied\njob 12" << none << none;
    // With no messages there is nothing to report, so nothing is shown.
    QTest::newRow("5019 nothing") << "none" << true << "5019" << noMessages << none << 4 << none << none << none
                                  << none << none;
    QTest::newRow("5020 debugger words of a UPC session")
        << "upc" << true << "5020" << noMessages << none << 2
        << "Tavik Kyr could not find complete UPC thread index information for these processes and has assigned an "
           "arbitrary number to each process instead. You can manually assign ranks with the \"Use as UPC thread "
           "index\" button inside the Cross-Process Comparison view. Check the user guide for details. Set the "
           "environment variable MORVANE_IGNORE_MPI_RANK_ERRORS to 1 to avoid seeing this warning again."
        << none << none << none << none;
    QTest::newRow("5025 MPI session")
        << "mpi" << true << "5025" << QStringList{"/s/x.session"} << none << 3
        << "In the previous session you chose new MPI rank labels for the processes.\nRemember to choose these again. "
           "The process groups will be restored but because the processes have different numbers now, some might be "
           "in the wrong place. After reassigning the MPI rank labels, you can reload the session file "
           "\"/s/x.session\" to reset the groups."
        << none << none << none << none;
    // The placeholder stands where the session file's name would be; the record is still shown,
    // since the advice about the labels holds without it.
    QTest::newRow("5025 no file")
        << "none" << true << "5025" << noMessages << none << 3
        << "In the previous session you chose new MPI rank labels for the processes.\nRemember to choose these again. "
           "The process groups will be restored but because the processes have different numbers now, some might be "
           "in the wrong place. After reassigning the MPI rank labels, you can reload the session file \"<internal "
           "error: no file>\" to reset the groups."
        << none << none << none << none;
    // Text from the backend is passed on as it is, even if it is only blanks. It is neither
    // trimmed nor replaced by a default.
    QTest::newRow("5030 blank backend text") << "none" << true << "5030" << QStringList{"  "} << none << 2 << "  "
                                             << none << none << none << none;
    QTest::newRow("5031 no backend text")
        << "none" << true << "5031" << noMessages << none << 2
        << "Could not set breakpoint condition. This can happen if the expression is invalid or out of scope." << none
        << none << none << none;
    QTest::newRow("5034 after start-up")
        << "started" << true << "5034" << noMessages << none << 2
        << "One or more connections to the front-end closed prematurely.\n\nThis can occur normally at the end of a "
           "job on some systems, or it might occur if your batch system has set resource limits, such as maximum "
           "time or memory, and one or more of those limits was exceeded.\n\nTry setting breakpoints in exit() and "
           "abort() from the Control/Default Breakpoints menu, and also check any batch system resource limits."
        << none << none << none << none;
    // A record with an empty text is still shown as a warning, in contrast to the codes that show
    // nothing when they have no messages.
    QTest::newRow("5037 no messages") << "none" << true << "5037" << noMessages << none << 2 << none << none << none
                                      << none << none;
    // Backend text may bring some markup of its own. Plain emphasis and links into the guide are
    // kept, the style attribute is dropped, the script element is shown as text, and the link to
    // another site becomes its words followed by the address.
    QTest::newRow("5061 backend markup is limited")
        << "none" << true << "5061"
        << QStringList{"<b style='x'>No line 12</b> in <script>x()</script> & <a href=\"http://h/\">web</a><br>see "
                       "<a href=\"kyr/bp.html#set\">help</a>"}
        << none << 2 << none
        << "<b>No line 12</b> in &lt;script&gt;x()&lt;/script&gt; &amp; web (http://h/)<br />see <a "
           "href=\"kyr/bp.html#set\">help</a>"
        << none << none << none;
    QTest::newRow("5064 no messages")
        << "none" << true << "5064" << noMessages << none << 1
        << "Tavik Kyr could not create a tarball of the backend files required on the compute nodes:\n" << none << none
        << none << none;
    // A message with this reader's name in it is treated as harmless and suppressed. Any other
    // text under 5069 is shown, as the next row checks.
    QTest::newRow("5069 harmless DWARF reader") << "none" << true << "5069"
                                                << QStringList{"Unsupported version [_dwarf_info_load(229)]"} << none
                                                << 4 << none << none << none << none << none;
    QTest::newRow("5069 other") << "none" << true << "5069" << QStringList{"dwarf: bad"} << none << 2 << "dwarf: bad"
                                << none << "dwarf: bad" << none << none;
    // The user gets a general text, and the task's messages go to the details. There they are
    // turned into plain text: the element <ls> disappears, "&amp;" becomes "&", and a blank line
    // separates the two messages.
    QTest::newRow("5081 task exception")
        << "none" << true << "5081, 12" << QStringList{"Exception encountered in task: <ls>", "a &amp; b"} << none << 1
        << QStringLiteral("A problem occurred in one of the background tasks. Please report this issue to support using "
                          "%1.")
               .arg(support())
        << none << "Exception encountered in task: \n\na & b" << none << none;
    // The message is cut at its "Details:" lines. What stands before the first becomes the text,
    // with its markup escaped; the first details part is decoded to "a < b", and the second is
    // dropped.
    QTest::newRow("5083 task abort, interactive")
        << "none" << true << "5083" << QStringList{"Reason <i>x</i>\nDetails: a &lt; b\nDetails: more"} << none << 2
        << none << "Reason &lt;i&gt;x&lt;/i&gt;" << "a < b" << none << none;
    // With nobody there to read a warning, the same code is reported as type 1 in an unattended
    // run.
    QTest::newRow("5083 task abort, unattended") << "none" << false << "5083" << QStringList{"gone"} << none << 1
                                                 << none << "gone" << none << none << none;
    QTest::newRow("5083 no messages") << "none" << true << "5083" << noMessages << none << 2 << none << none << none
                                      << none << none;
    QTest::newRow("5097 no description")
        << "none" << true << "5097" << noMessages << none << 1
        << "You can only attach to unknown jobs when the unknown MPI implementation is selected.\n\nTo attach to "
           "processes on the login nodes, change the MPI implementation to 'none' in the Options"
        << none << none << none << none;
    // The job is named by the file name of the default launcher /usr/bin/srun, and not by
    // mpiexec.hydra. "MPI MPI" is expected: the display name "Intel MPI" ends in the word with
    // which the sentence continues.
    QTest::newRow("5097 session")
        << "mpi" << true << "5097" << noMessages << none << 1
        << "You can only attach to srun jobs when the Intel MPI MPI implementation is selected.\n\nTo attach to "
           "processes on the login nodes, change the MPI implementation to 'none' in the Options"
        << none << none << none << none;

    // Launch.
    QTest::newRow("9002 no messages names the program")
        << "none" << true << "9002" << noMessages << none << 1
        << "Tavik Kyr could not find the executable '/home/u/a.out'.\nCheck that it is in your PATH." << none << none
        << none << none;
    // An empty message counts as a given name, so the quotes stay empty. Only a missing message
    // falls back to the program's path.
    QTest::newRow("9002 empty message") << "none" << true << "9002" << QStringList{QString()} << none << 1
                                        << "Tavik Kyr could not find the executable ''.\nCheck that it is in your PATH."
                                        << none << none << none << none;
    QTest::newRow("9015 UPC words")
        << "upc" << true << "9015" << noMessages << none << 1
        << "Tavik Kyr failed to read the list of processes to attach to from the UPC starter (for example, upcrun)."
        << none << none << none << none;
    QTest::newRow("9016 Altix")
        << "none" << true << "9016" << noMessages << none << 1
        << "The Altix MPI Implementation setting only supports Altix NUMA jobs running on a 'single' host. This job is "
           "running multiple hosts.\nTry selecting the \"generic\" MPI Implementation option instead.\nIf you require "
           "more information, contact the Tavik Corveth support team."
        << none << none << none << none;
    // No test creates /w/run.sh. Unlike 3036, this rule takes the code itself as the statement
    // that the file is a script.
    QTest::newRow("9020 OpenMPI session")
        << "openmpi" << true << "9020" << QStringList{"/w/run.sh"} << none << 1
        << "Tavik Kyr could not start your program because /w/run.sh is a shell script.\n\nChange the MPI "
           "Implementation to OpenMPI (Compatibility), which works with shell scripts."
        << none << none << none << compat;
    QTest::newRow("9020 other MPI")
        << "mpi" << true << "9020" << QStringList{"/w/run.sh"} << none << 1
        << "Tavik Kyr could not start your program because /w/run.sh is a shell script.\n\nSpecify the path to the "
           "real /usr/bin/srun executable in the Options."
        << none << none << none << none;
    QTest::newRow("9024 during start-up") << "mpi" << true << "9024" << QStringList{"lost"} << none << 1
                                          << "Tavik Kyr could not launch the debuggers:\nlost" << none << "lost"
                                          << none << none;
    // Once start-up is complete a lost launch is not worth a message under 9024. The neighbouring
    // code 9023 has no such exception and is still shown, as the next row checks.
    QTest::newRow("9024 after start-up") << "started" << true << "9024" << QStringList{"lost"} << none << 4 << none
                                         << none << none << none << none;
    QTest::newRow("9023 after start-up") << "started" << true << "9023" << QStringList{"lost"} << none << 1
                                         << "Tavik Kyr could not launch the debuggers:\nlost" << none << "lost"
                                         << none << none;
    QTest::newRow("9025 warning")
        << "none" << true << "9025" << QStringList{"odd"} << none << 2
        << QStringLiteral("Error while launching the debuggers: odd\nContact support at %1.").arg(support()) << none
        << "odd" << none << none;
    // With no session the launcher is called "mpirun". The missing output leaves an empty place,
    // hence the three newlines before the support line.
    QTest::newRow("9035 no messages")
        << "none" << true << "9035" << noMessages << none << 1
        << QStringLiteral("Failed to attach to the job started by mpirun:\n\n\nContact support at %1.").arg(support())
        << none << none << none << none;
}

// Runs one row from exception to record. It goes through handleException(), so choosing the
// catalogue by code and deciding whether to show anything are tested along with the texts.
void TestDebuggerCatalogues::catalogue()
{
    QFETCH(QString, setup);
    QFETCH(bool, interactive);
    QFETCH(QString, path);
    QFETCH(QStringList, messages);
    QFETCH(QString, runOutput);
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QString, html);
    QFETCH(QString, details);
    QFETCH(QString, helpPage);
    QFETCH(QString, button);

    // The session has to stand before the exception is handled, because the rules read it at that
    // moment.
    applySetup(setup);
    // Qt Test fails a row whose announced message never arrives, so this is announced for the one
    // setup that causes it. It has to come before handleException(), during which the message is
    // logged.
    if (setup == QLatin1String("no launcher"))
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral(": Empty mpiexec command\\.$")));

    Exception e(path, messages);
    e.setRunOutput(runOutput);
    CatalogueFixture::RecordingHandler handler(interactive);
    handler.handleException(&e);

    // Nothing may have reached the handler. On failure the text of the record that was shown is
    // printed, or an empty string if there is none.
    if (type == ExceptionHandler::NoMessageType) {
        QVERIFY2(handler.shown.isEmpty(), qPrintable(handler.shown.value(0).message));
        return;
    }
    // One exception must give exactly one record; a second one would mean that the user sees two
    // messages for one problem.
    QCOMPARE(handler.shown.size(), 1);
    const ExceptionHandler::ExceptionUiInfo info = handler.shown.first();
    QCOMPARE(info.type, type);
    QCOMPARE(info.message, message);
    QCOMPARE(info.htmlMessage, html);
    QCOMPARE(info.details, details);
    QCOMPARE(info.helpPage, helpPage);
    QCOMPARE(info.extraButtonText, button);
    // Button text and signal belong together: a text without a signal would be a dead button, and
    // a signal without a text could not be reached. The signal is compared by content, since the
    // two strings may lie at different addresses.
    if (button.isEmpty())
        QVERIFY(!info.extraButtonSignal);
    else
        QCOMPARE(QByteArray(info.extraButtonSignal), QByteArray(compatSignal));
}

// These codes lie inside the ranges of the catalogues but are not taken by them. The list covers
// all five, for example 1027 for the debugger, 3024 for the backend, 4017 for connections, 5022
// for the front end and 9004 for launching.
void TestDebuggerCatalogues::declinedCodesLeaveTheRecord_data()
{
    QTest::addColumn<int>("code");
    for (int code : {1027, 1040, 1059, 1063, 1068, 3024, 3033, 3040, 3045, 4017, 4035, 4511, 5022, 5041, 5086, 5099,
                     5101, 9004, 9017, 9038, 9040})
        QTest::newRow(qPrintable(QString::number(code))) << code;
}

// Calls the catalogue directly, because the point is its return value and the untouched record,
// neither of which can be seen through handleException().
void TestDebuggerCatalogues::declinedCodesLeaveTheRecord()
{
    QFETCH(int, code);
    Exception e(QString::number(code), QStringList{QStringLiteral("m")});
    CatalogueFixture::RecordingHandler handler(true);
    ExceptionHandler::ExceptionUiInfo info;
    // The record starts with values other than its defaults, so that a catalogue which resets or
    // overwrites it before declining is noticed.
    info.type = 2;
    info.message = QStringLiteral("kept");
    // Starts as true so that the final check passes only if the chosen catalogue really returned
    // false.
    bool taken = true;
    // The thousands of the code select the catalogue: below 2000 the debugger, below 4000 the
    // backend, below 5000 connections, below 6000 the front end, and launching for the rest. 4511
    // therefore goes to connections and 9040 to launching.
    if (code < 2000)
        taken = handler.parseGdbException(code, e, info);
    else if (code < 4000)
        taken = handler.parseBackendException(code, e, info);
    else if (code < 5000)
        taken = handler.parseConnectionException(code, e, info);
    else if (code < 6000)
        taken = handler.parseFrontEndException(code, e, info);
    else
        taken = handler.parseLaunchException(code, e, info);
    QVERIFY(!taken);
    QCOMPARE(info.type, 2);
    QCOMPARE(info.message, QStringLiteral("kept"));
    // isNull() is stricter than a comparison with an empty text: it also fails if the catalogue
    // assigned "" to the field.
    QVERIFY(info.htmlMessage.isNull());
    QVERIFY(info.details.isNull());
}

// Checks the words that the messages are filled with, apart from any one message. A failure here
// explains failures in many rows of catalogue() at once.
void TestDebuggerCatalogues::contextFallbacks()
{
    // No session and no configured implementation.
    MessageContext context = MessageContext::current();
    QCOMPARE(context.productName, QStringLiteral("Tavik Kyr"));
    QCOMPARE(context.programPath, program);
    QCOMPARE(context.remoteHost, QStringLiteral("localhost"));
    QVERIFY(!context.mpi.isValid());
    // The command and the name have different fallbacks, "mpiexec" and "mpirun". Messages that use
    // one must not be switched to the other without changing their text.
    QCOMPARE(context.launcherCommand, QStringLiteral("mpiexec"));
    QCOMPARE(context.launcherName, QStringLiteral("mpirun"));
    QCOMPARE(context.modelName, QStringLiteral("MPI"));
    QCOMPARE(context.ranksTerm, QStringLiteral("MPI rank"));
    // The default launcher falls back to "mpirun" but its name to "unknown". This is why 5097
    // speaks of "unknown jobs" when there is no session.
    QCOMPARE(context.defaultLauncher, QStringLiteral("mpirun"));
    QCOMPARE(context.defaultLauncherName, QStringLiteral("unknown"));
    QCOMPARE(context.mpiDisplayName, QStringLiteral("unknown"));

    // The words of a UPC session come from the programming model.
    applySetup(QStringLiteral("upc"));
    // The context is a snapshot, so it has to be fetched again after the session has changed.
    context = MessageContext::current();
    QCOMPARE(context.launcherCommand, QStringLiteral("/opt/upc/bin/upcrun"));
    // The name is the last part of the command /opt/upc/bin/upcrun.
    QCOMPARE(context.launcherName, QStringLiteral("upcrun"));
    QCOMPARE(context.modelName, QStringLiteral("UPC"));
    QCOMPARE(context.ranksTerm, QStringLiteral("UPC thread index"));
    QCOMPARE(context.defaultLauncherName, QStringLiteral("upcrun"));
    QCOMPARE(context.mpiDisplayName, QStringLiteral("Berkeley UPC"));

    // No tool: the suite's name.
    MorvaneTool::setCurrent(nullptr);
    QCOMPARE(MessageContext::currentProductName(), QStringLiteral("Tavik Corveth"));
}

// A null value means that the variable is not set at all, which differs from being set to "off".
void TestDebuggerCatalogues::cudaProcessesSwitch_data()
{
    QTest::addColumn<QByteArray>("kyr");
    QTest::addColumn<QByteArray>("morvane");
    QTest::addColumn<bool>("shown");
    // The first set name of the three prefixes is the one read.
    QTest::newRow("KYR_ off hides MORVANE_ on") << QByteArray("off") << QByteArray("1") << true;
    QTest::newRow("MORVANE_ yes") << QByteArray() << QByteArray("yes") << false;
    QTest::newRow("unset") << QByteArray() << QByteArray() << true;
}

void TestDebuggerCatalogues::cudaProcessesSwitch()
{
    // Type 4 here means that the rule took the code and decided to show nothing.
    QFETCH(QByteArray, kyr);
    QFETCH(QByteArray, morvane);
    QFETCH(bool, shown);
    // Only values that are present are set, so the rule sees a variable as missing and not as
    // empty.
    if (!kyr.isNull())
        sc_setenv("KYR_IGNORE_MULTIPLE_CUDA_PROCS", kyr.constData(), 1);
    if (!morvane.isNull())
        sc_setenv("MORVANE_IGNORE_MULTIPLE_CUDA_PROCS", morvane.constData(), 1);

    Exception e(QStringLiteral("1031"), QStringList());
    CatalogueFixture::RecordingHandler handler(true);
    ExceptionHandler::ExceptionUiInfo info;
    // The catalogue is asked directly because both outcomes count as taken: a suppressed message
    // is a decision of this rule, not a code left to others. The record can then be examined even
    // if nothing would be shown.
    QVERIFY(handler.parseGdbException(1031, e, info));
    QCOMPARE(info.type, shown ? 2 : 4);
    // The hint names the MORVANE_ variable even though the other prefixes are read as well.
    if (shown)
        QVERIFY(info.message.endsWith(
            QLatin1String("You can suppress this message by setting the MORVANE_IGNORE_MULTIPLE_CUDA_PROCS environment "
                          "variable.")));
}

// Checks the signals by which a message has an effect beyond its text. The counts run on through
// the whole function, so each step is judged by how much they grew: disable goes 1, 2, 3, while
// the records shown go 1, 1, 2.
void TestDebuggerCatalogues::followUpSignals()
{
    CatalogueFixture::RecordingHandler handler(true);
    // The spies must be connected before the first exception is handled; earlier signals would not
    // be counted.
    QSignalSpy disable(&handler, &ExceptionHandler::disableMemoryDebugging);
    QSignalSpy shared(&handler, &ExceptionHandler::checkSharedDirectory);

    // 3038 in an interactive run warns and turns memory debugging off,
    // whatever the configuration says.
    m_config->setMemoryDebuggingEnabled(true);
    Exception backend(QStringLiteral("3038"), QStringList());
    handler.handleException(&backend);
    QCOMPARE(disable.count(), 1);
    QCOMPARE(handler.shown.size(), 1);
    QCOMPARE(handler.shown.last().type, 2);
    QCOMPARE(handler.shown.last().message,
             QStringLiteral("Tavik Kyr failed to attach to the memory debugging library.\n\nMemory debugging features "
                            "will be unavailable.\n\nContact support at %1.")
                 .arg(support()));

    // 5033 with memory debugging only switched on for this run: turned off,
    // nothing shown.
    m_config->setMemoryDebuggingEnabled(false);
    m_config->setMemoryDebuggingTemporarilyEnabled(true);
    Exception frontEnd(QStringLiteral("5033"), QStringList());
    handler.handleException(&frontEnd);
    // The signal was sent a second time while the number of records stayed at one: the feature was
    // turned off silently.
    QCOMPARE(disable.count(), 2);
    QCOMPARE(handler.shown.size(), 1);

    // Otherwise the warning names the program.
    m_config->setMemoryDebuggingTemporarilyEnabled(false);
    // The same exception is handled again with only the temporary switch changed, so the
    // difference in the result comes from that switch.
    handler.handleException(&frontEnd);
    QCOMPARE(disable.count(), 3);
    QCOMPARE(handler.shown.size(), 2);
    QCOMPARE(handler.shown.last().type, 2);
    QVERIFY(handler.shown.last().message.contains(QLatin1String("unless you have linked /home/u/a.out with the "
                                                                "dmalloc library manually.")));

    Exception sharedDirectory(QStringLiteral("5063"), QStringList());
    handler.handleException(&sharedDirectory);
    QCOMPARE(shared.count(), 1);
    QCOMPARE(handler.shown.last().message,
             QStringLiteral("This MPI implementation requires that you configure a shared directory."));
}

// Runs both rules against a portal that refuses every call. The launcher is a real script, so the
// "stripped" wording can only come from the missing answer and not from a look at the file.
void TestDebuggerCatalogues::launcherWithoutAnswer()
{
    // A far side that cannot say whether the launcher is a script: 3036
    // declines, 3014 falls back to the "stripped" wording.
    SilentPortal silent;
    // SilentPortal makes this function and deleteObjects() public so that the test can set the
    // portal up and take it down itself.
    silent.initObjects();
    // The portal is a local object registered by pointer. It has to be taken out again before this
    // function returns, or later tests would call a destroyed object.
    Portal::setRemotePortal(&silent, false);
    applySetup(QStringLiteral("openmpi"));

    CatalogueFixture::RecordingHandler handler(true);
    Exception script(QStringLiteral("3036"), QStringList{m_script});
    ExceptionHandler::ExceptionUiInfo info;
    // Results are stored and not checked at once. A failing QVERIFY returns from the function
    // immediately and would skip the removal of the portal below.
    const bool taken = handler.parseBackendException(3036, script, info);

    Exception breakpoint(QStringLiteral("3014"), QStringList{QStringLiteral("MPIR_Breakpoint")});
    ExceptionHandler::ExceptionUiInfo stripped;
    const bool strippedTaken = handler.parseBackendException(3014, breakpoint, stripped);

    Portal::setRemotePortal(nullptr, false);
    silent.deleteObjects();

    QVERIFY(!taken);
    // Type 4 is what a fresh record starts with, so declining left it as it was.
    QCOMPARE(info.type, 4);
    QVERIFY(strippedTaken);
    QVERIFY(stripped.message.contains(QLatin1String("has been stripped of debug symbols")));
    // The ending shows that the advice for OpenMPI is still added, although the rule could not
    // find out what kind of file the launcher is.
    QVERIFY(stripped.message.endsWith(QLatin1String("which works with a stripped mpirun.")));
}

void TestDebuggerCatalogues::unattendedMemoryDebuggingEndsTheRun_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("backend") << "3038";
    QTest::newRow("front end") << "5033";
}

// Starts this same test program again with only fatalChild() selected, and judges it by its exit
// and its output.
void TestDebuggerCatalogues::unattendedMemoryDebuggingEndsTheRun()
{
    // The fatal message ends the process, so the rule runs in a child.
    QFETCH(QString, code);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable does two things: it tells the child that it is one, and it carries the code to
    // handle.
    environment.insert(QStringLiteral("CATALOGUE_FATAL_CODE"), code);
    child.setProcessEnvironment(environment);
    // Both channels are read as one, so it does not matter on which of them the message and the
    // marker are written.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), TestSupport::selfArguments({QStringLiteral("fatalChild")}));
    QVERIFY(child.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // How a fatal message ends a process depends on the platform, so a crash and a non-zero exit
    // code are both accepted.
    QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("Tavik Kyr failed to attach to the memory debugging library.")),
             qPrintable(output));
    // A failing exit code alone could come from a later problem in the child. The marker's absence
    // shows that the process ended inside the handler.
    QVERIFY2(!output.contains(QLatin1String("handler returned")), qPrintable(output));
}

// The child's half of the test above. It is expected not to reach its last statement.
void TestDebuggerCatalogues::fatalChild()
{
    const QByteArray code = qgetenv("CATALOGUE_FATAL_CODE");
    if (code.isEmpty())
        QSKIP("runs only as the child of unattendedMemoryDebuggingEndsTheRun");
    // Memory debugging is on and the handler below is not interactive. Together they make the
    // failure fatal: the results the user asked for cannot be had, and nobody is there to decide.
    m_config->setMemoryDebuggingEnabled(true);
    CatalogueFixture::RecordingHandler handler(false);
    Exception e(QString::fromLatin1(code), QStringList());
    handler.handleException(&e);
    // Reached only if the message did not end the process; the parent looks for this text.
    qInfo("handler returned");
}

// Checks the order of the two steps: look up the translation of the text with its markers, then
// fill in the values.
void TestDebuggerCatalogues::translatedBeforeFilling()
{
    SampleTranslator translator;
    QCoreApplication::installTranslator(&translator);
    CatalogueFixture::RecordingHandler handler(true);
    // The file name itself contains "%1". If the values were filled in one after another, that
    // part could be replaced by the product name.
    Exception missing(QStringLiteral("1024"), QStringList{QStringLiteral("/d/%1.dat")});
    handler.handleException(&missing);
    Exception driver(QStringLiteral("1066"), QStringList());
    handler.handleException(&driver);
    // Removed before the comparisons, which may leave the function early.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(handler.shown.size(), 2);
    // Traced: the source text is translated to "'%2' fehlt (%1).", then %2 becomes "/d/%1.dat" and
    // %1 becomes "Tavik Kyr", with the "%1" inside the file name left alone.
    QCOMPARE(handler.shown.at(0).message, QStringLiteral("'/d/%1.dat' fehlt (Tavik Kyr)."));
    // Only the fallback word is translated. The sentence around it is not known to the translator
    // and stays in English.
    QCOMPARE(handler.shown.at(1).message, QStringLiteral("Cuda Driver Version not supported: unbekannt"));
}

// Pins down how fillMarkers() differs from a chain of QString::arg() calls, which searches the
// values already inserted and replaces the lowest marker number left.
void TestDebuggerCatalogues::markersAreFilledOnce()
{
    // A chain of arg() calls would turn this into "%2 and %2" and then into "x and x".
    QCOMPARE(fillMarkers(QStringLiteral("%1 and %2"), {QStringLiteral("%2"), QStringLiteral("x")}),
             QStringLiteral("%2 and x"));
    // A value is chosen by the marker's number, so the unused second one is skipped. A chain of
    // arg() calls would give "a, b".
    QCOMPARE(fillMarkers(QStringLiteral("%1, %3"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}),
             QStringLiteral("a, c"));
    // A marker without a value and a lone percent sign stay as they are, so a text such as "100%"
    // needs no escaping.
    QCOMPARE(fillMarkers(QStringLiteral("%1 %4 100%"), {QStringLiteral("a")}), QStringLiteral("a %4 100%"));
    QStringList eleven;
    for (int i = 1; i <= 11; ++i)
        eleven << QString::number(i * 10);
    // The values are 10, 20 and so on up to 110. "%11" has to be read as the eleventh, 110, and
    // not as the first followed by a 1, which would give "101".
    QCOMPARE(fillMarkers(QStringLiteral("%11 %1"), eleven), QStringLiteral("110 10"));
    // There is no twelfth value, so the marker is read as "%1" followed by the character 2. The
    // number of values decides how many digits belong to a marker.
    QCOMPARE(fillMarkers(QStringLiteral("%12"), {QStringLiteral("a")}), QStringLiteral("a2"));
}

// Each row gives a text from outside, the markup that is let through, and the plain form of that
// result. The plain column starts from the filtered text, so it also shows that escaping can be
// undone.
void TestDebuggerCatalogues::outsideRichText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");

    QTest::newRow("plain text") << "x < y && z > 1" << "x &lt; y &amp;&amp; z &gt; 1" << "x < y && z > 1";
    // Element names are written in lower case and line breaks in the closed form. In plain text
    // the elements vanish and the break becomes a newline.
    QTest::newRow("kept markup") << "<P>one<BR>two <strong>b</strong> <code>c</code> <tt>t</tt></P>"
                                 << "<p>one<br />two <strong>b</strong> <code>c</code> <tt>t</tt></p>"
                                 << "one\ntwo b c t";
    // Closing the outer element first closes the <tt> still open inside it. The later </tt> and
    // </p> then have nothing to close and are dropped, so the result is properly nested.
    QTest::newRow("unclosed and stray closes") << "<b>bold <tt>code</b> after</tt></p>"
                                               << "<b>bold <tt>code</tt></b> after" << "bold code after";
    // Unknown elements are escaped and not removed, because debugger output such as "<optimized
    // out>" only looks like a tag and would otherwise be lost.
    QTest::newRow("other elements shown as written") << "<img src=x onerror=y><optimized out>"
                                                     << "&lt;img src=x onerror=y&gt;&lt;optimized out&gt;"
                                                     << "<img src=x onerror=y><optimized out>";
    // Links that leave the guide lose their link but not their target, which follows the words in
    // parentheses. The three use single quotes, no quotes and double quotes, so all these
    // spellings are parsed. "//h/x" has no scheme but still names a host, and counts as absolute.
    QTest::newRow("absolute and script links only as text")
        << "<a href='javascript:alert(1)'>a</a> <a href=//h/x>b</a> <a href=\"file:/etc\">c</a>"
        << "a (javascript:alert(1)) b (//h/x) c (file:/etc)" << "a (javascript:alert(1)) b (//h/x) c (file:/etc)";
    // Only href is kept. Its "&amp;" appears once in the result, so the value is not escaped a
    // second time.
    QTest::newRow("relative link, attribute escaped") << "<a title=t href=\"help/p.html?a=1&amp;b=\">h</a>"
                                                      << "<a href=\"help/p.html?a=1&amp;b=\">h</a>" << "h";
    // The references for "<", ">" and a character number are kept, while "&nbsp;" and the lone "&"
    // get their ampersand escaped. They therefore show up literally in the plain form.
    QTest::newRow("references") << "&lt;x&gt; &#65; &nbsp; &" << "&lt;x&gt; &#65; &amp;nbsp; &amp;"
                                << "<x> A &nbsp; &";
    // With no closing bracket there is no tag, and the "<" is kept as a character. The rest of the
    // text is not swallowed.
    QTest::newRow("unterminated tag") << "a <b" << "a &lt;b" << "a <b";
}

void TestDebuggerCatalogues::outsideRichText()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QFETCH(QString, plain);
    // The filtered text, not the original, goes on to the plain form below, in the order in which
    // a message would pass through the two functions.
    const QString filtered = keepMessageMarkup(text);
    QCOMPARE(filtered, html);
    // Always well-formed enough for the plain-text form of a message.
    QCOMPARE(htmlParagraphsToText(filtered), plain);
}

// Registers the portal, remote, launch and GUI services for the test program, the four whose
// headers are included at the top. The moc file has to be included at the end because a Q_OBJECT
// class is defined in this source file and not in a header.
CORVETH_TEST_SERVICES(TestDebuggerCatalogues, registerPortalServices(); registerRemoteServices(); registerLaunchServices(); registerGuiServices();)
CORVETH_TEST_GUILESS_MAIN(TestDebuggerCatalogues)
#include "tst_debuggercatalogues.moc"
