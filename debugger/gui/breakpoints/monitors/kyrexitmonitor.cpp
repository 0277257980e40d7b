/*
 * Chooses for each function the configuration setting that governs it and passes the answer to the
 * base class's setWatched. applyStops then sets the fork, exec and CUDA switches and records the
 * processes as watched.
 */
#include "debugger/gui/breakpoints/monitors/kyrexitmonitor.h"

#include "common/optionnames.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/model/vprocess.h"

namespace {

// Offline with memory debugging in effect: the exit functions are watched
// for the leak report.
bool offlineMemoryDebugging(const KyrConfig &config)
{
    ArgParser *parser = ArgParser::instance();
    const bool offline = parser && parser->isSet(OptionNames::offline);
    const bool memory = (config.memoryDebuggingEnabled() || config.memoryDebuggingTemporarilyEnabled())
        && !config.memoryDebuggingTemporarilyDisabled();
    return offline && memory;
}

} // namespace

KyrExitMonitor::KyrExitMonitor(QObject *parent) : ExitMonitor(parent) {}

bool KyrExitMonitor::isWatched(const QString &name)
{
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return false;
    const int index = functionNames().indexOf(name);
    // Positions in functionNames: 0-1 exit, 2-6 abort, 7-10 and 13 throw, 11-12 catch. An unknown
    // name gives -1, which lands in this first branch and is not watched; "__DoThrowV6", at 13,
    // needs its own test below because it follows the catch functions.
    if (index < 2)
        return index >= 0 && (config->stopAtExit() || offlineMemoryDebugging(*config));
    if (index < 7)
        return config->stopAtAbort();
    if (index < 11 || index == 13)
        return config->stopOnThrow();
    return config->stopOnCatch();
}

void KyrExitMonitor::applyStops(ProcessSet processes)
{
    for (const QString &name : functionNames())
        setWatched(processes, name, isWatched(name));
    KyrConfig *config = KyrConfig::instance();
    // Without a configuration both switches go off, while the CUDA one is left untouched.
    VProcess::setStopOnFork(processes, config && config->stopOnFork());
    VProcess::setStopOnExec(processes, config && config->stopOnExec());
    if (config && config->isCudaActive())
        VProcess::setStopOnCudaKernelLaunch(processes, config->stopOnCudaKernelLaunch());
    setWatchedProcesses(processes);
}
