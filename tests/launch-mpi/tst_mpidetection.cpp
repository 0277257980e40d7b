// The detections: the rule-based one over a fake environment provider and
// over stub launcher scripts on a temporary PATH, its cache, the provider
// itself, the Open MPI version probe, and the attach host-list check.

#include "launch/mpidetection.h"
#include "launch/mpiimplementations.h"
#include "launch/values/launchconfig.h"
#include "testmain.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using launch::internal::EnvironmentProvider;
using launch::internal::MPIVersion;
using launch::internal::clearDetectionCache;
using launch::internal::detectFromLauncher;

namespace {

// Knows a few launchers under /fake/bin and what they print.
class FakeProvider : public EnvironmentProvider
{
public:
    // Stands in for running a program. The lookup key is the program and its arguments joined by
    // single spaces, such as "/fake/bin/srun --version". A key in hanging fails with *timedOut
    // set, a key in outputs succeeds with that text, and any other key gives !failUnknown.
    // *timedOut is not written in the other cases, so the caller's initial value stays.
    bool getCommandOutput(const QString &program, const QStringList &arguments, QByteArray &standardOutput,
                          QByteArray &standardError, bool *timedOut) override
    {
        // Counted before any lookup, so hanging and unknown probes count too; the tests of the
        // probe count and of the cache rely on that.
        ++calls;
        const QString key = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        if (hanging.contains(key)) {
            if (timedOut)
                *timedOut = true;
            return false;
        }
        // By default an unknown command line counts as a program that ran and printed nothing,
        // with both buffers left untouched. With failUnknown it counts as one that could not run.
        if (!outputs.contains(key))
            return !failUnknown;
        standardOutput = outputs.value(key);
        standardError.clear();
        return true;
    }

    // Answers with a null string for a command not listed in launchers, just as defaultProvider()
    // expects of the real provider for a missing program.
    QString findInPath(const QString &command) override
    {
        return launchers.contains(command) ? QStringLiteral("/fake/bin/") + command : QString();
    }

    QStringList launchers;
    QHash<QString, QByteArray> outputs;
    QStringList hanging;
    bool failUnknown = false;
    int calls = 0;
};

// Reduces a detection to a name that QCOMPARE can show. A null result becomes a null QString, so
// "nothing detected" is tested by comparing with QString(). The false passed on is the accept-any
// flag, which cacheIsPerLauncher() sets to true in a call of its own.
QString detectedName(const QString &launcher, bool *looksLikeMpi = nullptr, bool *timedOut = nullptr)
{
    MPIVersion *found = detectFromLauncher(launcher, looksLikeMpi, false, timedOut);
    return found ? found->name() : QString();
}

// Writes a script and makes it runnable for its owner. A short write counts as a failure, so a
// truncated stub cannot pass for a launcher that prints little.
bool writeExecutable(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    // Closing flushes the buffered text and gives up the write handle; Linux refuses to execute a
    // file that is still open for writing.
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Open MPI's launcher as it answers root: nothing but its refusal until
// both variables allow it.
QByteArray refusingRootLauncher()
{
    // Both branches exit with 0, so the refusal shows in the text alone and not in the exit
    // status. The banner needs both variables equal to 1 and --help as the first argument; with
    // any other argument the permitted launcher prints nothing.
    return QByteArray("#!/bin/sh\n"
                      "if [ \"$OMPI_ALLOW_RUN_AS_ROOT\" != 1 ] || [ \"$OMPI_ALLOW_RUN_AS_ROOT_CONFIRM\" != 1 ]; then\n"
                      "  echo 'mpirun cannot provide the help message when run as root.'\n"
                      "  exit 0\n"
                      "fi\n"
                      "[ \"$1\" = --help ] && echo 'mpirun (Open MPI) 4.1.4'\nexit 0\n");
}

// Lives at file level because a Qt message handler is a plain function pointer and cannot carry a
// reference to the test object. Whoever installs the handler clears the list first.
QStringList s_messages;

// Drops the message type, so a debug line counts as much as a warning when a test demands silence.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    s_messages << text;
}

} // namespace

