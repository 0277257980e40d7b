/*
 * Carries version control traffic between a client proxy and its far object. Outgoing, each call
 * helper packs its arguments with their type names and invokes a far slot by name, either waiting
 * for a typed Maybe or reporting just a bool for a request answered later. Incoming,
 * dispatchSignal compares the signature text of a far signal and emits the local signal with the
 * unpacked argument. Slot names, type names and signatures are plain strings here, so the compiler
 * does not check them against the far class.
 */
#include "gui/vcs/system.h"

namespace version_control {

System::System(Portal *portal, QObject *parent) : PortalObject(portal, parent)
{
    // Done in the base constructor, so it precedes any far object that a concrete proxy creates in
    // its own constructor body.
    registerVersionControlTypes();
}

System::~System() = default;

void System::dispatchSignal(const QString &signature, const QVariantList &arguments)
{
    // The whole text must match, parameter type included, and it is written in Qt's normalized
    // form: "const version_control::Info &" appears as "version_control::Info". Changing a far
    // signal's parameter type means changing its string here.
    if (signature == QLatin1String("annotationReady(version_control::Info)"))
        emit annotationReady(signalArgument<Info>(arguments, 0));
    else if (signature == QLatin1String("commitMessagesReady(StringMap)"))
        emit commitMessagesReady(signalArgument<StringMap>(arguments, 0));
    else if (signature == QLatin1String("gatherInfoFailed(QString)"))
        emit gatherInfoFailed(signalArgument<QString>(arguments, 0));
    else if (signature == QLatin1String("gatherCommitMessagesFailed(QString)"))
        emit gatherCommitMessagesFailed(signalArgument<QString>(arguments, 0));
}

Maybe<bool> System::callIsInstalled()
{
    // The result type is given twice, as the template argument and as text; keep the two in step
    // with the far slot's return type.
    return callSlot<bool>("isInstalled", "bool");
}

Maybe<bool> System::callIsPathTracked(const QString &path)
{
    return callSlot<bool>("isPathTracked", "bool", PORTAL_ARG(QString, path));
}

bool System::callGatherInfoForFile(const QString &filePath)
{
    // The far slot returns void, so there is no value to wrap in a Maybe.
    return callSlotNoResult("gatherInfoForFile", false, PORTAL_ARG(QString, filePath));
}

Maybe<bool> System::callCanGatherInfoForFile(const QString &filePath)
{
    return callSlot<bool>("canGatherInfoForFile", "bool", PORTAL_ARG(QString, filePath));
}

Maybe<bool> System::callRevisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                          const QString &directory)
{
    return callSlot<bool>("revisionIsValidAndCheckoutHasNoUncommittedChanges", "bool",
                          PORTAL_ARG(QString, revision), PORTAL_ARG(QString, directory));
}

bool System::callGatherCommitMessages(const QStringList &revisions, const QString &directory)
{
    return callSlotNoResult("gatherCommitMessages", false, PORTAL_ARG(QStringList, revisions),
                            PORTAL_ARG(QString, directory));
}

Maybe<QString> System::callGetRootDirectory(const QString &directory)
{
    return callSlot<QString>("getRootDirectory", "QString", PORTAL_ARG(QString, directory));
}

Maybe<QStringList> System::callGetFilesForRevision(const QString &revision, const QString &directory,
                                                   bool onlyExistingFiles)
{
    // The arguments follow the far slot's parameter order: revision, directory, then the flag.
    return callSlot<QStringList>("getFilesForRevision", "QStringList", PORTAL_ARG(QString, revision),
                                 PORTAL_ARG(QString, directory), PORTAL_ARG(bool, onlyExistingFiles));
}

Maybe<QString> System::callGetCurrentRevision(const QString &directory)
{
    return callSlot<QString>("getCurrentRevision", "QString", PORTAL_ARG(QString, directory));
}

Maybe<BoolQStringQPair> System::callCommit(const QString &directory, const QString &message)
{
    // The pair type goes by its alias, the same name with which the far slot is declared.
    return callSlot<BoolQStringQPair>("commit", "BoolQStringQPair", PORTAL_ARG(QString, directory),
                                      PORTAL_ARG(QString, message));
}

Maybe<BoolQStringQPair> System::callStatus(const QString &directory)
{
    return callSlot<BoolQStringQPair>("status", "BoolQStringQPair", PORTAL_ARG(QString, directory));
}

Maybe<BoolQStringQPair> System::callUpdateToLatestVersion(const QString &directory)
{
    return callSlot<BoolQStringQPair>("updateToLatestVersion", "BoolQStringQPair", PORTAL_ARG(QString, directory));
}

} // namespace version_control

#include "moc_system.cpp"
