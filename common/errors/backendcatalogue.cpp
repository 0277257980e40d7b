// Messages for the failures the backend reports while it starts the user's
// program under the debuggers and controls its processes (codes 3001-3999).

#include "common/errors/exceptionhandler.h"

#include "common/errors/cataloguetext.h"
#include "common/errors/messagecontext.h"
#include "common/productinfo.h"
#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "debugger/model/vsystem2.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/remotefileinfo.h"

namespace {

// A relative page path, handed to info.helpPage by case 3042.
const char *const gpuMemoryDebuggingHelpPage = "kyr/gpu_debugging/cuda_gpu_debugging/cuda_prepare_to_debug_gpu_code.html";

// Whether the far side says the file is a script; invalid when it gives no
// answer.
Maybe<bool> askIsScript(const QString &path)
{
    // Without a portal or its utilities there is nobody to ask, which counts as no answer and not
    // as "no". Callers must test isValid() before they read value().
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    if (!utils)
        return Maybe<bool>();
    try {
        return utils->isScript(path);
    } catch (Exception *e) {
        // The exception arrives as a pointer, so this handler owns the object and has to delete
        // it. Ending it here keeps a failed question from replacing the error that is being
        // reported.
        delete e;
        return Maybe<bool>();
    }
}

// The absolute path of the launcher on the portal's side.
QString launcherPath(const QString &command)
{
    // An empty result stands for a missing portal as well as for a failed lookup, so case 3014
    // tests for it before it believes the script answer.
    Portal *portal = Portal::instance();
    if (!portal)
        return QString();
    try {
        return portal->getFileInfo(command).absoluteFilePath;
    } catch (Exception *e) {
        delete e;
        return QString();
    }
}

// Combines the lasting setting with two temporary overrides, of which the disabling one wins:
// enabled plus temporarily disabled gives false. Without a configuration the answer is false too,
// and case 3038 then doesn't end the program.
bool memoryDebuggingRequested()
{
    KyrConfig *config = KyrConfig::instance();
    return config
           && (config->memoryDebuggingEnabled() || config->memoryDebuggingTemporarilyEnabled())
           && !config->memoryDebuggingTemporarilyDisabled();
}

} // namespace

