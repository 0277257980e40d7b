// Messages for the failures the front end itself raises (codes 5001-5999):
// queue and job handling, rank labels, refused breakpoints and watches,
// memory debugging, GPU and UPC detection, Quick Restart, background tasks
// and attaching.

#include "common/errors/exceptionhandler.h"

#include "common/errors/cataloguetext.h"
#include "common/errors/messagecontext.h"
#include "common/errors/messagemarkup.h"
#include "common/productinfo.h"
#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/model/vsystem2.h"

namespace {

// Without a system object the startup counts as incomplete, which makes code 5034 critical.
bool startupComplete()
{
    VSystem2 *system = VSystem2::instance();
    return system && system->isStartupComplete();
}

// The temporary disable overrides both ways of enabling. A null config counts as not requested.
bool memoryDebuggingRequested(const KyrConfig *config)
{
    return config
           && (config->memoryDebuggingEnabled() || config->memoryDebuggingTemporarilyEnabled())
           && !config->memoryDebuggingTemporarilyDisabled();
}

// The debugger output of a known harmless DWARF reader complaint.
const QString &unsupportedDwarfVersion()
{
    static const QString text = QStringLiteral("Unsupported version [_dwarf_info_load(229)]");
    return text;
}

} // namespace

// Each case either fills the record and returns true or returns false with the record unwritten,
// so that the generic catalogue can take over. A case that returns true must set type, because a
// new record starts as NoMessageType and would be shown to nobody. Some cases do more than fill
// the record: 5033 and 5063 emit signals while the message is still being built, and 5033 can end
// the process.
bool ExceptionHandler::parseFrontEndException(int code, const Exception &e, ExceptionUiInfo &info)
{
    // The references below point into this local copy, so it has to stay alive for the whole
    // function.
    const MessageContext context = MessageContext::current();
    const QString &productName = context.productName;
    const QString &programPath = context.programPath;
    const QString &launcherName = context.launcherName;
    const QString &ranksTerm = context.ranksTerm;

    const QStringList messages = e.messages();
    const QString first = firstMessage(e);
    // False also when the first entry exists but is empty; the cases that test it then use their
    // own wording.
    const bool output = outputPresent(e);
    const QString suiteName = MessageContext::suiteName();
    const QString supportAddress = MessageContext::supportAddress();
    // Ends in its own underscore and is joined directly to the variable name in the texts: with
    // "MORVANE_", %3IGNORE_MPI_RANK_ERRORS becomes MORVANE_IGNORE_MPI_RANK_ERRORS. A separator
    // added in a text would name a different variable.
    const QString prefix = MessageContext::environmentPrefix();

    switch (code) {
    case 5016:
        // Matches only when the run output shows the missing wrapper script. Otherwise the false
        // result sends 5016 on to the generic catalogue.
        return parseMpcWrapperError(code, e, info);

    case 5017: {
        const QString joined = messages.join(QLatin1Char('\n'));
        // The job output is appended after the markers are filled, so a percent sign in it cannot
        // be taken for a marker. The message holds the shortened form and details the whole text.
        info.message = fillMarkers(tr("%1 could not remove your job from the queue, you might need to remove it "
                                      "manually.\n"),
                                   {productName})
                       + truncateText(joined);
        info.details = joined;
        info.type = CriticalType;
        return true;
    }

    case 5018:
    case 5027:
    case 5095:
        // The texts stay empty; the type alone makes handleException() run the critical handling.
        info.type = CriticalType;
        return true;

    case 5019:
        // Returning true with NoMessageType claims the code and keeps it silent. Returning false
        // would let the generic catalogue report it.
        info.type = NoMessageType;
        return true;

    case 5020: {
        // Only a debugger's text mentions the "Use as" button. Without a current tool the shorter
        // text is used.
        MorvaneTool *tool = MorvaneTool::current();
        if (tool && tool->isDebugger())
            info.message = fillMarkers(
                tr("%1 could not find complete %2 information for these processes and has assigned an arbitrary "
                   "number to each process instead. You can manually assign ranks with the \"Use as %2\" button "
                   "inside the Cross-Process Comparison view. Check the user guide for details. Set the environment "
                   "variable %3IGNORE_MPI_RANK_ERRORS to 1 to avoid seeing this warning again."),
                {productName, ranksTerm, prefix});
        else
            info.message = fillMarkers(
                tr("%1 could not find complete %2 information for these processes and has assigned an arbitrary "
                   "number to each process instead. Set the environment variable %3IGNORE_MPI_RANK_ERRORS to 1 to "
                   "avoid seeing this warning again."),
                {productName, ranksTerm, prefix});
        info.type = WarningType;
        return true;
    }

    case 5021:
        info.message = fillMarkers(tr("%1 could not execute 'remote-exec' from its libexec directory.\nCheck the "
                                      "remote-exec script exists and is executable."),
                                   {productName});
        info.type = CriticalType;
        return true;

    case 5024:
        info.message = fillMarkers(
            tr("This process is taking a long time to respond. This might be a problem caused by the debugger or a "
               "communications problem.\nYou can change the length (in ms) of the wait by setting the "
               "%1PROCESS_TIMEOUT environment variable before running %2. A value of 0 disables these warnings."),
            {prefix, suiteName});
        info.type = WarningType;
        return true;

    case 5025:
        // The session file's name arrives as the first message; the placeholder fills %2 when the
        // list is empty.
        info.message = fillMarkers(
            tr("In the previous session you chose new %1 labels for the processes.\nRemember to choose these again. "
               "The process groups will be restored but because the processes have different numbers now, some "
               "might be in the wrong place. After reassigning the %1 labels, you can reload the session file "
               "\"%2\" to reset the groups."),
            {ranksTerm, messages.isEmpty() ? tr("<internal error: no file>") : first});
        info.type = ErrorType;
        return true;

    case 5026:
        info.message = tr("Corveth cannot create that file for you.\nCheck whether your home directory permissions "
                          "allow writing.");
        info.type = WarningType;
        return true;

    case 5030:
        // The exception's own explanation wins over the fixed sentence, which covers only the case
        // of no output. Codes 5031 and 5032 follow the same pattern.
        info.message = output ? first
                              : tr("Could not add breakpoint. This can happen if the line does not contain "
                                   "executable code.");
        info.type = WarningType;
        return true;

    case 5031:
        info.message = output ? first
                              : tr("Could not set breakpoint condition. This can happen if the expression is "
                                   "invalid or out of scope.");
        info.type = WarningType;
        return true;

    case 5032:
        info.message =
            output ? first : tr("Could not set a watch. This often happens if the expression is not in scope.");
        info.type = WarningType;
        return true;

    case 5033: {
        // The memory debugging library could not be attached.
        QString conflict;
        // Checked first because both the fatal text and the later warning use the result. The
        // conflict text stays empty when there is no clash.
        const bool conflicting = checkSrunPreloadConflict(conflict);
        KyrConfig *config = KyrConfig::instance();
        if (memoryDebuggingRequested(config) && !interactive()) {
            // An unattended run that asked for memory debugging cannot go on
            // without it.
            QString text = fillMarkers(tr("%1 failed to attach to the memory debugging library. "), {productName});
            if (conflicting)
                text += conflict;
            // qFatal() ends the process, so on this path no record is shown, no signal is emitted
            // and handleException() never gets to its critical handling. The "%s" format keeps
            // percent signs in the text from being read as format directives.
            qFatal("%s", qPrintable(text));
        }
        // Read before the signal goes out, since a directly connected slot may change this very
        // setting.
        const bool temporarilyEnabled = config && config->memoryDebuggingTemporarilyEnabled();
        emit disableMemoryDebugging();
        // Memory debugging that was enabled only temporarily is switched off without a message.
        // The signal has already been emitted by then, so the switch-off takes place in both
        // cases.
        if (temporarilyEnabled) {
            info.type = NoMessageType;
            return true;
        }
        // A known srun clash replaces the general advice about preloading and static linking,
        // because its own text already names the option responsible.
        if (conflicting)
            info.message =
                fillMarkers(tr("%1 could not attach to a memory debugging library.\n"), {productName}) + conflict;
        else
            info.message = fillMarkers(
                tr("%1 could not attach to a memory debugging library.\n\nThe option 'preload the memory debugging "
                   "library' must be set in the Memory Debugging Settings unless you have linked %2 with the dmalloc "
                   "library manually.\n\nSee the user guide for more details.\n\nNote: If your program is "
                   "statically-linked, you must also link the %1 dmalloc library at link time.\n%1 continues but "
                   "memory debugging will not be available."),
                {productName, programPath});
        info.type = WarningType;
        return true;
    }

    case 5034:
        info.message = tr("One or more connections to the front-end closed prematurely.\n\nThis can occur normally at "
                          "the end of a job on some systems, or it might occur if your batch system has set resource "
                          "limits, such as maximum time or memory, and one or more of those limits was "
                          "exceeded.\n\nTry setting breakpoints in exit() and abort() from the Control/Default "
                          "Breakpoints menu, and also check any batch system resource limits.");
        // Only the presentation depends on the startup. Code 5034 is in the secondary critical
        // list, so handleException() sets the exit code where that applies and emits criticalError
        // even when this is a warning.
        info.type = startupComplete() ? WarningType : CriticalType;
        return true;

    case 5035:
        info.message = tr("Unable to obtain PIDs from Altix internal structures: is the binary compiled using SGI MP "
                          "toolkit?");
        info.type = CriticalType;
        return true;

    case 5036:
        info.message = fillMarkers(tr("%1 could not get a list of cluster nodes used by %2 from %3.\n%2 might have "
                                      "failed to start it, or it is not compiled for use on BlueGene systems."),
                                   {productName, launcherName, programPath});
        info.type = CriticalType;
        return true;

    case 5037:
    case 5038:
    case 5039:
        // These codes bring their finished text as the first message, so nothing is added to it.
        // The same holds for 5040, which differs only in being critical.
        info.message = first;
        info.type = WarningType;
        return true;

    case 5040:
        info.message = first;
        info.type = CriticalType;
        return true;

    // With output, the filled htmlMessage sends the record through showErrorWithDetails(), which
    // derives the plain text. The fixed sentence is plain and goes straight to showError().
    case 5061:
        // The backend's own explanation may carry markup of its own.
        if (output)
            info.htmlMessage = keepMessageMarkup(first);
        else
            info.message = tr("Could not set a tracepoint. This can happen if the line does not contain executable "
                              "code.");
        info.type = WarningType;
        return true;

    case 5062:
        info.message = fillMarkers(tr("The debugger disconnected prematurely while debugging %1."), {launcherName});
        // Code 5062 is in the report priority list but in neither critical list, so this type is
        // what triggers the critical handling.
        info.type = CriticalType;
        return true;

    case 5063:
        info.message = tr("This MPI implementation requires that you configure a shared directory.");
        info.type = CriticalType;
        // Emitted while the record is being built, so a directly connected slot runs before the
        // message is shown.
        emit checkSharedDirectory();
        return true;

    case 5064:
        // The message quotes a shortened form of the output; details keeps it whole, so nothing is
        // lost to the cut.
        info.message = fillMarkers(
            tr("%1 could not create a tarball of the backend files required on the compute nodes:\n%2"),
            {productName, truncateText(first)});
        info.details = first;
        info.type = CriticalType;
        return true;

    case 5065:
        info.message = fillMarkers(tr("%1 is not supported by this version of %2.\n\nTo suppress this message, set "
                                      "the %3DISABLE_UPC_AUTODETECT environment variable before starting %4."),
                                   {productName, first, prefix, suiteName});
        info.type = CriticalType;
        return true;

    case 5066:
        // UDA_PLUGIN_LIBRARY is written out without a prefix marker, unlike the
        // DISABLE_UPC_AUTODETECT variable, which takes the suite's prefix through %5.
        info.message = fillMarkers(
            tr("%1 could not find a UPC debugging assistant (UDA) library for the UPC implementation (%2) used by "
               "%3.\nSet the UDA_PLUGIN_LIBRARY environment variable to the full path of the UDA library of your UPC "
               "implementation before starting %4.\n\nIf your UPC implementation does not have a UDA library, set "
               "the %5DISABLE_UPC_AUTODETECT environment variable to suppress this message."),
            {productName, first, programPath, suiteName, prefix});
        info.type = WarningType;
        return true;

    case 5067:
        info.message = fillMarkers(tr("The UPC debugging assistant library specified by the UDA_PLUGIN_LIBRARY "
                                      "environment variable does not exist:\n%1"),
                                   {first});
        info.type = CriticalType;
        return true;

    case 5068:
        // Markers go by position in the list, not by reading order: %6 is the sixth value, the
        // support address, although it comes before %5, the quoted output. Inserting a value in
        // the middle of the list would shift the later markers.
        info.message = fillMarkers(
            tr("%1 could not determine if %2 is a UPC program or not, and assumes that it is not.\n\nYou can suppress "
               "this message by setting the %3DISABLE_UPC_AUTODETECT environment variable before starting "
               "%4.\n\nPlease send this error message to Tavik HPC support for analysis using %6:\n%5"),
            {productName, programPath, prefix, suiteName, truncateText(first), supportAddress});
        info.details = first;
        info.type = WarningType;
        return true;

    case 5069: {
        const QString shortened = truncateText(first);
        info.message = fillMarkers(tr("%1"), {shortened});
        info.details = first;
        // The comparison is exact and works because truncateText() returns a short single line
        // unchanged. The harmless complaint is silenced only when it is the whole text; with
        // anything added, even a line feed, it is shown as a warning.
        info.type = shortened == unsupportedDwarfVersion() ? NoMessageType : WarningType;
        return true;
    }

    case 5074:
        // The markup is the catalogue's own and no outside text is inserted, so nothing needs
        // escaping. The plain message is left empty because showErrorWithDetails() derives it.
        info.htmlMessage = tr("<p>Quick Restart is enabled but not available.</p><p>To use the Quick Restart feature, "
                              "use the <tt>AUTO_LAUNCH_TAG</tt> in your queue template file.</p><p>See the user guide "
                              "for more information or disable Quick Restart in the Options dialog.</p>");
        info.type = WarningType;
        return true;

    case 5076:
        info.message = fillMarkers(tr("Quick Restart failed because %1 was ended before the job could be restarted."),
                                   {QLatin1String(ProductInfo::mpirunWrapper)});
        info.type = CriticalType;
        return true;

    case 5081:
    case 5082:
        info.message = fillMarkers(tr("A problem occurred in one of the background tasks. Please report this issue "
                                      "to support using %1."),
                                   {supportAddress});
        // All messages are kept, separated by blank lines, and their markup is removed because
        // details is filled with plain text.
        info.details = htmlToPlainText(messages.join(QLatin1String("\n\n")));
        info.type = CriticalType;
        return true;

    case 5083: {
        // A background task aborted: its reason, then its details.
        const QStringList parts = first.split(QStringLiteral("\nDetails: "), Qt::KeepEmptyParts);
        // If the reason is empty, htmlMessage may be too, and handleException() then takes the
        // plain showError() path.
        info.htmlMessage = keepMessageMarkup(parts.value(0));
        if (parts.size() > 1)
            info.details = htmlToPlainText(parts.at(1));
        // Code 5083 is in neither critical list, so this choice decides the outcome: an
        // interactive session carries on after a warning, while an unattended one gets the
        // critical handling.
        info.type = interactive() ? WarningType : CriticalType;
        return true;
    }

    case 5085:
        info.message = fillMarkers(tr("The debugger disconnected prematurely while debugging %1 during startup."),
                                   {launcherName});
        info.type = CriticalType;
        return true;

    case 5088:
        info.message = fillMarkers(
            tr("%1 cannot preload the memory debugging library when used with the '%2' MPI implementation.\n\nYou "
               "must statically link your program with the memory debugging library (dmalloc) instead and deselect "
               "the Preload button in the Memory Debugging Options window.\n\nSee the User Guide for detailed "
               "instructions."),
            {productName, context.mpiDisplayName});
        info.type = CriticalType;
        return true;

    case 5089:
        // Unlike 5088, this text offers a way round through an environment variable. %3 is the
        // prefix of that variable and %2 the suite whose installation directory the compute nodes
        // must see.
        info.message = fillMarkers(
            tr("%1 cannot preload the memory debugging library when used with the Cray MPT MPI implementation.\n\nYou "
               "must statically link your program with the memory debugging library (dmalloc) instead, and deselect "
               "the Preload button in the Memory Debugging Options window.\n\nAlternatively you can set the "
               "%3ALLOW_CRAY_DMALLOC_PRELOAD environment variable to 1 before starting %1.\n\nNote: This environment "
               "variable is unsupported and requires the %2 installation directory to be visible on the compute "
               "nodes.\n\nSee the User Guide for detailed instructions."),
            {productName, suiteName, prefix});
        info.type = CriticalType;
        return true;

    case 5092:
        info.message = fillMarkers(tr("The first process to connect was not %1."), {launcherName});
        info.type = CriticalType;
        return true;

    case 5093:
        // MPIR_Proctable is the table in which an MPI launcher lists the host, executable and
        // process id of each task. A debugger reads it to find the processes, so an empty table
        // leaves it nothing to attach to.
        info.message = fillMarkers(tr("The %1 process did not fill in MPIR_Proctable, as required by the MPIR Process "
                                      "Acquisition Interface."),
                                   {launcherName});
        info.type = CriticalType;
        return true;

    case 5094:
        info.message = fillMarkers(tr("%1 was unable to determine the executable used by your program."),
                                   {productName});
        info.type = CriticalType;
        return true;

    case 5097:
        // Uses the default launcher name, where the other texts in this function use launcherName.
        // The last value names the options dialog, where the user can change the MPI
        // implementation.
        info.message = fillMarkers(tr("You can only attach to %1 jobs when the %2 MPI implementation is "
                                      "selected.\n\nTo attach to processes on the login nodes, change the MPI "
                                      "implementation to 'none' in the %3"),
                                   {context.defaultLauncherName, context.mpiDisplayName,
                                    MessageContext::optionsDialogName()});
        info.type = CriticalType;
        return true;

    case 5098:
        info.message = tr("Attaching to multiple jobs is not supported.");
        info.type = CriticalType;
        return true;

    case 5100:
        info.message = tr("One or more compute nodes ran out of memory or were ended by a system administrator.");
        // Code 5100 comes first in the report priority list but is not in the critical ones, so
        // the type has to say that it is critical.
        info.type = CriticalType;
        return true;

    default:
        // Nothing before the switch writes to info, so the generic catalogue receives a fresh
        // record. Codes without a case, such as 5041 and 5086 from the report priority list, take
        // this path.
        return false;
    }
}
