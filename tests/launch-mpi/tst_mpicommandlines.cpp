// The launcher command lines of the implementations: job-size arguments,
// the program or backend part, MPMD lines and the preload settings.

#include "common/searchpaths.h"
#include "launch/launchcontextimpl.h"
#include "launch/mpiimplementations.h"
#include "launch/values/launchconfig.h"
#include "launch/values/launchparams.h"
#include "protocol/exceptionbase.h"
#include "testmain.h"
#include "testsupport.h"

#include <QtTest>

#include <memory>

using launch::internal::MPIVersion;
using launch::internal::OpenMPI;

namespace {

const QString testLibrary = QStringLiteral("/l/libt.so");

std::unique_ptr<MPIVersion> mpiNamed(const QString &name)
{
    return std::unique_ptr<MPIVersion>(MPIVersion::create(name));
}

LaunchConfig jobConfig(bool withPreloads)
{
    LaunchConfig config;
    config.setSpecifyNumProcs(true);
    config.setProcsPerNode(2);
    if (withPreloads)
        config.setPreloadLibraries({ testLibrary });
    return config;
}

LaunchParams jobParams()
{
    LaunchParams params;
    params.processCount = 4;
    params.mpcTaskCount = 3; // the task count
    params.nodeCount = 2;
    return params;
}

// Placeholders of the expected lines: the library path value, the client
// program, and HPE MPT's own library path.
QStringList filled(QStringList words, const LaunchConfig &config)
{
    QStringList hpePaths = MPIVersion::preloadLibraryDirectories(&config);
    hpePaths << QStringLiteral("/opt/x/lib");
    for (QString &word : words) {
        word.replace(QLatin1String("@LIBPATH@"), MPIVersion::libraryPathValue(&config));
        word.replace(QLatin1String("@HPEPATH@"), joinSearchPath(hpePaths));
        word.replace(QLatin1String("@CLIENT@"),
                     launch::internal::LaunchContextImpl::programPath(QStringLiteral("corveth-client"), false));
    }
    return words;
}

} // namespace

class TestMpiCommandLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char *name : { "SKIP_PRELOADS", "COPY_PRELOAD_LIBS", "MPIRUN_OMIT_NUMBER_OF_PROCESSES",
                                  "DEBUGGER_MEMCHECK", "USE_SSH_STARTUP", "ENABLE_CTI_SLURM", "FEATURE_FLAGS" })
            TestSupport::unsetSwitch(name);
        for (const char *name : { "MORVANE_MPIRUN", "ORQ_MPIRUN", "KYRMPIRUN", "KYR_MPI_RUN", "KYR_MPIRUN",
                                  "OMPI_MCA_mca_base_env_list", "MP_S_NOCATCH" })
            qunsetenv(name);
        qputenv("LD_LIBRARY_PATH", "/opt/x/lib");
        // Decided once per process: forced here so that no aprun is asked.
        qputenv("KYR_CRAYMPT_USE_PRELOAD", "force");
    }

    void lines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("preloads");
        QTest::addColumn<QStringList>("launcherArguments");
        QTest::addColumn<QStringList>("expected");
        const QStringList mpmd{ "-n", "2", "./a", ":", "-n", "2", "./b" };
        QTest::newRow("generic") << "generic" << false << QStringList() << QStringList{ "-np", "4", "./a.out", "-v" };
        QTest::newRow("generic, own -np") << "generic" << false << QStringList{ "-np", "2" }
                                          << QStringList{ "-np", "2", "./a.out", "-v" };
        QTest::newRow("generic MPMD: no counts, no program") << "generic" << false << mpmd << mpmd + QStringList{ "-v" };
        QTest::newRow("MVAPICH counts first") << "mvapich 2" << false << QStringList{ "-x" }
                                              << QStringList{ "-np", "4", "-x", "./a.out", "-v" };
        QTest::newRow("MPICH 2 file option") << "mpich 2" << false << QStringList{ "-configfile", "jobs.txt" }
                                             << QStringList{ "-configfile", "jobs.txt", "-v" };
        QTest::newRow("MPICH 3 MPMD preloads per program")
            << "mpich 3 mpmd" << true << mpmd
            << QStringList{ "-env", "LD_PRELOAD", testLibrary, "-env", "LD_LIBRARY_PATH", "@LIBPATH@", "-n", "2", "./a",
                            ":", "-env", "LD_PRELOAD", testLibrary, "-env", "LD_LIBRARY_PATH", "@LIBPATH@", "-n", "2",
                            "./b", "-v" };
        QTest::newRow("Berkeley UPC client") << "berkeley-upc" << false << QStringList()
                                             << QStringList{ "-n", "4", "@CLIENT@", "--be", "./a.out", "-v" };
        QTest::newRow("IBM PE program first") << "ibm mpi(pe)" << false << QStringList{ "-labelio", "yes" }
                                              << QStringList{ "./a.out", "-v", "-labelio", "yes", "-procs", "4" };
        QTest::newRow("GCC UPC SMP is the program") << "GCC libupc SMP (no TLS)" << false << QStringList()
                                                    << QStringList{ "-n", "4", "-v" };
        QTest::newRow("MPC counts") << "mpc" << false << QStringList()
                                    << QStringList{ "--task-nb=3", "--process-nb=4", "--dbg=morvane", "./a.out", "-v" };
        QTest::newRow("HPE MPT without preloads") << "hpe-mpt-218" << false << QStringList()
                                                  << QStringList{ "-np", "4", "./a.out", "-v" };
        QTest::newRow("HPE MPT wraps in env")
            << "hpe-mpt-218" << true << QStringList()
            << QStringList{ "-np", "4", "env", "LD_PRELOAD=" + testLibrary, "LD_LIBRARY_PATH=@HPEPATH@", "./a.out", "-v" };
        QTest::newRow("Open MPI compatibility") << "OpenMPI (Compatibility)" << true << QStringList()
                                                << QStringList{ "-np", "4", "./a.out", "-v" };
        QTest::newRow("SLURM") << "slurm" << false << QStringList() << QStringList{ "-n", "4", "./a.out", "-v" };
        QTest::newRow("jsrun preloads first")
            << "IBM Spectrum MPI PMIx" << true << QStringList{ "--rs" }
            << QStringList{ "-E", "LD_LIBRARY_PATH=@LIBPATH@", "-E", "LD_PRELOAD=" + testLibrary, "--rs", "--np", "4",
                            "./a.out", "-v" };
        QTest::newRow("Cray MPT copies preloads")
            << "Cray XT/XE/XK (MPI/shmem)" << true << QStringList()
            << QStringList{ "-e", "LD_LIBRARY_PATH=@LIBPATH@", "-e",
                            "LD_PRELOAD=@@@morvanePreload@@@@@@ERROR:file_not_found@@@@@@morvanePreloadEnd@@@", "-n",
                            "4", "./a.out", "-v" };
    }

    void lines()
    {
        QFETCH(QString, name);
        QFETCH(bool, preloads);
        QFETCH(QStringList, launcherArguments);
        QFETCH(QStringList, expected);
        const auto mpi = mpiNamed(name);
        QVERIFY(mpi);
        const LaunchConfig config = jobConfig(preloads);
        const QStringList line = mpi->buildArguments(&config, jobParams(), launcherArguments,
                                                     { QStringLiteral("-v"), QString() }, {}, QStringLiteral("./a.out"),
                                                     { QStringLiteral("--be") }, false);
        QCOMPARE(line, filled(expected, config));
    }

    void jobSizeSwitchesAndLimits()
    {
        const auto mpi = mpiNamed(QStringLiteral("slurm"));
        LaunchConfig config = jobConfig(false);
        config.setSpecifyProcsPerNode(true);
        config.setProcsPerNode(9);
        QStringList arguments;
        mpi->addJobSizeArguments(&config, 4, 0, 0, arguments);
        QCOMPARE(arguments, (QStringList{ "-n", "4", "--ntasks-per-node", "4" }));
        qputenv("KYR_MPIRUN_OMIT_NUMBER_OF_PROCESSES", "0");
        arguments.clear();
        mpi->addJobSizeArguments(&config, 4, 0, 0, arguments);
        QCOMPARE(arguments.size(), 4);
        qputenv("KYR_MPIRUN_OMIT_NUMBER_OF_PROCESSES", "yes");
        arguments.clear();
        mpi->addJobSizeArguments(&config, 4, 0, 0, arguments);
        QVERIFY(arguments.isEmpty());
        qunsetenv("KYR_MPIRUN_OMIT_NUMBER_OF_PROCESSES");
    }

    void toolModeStartsTheBackend()
    {
        const auto generic = mpiNamed(QStringLiteral("generic"));
        const LaunchConfig config = jobConfig(false);
        const QString backend = launch::internal::LaunchContextImpl::programPath(QString(), false);
        QCOMPARE(generic->buildArguments(&config, jobParams(), {}, { "-v" }, {}, "./a.out", { "--be" }, true),
                 (QStringList{ "-np", "4", backend, "--be", "-v" }));
        QCOMPARE(generic->buildArguments(&config, jobParams(), {}, { "-v" }, {}, "./a.out", { "--be" }, false),
                 (QStringList{ "-np", "4", "./a.out", "-v" }));
    }

    void launcherCommand()
    {
        const auto generic = mpiNamed(QStringLiteral("generic"));
        LaunchConfig config;
        config.setMpiRun(QStringLiteral("/opt/mine/mpirun"));
        QCOMPARE(generic->mpirunCommand(&config), QStringLiteral("mpirun"));
        config.setOverrideMpiRun(true);
        QCOMPARE(generic->mpirunCommand(&config), QStringLiteral("/opt/mine/mpirun"));
        qputenv("KYR_MPIRUN", "/k/mpirun");
        qputenv("MORVANE_MPIRUN", "/m/mpirun");
        QCOMPARE(generic->mpirunCommand(&config), QStringLiteral("/m/mpirun"));
        qunsetenv("KYR_MPIRUN");
        qunsetenv("MORVANE_MPIRUN");
        config.setApplication(QStringLiteral("./upc-prog"));
        config.setOverrideMpiRun(false);
        QCOMPARE(mpiNamed(QStringLiteral("GCC libupc SMP (no TLS)"))->mpirunCommand(&config), QStringLiteral("./upc-prog"));
    }

    void insertPerProgram()
    {
        QCOMPARE(MPIVersion::insertPerProgram({ "a", ":", "b" }, { "-x", "Y" }, 0),
                 (QStringList{ "-x", "Y", "a", ":", "-x", "Y", "b" }));
        QCOMPARE(MPIVersion::insertPerProgram({ "a", ":" }, { "-x" }, 0), (QStringList{ "-x", "a", ":", "-x" }));
        QCOMPARE(MPIVersion::insertPerProgram({ "a", ":", "b" }, { "-x" }, 1), (QStringList{ "-x", "a", ":", "b" }));
    }

    void skipAndCopySwitches()
    {
        const auto jsrun = mpiNamed(QStringLiteral("IBM Spectrum MPI PMIx"));
        const LaunchConfig config = jobConfig(true);
        QStringList arguments;
        qputenv("KYR_SKIP_PRELOADS", "yes");
        jsrun->setupPreload(&config, arguments);
        QVERIFY(arguments.isEmpty());
        qputenv("KYR_SKIP_PRELOADS", "off");
        qputenv("KYR_COPY_PRELOAD_LIBS", "force");
        jsrun->setupPreload(&config, arguments);
        QCOMPARE(arguments.size(), 4);
        QVERIFY(arguments.last().startsWith(QLatin1String("LD_PRELOAD=@@@morvanePreload@@@")));
        qunsetenv("KYR_SKIP_PRELOADS");
        qunsetenv("KYR_COPY_PRELOAD_LIBS");
    }

    // Open MPI's own job-size forms, by probed version.
    void openMpiVersions_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("agent");
        QTest::addColumn<QStringList>("perNode");
        QTest::newRow("1.2.9") << 0x010209 << "OpenMPI" << QStringList{ "-gmca", "pls_rsh_orted" }
                               << QStringList{ "--npernode", "2" };
        QTest::newRow("bullx 1.2.9") << 0x010209 << "bullx mpi" << QStringList{ "--launch-agent" }
                                     << QStringList{ "--npernode", "2" };
        QTest::newRow("1.7.4") << 0x010704 << "OpenMPI" << QStringList{ "--launch-agent" }
                               << QStringList{ "--npernode", "2" };
        QTest::newRow("1.8.0") << 0x010800 << "OpenMPI" << QStringList{ "--launch-agent" }
                               << QStringList{ "--map-by", "ppr:2:node" };
    }

    void openMpiVersions()
    {
        QFETCH(int, version);
        QFETCH(QString, name);
        QFETCH(QStringList, agent);
        QFETCH(QStringList, perNode);
        const auto mpi = mpiNamed(name);
        auto *open = dynamic_cast<OpenMPI *>(mpi.get());
        QVERIFY(open);
        open->setVersion(version);
        LaunchConfig config = jobConfig(false);
        config.setSpecifyProcsPerNode(true);
        const QStringList line = open->jobSizeArguments(&config, 4, 0, 0, { "--be" }, { "-np", "8" });
        QCOMPARE(line.mid(0, 2), (QStringList{ "-np", "8" }));
        QCOMPARE(line.mid(2, 2), perNode);
        QCOMPARE(line.mid(4, agent.size()), agent);
        QVERIFY(line.last().endsWith(QLatin1String(" orted")));
        QCOMPARE(open->family(&config), QStringLiteral("openmpi"));
    }

    void openMpiAgentWordsAreQuoted()
    {
        const auto mpi = mpiNamed(QStringLiteral("OpenMPI"));
        auto *open = dynamic_cast<OpenMPI *>(mpi.get());
        open->setVersion(0x040105);
        const LaunchConfig config = jobConfig(false);
        const QStringList agent = open->launchAgentArguments(&config, { "--name=a b", "$(reboot)", "x;y" });
        QCOMPARE(agent.size(), 2);
        QVERIFY2(agent.at(1).contains(QLatin1String(" \"--name=a b\" \"\\$(reboot)\" \"x;y\" -- ")),
                 qPrintable(agent.at(1)));
    }

    void openMpiLineKeepsTheSessionCount()
    {
        const auto mpi = mpiNamed(QStringLiteral("OpenMPI"));
        dynamic_cast<OpenMPI *>(mpi.get())->setVersion(0x040105);
        const LaunchConfig config = jobConfig(false);
        const QStringList line = mpi->buildArguments(&config, jobParams(), { "-np", "2" }, { "-v" }, {}, "./a.out",
                                                     { "--be" }, true);
        QCOMPARE(line.mid(0, 4), (QStringList{ "-np", "2", "-np", "4" }));
        QCOMPARE(line.at(4), QStringLiteral("--launch-agent"));
        QCOMPARE(line.mid(6), (QStringList{ "./a.out", "-v" }));
    }

    void openMpiPmix()
    {
        const auto mpi = mpiNamed(QStringLiteral("OpenMPI"));
        auto *open = dynamic_cast<OpenMPI *>(mpi.get());
        open->setVersion(0x050000);
        const LaunchConfig config = jobConfig(false);
        QVERIFY(open->usesPmix(&config));
        QCOMPARE(open->family(&config), QStringLiteral("openmpi-pmix"));
        QVERIFY(open->launcherCommand(&config).endsWith(QLatin1String("/pindirect")));
        const QStringList line = open->buildArguments(&config, jobParams(), { "--oversubscribe" }, {}, {}, "./a.out",
                                                      { "--be" }, true);
        QCOMPARE(line, (QStringList{ "mpirun", "--oversubscribe", "-np", "4", "./a.out" }));
    }

    void openMpiEnvironmentList()
    {
        const auto mpi = mpiNamed(QStringLiteral("OpenMPI"));
        const LaunchConfig config = jobConfig(true);
        QStringList arguments{ "-q", "-mca", "mca_base_env_list", "A=1", "./a" };
        mpi->setupPreload(&config, arguments);
        QCOMPARE(arguments, filled({ "--mca", "mca_base_env_list", "A=1;LD_LIBRARY_PATH=@LIBPATH@;LD_PRELOAD=" + testLibrary,
                                     "-q", "./a" },
                                   config));
    }

    void palsExpressArguments_data()
    {
        QTest::addColumn<QStringList>("launcherArguments");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("pals apps create") << QStringList{ "pals", "apps", "create", "-n", "4", "./a.out" }
                                          << QStringList{ "--launch", "--", "-n", "4", "./a.out" };
        QTest::newRow("aprun") << QStringList{ "aprun", "-n", "4", "./a.out" }
                               << QStringList{ "--launch", "--", "-n", "4", "./a.out" };
        QTest::newRow("pals alone") << QStringList{ "pals", "-n", "4" } << QStringList{ "--launch", "--", "pals", "-n", "4" };
    }

    void palsExpressArguments()
    {
        QFETCH(QStringList, launcherArguments);
        QFETCH(QStringList, expected);
        qputenv("KYR_PALS_IGNORE_VERSION_CHECKS", "1");
        const auto pals = mpiNamed(QStringLiteral("Cray PALS"));
        const LaunchConfig config;
        QCOMPARE(pals->debuggedLauncherArguments(&config, launcherArguments, {}), expected);
        qunsetenv("KYR_PALS_IGNORE_VERSION_CHECKS");
    }

    void palsCtiVersionCheck()
    {
        TestSupport::unsetSwitch("PALS_IGNORE_VERSION_CHECKS");
        qputenv("CTI_VERSION", "2.15.9");
        const auto pals = mpiNamed(QStringLiteral("Cray PALS"));
        QStringList arguments;
        const LaunchConfig config = jobConfig(false);
        try {
            pals->addJobSizeArguments(&config, 4, 0, 0, arguments);
            QFAIL("the old CTI version was accepted");
        } catch (ExceptionBase *error) {
            const std::unique_ptr<ExceptionBase> owned(error);
            QCOMPARE(error->firstCode(), 5101);
            QCOMPARE(error->messages().last(), QStringLiteral("Support for Cray PALS requires CTI version 2.15.10 or "
                                                              "above. CTI version 2.15.9 was detected."));
        }
        qunsetenv("CTI_VERSION");
    }

    void slurmThroughCti()
    {
        qputenv("KYR_ENABLE_CTI_SLURM", "1");
        const auto slurm = mpiNamed(QStringLiteral("slurm mpmd"));
        const LaunchConfig config = jobConfig(true);
        QStringList arguments{ "--mpi=pmix" };
        slurm->addJobSizeArguments(&config, 4, 0, 0, arguments);
        QCOMPARE(arguments, (QStringList{ "--input", "/dev/null", "--launch", "--", "--overlap", "--mpi=pmix", "-n", "4" }));
        QStringList environment{ "A=1" };
        slurm->setupEnvironment(&config, environment, {});
        QCOMPARE(environment, QStringList{ "A=1" });
        QCOMPARE(slurm->family(&config), QStringLiteral("craycti"));
        qunsetenv("KYR_ENABLE_CTI_SLURM");
    }

    void peSignalSettings_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("added");
        QTest::newRow("unset") << QByteArray() << "MP_S_NOCATCH=2";
        QTest::newRow("11") << QByteArray("11") << "MP_S_NOCATCH=11,2";
        QTest::newRow("already 2") << QByteArray("2,11") << QString();
    }

    void peSignalSettings()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, added);
        if (value.isNull())
            qunsetenv("MP_S_NOCATCH");
        else
            qputenv("MP_S_NOCATCH", value);
        const auto pe = mpiNamed(QStringLiteral("ibm mpi(pe)"));
        QStringList environment;
        pe->setupEnvironment(nullptr, environment, {});
        QCOMPARE(environment.filter(QStringLiteral("MP_S_NOCATCH")),
                 added.isNull() ? QStringList() : QStringList(added));
        qunsetenv("MP_S_NOCATCH");
    }
};

CORVETH_TEST_GUILESS_MAIN(TestMpiCommandLines)
#include "tst_mpicommandlines.moc"
