// Messages for the failures while the backend launches the debuggers
// through the MPI starter (codes 9001-9999).

#include "common/errors/exceptionhandler.h"

#include "common/errors/cataloguetext.h"
#include "common/errors/messagecontext.h"
#include "debugger/model/vsystem2.h"
#include "remote/remotelaunchmanager.h"

// Translates one launch code into the text, type and, for some codes, details or extra button of
// info. Returns true once the code is handled; false means that info was left as it came.
bool ExceptionHandler::parseLaunchException(int code, const Exception &e, ExceptionUiInfo &info)
{
    const QString productName = MessageContext::currentProductName();
    const QString programPath = MessageContext::currentProgramPath();
    const QString remoteHost = MessageContext::currentRemoteHost();
    const MPIVersionInfo mpi = MessageContext::currentMpiDescription();
    const QString launcherName = MessageContext::launcherNameOf(mpi);
    const QString modelName = MessageContext::modelNameOf(mpi);
    const QString defaultLauncher = MessageContext::defaultLauncherOf(mpi);

    // The list only tells whether the exception carries a text at all. Without one, 9002 and 9003
    // name the current program's path as the missing file.
    const QStringList messages = e.messages();
    const QString first = firstMessage(e);
    const QString supportAddress = MessageContext::supportAddress();
    // The missing file, as the message names it.
    const QString missing = messages.isEmpty() ? programPath : first;

    // A case must set info.type as well as the message: GuiExceptionHandler::showRecord() picks
    // the icon by it and considers a session restart for CriticalType. It also builds the box key
    // from the first line of the message without quoted texts, so the place of a line break or a
    // quote decides which reports share a box.
    switch (code) {
    case 9002:
        // The host is named only while a remote connection is up. The values follow the order of
        // the markers: here %1 is the product, %2 the file and %3 the host, and the local text
        // uses just the first two.
        if (RemoteLaunchManager::isConnected())
            info.message = fillMarkers(tr("%1 could not find the executable '%2' on the remote system '%3'.\nCheck "
                                          "that it in the system's default PATH."),
                                       {productName, missing, remoteHost});
        else
            info.message = fillMarkers(tr("%1 could not find the executable '%2'.\nCheck that it is in your PATH."),
                                       {productName, missing});
        info.type = CriticalType;
        return true;

    // Unlike 9002 this advises checking that the file exists, not the search path.
    case 9003:
        if (RemoteLaunchManager::isConnected())
            info.message =
                fillMarkers(tr("%1 could not find '%2' on the remote system '%3'.\nCheck that it exists."),
                            {productName, missing, remoteHost});
        else
            info.message = fillMarkers(tr("%1 could not find '%2'.\nCheck that it exists."), {productName, missing});
        info.type = CriticalType;
        return true;

    // Uses nothing from the exception itself: the starter's general name and the example launcher
    // both come from the current MPI description.
    case 9015:
        info.message = fillMarkers(tr("%1 failed to read the list of processes to attach to from the %2 starter (for "
                                      "example, %3)."),
                                   {productName, modelName, launcherName});
        info.type = CriticalType;
        return true;

    // The text is the same for each report apart from the support contact, which stands after the
    // first line, so repeats land in one box.
    case 9016:
        info.message = fillMarkers(
            tr("The Altix MPI Implementation setting only supports Altix NUMA jobs running on a 'single' host. This "
               "job is running multiple hosts.\nTry selecting the \"generic\" MPI Implementation option instead.\nIf "
               "you require more information, contact %1."),
            {MessageContext::supportTeam()});
        info.type = CriticalType;
        return true;

    case 9018:
        // The message gets a shortened text to keep the box small, and the details get the whole.
        // The text stands after the line break and so outside the box key: two reports that differ
        // only in this output count as one message repeated.
        info.message = fillMarkers(
            tr("%1 could not create a tarball of the backend files required on the compute nodes:\n%2"),
            {productName, truncateText(first)});
        info.details = first;
        info.type = CriticalType;
        return true;

    case 9020:
        // The program the message names is a shell script.
        if (isOpenMpiSession()) {
            // In an Open MPI session the cure is one click away, so the message comes with a
            // button. Text and signal belong together: fill() adds the button for the text and
            // connects its click to the signal.
            info.message = fillMarkers(tr("%1 could not start your program because %2 is a shell script.\n\nChange "
                                          "the MPI Implementation to OpenMPI (Compatibility), which works with shell "
                                          "scripts."),
                                       {productName, first});
            info.extraButtonText = tr(openMpiCompatButton);
            info.extraButtonSignal = openMpiCompatSignal;
        } else {
            // No button here, as the user has to enter the path by hand. The first line equals
            // that of the other branch, so both give the same box key for the same program.
            info.message = fillMarkers(tr("%1 could not start your program because %2 is a shell script.\n\nSpecify "
                                          "the path to the real %3 executable in the %4."),
                                       {productName, first, defaultLauncher, MessageContext::optionsDialogName()});
        }
        info.type = CriticalType;
        return true;

    // Six codes share one text; only the type can differ, and only for 9024.
    case 9021:
    case 9022:
    case 9023:
    case 9024:
    case 9026:
    case 9027: {
        info.message = fillMarkers(tr("%1 could not launch the debuggers:\n%2"), {productName, truncateText(first)});
        info.details = first;
        // Once the session has its processes, a late launch failure of
        // this kind is not worth a message.
        VSystem2 *system = VSystem2::instance();
        // After start-up has completed, 9024 gives NoMessageType while 9023 stays critical. Before
        // that, or with no VSystem2 instance, 9024 is critical too.
        info.type = (code == 9024 && system && system->isStartupComplete()) ? NoMessageType : CriticalType;
        return true;
    }

    // A warning, so showRecord() schedules no restart for it. The error text stands on the first
    // line and is part of the box key, so different errors open boxes of their own.
    case 9025:
        info.message = fillMarkers(tr("Error while launching the debuggers: %1\nContact support at %2."),
                                   {truncateText(first), supportAddress});
        info.details = first;
        info.type = WarningType;
        return true;

    // The starter's output follows the line break, so aborts with different output share a box
    // while the first line stays the same.
    case 9028:
        info.message = fillMarkers(tr("The %1 starter (for example, %2) aborted:\n%3"),
                                   {modelName, launcherName, truncateText(first)});
        info.details = first;
        info.type = CriticalType;
        return true;

    // The exception's text is the directory and fills %1; the product comes second, the reverse of
    // most cases above. The quotes around %1 keep the path out of the box key, so processes that
    // report different directories share one box.
    case 9029:
        info.message = fillMarkers(
            tr("The working directory (\"%1\") is not writable. %2 needs to write to this directory to allow preload "
               "libraries to be efficiently loaded on the compute nodes.\n\nPlease restart your job, using a "
               "writable location as the working directory. "),
            {first, productName});
        info.type = CriticalType;
        return true;

    // Same marker order as 9029, but here the directory could not be created.
    case 9030:
        info.message = fillMarkers(
            tr("Failed creating a temporary directory (\"%1\"). %2 needs to create this directory to allow preload "
               "libraries to be efficiently loaded on the compute nodes.\n\nPlease restart your job, using a "
               "writable location as the working directory. "),
            {first, productName});
        info.type = CriticalType;
        return true;

    // Names the default launcher, because the library has to be visible on the machine where that
    // starter runs.
    case 9031:
        info.message = fillMarkers(tr("The preload library \"%1\" could not be located. This file needs to be visible "
                                      "from the machine where your MPI starter (%2) is executed. "),
                                   {first, defaultLauncher});
        info.type = CriticalType;
        return true;

    // The starters are listed in the text itself, so the library is the only value to fill in.
    case 9032:
        info.message = fillMarkers(tr("The preload library \"%1\" is not readable. This file needs to be read from "
                                      "the machine where your MPI starter (aprun, srun, mpiexec, mpirun etc) is "
                                      "executed. "),
                                   {first});
        info.type = CriticalType;
        return true;

    // The path is the only value, and the user is asked to remove the file by hand.
    case 9033:
        info.message = fillMarkers(
            tr("The temporary file \"%1\" could not be deleted. This file has probaby been left over from a previous "
               "run that did not correctly shut down.\n\nPlease delete this file and any similar files in its "
               "directory (or at least change the file permissions so they are writable). "),
            {first});
        info.type = CriticalType;
        return true;

    // The path filled in is the destination of the copy, not the library's source.
    case 9034:
        info.message = fillMarkers(
            tr("Failed copying a preload library to a location suitable for use on the compute nodes (\"%1\"). The "
               "destination location was derived from your working directory.\n\nCheck file permissions that could "
               "prevent this copy operation then restart your job. "),
            {first});
        info.type = CriticalType;
        return true;

    // The text goes in whole and no details are set, so the message is the one place where the
    // user can read it.
    case 9035:
    case 9036:
    case 9037:
        info.message = fillMarkers(tr("Failed to attach to the job started by %1:\n%2\n\nContact support at %3."),
                                   {launcherName, first, supportAddress});
        info.type = CriticalType;
        return true;

    // The first line is fixed, so each failure of this kind has the same box key whatever its text
    // says.
    case 9039:
        info.message = fillMarkers(tr("Failed to complete CTI startup.\n\n%1\n\nContact support at %2."),
                                   {first, supportAddress});
        info.type = CriticalType;
        return true;

    // Codes in the range without a case, such as 9001, 9017 or 9038, end here and are left to the
    // caller.
    default:
        return false;
    }
}
