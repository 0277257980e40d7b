#pragma once

// What the launch side's tests share: an MPI implementation with settable
// traits whose handler starts the launcher named by MORVANE_MPIRUN (the
// fixture fake-launcher.sh) through the SSH process, a staged libexec
// directory holding the fake tree server, remote-exec script and backend,
// and a launch context with its system object joined as the portal joins
// them.

#include "launch/launchcontextimpl.h"
#include "launch/launchhandler.h"
#include "launch/lsystem2impl.h"
#include "launch/mpiversion.h"
#include "launch/values/launchconfig.h"
#include "protocol/objectlooker.h"
#include "remote/sshprocess.h"
#include "testsupport.h"

#include <QTemporaryDir>

#include <memory>

namespace LaunchSideTesting {

struct TestTraits
{
    bool directLaunch = false;
    bool procTable = false;
    bool spawns = true;
    bool queueRequested = false;
};

// The traits the next handler and the "test-mpi" implementation answer with.
TestTraits &traits();

class TestMPI : public launch::internal::MPIVersion
{
public:
    TestMPI();
    MPIVersion *clone() const override { return new TestMPI; }
    QString family(const LaunchConfig *) const override { return QStringLiteral("testfamily"); }
    bool usesDirectLaunch() const override { return traits().directLaunch; }
    bool hasExperimentalProcTableSupport() const override { return traits().procTable; }
    launch::internal::LaunchHandlerFactory *launchHandlerFactory() const override;
};

// Starts MORVANE_MPIRUN with the MPI implementation's launcher arguments
// and the backend arguments, in an environment holding the system
// object's daemon environment (`daemonEnvironment`, set by the test).
class StubLaunchHandler : public launch::internal::LaunchHandler
{
    Q_OBJECT

public:
    explicit StubLaunchHandler(launch::internal::LaunchContextImpl *context) : LaunchHandler(context) {}
    ~StubLaunchHandler() override;

    bool startExecution(const LaunchParams &params, const QStringList &launcherArgs, const QString &programArgs,
                        const QStringList &extraTargetEnvironment, const QString &program,
                        const QStringList &backendArgs) override;
    QProcess *launcherProcess() const override { return m_process.get(); }
    bool spawnsProcess() const override { return traits().spawns; }
    bool isStartupLaunchHandler() const override { return traits().spawns; }
    bool isImmediateLaunch() const override { return true; }
    bool isQuickRestartRequested() const override { return traits().queueRequested; }

    static QStringList daemonEnvironment;
    static int launches;

private:
    std::unique_ptr<SshProcess> m_process;
};

// A temporary installation (libexec = bin = the directory) with the fake
// programs, HOME in a temporary directory, and a session file path there.
// The directory lies in a temporary folder of its own, the installation's
// root as the launch side finds it (the parent of the backend's folder),
// so that the libraries a test installs there are the stage's own.
class Stage
{
public:
    Stage();
    ~Stage();
    bool isValid() const { return m_home.isValid() && m_root.isValid() && m_dir.isValid(); }
    QString libexec() const { return m_dir.path(); }
    // Writes an empty library of that name where the launch side looks for
    // the libraries to preload; its path.
    QString installLibrary(const QString &name) const;
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QString sessionFile() const { return m_dir.filePath(QStringLiteral("session-node1-7")); }
    // Writes the tree-server script from the fixture, placeholders filled.
    void useTreeServerScript(const QString &fixture, int port, const QString &cookie = QString::fromLatin1(cookieText));
    QStringList treeServerArguments() const;

    static const char cookieText[];

private:
    TestSupport::TemporaryHome m_home;
    QTemporaryDir m_root;
    QTemporaryDir m_dir;
    QString m_previousInstallation;
};

// A launch context initialised with the configuration and a system object
// joined to it through an object table, as the portal joins them.
class Session
{
public:
    explicit Session(const LaunchConfig &config);
    ~Session();
    launch::internal::LaunchContextImpl *context() const { return m_context; }
    launch::internal::LSystem2Impl *system() const { return m_system.get(); }

private:
    std::unique_ptr<ObjectLookup> m_lookup;
    launch::internal::LaunchContextImpl *m_context = nullptr; // owned by the table
    std::unique_ptr<launch::internal::LSystem2Impl> m_system;
};

// An MPI launch of "test-mpi" of the program /bin/true, cookies on, no
// shared directory.
LaunchConfig testConfig();

QString readText(const QString &path);

} // namespace LaunchSideTesting
