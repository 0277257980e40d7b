// Messages for lost debuggers and the backend's connection failures
// (codes 4001-4999).

#include "common/errors/exceptionhandler.h"

#include "common/errors/cataloguetext.h"
#include "common/errors/messagecontext.h"
#include "common/productinfo.h"
#include "debugger/model/vsystem2.h"

// Fills info for one connection code and returns true; for an unlisted code it returns false and
// leaves info untouched. Where a debugger's last words are quoted, the trimmed copy decides the
// wording and goes into the message, while the details get the raw text.
bool ExceptionHandler::parseConnectionException(int code, const Exception &e, ExceptionUiInfo &info)
{
    const QString productName = MessageContext::currentProductName();

    const QStringList messages = e.messages();
    const QString first = firstMessage(e);
    const QString trimmed = first.trimmed();

    switch (code) {
    case 4016:
        if (!trimmed.isEmpty())
            info.message = fillMarkers(tr("One of the debuggers %1 is communicating with has ended "
                                          "unexpectedly.\n\nThe debugger exited with the following message:\n\n%2"),
                                       {productName, truncateText(trimmed)});
        else
            info.message = fillMarkers(tr("One of the debuggers %1 is communicating with has ended unexpectedly."),
                                       {productName});
        // The test is on the list and not on the trimmed text: a first message of blanks alone
        // gives the short wording above, yet still goes into the details as it is.
        if (!messages.isEmpty())
            info.details = first;
        info.type = CriticalType;
        return true;

    case 4026:
        if (!trimmed.isEmpty())
            info.message = fillMarkers(tr("The remote debugging server (gdbserver) disconnected unexpectedly.\n\nThe "
                                          "debugger has the following message:\n\n%1"),
                                       {truncateText(trimmed)});
        else
            info.message = tr("The remote debugging server (gdbserver) disconnected unexpectedly.");
        if (!messages.isEmpty())
            info.details = first;
        info.type = CriticalType;
        return true;

    case 4029:
        // With no message to name the program that failed, the launcher of the current MPI setup
        // fills the quotes instead.
        info.message = fillMarkers(
            tr("Failed to start \"%1\"."),
            {messages.isEmpty() ? MessageContext::launcherNameOf(MessageContext::currentMpiDescription()) : first});
        info.type = CriticalType;
        return true;

    case 4030:
        info.message = fillMarkers(
            tr("Missing target in argument list.\nThe arguments passed to %1 must contain PROGRAM_TAG."),
            {QLatin1String(ProductInfo::mpirunWrapper)});
        info.type = CriticalType;
        return true;

    case 4031: {
        VSystem2 *system = VSystem2::instance();
        info.message = tr("One or more processes were killed or died without warning.");
        // The same event is a warning once startup is complete and critical before that. Without a
        // VSystem2 instance the condition is false, so it counts as critical.
        info.type = (system && system->isStartupComplete()) ? WarningType : CriticalType;
        return true;
    }

    case 4032:
        // The first message is used as the name of the variable to unset. An empty list gives the
        // placeholder, so the sentence still reads as a whole.
        info.message = fillMarkers(tr("CUDA debugging is not supported when using the CUDA proxy.\n\nUnset the %1 "
                                      "environment variable before starting %2."),
                                   {messages.isEmpty() ? tr("<unknown>") : first, productName});
        info.type = CriticalType;
        return true;

    case 4033:
        info.message = fillMarkers(
            tr("%1 failed to write the topology file:\n\n%2\n\nEnsure the directory exists and is writable."),
            {productName, messages.isEmpty() ? tr("<unknown file name>") : first});
        info.type = CriticalType;
        return true;

    case 4034:
        info.message = fillMarkers(tr("Failed to resolve host name: %1"),
                                   {messages.isEmpty() ? tr("<unknown host name>") : first});
        info.type = WarningType;
        return true;

    case 4512:
        // The reason goes in as it came, neither trimmed nor truncated, and nothing is put in the
        // details.
        info.message = fillMarkers(tr("Failed to restart debugger:\n\n%1"), {first});
        info.type = CriticalType;
        return true;

    default:
        return false;
    }
}
