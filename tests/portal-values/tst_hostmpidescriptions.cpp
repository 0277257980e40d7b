// Host and MPI implementation descriptions: the local host, the stream
// forms and the decision rules.

#include "launch/mpiversion.h"
#include "portal/mpiversioninfo.h"
#include "portal/portaltypes.h"
#include "portal/systeminfo.h"
#include "testmain.h"
#include "testsupport.h"

#include <QTest>

#include <csignal>
#include <memory>
#include <sys/utsname.h>

namespace {

template <typename T>
QByteArray streamed(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

template <typename T>
T unstreamed(const QByteArray &bytes, QDataStream::Status *status = nullptr, const T &start = T())
{
    T value = start;
    QDataStream in(bytes);
    in >> value;
    if (status)
        *status = in.status();
    return value;
}

// A valid description with every field away from its default.
MPIVersionInfo sampleInfo()
{
    return MPIVersionInfo(QStringLiteral("OpenMPI"), QStringLiteral("openmpi"), QString(QLatin1String("")),
                          QStringLiteral("/opt/mpi/bin/mpirun"), QStringLiteral("mpirun"),
                          QStringList({ "libompi_dbg_msgq", "libmsgq" }), QStringLiteral("/opt/mpi/lib"),
                          QStringLiteral("DebugMpiRunStartupHandler"), QStringList({ "-np", "-n", "-c" }),
                          QStringList({ ":" }), -7, false, true, true, true, true, true, true, true, true, true,
                          false, true, true, true, true, true, true, true, true, true,
                          QSet<int>({ 3, 1024, -5 }), QStringLiteral("Starting the job"));
}

// Sets or clears environment variables for the life of the object.
class EnvironmentScope
{
public:
    ~EnvironmentScope()
    {
        for (const QByteArray &name : m_names)
            qunsetenv(name.constData());
    }
    void set(const QByteArray &name, const QByteArray &value)
    {
        qputenv(name.constData(), value);
        m_names << name;
    }

private:
    QList<QByteArray> m_names;
};

// Two small implementations: one with the base behaviour, one that
// launches directly and is a UPC launcher.
class PlainImplementation : public launch::internal::MPIVersion
{
public:
    PlainImplementation() : MPIVersion(QString(), QStringLiteral("plain"), QStringLiteral("plain"), QString()) {}
    MPIVersion *clone() const override { return new PlainImplementation(*this); }
    QString family(const LaunchConfig *) const override { return QStringLiteral("generic"); }
};

class DirectUpcImplementation : public launch::internal::MPIVersion
{
public:
    DirectUpcImplementation()
        : MPIVersion(QStringLiteral("Direct UPC"), QStringLiteral("direct-upc"), QStringLiteral("dupc"), QString())
    {
    }
    MPIVersion *clone() const override { return new DirectUpcImplementation(*this); }
    QString family(const LaunchConfig *) const override { return QStringLiteral("upc-smp"); }
    bool usesDirectLaunch() const override { return true; }
    bool isMpi() const override { return false; }
    QString udaPluginLibrary() const override { return QStringLiteral("libupcplugin.so"); }
    QString nodeCountArgument() const override { return QStringLiteral("-N"); }
    QSet<int> exceptionOverrides() const override { return { 12 }; }
};

} // namespace

class TestHostMpiDescriptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        PortalTypes::registerValueTypes();
        TestSupport::unsetSwitch("SKIP_PRELOADS");
        TestSupport::unsetSwitch("ALLOW_CRAY_DMALLOC_PRELOAD");
    }

    void defaultHostStreams();
    void localHost();
    void localSignalTable_data();
    void localSignalTable();
    void localHostStreamsAsRemote();
    void architectureNames_data();
    void architectureNames();
    void hostRules();
    void hostTruncatedStream();

    void defaultMpiStreamsAsOneFlag();
    void validMpiRoundTrip();
    void invalidMpiKeepsFields();
    void mpiTruncatedStream();
    void mpiDisplayName();
    void preloadRules_data();
    void preloadRules();
    void argumentRules_data();
    void argumentRules();
    void implementationDescriptions();
};

