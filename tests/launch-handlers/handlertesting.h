#pragma once

// What the launch handlers' tests share: an MPI implementation whose traits
// the test sets and whose handlers come from the default factory, a staged
// installation whose programs are recording stand-ins (fixture
// record-call.sh), and a launch context with a session directory and the
// handler the factory chose for its configuration.

#include "launch/launchcontextimpl.h"
#include "launch/launchhandler.h"
#include "launch/mpiversion.h"
#include "launch/values/launchconfig.h"
#include "launch/values/launchparams.h"
#include "protocol/exceptionbase.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace HandlerTesting {

struct HandlerTraits
{
    bool directLaunch = false;
    bool procTable = false;
    bool launcherIsScript = false;
    bool attachesThroughLauncher = false;
    bool ctiAttach = false;
};

// The traits "handler-mpi" answers with; reset by every Stage.
HandlerTraits &handlerTraits();

class HandlerMPI : public launch::internal::MPIVersion
{
public:
    HandlerMPI();
    MPIVersion *clone() const override { return new HandlerMPI; }
    QString family(const LaunchConfig *) const override { return QStringLiteral("handlerfamily"); }
    bool usesDirectLaunch() const override { return handlerTraits().directLaunch; }
    bool hasExperimentalProcTableSupport() const override { return handlerTraits().procTable; }
    bool launcherIsScript() const override { return handlerTraits().launcherIsScript; }
    bool attachesThroughLauncher() const override { return handlerTraits().attachesThroughLauncher; }
    bool supportsCtiAttach() const override { return handlerTraits().ctiAttach; }
    QString defaultLauncher() const override { return QStringLiteral("/opt/mpi/bin/mpiexec.hydra"); }
};

// A temporary installation (bin = libexec = the directory) and HOME. The
// named programs are recording stand-ins; MORVANE_MPIRUN names the
// "fake-mpirun" one.
class Stage
{
public:
    Stage();
    ~Stage();
    QString directory() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Installs record-call.sh (or another fixture) under the name.
    void addProgram(const QString &name, const QString &fixture = QStringLiteral("record-call.sh"));
    // What the stand-in started as `name` recorded.
    QStringList recordedArguments(const QString &name) const;
    QStringList recordedEnvironment(const QString &name) const;
    // The environment that lets a stand-in record: the record directory and
    // the PATH, then `extra`.
    QStringList jobEnvironment(const QStringList &extra = QStringList()) const;

private:
    TestSupport::TemporaryHome m_home;
    QTemporaryDir m_dir;
};

// A context initialised with the configuration, with session directories
// under the stage's HOME, and the handler the default factory makes.
class Session
{
public:
    explicit Session(const LaunchConfig &config);
    ~Session();
    launch::internal::LaunchContextImpl *context() const { return m_context.get(); }
    launch::internal::LaunchHandler *handler() const { return m_context->launchHandler(); }
    template <typename T>
    T *handlerAs() const
    {
        return qobject_cast<T *>(handler());
    }

private:
    std::unique_ptr<launch::internal::LaunchContextImpl> m_context;
};

// An MPI launch of "handler-mpi" of /bin/echo with the arguments "a b".
LaunchConfig handlerConfig();
LaunchParams handlerParams(const QStringList &environment);

// The errors a context reported, from its spy.
QList<ExceptionBase> reportedErrors(const QSignalSpy &spy);
// The (header, message) entries a context logged, from its spy.
QList<QPair<QString, QString>> loggedEntries(const QSignalSpy &spy);

} // namespace HandlerTesting