// The tests work at two levels. Some install m_fake as the provider and script each probe's
// answer; the others leave the default provider in place and let it run the stub scripts in m_bin
// or in a temporary directory of their own. Qt Test calls init() and cleanup() around every test
// function and every data row, so neither the cache nor the fake carries over from one to the
// next.
class TestMpiDetection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Settings inherited from the shell that starts the tests could otherwise change what is
        // probed or which launcher is used.
        for (const char *name : { "DEBUG_HEURISTICS", "MPIEXEC_DETECTION_TIMEOUT", "DETECT_APRUN_VERSION", "MPIRUN" })
            TestSupport::unsetSwitch(name);
        for (const char *name : { "MORVANE_MPIRUN", "ORQ_MPIRUN", "KYRMPIRUN", "KYR_MPI_RUN", "KYR_MPIRUN",
                                  "OMPI_ALLOW_RUN_AS_ROOT", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM" })
            qunsetenv(name);
        QVERIFY(m_bin.isValid());
        for (const char *name : { "openmpi-version.sh", "srun-version.sh" }) {
            // The stub's name is the part before the first hyphen, with "openmpi" turned into
            // "mpirun": "openmpi-version.sh" is installed as "mpirun" and "srun-version.sh" as
            // "srun".
            const QString target = m_bin.filePath(QString::fromLatin1(name).section(QLatin1Char('-'), 0, 0)
                                                      .replace(QLatin1String("openmpi"), QLatin1String("mpirun")));
            QVERIFY(writeExecutable(target, TestSupport::fixtureText(QStringLiteral("launch-mpi/") + name).toUtf8()));
        }
        // Saved before the change below, since cleanupTestCase() puts exactly this value back.
        m_path = qgetenv("PATH");
        // The stub directory goes first so that the stubs hide launchers installed on the machine.
        // The old entries stay behind it because defaultProvider() still has to find cat and
        // sleep.
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
    }

    void cleanupTestCase() { qputenv("PATH", m_path); }

    void init()
    {
        // Several tests and rows detect the same launcher name with different answers; without
        // this, a result kept from an earlier one would be returned and the new answers would not
        // be read.
        clearDetectionCache();
        m_fake = FakeProvider();
    }

    // Takes m_fake out of use even after a failed check has ended the test early, so that the next
    // test starts with the default provider.
    void cleanup() { EnvironmentProvider::setInstance(nullptr); }

    void openMpiBannerFromAStubScript()
    {
        bool looksLikeMpi = false;
        QCOMPARE(detectedName(QStringLiteral("mpirun"), &looksLikeMpi), QStringLiteral("OpenMPI"));
        QVERIFY(looksLikeMpi);
        // A full path has to be accepted as well as a bare name that is looked up on PATH.
        QCOMPARE(detectedName(m_bin.filePath(QStringLiteral("mpirun"))), QStringLiteral("OpenMPI"));
        QCOMPARE(detectedName(m_bin.filePath(QStringLiteral("srun"))), QStringLiteral("slurm mpmd"));
    }

    // Each row names a launcher, the one argument that gets an answer, that answer, and the
    // expected implementation. An empty expected name means that no implementation wins; the
    // launcher must still be recognised as an MPI one.
    void rules_data()
    {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("expected");
        QTest::newRow("srun: the MPMD form wins") << "srun" << "--version" << QByteArray("slurm 23.02.6") << "slurm mpmd";
        QTest::newRow("Intel MPD needs both texts")
            << "mpiexec" << "--help" << QByteArray("Intel(R) MPI ... MPICH1 compatibility mode") << "intel-mpi mpd";
        QTest::newRow("Intel alone is not MPD") << "mpiexec" << "--help" << QByteArray("Intel") << QString();
        QTest::newRow("MVAPICH overrides MPICH 3")
            << "mpiexec" << "--version" << QByteArray("mvapich2 Version: 3.2") << "mvapich 2";
        // The text fits two versions equally well, and with equal top scores the detection must
        // not pick one by order.
        QTest::newRow("a tie at the top gives nothing")
            << "mpiexec.hydra" << "--version" << QByteArray("Version: 3\nVersion: 4") << QString();
        QTest::newRow("a suffixed name scores a little")
            << "srun.old" << "--version" << QByteArray("slurm 23") << "slurm mpmd";
    }

    void rules()
    {
        QFETCH(QString, launcher);
        QFETCH(QString, probe);
        QFETCH(QByteArray, output);
        QFETCH(QString, expected);
        m_fake.launchers << launcher;
        // Has to be spelled exactly as FakeProvider builds its key. For the first row that is
        // "/fake/bin/srun --version"; a mismatch would look like a probe without output.
        m_fake.outputs.insert(QStringLiteral("/fake/bin/") + launcher + QLatin1Char(' ') + probe, output);
        EnvironmentProvider::setInstance(&m_fake);
        bool looksLikeMpi = false;
        QCOMPARE(detectedName(launcher, &looksLikeMpi), expected);
        // Checked for the rows without a winner too: whether the launcher looks like MPI is
        // answered separately from which implementation it is.
        QVERIFY(looksLikeMpi);
    }

    // Many rules share one probe command line; it runs once per run.
    void probesRunOncePerCommandLine()
    {
        m_fake.launchers << QStringLiteral("mpirun");
        m_fake.outputs.insert(QStringLiteral("/fake/bin/mpirun --version"), "mpirun (Open MPI) 4.1.5");
        EnvironmentProvider::setInstance(&m_fake);
        QCOMPARE(detectedName(QStringLiteral("mpirun")), QStringLiteral("OpenMPI"));
        // An exact count, so it catches repeated probes as well as new ones. Probes without a
        // scripted answer are included, and a rule that brings in another argument means raising
        // this number.
        const int distinctProbes = 5; // --version, --help, -version, -rmpool, -h
        QCOMPARE(m_fake.calls, distinctProbes);
    }

    // The result is kept per launcher: another launcher is detected anew,
    // the same one is not probed again.
    void cacheIsPerLauncher()
    {
        m_fake.launchers << QStringLiteral("mpirun") << QStringLiteral("srun");
        m_fake.outputs.insert(QStringLiteral("/fake/bin/mpirun --version"), "mpirun (Open MPI) 4.1.5");
        m_fake.outputs.insert(QStringLiteral("/fake/bin/srun --version"), "slurm 23.02.6");
        EnvironmentProvider::setInstance(&m_fake);
        QCOMPARE(detectedName(QStringLiteral("mpirun")), QStringLiteral("OpenMPI"));
        // The counter is compared before and after each detection: it must grow for srun and must
        // stand still when mpirun is asked for again.
        const int afterFirst = m_fake.calls;
        QCOMPARE(detectedName(QStringLiteral("srun")), QStringLiteral("slurm mpmd"));
        QVERIFY(m_fake.calls > afterFirst);
        const int afterSecond = m_fake.calls;
        QCOMPARE(detectedName(QStringLiteral("mpirun")), QStringLiteral("OpenMPI"));
        QCOMPARE(m_fake.calls, afterSecond);
        // The accept-any flag is part of the key.
        QVERIFY(detectFromLauncher(QStringLiteral("mpirun"), nullptr, true, nullptr));
        QVERIFY(m_fake.calls > afterSecond);
    }

    void hangingProbe()
    {
        m_fake.launchers << QStringLiteral("srun");
        m_fake.hanging << QStringLiteral("/fake/bin/srun --version");
        EnvironmentProvider::setInstance(&m_fake);
        // Has to be registered before the detection runs. Qt Test also fails the test if the
        // announced warning does not arrive, so this line checks the warning as well as hiding it.
        QTest::ignoreMessage(QtWarningMsg, "MPI Autodetection timed out, if you aren't using MPI, use --no-mpi.");
        bool timedOut = false;
        bool looksLikeMpi = false;
        QCOMPARE(detectedName(QStringLiteral("srun"), &looksLikeMpi, &timedOut), QString());
        QVERIFY(timedOut);
        QVERIFY(looksLikeMpi);
    }

    // The launcher is found on the path but every probe fails to run. That must end without a
    // name, unlike the default fake, whose unknown probes succeed with empty output.
    void probeThatCannotRunGivesNothing()
    {
        m_fake.launchers << QStringLiteral("mpirun");
        m_fake.failUnknown = true;
        EnvironmentProvider::setInstance(&m_fake);
        QCOMPARE(detectedName(QStringLiteral("mpirun")), QString());
    }

    // In express mode "auto" takes the launcher from the configuration. With srun the scripted
    // banner decides; a launcher the provider cannot find resolves to "none", which is still an
    // object and not a null pointer.
    void expressAutoResolvesThroughTheDetection()
    {
        m_fake.launchers << QStringLiteral("srun");
        m_fake.outputs.insert(QStringLiteral("/fake/bin/srun --version"), "slurm 23.02.6");
        EnvironmentProvider::setInstance(&m_fake);
        LaunchConfig config;
        config.setExpressLaunchMode(true);
        config.setExpressMpiRun(QStringLiteral("srun"));
        const std::unique_ptr<MPIVersion> mpi(MPIVersion::get(QStringLiteral("auto"), &config));
        QCOMPARE(mpi->name(), QStringLiteral("slurm mpmd"));
        config.setExpressMpiRun(QStringLiteral("not-a-launcher"));
        const std::unique_ptr<MPIVersion> none(MPIVersion::get(QStringLiteral("auto"), &config));
        QCOMPARE(none->name(), QStringLiteral("none"));
    }

    void defaultProvider()
    {
        EnvironmentProvider *provider = EnvironmentProvider::instance();
        QVERIFY(provider->findInPath(QStringLiteral("no-such-program-here")).isNull());
        QByteArray out;
        QByteArray err;
        // Its input is closed, so cat ends at once.
        QVERIFY(provider->getCommandOutput(QStringLiteral("cat"), {}, out, err, nullptr));
        // The limit must lie well below the 30 seconds that sleep is asked for, so that the
        // timeout ends the probe.
        qputenv("KYR_MPIEXEC_DETECTION_TIMEOUT", "300");
        bool timedOut = false;
        QVERIFY(!provider->getCommandOutput(QStringLiteral("sleep"), { QStringLiteral("30") }, out, err, &timedOut));
        QVERIFY(timedOut);
        qunsetenv("KYR_MPIEXEC_DETECTION_TIMEOUT");
        // Still true from the sleep probe. It is reset so that the next check can tell a program
        // that cannot start from one that ran too long.
        timedOut = false;
        QVERIFY(!provider->getCommandOutput(QStringLiteral("/no/such/program"), {}, out, err, &timedOut));
        QVERIFY(!timedOut);
    }

    // Reads the version through a launcher named by an environment variable, first from the stub
    // with a banner and then from one that prints nothing. The casts are needed because create()
    // returns the base type.
    void openMpiVersionProbe()
    {
        qputenv("MORVANE_MPIRUN", QFile::encodeName(m_bin.filePath(QStringLiteral("mpirun"))));
        const std::unique_ptr<MPIVersion> mpi(MPIVersion::create(QStringLiteral("OpenMPI")));
        auto *open = dynamic_cast<launch::internal::OpenMPI *>(mpi.get());
        const LaunchConfig config;
        QCOMPARE(open->family(&config), QStringLiteral("openmpi"));
        // The version is packed as major * 65536 + minor * 256 + patch, so 4.1.5 becomes 262144 +
        // 256 + 5 = 262405. Versions packed this way can be compared as plain integers.
        QCOMPARE(open->version(), 4 * 65536 + 1 * 256 + 5);
        const QString silentLauncher = m_bin.filePath(QStringLiteral("silent-mpirun"));
        QVERIFY(writeExecutable(silentLauncher, "#!/bin/sh\nexit 0\n"));
        qputenv("MORVANE_MPIRUN", QFile::encodeName(silentLauncher));
        const std::unique_ptr<MPIVersion> silent(MPIVersion::create(QStringLiteral("OpenMPI")));
        dynamic_cast<launch::internal::OpenMPI *>(silent.get())->probeVersion(&config);
        // With no banner to read, the version is 66560, which is 1 * 65536 + 4 * 256 and so 1.4.0
        // in the packing above.
        QCOMPARE(dynamic_cast<launch::internal::OpenMPI *>(silent.get())->version(), 66560);
        qunsetenv("MORVANE_MPIRUN");
    }

    // The guess from the launchers on a PATH that holds only stub scripts.
    void launcherGuess_data()
    {
        QTest::addColumn<QByteArray>("mpirunScript");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("score");
        // An empty script means that no mpirun is written at all, which leaves an empty directory
        // as the whole PATH.
        QTest::newRow("nothing there") << QByteArray() << "none" << 1;
        QTest::newRow("Open MPI help text")
            << QByteArray("#!/bin/sh\n[ \"$1\" = --help ] && echo 'mpirun (Open MPI) 4.1.5'\nexit 0\n") << "OpenMPI"
            << 1010;
        // The probe sets the variables that let it answer root for itself
        // alone.
        QTest::newRow("Open MPI refusing root") << refusingRootLauncher() << "OpenMPI" << 1010;
        // This script prints nothing, so the match can come only from the text of the file itself.
        QTest::newRow("Intel script: the MPMD form wins")
            << QByteArray("#!/bin/sh\n# Intel(R) MPI Library wrapper\nexit 0\n") << "intel-mpi mpmd" << 1020;
    }

    void launcherGuess()
    {
        QFETCH(QByteArray, mpirunScript);
        QFETCH(QString, expected);
        QFETCH(int, score);
        QTemporaryDir onlyStubs;
        if (!mpirunScript.isEmpty())
            QVERIFY(writeExecutable(onlyStubs.filePath(QStringLiteral("mpirun")), mpirunScript));
        const QByteArray path = qgetenv("PATH");
        // Replaces PATH instead of extending it, so that no installed launcher can score. The
        // stubs still run, because they name /bin/sh by its full path and use nothing but shell
        // built-ins.
        qputenv("PATH", QFile::encodeName(onlyStubs.path()));
        int guessed = 0;
        const QString name = launch::internal::guessMpiName(guessed);
        // Restored before the comparisons, because a failing QCOMPARE leaves the function at once
        // and the later tests would inherit the reduced PATH.
        qputenv("PATH", path);
        QCOMPARE(name, expected);
        QCOMPARE(guessed, score);
        // The program's own environment, which its launches inherit, is left alone.
        QVERIFY(!qEnvironmentVariableIsSet("OMPI_ALLOW_RUN_AS_ROOT"));
        QVERIFY(!qEnvironmentVariableIsSet("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"));
    }

    // The guess every start of the program makes: as root, with Open MPI's
    // launcher refusing root, it still finds Open MPI, and it writes
    // nothing (the probe's own output and what a launch as root would need
    // stay off the console). Not as root the refusal never comes; the guess
    // is checked all the same.
    void theProgramsGuessSaysNothing()
    {
        QTemporaryDir onlyStubs;
        QVERIFY(writeExecutable(onlyStubs.filePath(QStringLiteral("mpirun")), refusingRootLauncher()));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(onlyStubs.path()));
        s_messages.clear();
        // Installed just around the guess and removed before any check, so that the list holds
        // what the guess itself logs and nothing from the test framework.
        const QtMessageHandler previous = qInstallMessageHandler(&recordMessage);
        MPIVersion *guessed = launch::internal::guessMpiVersion();
        qInstallMessageHandler(previous);
        qputenv("PATH", path);
        QVERIFY(guessed);
        QCOMPARE(guessed->name(), QStringLiteral("OpenMPI"));
        QCOMPARE(s_messages, QStringList());
    }

    void attachHostList_data()
    {
        QTest::addColumn<QByteArray>("hosts");
        QTest::addColumn<QByteArray>("disabled");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("message");
        // "unchanged" is the text attachHostList() puts in beforehand; a list that passes must
        // leave it alone.
        QTest::newRow("resolvable") << QByteArray("localhost\n127.0.0.1\n") << QByteArray() << true << "unchanged";
        QTest::newRow("only empty lines") << QByteArray("\n\n") << QByteArray() << false
                                          << "Could not find any host names.";
        QTest::newRow("stops at the first bad one")
            << QByteArray("localhost\nno-such-host.invalid\nlocalhost\n") << QByteArray() << false
            << "Could not resolve the hostname \"no-such-host.invalid\".";
        QTest::newRow("a disabled bad host is not looked up")
            << QByteArray("localhost\nno-such-host.invalid\n") << QByteArray("no-such-host.invalid\n") << true
            << "unchanged";
        // Passes although no host is left to look up, unlike the list of empty lines: names that
        // are all disabled are not the same as no names.
        QTest::newRow("all disabled") << QByteArray("a.invalid\n") << QByteArray("a.invalid\n") << true << "unchanged";
        // Lines are split at the line feed alone, so a list with Windows line ends asks for
        // "localhost\r", which does not resolve.
        QTest::newRow("carriage return stays in the name")
            << QByteArray("localhost\r\n") << QByteArray() << false << "Could not resolve the hostname \"localhost\r\".";
    }

    void attachHostList()
    {
        QFETCH(QByteArray, hosts);
        QFETCH(QByteArray, disabled);
        QFETCH(bool, passes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("hosts"));
        QVERIFY(TestSupport::writeFile(list, hosts));
        // The disabled hosts are read from a second file beside the list, named with the suffix
        // "-disabled". A null column writes no such file, so those rows also cover its absence.
        if (!disabled.isNull())
            QVERIFY(TestSupport::writeFile(list + QStringLiteral("-disabled"), disabled));
        QString text = QStringLiteral("unchanged");
        QCOMPARE(launch::internal::checkAttachHostList(list, text), passes);
        QCOMPARE(text, message);
    }

    void missingHostList()
    {
        QString text;
        QVERIFY(!launch::internal::checkAttachHostList(QStringLiteral("/no/such/list"), text));
        QCOMPARE(text, QStringLiteral("The file \"/no/such/list\" does not exist or can not be opened"));
    }

private:
    // Holds the stub launchers for the whole run; the directory is deleted together with the test
    // object.
    QTemporaryDir m_bin;
    QByteArray m_path;
    FakeProvider m_fake;
};

CORVETH_TEST_GUILESS_MAIN(TestMpiDetection)
#include "tst_mpidetection.moc"