void TestHostMpiDescriptions::defaultHostStreams()
{
    const SystemInfo info;
    QCOMPARE(info.targetArchitecture(), SystemInfo::NoArchitecture);
    QCOMPARE(info.processorType(), 3);
    QCOMPARE(info.defaultDebugger(), QStringLiteral("default"));
    QVERIFY(info.hostName().isNull());
    QDataStream::Status status;
    const SystemInfo back = unstreamed<SystemInfo>(streamed(info), &status);
    QCOMPARE(status, QDataStream::Ok);
    QCOMPARE(back, info);
    QCOMPARE(SystemInfo::fallback(), info);

    // Through a variant, by its registered name.
    const QVariant variant = QVariant::fromValue(info);
    QCOMPARE(QByteArray(QMetaType::typeName(variant.userType())), QByteArray("SystemInfo"));
    const QVariant fromStream = unstreamed<QVariant>(streamed(variant));
    QCOMPARE(fromStream.value<SystemInfo>(), info);
}

void TestHostMpiDescriptions::localHost()
{
    SystemInfo *local = SystemInfo::local();
    QVERIFY(local);
    QCOMPARE(SystemInfo::local(), local);
    QVERIFY(local->isLocal());
    QVERIFY(!local->isWindowsHost());
    QVERIFY(!local->isMacHost());
    QVERIFY(!local->hideAttachApplication());
    QVERIFY(local->supportsProfiling());
    QVERIFY(!local->relaxedTargetChecks());
    QCOMPARE(local->defaultMode(), 2);
    QCOMPARE(local->defaultDebugger(), QStringLiteral("gdb"));
    QVERIFY(!local->hostName().isEmpty());
    QCOMPARE(local->librarySearchPaths(),
             QStringList({ "$MORVANE_CORVETH_PATH/lib/64", "$MORVANE_CORVETH_PATH/orq/metrics" }));

    struct utsname names;
    QCOMPARE(uname(&names), 0);
    const QByteArray machine(names.machine);
    if (machine == "x86_64")
        QCOMPARE(local->targetArchitecture(), SystemInfo::X86_64);
    else if (machine.startsWith("ppc64"))
        QCOMPARE(local->targetArchitecture(), SystemInfo::Ppc64);
    QCOMPARE(local->targetArchitecture(), SystemInfo::architectureForName(QString::fromLatin1(machine)));
}

void TestHostMpiDescriptions::localSignalTable_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("SIGHUP") << 1 << "SIGHUP" << "Hangup";
    QTest::newRow("SIGINT") << 2 << "SIGINT" << "Interrupt";
    QTest::newRow("SIGKILL") << 9 << "SIGKILL" << "Killed";
    QTest::newRow("SIGSEGV") << 11 << "SIGSEGV" << "Segmentation fault";
    QTest::newRow("SIGTERM") << 15 << "SIGTERM" << "Terminated";
    QTest::newRow("SIGUSR1 (host numbering)") << int(SIGUSR1) << "SIGUSR1" << "User defined signal 1";
    QTest::newRow("SIGCHLD (host numbering)") << int(SIGCHLD) << "SIGCHLD" << "Child exited";
    QTest::newRow("SIGSTOP (host numbering)") << int(SIGSTOP) << "SIGSTOP" << "Stopped (signal)";
}

void TestHostMpiDescriptions::localSignalTable()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QFETCH(QString, description);
    const QList<Signal> signalList = SystemInfo::local()->signalList();
    QCOMPARE(signalList.size(), 31);
    const Signal &entry = signalList.at(number - 1);
    QCOMPARE(entry.shortName, name);
    // What the signal means, in the same words in every locale.
    QCOMPARE(entry.description, description);

    // Only the signals the system ignores by default are "ignore".
    const QStringList ignored({ "SIGCHLD", "SIGURG", "SIGWINCH" });
    for (const Signal &signal : signalList)
        QCOMPARE(signal.defaultDisposition,
                 ignored.contains(signal.shortName) ? QStringLiteral("ignore") : QStringLiteral("stop"));
}

