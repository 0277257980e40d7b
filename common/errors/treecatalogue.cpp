// The messages of the backend's tree of nodes, of debuggers that go away,
// of the shared directory, the UPC debugging server and the node process
// logs (codes 16001-16999). Codes without an entry here are declined and
// reach the generic catalogue, which holds the other tree messages.

#include "common/errors/exceptionhandler.h"

#include "debugger/model/vsystem2.h"

namespace {

// A warning once the session has made its processes, before that a
// critical error.
int sessionDependentType()
{
    // With no session at all the error counts as critical, just as it does during startup.
    VSystem2 *system = VSystem2::instance();
    return system && system->isStartupComplete() ? ExceptionHandler::WarningType : ExceptionHandler::CriticalType;
}

} // namespace

// Fills `info` for one of the listed codes and returns true, or returns false with `info`
// untouched so that another catalogue can take the code.
bool ExceptionHandler::parseTreeException(int code, const Exception &e, ExceptionUiInfo &info)
{
    // Declines foreign codes before any value is computed or any field changed. The list has to
    // match the cases of the last switch: a code added only there is never reached, and one added
    // only here returns true without a message of its own.
    switch (code) {
    case 16002: case 16003: case 16009: case 16012: case 16013: case 16014: case 16015: case 16016: case 16017:
    case 16019: case 16020: case 16022: case 16023: case 16024: case 16025: case 16026:
        break;
    default:
        return false;
    }

    const CatalogueValues c = catalogueValues();
    // The first message is taken as the output of the failing node or server. When it is empty,
    // the cases below choose a wording that quotes nothing.
    const QString first = firstMessage(e);
    const bool hasOutput = !first.isEmpty();
    // Shortened copies for the message text; the uncut text goes to the details where a case
    // quotes one of these. The trimmed copy is used by the UDA server texts, which put the output
    // in a paragraph of its own.
    const QString first5 = truncateText(first, 5, 80);
    const QString trimmed5 = truncateText(first.trimmed(), 5, 80);
    // The messages are separated by a blank line, so "a" and "b" become "a", an empty line and
    // "b". Codes 16022 to 16026 show this as their details.
    const QString allMessages = e.messages().join(QLatin1String("\n\n"));

    // A rule sets the whole text; nothing of an earlier attempt stays.
    info.htmlMessage.clear();
    // The default for the cases below; those that differ set their own type afterwards, so this
    // has to stay ahead of the last switch.
    info.type = CriticalType;
    // The messages that quote the node's output keep it whole in the
    // details.
    switch (code) {
    case 16002: case 16003: case 16012: case 16013: case 16014: case 16019: case 16020:
        // Without output the details stay as the caller passed them in.
        if (hasOutput)
            info.details = first;
        break;
    default:
        break;
    }

    switch (code) {
    case 16002:
        // Both values go into a single arg() call, which replaces all the markers in one pass.
        // With chained calls, a "%2" inside the node's output would be taken for a marker and
        // filled with the support address. The same holds for the other texts that quote output.
        info.message = hasOutput
            ? tr("The root tree node exited prematurely:\n%1\n\nContact support at %2.").arg(first5, c.supportAddress)
            : tr("The root tree node exited prematurely.\nContact support at %1.").arg(c.supportAddress);
        break;
    case 16003:
        // Losing a tree node after startup may leave the other processes usable, so this is then a
        // warning; the loss of the root node above is critical at any time.
        info.type = sessionDependentType();
        info.message = hasOutput
            ? tr("A tree node disconnected prematurely:\n%1\n\nOne or more processes might be unusable.\n\nThis can "
                 "occur normally at the end of a job on some systems, or it might occur if your batch system has set "
                 "resource limits (such as maximum time or memory) and one or more of those limits was exceeded.\n\n"
                 "Contact support at %2 if these reasons do notapply.")
                  .arg(first5, c.supportAddress)
            : tr("A tree node disconnected prematurely.\nOne or more processes might be unusable.\n\nThis can occur "
                 "normally at the end of a job on some systems, or it might occur if your batch system has set "
                 "resource limits (such as maximum time or memory) and one or more of those limits was exceeded.\n\n"
                 "Contact support at %1 if these reasons do notapply.")
                  .arg(c.supportAddress);
        break;
    case 16009:
        // The main GUI runs its own check of the shared directory and says
        // what it finds.
        info.type = NoMessageType;
        // Here the first message is quoted uncut, and the text is filled in even though the type
        // is NoMessageType.
        info.message = tr("The shared directory is not mounted on the nodes:\n%1").arg(first);
        // Parsing this code has a side effect: each call emits the signal once. Directly connected
        // slots run before this function returns, and so before the caller has the finished
        // `info`.
        emit checkSharedDirectory();
        break;
    case 16012:
        // Arguments go by marker number, not by position in the text: %4, the support address,
        // appears before %2 and %3. The wording without output numbers its markers from %1 again,
        // so each branch needs its own argument list.
        info.message = hasOutput
            ? tr("UPC UDA server error.\n\nThe UDA server provided the following output:\n%1\n\n\nContact support at "
                 "%4.\nSet the %2UDASERVER_IGNORE_ERRORS environment variable before starting %3 to suppress this "
                 "message.")
                  .arg(trimmed5, c.envPrefix, c.suite, c.supportAddress)
            : tr("Unknown UPC UDA server error.\n\nContact support at %1.").arg(c.supportAddress);
        break;
    case 16013:
        // The product name comes first in both wordings, so the support address is %3 with output
        // and %2 without.
        info.message = hasOutput
            ? tr("The UPC UDA server crashed and %1 could not restart it.\n\nThe UDA server provided the following "
                 "output:\n%2\n\nCheck with your compiler vendor for an updated UPC UDA library, and then contact "
                 "support at %3.")
                  .arg(c.product, trimmed5, c.supportAddress)
            : tr("The UPC UDA server crashed and %1 could not restart it.\n\nCheck with your compiler vendor for an "
                 "updated UPC UDA library, and then contact support at %2.")
                  .arg(c.product, c.supportAddress);
        break;
    case 16014:
        info.message = hasOutput
            ? tr("The UPC UDA server failed to start:\n%1\n\nContact support at %2.").arg(first5, c.supportAddress)
            : tr("The UPC UDA server failed to start.\n\nContact support at %1.").arg(c.supportAddress);
        break;
    case 16015:
        // Describes a passing state that ends when the threads are idle, so it is reported as
        // neither an error nor a warning.
        info.type = NoMessageType;
        info.message = tr("One or more UPC threads are playing or busy.\nTry again when all threads are idle.");
        break;
    case 16016:
        // The server is running again, so this is a warning, while 16013, where the restart
        // failed, keeps the critical default.
        info.type = WarningType;
        info.message = tr("The UPC UDA server crashed and %1 has restarted it automatically.\n\nCheck with your "
                          "compiler vendor for an updated UPC UDA library, and then contact support at %2.")
                           .arg(c.product, c.supportAddress);
        break;
    case 16017:
        info.message = tr("The remote debugging server multiplexer (gdbserver-multiplexer) has crashed.\n\nContact "
                          "support at %1.")
                           .arg(c.supportAddress);
        break;
    case 16019:
        // Follows the same startup rule as the loss of a tree node in 16003.
        info.type = sessionDependentType();
        info.message = hasOutput
            ? tr("A debugger disconnected prematurely:\n%1\n\nOne or more processes might be unusable.\n\nThis can "
                 "occur normally at the end of a job on some systems, or it might occur if your batch system has set "
                 "resource limits (such as maximum time or memory) and one or more of those limits was exceeded.\n"
                 "Contact support at %2 if these reasons do notapply.")
                  .arg(first5, c.supportAddress)
            : tr("A debugger disconnected prematurely.\nOne or more processes might be unusable.\n\nThis can occur "
                 "normally at the end of a job on some systems, or it might occur if your batch system has set "
                 "resource limits (such as maximum time or memory) and one or more of those limits was exceeded.\n"
                 "Contact support at %1 if these reasons do not apply.")
                  .arg(c.supportAddress);
        break;
    case 16020:
        // The type stays critical here whatever the session's state, since the loss happened while
        // the launcher itself was being debugged.
        info.message = hasOutput
            ? tr("A debugger disconnected prematurely while debugging %1 during startup:\n%2").arg(c.launcher, first5)
            : tr("A debugger disconnected prematurely while debugging %1 during startup.").arg(c.launcher);
        break;
    case 16022:
        info.type = WarningType;
        info.message = tr("One or more conflicting UDA plugin libraries were requested.\n\nContact support at %1.")
                           .arg(c.supportAddress);
        // Replaces the details with all the messages, because the text above quotes none of them;
        // the log cases below do the same.
        info.details = allMessages;
        break;
    case 16023:
        info.message = tr("Unable to log node process activity as requested by NODE_PROCESS_LOGS. Directory does not "
                          "exist.");
        info.details = allMessages;
        break;
    case 16024:
        info.message = tr("Error running 'ps' as requested by MORVANE_NODE_PROCESS_LOGS.");
        info.details = allMessages;
        break;
    case 16025:
        info.message = tr("Error running 'top' as requested by MORVANE_NODE_PROCESS_LOGS.");
        info.details = allMessages;
        break;
    case 16026:
        info.message = tr("Error running 'dmesg' as requested by MORVANE_NODE_PROCESS_LOGS.");
        info.details = allMessages;
        break;
    }
    // Only accepted codes get this far, and true tells the caller that `info` has been filled in.
    return true;
}
