/*
 * Collects the words that error texts quote from the current tool, the launch configuration, the
 * portal and the job's MPI description. The static helpers can be called singly, and current()
 * runs most of them to fill one object. The helpers that take a description test isValid() first
 * and fall back to a fixed word when it fails. A missing configuration or portal gives an empty
 * string instead.
 */
#include "common/errors/messagecontext.h"

#include "common/errors/cataloguetext.h"
#include "common/productinfo.h"
#include "common/productversion.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vsystem2.h"
#include "portal/portal.h"

#include <QCoreApplication>

namespace {

// The last path component; the whole text when it has no separator.
QString fileNamePart(const QString &path)
{
    // For "/usr/bin/mpiexec" the last slash is at 8, so mid(9) gives "mpiexec". A path that ends
    // in a slash gives an empty name.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

MessageContext MessageContext::current()
{
    MessageContext context;
    context.productName = currentProductName();
    context.programPath = currentProgramPath();
    context.remoteHost = currentRemoteHost();
    // Must come before the lines below, which all derive from this one copy. Fetching it once
    // keeps the launcher, model and rank words of a context in agreement.
    context.mpi = currentMpiDescription();
    context.launcherCommand = launcherCommandOf(context.mpi);
    context.launcherName = launcherNameOf(context.mpi);
    context.modelName = modelNameOf(context.mpi);
    context.ranksTerm = ranksTermOf(context.mpi);
    context.defaultLauncher = defaultLauncherOf(context.mpi);
    context.defaultLauncherName = defaultLauncherNameOf(context.mpi);
    context.mpiDisplayName = mpiDisplayNameOf(context.mpi);
    return context;
}

QString MessageContext::currentProductName()
{
    return MorvaneTool::currentProductName(suiteName());
}

QString MessageContext::currentProgramPath()
{
    KyrConfig *config = KyrConfig::instance();
    return config ? config->applicationPath() : QString();
}

QString MessageContext::currentRemoteHost()
{
    Portal *portal = Portal::instance();
    return portal ? portal->hostName() : QString();
}

MPIVersionInfo MessageContext::currentMpiDescription()
{
    return Nomenclature::mpiVersionInfo();
}

QString MessageContext::launcherCommandOf(const MPIVersionInfo &mpi)
{
    // A valid description names its command even when that is empty.
    return mpi.isValid() ? mpi.mpirunCommand() : QStringLiteral("mpiexec");
}

QString MessageContext::launcherNameOf(const MPIVersionInfo &mpi)
{
    // Unlike launcherCommandOf(), an empty command also takes the fallback here. A valid
    // description with no command therefore gives an empty command but the name "mpirun".
    if (mpi.isValid() && !mpi.mpirunCommand().isEmpty())
        return fileNamePart(mpi.mpirunCommand());
    return QStringLiteral("mpirun");
}

QString MessageContext::modelNameOf(const MPIVersionInfo &mpi)
{
    return mpi.isValid() ? Nomenclature::modelName(false, true) : trHandler("MPI");
}

QString MessageContext::ranksTermOf(const MPIVersionInfo &mpi)
{
    return mpi.isValid() ? Nomenclature::ranksTerm(false, false, true, true) : trHandler("MPI rank");
}

QString MessageContext::defaultLauncherOf(const MPIVersionInfo &mpi)
{
    return mpi.isValid() ? mpi.defaultLauncher() : QStringLiteral("mpirun");
}

QString MessageContext::defaultLauncherNameOf(const MPIVersionInfo &mpi)
{
    // Only an invalid description gives "unknown"; a valid one with an empty default launcher
    // gives an empty name.
    return mpi.isValid() ? fileNamePart(mpi.defaultLauncher()) : trHandler("unknown");
}

QString MessageContext::mpiDisplayNameOf(const MPIVersionInfo &mpi)
{
    return mpi.isValid() ? mpi.displayName() : trHandler("unknown");
}

QString MessageContext::suiteName()
{
    // fromLatin1 reads one character per byte, so this constant and those below have to stay
    // within Latin-1.
    return QString::fromLatin1(ProductInfo::productName);
}

QString MessageContext::supportTeam()
{
    return QString::fromLatin1(ProductInfo::supportTeam);
}

QString MessageContext::supportAddress()
{
    return QString::fromLatin1(ProductInfo::supportContact);
}

QString MessageContext::environmentPrefix()
{
    return QString::fromLatin1(ProductInfo::environmentPrefix);
}

QString MessageContext::optionsDialogName()
{
    return optionsWord();
}