void TestHostMpiDescriptions::localHostStreamsAsRemote()
{
    const SystemInfo &local = *SystemInfo::local();
    const SystemInfo back = unstreamed<SystemInfo>(streamed(local));
    QVERIFY(!back.isLocal());
    QCOMPARE(back.signalList(), local.signalList());
    QCOMPARE(back.hostName(), local.hostName());
    QCOMPARE(back.targetArchitecture(), local.targetArchitecture());
    QCOMPARE(back.processorType(), local.processorType());
    QCOMPARE(back.supportsProfiling(), local.supportsProfiling());
    QCOMPARE(back.isCray(), local.isCray());
    QCOMPARE(back.librarySearchPaths(), local.librarySearchPaths());
    // A copy keeps isLocal; only the stream drops it.
    const SystemInfo copy(local);
    QVERIFY(copy.isLocal());

    // Reading into the local description does not make it remote-looking
    // field by field: a received description is never local.
    SystemInfo target(local);
    QDataStream in(streamed(SystemInfo()));
    in >> target;
    QVERIFY(!target.isLocal());
    QCOMPARE(target, SystemInfo());
}

void TestHostMpiDescriptions::architectureNames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("needsEhFrameHdr");
    QTest::newRow("0") << 0 << "x86" << true;
    QTest::newRow("1") << 1 << "x86_64" << true;
    QTest::newRow("2") << 2 << "ppc" << true;
    QTest::newRow("3") << 3 << "ppc64" << true;
    QTest::newRow("4") << 4 << "s64fx" << true;
    QTest::newRow("5") << 5 << "unknown" << true;
    QTest::newRow("6") << 6 << "IA64" << true;
    QTest::newRow("7") << 7 << "tavik64" << false;
    QTest::newRow("8") << 8 << "unknown" << true;
    QTest::newRow("9") << 9 << "unknown" << true;
    QTest::newRow("-1") << -1 << "unknown" << true;
}

void TestHostMpiDescriptions::architectureNames()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(bool, needsEhFrameHdr);
    QCOMPARE(SystemInfo::architectureName(code), name);

    // The architecture travels as 64 bits, in a description or alone.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << SystemInfo::TargetArchitecture(code);
    }
    QCOMPARE(bytes.size(), 8);
    QCOMPARE(unstreamed<SystemInfo::TargetArchitecture>(bytes), SystemInfo::TargetArchitecture(code));

    // needsEhFrameHdr follows the architecture when flag 6 is off.
    QByteArray described;
    {
        QDataStream out(&described, QIODevice::WriteOnly);
        out << QStringList() << false << false << false << false << false << false << qint64(code) << qint64(3)
            << QList<Signal>() << QString() << QString();
    }
    QDataStream::Status status;
    const SystemInfo info = unstreamed<SystemInfo>(described, &status);
    QCOMPARE(status, QDataStream::Ok);
    QCOMPARE(int(info.targetArchitecture()), code);
    QCOMPARE(info.needsEhFrameHdr(), needsEhFrameHdr);
}

