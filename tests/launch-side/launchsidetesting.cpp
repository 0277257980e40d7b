#include "launchsidetesting.h"

#include "common/argumentsplit.h"
#include "common/productpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace LaunchSideTesting {

namespace {

class StubFactory : public launch::internal::LaunchHandlerFactory
{
public:
    launch::internal::LaunchHandler *create(launch::internal::LaunchContextImpl *context) override
    {
        return new StubLaunchHandler(context);
    }
};

} // namespace

const char Stage::cookieText[] = "c00kie-5ecret-77";
QStringList StubLaunchHandler::daemonEnvironment;
int StubLaunchHandler::launches = 0;

TestTraits &traits()
{
    static TestTraits current;
    return current;
}

TestMPI::TestMPI()
    : MPIVersion(QStringLiteral("Test MPI"), QStringLiteral("test-mpi"), QStringLiteral("testmpi"),
                 QStringLiteral("0x44000000"))
{
}

launch::internal::LaunchHandlerFactory *TestMPI::launchHandlerFactory() const
{
    static StubFactory factory;
    return &factory;
}

StubLaunchHandler::~StubLaunchHandler() = default;

bool StubLaunchHandler::startExecution(const LaunchParams &params, const QStringList &launcherArgs,
                                       const QString &programArgs, const QStringList &extraTargetEnvironment,
                                       const QString &program, const QStringList &backendArgs)
{
    ++launches;
    m_process.reset(new SshProcess(QString(), "StubLauncher"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : daemonEnvironment)
        environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    m_process->setProcessEnvironment(environment);
    // As the launch handlers start a launcher: leading a group of its own.
    m_process->setProcessGroup(0);
    const QStringList arguments = mpiVersion()->mpirunArguments(config(), params, launcherArgs,
                                                                splitArguments(programArgs), extraTargetEnvironment,
                                                                program, backendArgs, true)
        + backendArgs;
    m_process->start(mpiVersion()->mpirunCommand(config()), arguments);
    return m_process->waitForStarted(30000);
}

Stage::Stage() : m_dir(m_root.filePath(QStringLiteral("libexec-XXXXXX")))
{
    m_previousInstallation = ProductPaths::instance()->installationDirectory();
    ProductPaths::instance()->setAllDirectories(m_dir.path());
    const struct {
        const char *fixture;
        const char *name;
    } programs[] = { { "fake-treeserver.sh", "corveth-treeserver" },
                     { "fake-remote-exec.sh", "remote-exec" },
                     { "fake-backend-hello.sh", "corveth-backend" },
                     { "fake-launcher.sh", "fake-mpirun" } };
    for (const auto &program : programs) {
        const QString target = m_dir.filePath(QString::fromLatin1(program.name));
        QFile::copy(TestSupport::fixturePath(QStringLiteral("launch-side/") + QString::fromLatin1(program.fixture)),
                    target);
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("LAUNCH_TEST_STREAM_PEER", QFile::encodeName(TestSupport::peerProgram(QStringLiteral("stream-peer"))));
    qputenv("LAUNCH_TEST_RECORD_DIR", QFile::encodeName(m_dir.path()));
    qputenv("MORVANE_MPIRUN", QFile::encodeName(m_dir.filePath(QStringLiteral("fake-mpirun"))));
}

Stage::~Stage()
{
    if (m_previousInstallation.isEmpty())
        ProductPaths::instance()->setAllDirectories(QString());
    else
        ProductPaths::instance()->setInstallationDirectory(m_previousInstallation);
    qunsetenv("MORVANE_MPIRUN");
}

QString Stage::installLibrary(const QString &name) const
{
    const QString path = m_root.filePath(QStringLiteral("lib/64/") + name);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && TestSupport::writeFile(path, QByteArray()) ? path
                                                                                                         : QString();
}

void Stage::useTreeServerScript(const QString &fixture, int port, const QString &cookie)
{
    QString text = TestSupport::fixtureText(QStringLiteral("launch-side/") + fixture);
    text.replace(QLatin1String("{session_file}"), sessionFile());
    text.replace(QLatin1String("{port}"), QString::number(port));
    text.replace(QLatin1String("{cookie}"), cookie);
    TestSupport::writeFile(m_dir.filePath(QStringLiteral("treeserver.script")), text.toUtf8());
}

QStringList Stage::treeServerArguments() const
{
    return readText(m_dir.filePath(QStringLiteral("treeserver.argv"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

Session::Session(const LaunchConfig &config) : m_lookup(new ObjectLookup), m_context(new launch::internal::LaunchContextImpl)
{
    static bool registered = false;
    if (!registered) {
        launch::internal::MPIVersion::registerImplementation(new TestMPI);
        registered = true;
    }
    const int id = m_lookup->add(m_context);
    m_context->init(config);
    m_system.reset(new launch::internal::LSystem2Impl);
    m_system->setObjectLookup(m_lookup.get());
    m_system->init(id);
    m_system->initLaunchHandler();
}

// The system object goes before the context it refers to.
Session::~Session()
{
    m_system.reset();
    m_lookup.reset();
}

LaunchConfig testConfig()
{
    LaunchConfig config;
    config.setMpiEnabled(true);
    config.setMpiName(QStringLiteral("test-mpi"));
    config.setApplication(QStringLiteral("/bin/true"));
    config.setArguments(QStringLiteral("-x 1"));
    config.setUseSessionCookies(true);
    config.setSharedDirectory(QString());
    return config;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

} // namespace LaunchSideTesting

#include "moc_launchsidetesting.cpp"
