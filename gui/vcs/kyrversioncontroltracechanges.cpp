// The trace-changes road of the debugger's version-control manager: at the
// end of every session start-up the backend is asked where main is; when
// the trace-changes option asked for it, the current revision of main's
// working copy is traced with tracepoints, and the trace ends with
// doneTraceChanges or, once, traceChangesFailed.

#include "gui/vcs/kyrversioncontrolmanager.h"

#include "common/texthelpers.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/model/action.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/logbookevent.h"
#include "gui/mainwindow.h"
#include "gui/messageboxes.h"
#include "gui/offlinesupport.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/vcs/system.h"
#include "libs/util/pathstring.h"
#include "protocol/commands/command.h"
#include "protocol/replies/positionresponse.h"

namespace {

const int currentRevisionMessageKind = 26; // "msg-box-info"

} // namespace

void KyrVersionControlManager::onSessionStartupComplete(VSystem2 *system)
{
    if (!system)
        return;
    auto *action = new Action;
    connect(action, &Action::newResponse, this, &KyrVersionControlManager::onMainPositionFound);
    Command command(QStringLiteral("get main position"), QStringLiteral("debugger"), action);
    command.setResponseRequired(true);
    command.setProcess(currentProcessRank());
    system->sendCommand(&command);
}

void KyrVersionControlManager::onMainPositionFound(Command *command, Response *r)
{
    Q_UNUSED(command);
    const auto *position = dynamic_cast<PositionResponse *>(r);
    const QString debugPath = position ? position->file() : QString();
    const QString path =
        mProjectFilesIndex && !debugPath.isEmpty() ? mProjectFilesIndex->findLocalPath(debugPath, false, true) : QString();
    KyrConfig *config = KyrConfig::instance();
    const bool wanted = config && config->needsTraceChanges();
    if (config)
        config->setNeedsTraceChanges(false);
    if (!wanted)
        return;
    if (path.isEmpty()) {
        reportTraceFailure(tr("Cannot add tracepoints at current revision. The file containing the main function "
                              "could not be found."));
        return;
    }
    const ArgParser *parser = ArgParser::instance();
    if (parser && !parser->isInteractive() && !mGatherFailedLink)
        mGatherFailedLink = connect(this, &version_control::Manager::gatherFailed, this,
                                    [this](const QString &text) { endTrace(false, text); });
    version_control::System *system = systemRegistry() ? systemRegistry()->system(systemTypeFor(path)) : nullptr;
    if (!system) {
        reportTraceFailure(tr("Cannot add tracepoints at current revision. The file %1 is not tracked by a supported "
                              "version control system.")
                               .arg(path));
        return;
    }
    const QString directory = PathString(path).path();
    const QString revision = system->getCurrentRevision(directory).valueOr(QString());
    const LogMessage logged(currentRevisionMessageKind, tr("Current revision: %1").arg(revision), ProcessSet());
    OfflineSupport::log(&logged);
    const Maybe<bool> clean = system->revisionIsValidAndCheckoutHasNoUncommittedChanges(revision, directory);
    if (!clean.isValid() || !clean.value()) {
        reportTraceFailure(tr("Cannot add tracepoints at current revision. Please ensure that the checkout "
                              "containing %1 has no uncommitted changes.")
                               .arg(path));
        return;
    }
    // A run from the annotation column still under way would swallow the
    // request, and its own end would pass for the trace's.
    if (isRunning()) {
        reportTraceFailure(tr("Cannot add tracepoints at current revision."));
        return;
    }
    mTraceChanges = true;
    addTracepointsForRevision(revision, directory);
}

void KyrVersionControlManager::reportTraceFailure(const QString &text)
{
    disconnect(mGatherFailedLink);
    mGatherFailedLink = QMetaObject::Connection();
    // The paths in the text are shown as written, never as markup.
    criticalBoxWithAppTitle(MainWindow::instance(), htmlParagraph(text));
    emit traceChangesFailed(text);
}

void KyrVersionControlManager::endTrace(bool done, const QString &failureText)
{
    if (!mTraceChanges)
        return;
    mTraceChanges = false;
    disconnect(mGatherFailedLink);
    mGatherFailedLink = QMetaObject::Connection();
    if (done)
        emit doneTraceChanges();
    else
        emit traceChangesFailed(failureText);
}