void TestHostMpiDescriptions::hostRules()
{
    QVERIFY(SystemInfo::sharedLibraryName(QString()).isNull());
    QVERIFY(SystemInfo::sharedLibraryName(QString(QLatin1String(""))).isNull());
    QCOMPARE(SystemInfo::sharedLibraryName(QStringLiteral("x")), QStringLiteral("libx.so"));
    QVERIFY(SystemInfo::joinWithColons({}).isEmpty());
    QCOMPARE(SystemInfo::joinWithColons({ "/a" }), QStringLiteral("/a"));
    QCOMPARE(SystemInfo::joinWithColons({ "/a", "/b", "" }), QStringLiteral("/a:/b:"));

    // Flags 2 and 6 from the stream: a macOS host parses in mode 0, relaxed
    // checks drop the unwind-table need.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QStringList({ "/lib" }) << true << true << false << true << false << true << qint64(1) << qint64(2)
            << QList<Signal>({ Signal{ "SIGX", "x", "stop" } }) << QStringLiteral("gdb") << QStringLiteral("node7");
    }
    const SystemInfo info = unstreamed<SystemInfo>(bytes);
    QVERIFY(info.hideAttachApplication());
    QVERIFY(info.isMacHost());
    QVERIFY(!info.isWindowsHost());
    QVERIFY(info.supportsProfiling());
    QVERIFY(!info.isCray());
    QVERIFY(info.relaxedTargetChecks());
    QCOMPARE(info.defaultMode(), 0);
    QVERIFY(!info.needsEhFrameHdr());
    QCOMPARE(info.processorType(), 2);
    QCOMPARE(info.hostName(), QStringLiteral("node7"));
    QCOMPARE(info.signalList().size(), 1);
    QCOMPARE(streamed(info), bytes);
}

void TestHostMpiDescriptions::hostTruncatedStream()
{
    const QByteArray bytes = streamed(*SystemInfo::local());
    for (int cut : { 0, 3, int(bytes.size() / 2), int(bytes.size() - 1) }) {
        SystemInfo target;
        QDataStream in(bytes.left(cut));
        in >> target;
        QVERIFY(in.status() != QDataStream::Ok);
        QCOMPARE(target, SystemInfo());
    }
}

void TestHostMpiDescriptions::defaultMpiStreamsAsOneFlag()
{
    const MPIVersionInfo info;
    QVERIFY(!info.isValid());
    const QByteArray bytes = streamed(info);
    QCOMPARE(bytes, QByteArray(1, '\0'));
    QDataStream::Status status;
    const MPIVersionInfo back = unstreamed<MPIVersionInfo>(bytes, &status);
    QCOMPARE(status, QDataStream::Ok);
    QCOMPARE(back, info);
    QCOMPARE(back.name(), QStringLiteral("generic"));
    QCOMPARE(back.displayName(), QStringLiteral("Generic"));
    QCOMPARE(back.mpirunCommand(), QStringLiteral("mpirun"));
    QCOMPARE(back.stdinMode(), 2);
    QVERIFY(back.isMpi());
    QVERIFY(back.allowsNumProcs());
    QVERIFY(back.familyIs(QStringLiteral("generic")));
}

void TestHostMpiDescriptions::validMpiRoundTrip()
{
    const MPIVersionInfo info = sampleInfo();
    QVERIFY(info.isValid());
    QDataStream::Status status;
    const MPIVersionInfo back = unstreamed<MPIVersionInfo>(streamed(info), &status);
    QCOMPARE(status, QDataStream::Ok);
    QCOMPARE(back, info);
    QCOMPARE(back.stdinMode(), -7);
    QCOMPARE(back.ignoredExceptionCodes(), QSet<int>({ 3, 1024, -5 }));
    QVERIFY(!back.isMpi());
    QVERIFY(!back.allowsNumProcs());
    QVERIFY(back.supportsExpressLaunch());
    QCOMPARE(back.startupMessage(), QStringLiteral("Starting the job"));

    // stdinMode travels as 64 bits: its place in the stream holds -7 as a
    // signed 64-bit integer.
    QByteArray bytes = streamed(info);
    QDataStream probe(bytes);
    bool valid;
    QString text;
    QStringList list;
    qint64 stdinMode = 0;
    probe >> valid >> text >> text >> text >> text >> text >> list >> text >> text >> list >> list >> stdinMode;
    QCOMPARE(stdinMode, qint64(-7));

    const QVariant variant = unstreamed<QVariant>(streamed(QVariant::fromValue(info)));
    QCOMPARE(variant.value<MPIVersionInfo>(), info);
}

