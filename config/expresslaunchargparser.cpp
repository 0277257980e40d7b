/*
 * Sorts the arguments left after the tool's own options into a profile file, an express launch or
 * neither. handleTrailingArguments splits them into launcher and launcher arguments, answers at
 * once for a name ending in .orq and otherwise lets the session-launch service decide.
 */
#include "config/expresslaunchargparser.h"

#include "config/argparser.h"
#include "config/morvanetool.h"
#include "portal/portal.h"
#include "portal/sessionlaunch.h"

ExpressLaunchArgParser::ExpressLaunchArgParser(ArgParser *parent, int mode) : ModuleArgParser(parent, mode)
{
    setLenient(1);
}

ExpressLaunchArgParser::~ExpressLaunchArgParser() = default;

int ExpressLaunchArgParser::handleTrailingArguments(const QStringList &arguments, QString &errorText)
{
    // Cleared first, so an empty list does not leave the launcher of an earlier call behind.
    m_launcher.clear();
    m_launcherArguments.clear();
    if (arguments.isEmpty())
        return NotExpressLaunch;
    // For mpirun -n 4 a.out the launcher is mpirun; both fields stay set even when the answer is
    // NotExpressLaunch.
    m_launcher = arguments.first();
    m_launcherArguments = arguments.mid(1);

    if (m_launcher.endsWith(QLatin1String(".orq")))
        return ProfileFile;

    Portal *portal = Portal::instance();
    SessionLaunch *sessionLaunch = portal ? portal->sessionLaunch() : nullptr;
    MorvaneTool *tool = MorvaneTool::current();
    Maybe<ExpressLaunchDetectionResult> result;
    if (sessionLaunch) {
        ArgParser *parent = parentParser();
        result = sessionLaunch->detectExpressLaunch(parent ? parent->mpiName() : QString(), m_launcher,
                                                    parent && parent->isForceMpiexec(),
                                                    MorvaneTool::currentProductName(),
                                                    tool ? tool->commandName() : QString(), m_launcherArguments);
    }
    // Also reached without a portal or a session-launch service, because result then stays
    // invalid.
    if (!result.isValid()) {
        errorText = QStringLiteral("detectExpressLaunch RPC call failed");
        return Error;
    }
    switch (result.value().status()) {
    case ExpressLaunchDetectionResult::Refused:
        errorText = result.value().message();
        return Error;
    case ExpressLaunchDetectionResult::NotLauncher:
        return NotExpressLaunch;
    case ExpressLaunchDetectionResult::ExpressLaunch:
        return ExpressLaunch;
    default:
        return Error;
    }
}

#include "moc_expresslaunchargparser.cpp"