// Fills info for one backend code and returns true. False means that the code has no entry here,
// or that case 3036 could not learn enough to choose its wording. Some cases quote the exception's
// run output, others its first message; where a case fills the details, they hold the whole text
// and the message a truncated copy.
bool ExceptionHandler::parseBackendException(int code, const Exception &e, ExceptionUiInfo &info)
{
    const QString productName = MessageContext::currentProductName();
    const QString programPath = MessageContext::currentProgramPath();
    // Has to come before the three names below, which are derived from it. Reading it once also
    // makes these names in a message describe the same MPI setup.
    const MPIVersionInfo mpi = MessageContext::currentMpiDescription();
    const QString launcherName = MessageContext::launcherNameOf(mpi);
    const QString modelName = MessageContext::modelNameOf(mpi);
    const QString defaultLauncher = MessageContext::defaultLauncherOf(mpi);

    const QStringList messages = e.messages();
    const QString first = firstMessage(e);
    // Cases 3028 and 3029 choose their wording by this flag and then quote first; 3017, 3018, 3022
    // and 3041 test runOutput itself.
    const bool output = outputPresent(e);
    const QString runOutput = e.runOutput();
    const QString supportAddress = MessageContext::supportAddress();

    switch (code) {
    case 3014: {
        // The first breakpoint could not be set.
        const QString function = messages.isEmpty() ? tr("<unknown>") : first;
        // MPIR_Breakpoint is the function an MPI launcher provides for debuggers to stop in, so a
        // failure there points at the launcher. Any other name, and the <unknown> placeholder,
        // gets the plain message.
        if (!function.contains(QLatin1String("MPIR_Breakpoint"))) {
            info.message = fillMarkers(tr("%1 could not break at function %2."), {productName, function});
        } else {
            // The MPI launcher is suspected.
            const QString launcher = launcherPath(mpi.mpirunCommand());
            const Maybe<bool> script = askIsScript(launcher);
            const bool openMpi = isOpenMpiSession();
            // value() may be read only after isValid() has said yes, so the order of these tests
            // matters. No path or no answer leads on to the stripped-symbols wordings, unlike case
            // 3036, which gives up without an answer.
            if (!launcher.isEmpty() && script.isValid() && script.value()) {
                if (openMpi)
                    info.message = fillMarkers(
                        tr("%1 could not start your program because %2 is a shell script.\n\nChange the MPI "
                           "Implementation to OpenMPI (Compatibility), which works with shell scripts."),
                        {productName, launcher});
                else
                    info.message = fillMarkers(tr("%1 could not start your program because %2 is a shell "
                                                  "script.\n\nSpecify the path to the real %3 executable in the %4."),
                                               {productName, launcher, defaultLauncher,
                                                MessageContext::optionsDialogName()});
            } else if (openMpi) {
                info.message = fillMarkers(
                    tr("%1 could not start your program because %2 has been stripped of debug symbols or is not the "
                       "original file.\n\nChange the MPI Implementation to OpenMPI (Compatibility), which works with "
                       "a stripped %3."),
                    {productName, launcher, launcherName});
            } else {
                info.message = fillMarkers(tr("%1 could not start your program because %2 has been stripped of "
                                              "debug symbols or is not the original file."),
                                           {productName, launcher});
            }
        }
        info.type = CriticalType;
        return true;
    }

    case 3015:
        info.message = tr("Core files are not supported by your selected debug interface, please select another.");
        info.type = CriticalType;
        return true;

    case 3016:
        info.message = fillMarkers(
            tr("%1 could not break at function %2.\nCheck that %3 is a %4 executable compiled with debug "
               "information.\nIf you are attempting to debug a non-MPI program on Cray, see the \"Compile scalar "
               "programs on Cray\" section in the %5 user guide.\n\nContact %6 if you require further assistance."),
            {productName, first, programPath, modelName, MessageContext::suiteName(), MessageContext::supportTeam()});
        info.type = CriticalType;
        return true;

    case 3017:
        // Without this test an exception that carries no output would announce debugger output and
        // then show none.
        if (!runOutput.isEmpty()) {
            info.message = fillMarkers(
                tr("%1 exited before completing startup.\nThe debugger provided the following output:\n%2"),
                {programPath, truncateText(runOutput)});
            info.details = runOutput;
        } else {
            info.message = fillMarkers(tr("%1 exited before completing startup."), {programPath});
        }
        info.type = CriticalType;
        return true;

    case 3018:
        if (!runOutput.isEmpty()) {
            // This text goes to htmlMessage, so whatever is inserted must be escaped, or a
            // less-than sign in a path would be read as markup. Truncation comes before escaping
            // because a later cut could split an escaped character in two.
            info.htmlMessage = fillMarkers(
                tr("<p><tt>%1</tt> exited before completing startup.</p><p>Check that the <tt>LD_LIBRARY_PATH</tt> "
                   "environment variable contains the paths to all the libraries it needs.</p><p>The debugger "
                   "provided the following output:</p><p>%2</p>"),
                {htmlEscape(programPath, true), htmlEscape(truncateText(runOutput), true)});
            info.details = runOutput;
        } else {
            info.htmlMessage = fillMarkers(
                tr("<p><tt>%1</tt> exited before completing startup.</p><p>Check that the <tt>LD_LIBRARY_PATH</tt> "
                   "environment variable contains the paths to all the libraries it needs.</p>"),
                {htmlEscape(programPath, true)});
        }
        info.type = CriticalType;
        return true;

    case 3019:
        info.message = fillMarkers(tr("The selected debug interface does not support attaching to remote "
                                      "targets.\nCheck that you have selected the correct debug interface.\nIf you "
                                      "are not sure which to use, contact %1 for assistance."),
                                   {MessageContext::supportTeam()});
        info.type = CriticalType;
        return true;

    case 3020:
        info.message = fillMarkers(tr("The target program was not specified on the %1 command line."),
                                   {QLatin1String(ProductInfo::clientProgram)});
        info.type = CriticalType;
        return true;

    case 3021:
        info.message = fillMarkers(tr("%1 received an unexpected connection."), {productName});
        info.type = WarningType;
        return true;

    case 3022:
        if (!runOutput.isEmpty()) {
            info.message = fillMarkers(tr("%1 started incorrectly.\nThe debugger provided the following output:\n%2"),
                                       {programPath, truncateText(runOutput)});
            info.details = runOutput;
        } else {
            info.message = fillMarkers(tr("%1 started incorrectly."), {programPath});
        }
        info.type = CriticalType;
        return true;

    case 3023:
        info.message = fillMarkers(
            tr("The process executed an executable with the 'set user ID upon execution' (setuid) flag set, or the "
               "process switched user IDs.\n%1 cannot debug processes running as another user, and therefore this "
               "process is no longer being debugged, although it will continue to run.\n"),
            {productName});
        info.type = WarningType;
        return true;

    case 3028:
        if (output) {
            // Only the copy in the message is trimmed, so line breaks around the debugger's text
            // add no blank lines after the colon. The details keep it unchanged.
            info.message = fillMarkers(tr("%1 could not step:\n%2"), {productName, truncateText(first.trimmed())});
            info.details = first;
        } else {
            info.message = fillMarkers(tr("%1 could not step."), {productName});
        }
        info.type = WarningType;
        return true;

    case 3029:
        if (output) {
            info.message = fillMarkers(tr("%1 could not play/step a process.\nThe process is finished.\n\nThe "
                                          "debugger provided the following output:\n%2"),
                                       {productName, truncateText(first)});
            info.details = first;
        } else {
            info.message = fillMarkers(tr("%1 could not play/step a process.\nThe process is finished."),
                                       {productName});
        }
        // Critical, where the step failure of 3028 is a warning: here the process has finished, so
        // there is nothing left to play or step.
        info.type = CriticalType;
        return true;

    case 3030:
        // The first message is %1 and the product %2, the reverse of cases such as 3029, so
        // pattern and argument list must be edited together.
        info.message = fillMarkers(
            tr("The program tried to execute another program with a different architecture:\n%1\n%2 cannot debug "
               "the new program.\nYou can turn this message off by deselecting Control->Default Breakpoints->Stop "
               "on Fork."),
            {truncateText(first), productName});
        info.details = first;
        info.type = WarningType;
        return true;

    case 3031:
        info.message = fillMarkers(tr("The following program appears to be a CUDA program:\n\n%1\n\nAttaching to "
                                      "CUDA programs is not currently supported.\n\n%2 will attach without GPU "
                                      "support."),
                                   {programPath, productName});
        info.type = WarningType;
        return true;

    case 3032: {
        // The line part names the display name and the backend program.
        const QString displayName = MessageContext::mpiDisplayNameOf(mpi);
        // The first argument fills both %1 markers. A display name of Foo gives "(Foo)" and,
        // further on, a line to replace that reads "Foo / " followed by the backend program's
        // name.
        info.message = fillMarkers(
            tr("Mismatched queue script template.\n\nThe queue script template you are using is not the right one "
               "for your selected MPI implementation (%1)\n\nTry selecting a different queue script template or "
               "replacing the %1 / %2 line with AUTO_LAUNCH_TAG.\n\nSee the User Guide for more information."),
            {displayName, QLatin1String(ProductInfo::backendProgram)});
        info.type = CriticalType;
        return true;
    }

    case 3034:
        // All the exception's messages go in here, one to a line, and not just the first.
        info.message = fillMarkers(tr("%1 failed to initialise the memory debugging library.\n\nSome memory "
                                      "debugging features might be unavailable.\n%2\n\nContact support at %3."),
                                   {productName, messages.join(QLatin1Char('\n')), supportAddress});
        info.type = WarningType;
        return true;

    case 3035:
        // Returning true with NoMessageType marks the code as known but with nothing to show.
        // Without this case it would fall to the default branch and count as unknown.
        info.type = NoMessageType;
        return true;

    case 3036: {
        // The launcher is a script or was stripped.
        const Maybe<bool> script = askIsScript(first);
        // Without an answer neither wording can be chosen, so info stays untouched and the code is
        // returned as not handled. This return must stay ahead of the value() call below, which
        // relies on a valid answer.
        if (!script.isValid())
            return false;
        const bool openMpi = isOpenMpiSession();
        // The first message serves as the launcher path itself, so there is no lookup through
        // launcherPath() as in case 3014. An empty path takes one of the stripped-symbols branches
        // whatever the answer was.
        if (!first.isEmpty() && script.value()) {
            if (openMpi) {
                info.message = fillMarkers(
                    tr("%1 could not start your program because %2 is a shell script.\n\nChange the MPI "
                       "Implementation to OpenMPI (Compatibility), which works with shell scripts."),
                    {productName, first});
                // The constant is only marked for translation, so tr() has to be applied where it
                // is used.
                info.extraButtonText = tr(openMpiCompatButton);
                info.extraButtonSignal = openMpiCompatSignal;
            } else {
                info.message = fillMarkers(tr("%1 could not start your program because %2 is a shell "
                                              "script.\n\nSpecify the path to the real %3 executable in the %4."),
                                           {productName, first, defaultLauncher, MessageContext::optionsDialogName()});
            }
        } else if (openMpi) {
            // This start of the sentence has no full stop because one of two endings follows. It
            // becomes %1 of the second pattern, and since fillMarkers() doesn't read arguments
            // again, a percent sign in the launcher name comes through unchanged.
            const QString stripped = fillMarkers(
                tr("%1 could not start your program because %2 has been stripped of debug symbols or is not the "
                   "original file.\n\nChange the MPI Implementation to OpenMPI (Compatibility)"),
                {productName, launcherName});
            KyrConfig *config = KyrConfig::instance();
            // Express launch asks for two changes, the MPI implementation and the launch mode, and
            // gets text alone; otherwise the button is added. A missing configuration counts as
            // not express.
            if (config && config->expressLaunchMode()) {
                info.message = fillMarkers(tr("%1 and use Compatibility Launch Mode instead of Express Launch, which "
                                              "works with a stripped %2."),
                                           {stripped, launcherName});
            } else {
                info.message = fillMarkers(tr("%1, which works with a stripped %2."), {stripped, launcherName});
                info.extraButtonText = tr(openMpiCompatButton);
                info.extraButtonSignal = openMpiCompatSignal;
            }
        } else {
            info.message = fillMarkers(tr("%1 could not start your program because %2 has been stripped of debug "
                                          "symbols or is not the original file."),
                                       {productName, first});
        }
        info.type = CriticalType;
        return true;
    }

    case 3037: {
        // The text is split at its first space: "libq.so got signal 11" gives "libq.so" for %1 and
        // "got signal 11" for %2. Without a space %2 is empty.
        const QString joined = messages.join(QLatin1String("\n\n"));
        info.message = fillMarkers(
            tr("The message queue debugging library %1 crashed while retrieving message queues: %2"),
            {joined.section(QLatin1Char(' '), 0, 0), joined.section(QLatin1Char(' '), 1)});
        info.type = WarningType;
        return true;
    }

    case 3038:
        // The memory debugging library could not be attached. An unattended
        // run that asked for memory debugging cannot go on without it.
        if (memoryDebuggingRequested() && !interactive()) {
            const QString text =
                fillMarkers(tr("%1 failed to attach to the memory debugging library."), {productName});
            // qFatal() ends the process, so neither the signal nor the warning below is reached.
            // The text is passed through %s because a percent sign in it would otherwise be read
            // as a conversion.
            qFatal("%s", qPrintable(text));
        }
        // Handling this code does more than fill info: each pass that gets here emits the signal.
        // A directly connected slot runs before the message below has been set.
        emit disableMemoryDebugging();
        info.message = fillMarkers(tr("%1 failed to attach to the memory debugging library.\n\nMemory debugging "
                                      "features will be unavailable.\n\nContact support at %2."),
                                   {productName, supportAddress});
        info.type = WarningType;
        return true;

    case 3041:
        if (!runOutput.isEmpty()) {
            info.htmlMessage = fillMarkers(
                tr("<p>%1 started incorrectly.</p><p>This can happen if the program is position independent "
                   "(compiled with -pie or -pic).</p><p>\nThe debugger provided the following output:</p><p>%2</p>"),
                {htmlEscape(programPath, true), htmlEscape(truncateText(runOutput), true)});
            info.details = runOutput;
        } else {
            // This branch sets the plain message, unlike the one above, so the path goes in
            // without HTML escaping.
            info.message = fillMarkers(tr("%1 started incorrectly. "), {programPath});
        }
        info.type = CriticalType;
        return true;

    case 3042:
        info.message = tr("Failed to initialize GPU Memory Debugging.\n\nCUDA Memory Debugging requires the shared "
                          "CUDA runtime library\nIf using nvcc, this can be achieved by passing -cudart=shared.\nSee "
                          "the User Guide (Prepare To Debug GPU Code) for more.");
        info.helpPage = QLatin1String(gpuMemoryDebuggingHelpPage);
        info.type = WarningType;
        return true;

    case 3043:
        // The marker runs straight into SET_SYSROOT, so the prefix must bring its own underscore:
        // KYR_ gives KYR_SET_SYSROOT. One argument fills both places.
        info.message = fillMarkers(
            tr("The debugger cannot find the dynamic linker breakpoint function and it is unable to properly debug "
               "shared libraries.\nThis can often be caused by the workload manager changing the mount namespace, "
               "causing the debugger to search for shared libraries in the wrong place.\nYou can specify the local "
               "directory which contains the shared libraries in the corresponding subdirectories by setting the "
               "%1SET_SYSROOT environment variable.\ne.g. %1SET_SYSROOT=\"/\""),
            {MessageContext::environmentPrefix()});
        info.type = ConsiderationType;
        return true;

    case 3044:
        info.message = tr("No debug symbols were loaded for the glibc library.\nIt is recommended you install the "
                          "glibc debug symbols.");
        info.type = ConsiderationType;
        return true;

    default:
        return false;
    }
}