void TestHostMpiDescriptions::invalidMpiKeepsFields()
{
    // Reading an invalid description stops after the flag: the other fields
    // of the target stay as they were.
    MPIVersionInfo target = sampleInfo();
    QDataStream in(streamed(MPIVersionInfo()));
    in >> target;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(!target.isValid());
    QCOMPARE(target.name(), QStringLiteral("OpenMPI"));
    QCOMPARE(target.stdinMode(), -7);
}

void TestHostMpiDescriptions::mpiTruncatedStream()
{
    const QByteArray bytes = streamed(sampleInfo());
    for (int cut : { 0, 1, 20, int(bytes.size() - 40), int(bytes.size() - 1) }) {
        MPIVersionInfo target;
        QDataStream in(bytes.left(cut));
        in >> target;
        QVERIFY2(in.status() != QDataStream::Ok, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        QCOMPARE(target, MPIVersionInfo());
    }
    // A code count far beyond the data fails instead of reading on.
    MPIVersionInfo target;
    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        MPIVersionInfo shortInfo = MPIVersionInfo(QStringLiteral("n"), QStringLiteral("f"), QStringLiteral("d"),
                                                  QStringLiteral("m"), QStringLiteral("l"), {}, QString(), QString(),
                                                  {}, {}, 0, true, false, false, false, false, false, false, false,
                                                  false, false, true, false, false, false, false, false, false,
                                                  false, false, false, {}, QString());
        QByteArray full = streamed(shortInfo);
        // Replace the empty set's count and the null message (four bytes
        // each) with a huge count followed by two codes.
        full.chop(4 + 4);
        out.writeRawData(full.constData(), full.size());
        out << qint32(0x7fffffff) << qint32(1) << qint32(2);
    }
    QDataStream in(huge);
    in >> target;
    QVERIFY(in.status() != QDataStream::Ok);
    QCOMPARE(target, MPIVersionInfo());
}

void TestHostMpiDescriptions::mpiDisplayName()
{
    const MPIVersionInfo info = sampleInfo();
    QCOMPARE(info.displayName(), QStringLiteral("OpenMPI"));
    QVERIFY(info.familyIs(QStringLiteral("openmpi")));
    QVERIFY(!info.familyIs(QStringLiteral("OpenMPI")));
}

void TestHostMpiDescriptions::preloadRules_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("usesDirectLaunch");
    QTest::addColumn<bool>("supportsPreload");
    QTest::addColumn<QByteArray>("skipPreloads");
    QTest::addColumn<QByteArray>("allowCray");
    QTest::addColumn<bool>("forProfiler");
    QTest::addColumn<bool>("expected");

    QTest::newRow("plain, debugger") << "generic" << false << false << QByteArray() << QByteArray() << false << true;
    QTest::newRow("plain, profiler") << "generic" << false << false << QByteArray() << QByteArray() << true << true;
    QTest::newRow("skip preloads") << "generic" << false << true << QByteArray("KYR_SKIP_PRELOADS=1")
                                   << QByteArray() << true << false;
    QTest::newRow("skip preloads under the third prefix")
        << "generic" << false << false << QByteArray("MORVANE_SKIP_PRELOADS=yes") << QByteArray() << false << false;
    QTest::newRow("skip preloads off") << "generic" << false << false << QByteArray("ORQ_SKIP_PRELOADS=off")
                                       << QByteArray() << true << true;
    QTest::newRow("direct launch without preload, profiler")
        << "openmpi" << true << false << QByteArray() << QByteArray() << true << false;
    QTest::newRow("direct launch without preload, cray")
        << "craycnl" << true << false << QByteArray() << QByteArray("KYR_ALLOW_CRAY_DMALLOC_PRELOAD=1") << false
        << false;
    QTest::newRow("direct launch with preload") << "slurm" << true << true << QByteArray() << QByteArray() << false
                                                << true;
    QTest::newRow("cray, debugger, not allowed")
        << "craycnl" << false << false << QByteArray() << QByteArray() << false << false;
    QTest::newRow("cray, debugger, allowed") << "craycnl" << false << false << QByteArray()
                                             << QByteArray("ORQ_ALLOW_CRAY_DMALLOC_PRELOAD=on") << false << true;
    QTest::newRow("cray, debugger, disabled") << "craycnl" << false << false << QByteArray()
                                              << QByteArray("KYR_ALLOW_CRAY_DMALLOC_PRELOAD=disabled") << false
                                              << false;
    QTest::newRow("cray, profiler") << "craycnl" << false << false << QByteArray() << QByteArray() << true << true;
    QTest::newRow("family match is exact") << "CrayCNL" << false << false << QByteArray() << QByteArray() << false
                                           << true;
}

