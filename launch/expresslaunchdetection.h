#pragma once

// Whether a command line typed after the tool's launcher is an MPI launch
// that can be started with the Express Launch syntax, with which
// implementation, and, for one that cannot, a command line in the tool's
// own syntax that does the same.

#include "launch/values/expresslaunchdetectionresult.h"

#include <QString>
#include <QStringList>

namespace launch {
namespace internal {

class MPIVersion;

ExpressLaunchDetectionResult detectExpressLaunch(const QString &mpiNameFromArgs, const QString &mpirunCommand,
                                                 bool forceMpiexec, const QString &friendlyToolName,
                                                 const QString &launcherFilename, const QStringList &mpirunArguments);

// The equivalent command line for the launcher's arguments; empty when no
// program is found among them.
QString suggestCommandLine(const QString &launcherFilename, const MPIVersion *impl, const QStringList &mpirunArguments);

} // namespace internal
} // namespace launch
