#pragma once

// What the message catalogue tests share: a handler that records the
// records it is asked to show, a current tool, a session model that a test
// sets up as it needs, and descriptions of MPI implementations.

#include "common/errors/exceptionhandler.h"

#include "common/productinfo.h"
#include "config/morvanetool.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/morphable.h"
#include "launch/values/launchparams.h"
#include "portal/mpiversioninfo.h"
#include "sampletool.h"

#include <QStringList>

#include <memory>

namespace CatalogueFixture {

// Records every record as the catalogue left it, whichever road it is
// shown on.
class RecordingHandler : public ExceptionHandler
{
public:
    explicit RecordingHandler(bool interactive = true) : ExceptionHandler(interactive) {}
    void showError(const Exception &, const ExceptionUiInfo &info) override { shown.append(info); }
    void showErrorWithDetails(const Exception &, const ExceptionUiInfo &info) override { shown.append(info); }
    QList<ExceptionUiInfo> shown;
};

// The current tool: the debugger.
class DebuggerTool : public SampleTool
{
public:
    DebuggerTool() : SampleTool(QStringLiteral("kyr"))
    {
        withProduct(QStringLiteral("Tavik Kyr"), QStringLiteral("Kyr"))
            .withWork(QStringLiteral("debug"), QStringLiteral("debugging"))
            .asDebugger();
    }
};

inline QString supportAddress() { return QString::fromLatin1(ProductInfo::supportContact); }
inline QString supportTeam() { return QString::fromLatin1(ProductInfo::supportTeam); }

// A valid description of an MPI implementation.
inline MPIVersionInfo mpi(const QString &name, const QString &family, const QString &displayName,
                          const QString &mpirun = QStringLiteral("mpirun"),
                          const QString &defaultLauncher = QStringLiteral("mpirun"), bool isMpi = true)
{
    return MPIVersionInfo(name, family, displayName, mpirun, defaultLauncher, QStringList(), QString(), QString(),
                          QStringList(QStringLiteral("-np")), QStringList(), 2, isMpi, false, false, false, false,
                          false, false, false, false, false, true, false, false, false, false, false, false, false,
                          false, false, QSet<int>(), QString());
}

// The session model of one test; none until started.
class Session
{
public:
    ~Session() { stop(); }
    VSystem2 *start(int processes, const MPIVersionInfo &info = MPIVersionInfo(), const QString &program = QString())
    {
        stop();
        LaunchParams params;
        params.processCount = processes;
        m_system.reset(new VSystem2(params));
        m_system->setMpiVersionInfo(info);
        m_system->setProgramName(program);
        Morphable::setMultiProcess(processes > 1);
        return m_system.get();
    }
    void stop()
    {
        m_system.reset();
        VProcess::setSessionState(0, 0, 0);
        Morphable::setMultiProcess(false);
    }
    VSystem2 *system() const { return m_system.get(); }

private:
    std::unique_ptr<VSystem2> m_system;
};

// The record shown for an exception with this code path, messages and
// debugger output; a record that shows nothing (type 4) when none was.
inline ExceptionHandler::ExceptionUiInfo report(RecordingHandler &handler, const QString &path,
                                                const QStringList &messages, const QString &output = QString())
{
    Exception e(path, messages);
    e.setRunOutput(output);
    handler.shown.clear();
    handler.handleException(&e);
    return handler.shown.value(0);
}

} // namespace CatalogueFixture