void TestHostMpiDescriptions::preloadRules()
{
    QFETCH(QString, family);
    QFETCH(bool, usesDirectLaunch);
    QFETCH(bool, supportsPreload);
    QFETCH(QByteArray, skipPreloads);
    QFETCH(QByteArray, allowCray);
    QFETCH(bool, forProfiler);
    QFETCH(bool, expected);

    EnvironmentScope environment;
    for (const QByteArray &setting : { skipPreloads, allowCray }) {
        if (setting.isEmpty())
            continue;
        const int equals = setting.indexOf('=');
        environment.set(setting.left(equals), setting.mid(equals + 1));
    }
    const MPIVersionInfo info(QStringLiteral("impl"), family, QStringLiteral("Impl"), QStringLiteral("mpirun"),
                              QStringLiteral("mpirun"), {}, QString(), QString(), { "-np" }, { ":" }, 0, true,
                              false, false, false, usesDirectLaunch, false, false, false, false, false, true, false,
                              false, false, false, false, supportsPreload, false, false, false, {}, QString());
    QCOMPARE(info.shouldPreloadLibraries(forProfiler), expected);
}

void TestHostMpiDescriptions::argumentRules_data()
{
    QTest::addColumn<QStringList>("numProcsArguments");
    QTest::addColumn<QStringList>("mpmdSeparators");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numProcs");
    QTest::addColumn<bool>("mpmd");

    const QStringList np({ "-np" });
    const QStringList colon({ ":" });
    QTest::newRow("-n 4") << np << colon << "-n 4" << false << false;
    QTest::newRow("-np 4") << np << colon << "-np 4" << true << false;
    QTest::newRow("-np4") << np << colon << "-np4" << false << false;
    QTest::newRow("-NP 4") << np << colon << "-NP 4" << false << false;
    QTest::newRow("quoted") << np << colon << "--host \"a b\" '-np' 2" << true << false;
    QTest::newRow("mpmd") << np << colon << "-np 2 a.out : -np 3 b.out" << true << true;
    QTest::newRow("colon inside a word") << np << colon << "-x A:B" << false << false;
    QTest::newRow("several forms") << QStringList({ "-np", "-n", "-c" }) << QStringList({ ":", "--app" })
                                   << "--app file -c 8" << true << true;
    QTest::newRow("no forms") << QStringList() << QStringList() << "-np 4 : x" << false << false;
    QTest::newRow("empty text") << np << colon << "" << false << false;
}

void TestHostMpiDescriptions::argumentRules()
{
    QFETCH(QStringList, numProcsArguments);
    QFETCH(QStringList, mpmdSeparators);
    QFETCH(QString, text);
    QFETCH(bool, numProcs);
    QFETCH(bool, mpmd);
    const MPIVersionInfo info(QStringLiteral("impl"), QStringLiteral("generic"), QString(), QStringLiteral("mpirun"),
                              QStringLiteral("mpirun"), {}, QString(), QString(), numProcsArguments,
                              mpmdSeparators, 0, true, false, false, false, false, false, false, false, false,
                              false, true, false, false, false, false, false, false, false, false, false, {},
                              QString());
    QCOMPARE(info.specifiesNumProcs(text), numProcs);
    QCOMPARE(info.specifiesMpmd(text), mpmd);
    QCOMPARE(info.displayName(), QStringLiteral("impl"));
}

