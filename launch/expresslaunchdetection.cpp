#include "launch/expresslaunchdetection.h"

#include "launch/mpidetection.h"

#include "common/environmentlist.h"
#include "common/envswitches.h"
#include "common/textexpansion.h"
#include "launch/mpiversion.h"

#include <QFileInfo>

namespace launch {
namespace internal {

namespace {

ExpressLaunchDetectionResult expressError(const QString &message)
{
    return ExpressLaunchDetectionResult(ExpressLaunchDetectionResult::Refused, message);
}

ExpressLaunchDetectionResult notExpressLaunch()
{
    return ExpressLaunchDetectionResult(ExpressLaunchDetectionResult::NotLauncher, QString());
}

bool isExecutableProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir() && info.isExecutable();
}

// The launcher check; an empty text when the launcher passes.
QString launcherProblem(const QString &mpirunCommand, bool isMpi)
{
    if (isExecutableProgram(mpirunCommand) || PathChecker(mpirunCommand).found())
        return QString();
    if (isMpi && !mpirunCommand.contains(QLatin1Char('/')))
        return QStringLiteral("%1: command not found.").arg(mpirunCommand);
    const QFileInfo info(mpirunCommand);
    if (info.exists()) {
        if (info.isDir())
            return QStringLiteral("%1: is a directory.").arg(mpirunCommand);
        return QStringLiteral("%1: the file is not executable.").arg(mpirunCommand);
    }
    if (isMpi)
        return QStringLiteral("%1: No such file or directory.").arg(mpirunCommand);
    return QString();
}

} // namespace

QString suggestCommandLine(const QString &launcherFilename, const MPIVersion *impl, const QStringList &mpirunArguments)
{
    const QStringList countOptions = impl->processCountArguments();
    const QString nodeOption = impl->nodeCountArgument();
    QString processCount;
    QString nodeCount;
    QString program;
    int i = 0;
    for (; i < mpirunArguments.size(); ++i) {
        const QString &argument = mpirunArguments.at(i);
        const bool countOption = countOptions.contains(argument);
        const bool nodesOption = !nodeOption.isEmpty() && argument == nodeOption;
        if (countOption || nodesOption) {
            if (i + 1 >= mpirunArguments.size())
                break;
            (countOption ? processCount : nodeCount) = mpirunArguments.at(++i);
        } else if (isExecutableProgram(argument)) {
            program = argument;
            ++i;
            break;
        }
    }
    if (program.isEmpty())
        return QString();
    const QString arguments = joinArguments(mpirunArguments.mid(i), true);
    if (!processCount.isEmpty())
        return QStringLiteral("%1 --processes=%2 %3 %4").arg(launcherFilename, processCount, program, arguments);
    if (!nodeCount.isEmpty())
        return QStringLiteral("%1 --nodes=%2 %3 %4").arg(launcherFilename, nodeCount, program, arguments);
    return QStringLiteral("%1 %2 %3").arg(launcherFilename, program, arguments);
}

ExpressLaunchDetectionResult detectExpressLaunch(const QString &mpiNameFromArgs, const QString &mpirunCommand,
                                                 bool forceMpiexec, const QString &friendlyToolName,
                                                 const QString &launcherFilename, const QStringList &mpirunArguments)
{
    MPIVersion *impl = nullptr;
    bool isMpi = false;
    bool timedOut = false;
    if (mpiNameFromArgs.isNull()) {
        impl = detectFromLauncher(mpirunCommand, &isMpi, forceMpiexec, &timedOut);
    } else {
        impl = MPIVersion::findByDisplayName(mpiNameFromArgs);
        if (!impl)
            impl = MPIVersion::findByName(mpiNameFromArgs);
        if (!impl)
            return expressError(QStringLiteral("The '%1' -mpi option could not be recognized by %2.")
                                    .arg(mpiNameFromArgs, friendlyToolName));
        isMpi = true;
        if (!forceMpiexec && !impl->launcherNames().contains(QFileInfo(mpirunCommand).fileName()))
            return notExpressLaunch();
    }
    if (!envIsEnabled(envSwitchName("NO_TARGET_CHECK"))) {
        const QString problem = launcherProblem(mpirunCommand, isMpi);
        if (!problem.isEmpty())
            return expressError(problem);
    }
    if (mpiNameFromArgs.isNull() && isMpi && !impl) {
        QString message = QStringLiteral("%1 detected you are using MPI, but could not detect which implementation.")
                              .arg(friendlyToolName);
        if (timedOut)
            message += QStringLiteral("\nThe %1 command timed out. To change the timeout, set the "
                                      "%2MPIEXEC_DETECTION_TIMEOUT to a number of milliseconds.")
                           .arg(mpirunCommand, QStringLiteral("MORVANE_"));
        return expressError(message);
    }
    if (!impl)
        return notExpressLaunch();
    if (impl->supportsExpressLaunch())
        return ExpressLaunchDetectionResult(ExpressLaunchDetectionResult::ExpressLaunch, QString());
    const QString name = impl->displayName();
    QString message = QStringLiteral("'%1'%2 programs cannot be started using %3 syntax (launching with an mpirun command).")
                          .arg(name, name.contains(QLatin1String("MPI")) ? QString() : QStringLiteral(" MPI"),
                               QStringLiteral("Express Launch"));
    const QString suggestion = suggestCommandLine(launcherFilename, impl, mpirunArguments);
    if (!suggestion.isEmpty())
        message += QStringLiteral("\n\nTry this instead:\n    %1").arg(suggestion);
    return expressError(message);
}

} // namespace internal
} // namespace launch
