/*
 * Builds the surroundings in which a launch handler can be tested without a real MPI installation.
 * A Stage comes first: it resets the shared traits and points directories and environment at a
 * temporary place. A Session then turns a configuration into a context and its handler, and
 * programs started from there leave files that the Stage reads back.
 */
#include "handlertesting.h"

#include "common/productpaths.h"
#include "launch/sessiondetails.h"

#include <QDir>
#include <QFile>

namespace HandlerTesting {

// One object serves every HandlerMPI, clones included, so a trait changed after a Session was made
// still takes effect.
HandlerTraits &handlerTraits()
{
    static HandlerTraits current;
    return current;
}

HandlerMPI::HandlerMPI()
    : MPIVersion(QStringLiteral("Handler MPI"), QStringLiteral("handler-mpi"), QStringLiteral("handlermpi"), QString())
{
}

Stage::Stage()
{
    handlerTraits() = HandlerTraits();
    ProductPaths::instance()->setAllDirectories(m_dir.path());
    addProgram(QStringLiteral("fake-mpirun"));
    qputenv("MORVANE_MPIRUN", QFile::encodeName(file(QStringLiteral("fake-mpirun"))));
    qputenv("HANDLER_TEST_RECORD_DIR", QFile::encodeName(m_dir.path()));
}

Stage::~Stage()
{
    // Runs before the members are destroyed, so nothing points at the directory once it is
    // removed.
    qunsetenv("MORVANE_MPIRUN");
    qunsetenv("HANDLER_TEST_RECORD_DIR");
    ProductPaths::instance()->setAllDirectories(QString());
}

void Stage::addProgram(const QString &name, const QString &fixture)
{
    const QString target = file(name);
    QFile::remove(target);
    QFile::copy(TestSupport::fixturePath(QStringLiteral("launch-handlers/") + fixture), target);
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

namespace {

QStringList recordedLines(const QString &path)
{
    QFile record(path);
    if (!record.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList lines = QString::fromLocal8Bit(record.readAll()).split(QLatin1Char('\n'));
    // The final newline leaves one empty piece, and just that one is dropped: "a\n\n" still gives
    // a and an empty argument.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QStringList Stage::recordedArguments(const QString &name) const
{
    return recordedLines(file(name + QStringLiteral(".argv")));
}

QStringList Stage::recordedEnvironment(const QString &name) const
{
    return recordedLines(file(name + QStringLiteral(".env")));
}

QStringList Stage::jobEnvironment(const QStringList &extra) const
{
    return QStringList({ QStringLiteral("HANDLER_TEST_RECORD_DIR=") + m_dir.path(),
                         QStringLiteral("PATH=") + qEnvironmentVariable("PATH") })
        + extra;
}

Session::Session(const LaunchConfig &config) : m_context(new launch::internal::LaunchContextImpl)
{
    // The registration outlasts the Session, so it is done once per process, and before init,
    // which needs the name to choose the MPI.
    static bool registered = false;
    if (!registered) {
        launch::internal::MPIVersion::registerImplementation(new HandlerMPI);
        registered = true;
    }
    m_context->init(config);
    auto *session = new launch::internal::SessionDetails;
    session->setBaseDirectory(QDir::homePath());
    launch::internal::SessionDetails::sessionDirectory(QDir::homePath(), true);
    m_context->setSessionDirectories(session);
    // The handler comes last because its factory is taken from the MPI version that init selected.
    m_context->setLaunchHandler(m_context->mpiVersion()->launchHandlerFactory()->create(m_context.get()));
}

Session::~Session() = default;

LaunchConfig handlerConfig()
{
    LaunchConfig config;
    config.setMpiEnabled(true);
    // Must equal the name HandlerMPI passes to its base class.
    config.setMpiName(QStringLiteral("handler-mpi"));
    config.setApplication(QStringLiteral("/bin/echo"));
    config.setArguments(QStringLiteral("a b"));
    return config;
}

LaunchParams handlerParams(const QStringList &environment)
{
    LaunchParams params;
    params.processCount = 4;
    params.environment = environment;
    return params;
}

QList<ExceptionBase> reportedErrors(const QSignalSpy &spy)
{
    QList<ExceptionBase> errors;
    for (const QList<QVariant> &arguments : spy)
        errors << arguments.at(0).value<ExceptionBase>();
    return errors;
}

QList<QPair<QString, QString>> loggedEntries(const QSignalSpy &spy)
{
    QList<QPair<QString, QString>> entries;
    for (const QList<QVariant> &arguments : spy)
        entries << qMakePair(arguments.at(0).toString(), arguments.at(1).toString());
    return entries;
}

} // namespace HandlerTesting