void TestHostMpiDescriptions::implementationDescriptions()
{
    for (const char *name : { "MORVANE_MPIRUN", "ORQ_MPIRUN", "KYRMPIRUN", "KYR_MPI_RUN", "KYR_MPIRUN" })
        qunsetenv(name);
    const PlainImplementation plain;
    const MPIVersionInfo info = plain.versionInfo(nullptr);
    QVERIFY(info.isValid());
    QCOMPARE(info.name(), QStringLiteral("plain"));
    QCOMPARE(info.displayName(), QStringLiteral("plain"));
    QCOMPARE(plain.displayName(), QStringLiteral("plain"));
    QVERIFY(info.familyIs(QStringLiteral("generic")));
    QCOMPARE(info.mpirunCommand(), QStringLiteral("mpirun"));
    QCOMPARE(info.defaultLauncher(), QStringLiteral("mpirun"));
    QVERIFY(info.startupHandler().isNull());
    QCOMPARE(info.stdinMode(), 0);
    QVERIFY(info.isMpi());
    QVERIFY(info.allowsNumProcs());
    QVERIFY(!info.allowsNumNodes());
    QVERIFY(!info.supportsExpressLaunch());
    QVERIFY(info.specifiesNumProcs(QStringLiteral("-np 2")));
    QVERIFY(info.specifiesMpmd(QStringLiteral("a : b")));
    QVERIFY(plain.isMpmdLine({ "a", ":", "b" }));
    QVERIFY(!plain.isMpmdLine({ "a:b" }));

    const DirectUpcImplementation direct;
    const MPIVersionInfo directInfo = direct.versionInfo(nullptr);
    QCOMPARE(directInfo.displayName(), QStringLiteral("Direct UPC"));
    QCOMPARE(directInfo.startupHandler(), QStringLiteral("DebugMpiRunStartupHandler"));
    QCOMPARE(directInfo.stdinMode(), 1);
    QCOMPARE(directInfo.defaultLauncher(), QStringLiteral("upcrun"));
    QVERIFY(directInfo.isUpc());
    QVERIFY(!directInfo.isMpi());
    QVERIFY(directInfo.allowsNumNodes());
    QVERIFY(directInfo.supportsExpressLaunch());
    QCOMPARE(directInfo.ignoredExceptionCodes(), QSet<int>({ 12 }));
    // Direct launch without preload support: nothing is preloaded.
    QVERIFY(!directInfo.shouldPreloadLibraries(true));
    QCOMPARE(unstreamed<MPIVersionInfo>(streamed(directInfo)), directInfo);

    // The launcher override: the first of the five variables that is set.
    EnvironmentScope environment;
    environment.set("KYR_MPIRUN", "/opt/last/mpirun");
    environment.set("KYRMPIRUN", "/opt/middle/mpirun");
    QCOMPARE(plain.versionInfo(nullptr).mpirunCommand(), QStringLiteral("/opt/middle/mpirun"));
    environment.set("MORVANE_MPIRUN", "/opt/first/mpiexec");
    QCOMPARE(direct.mpirunCommand(nullptr), QStringLiteral("/opt/first/mpiexec"));
    QCOMPARE(direct.versionInfo(nullptr).defaultLauncher(), QStringLiteral("upcrun"));

    std::unique_ptr<launch::internal::MPIVersion> copy(direct.clone());
    QCOMPARE(copy->versionInfo(nullptr), direct.versionInfo(nullptr));
    QCOMPARE(copy->shortName(), QStringLiteral("dupc"));
}

CORVETH_TEST_GUILESS_MAIN(TestHostMpiDescriptions)
#include "tst_hostmpidescriptions.moc"
