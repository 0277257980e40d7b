/*
 * Puts breakpoints or tracepoints on the lines that a revision changed, as one run at a time.
 * startRun opens the progress dialog and lists the revision's files; gatherNextInfo and
 * gatherJobFinished then take turns, one file after another, until addPointsOfRun creates the
 * points and hands them to the breakpoint model. Open questions and event processing can let the
 * run end in between, so the steps check isRunning() again afterwards. Success, failure and
 * cancelling all pass through endRun, which resets the shared state before anything is reported.
 */
#include "gui/vcs/kyrversioncontrolmanager.h"

#include "common/envswitches.h"
#include "common/texthelpers.h"
#include "config/argparser.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "gui/mainwindow.h"
#include "gui/messageboxes.h"
#include "gui/projectfiles/sourcefileclassification.h"
#include "gui/sourceviews/kyrcodeeditor.h"
#include "gui/sourceviews/sourcehelpercommands.h"
#include "gui/vcs/gatherjobs.h"
#include "gui/vcs/itemmodel.h"
#include "gui/vcs/kyrversioncontrolannotationcontroller.h"
#include "gui/vcs/system.h"
#include "portal/portal.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>

#include <memory>

using version_control::ItemModel;

namespace {

// The question comes from this count on: 4 files go ahead without one, 5 ask first. The threshold
// for points below works the same way.
const int analysedFilesQuestionThreshold = 5;
const int addedPointsQuestionThreshold = 20;
const int defaultTracepointHitLimit = 20;

bool runIsInteractive()
{
    const ArgParser *parser = ArgParser::instance();
    // Without a parser the run counts as interactive, so the questions are asked.
    return !parser || parser->isInteractive();
}

} // namespace

KyrVersionControlManager::KyrVersionControlManager(Portal *portal, QObject *parent, QWidget *dialogParent,
                                                   VariablesPerLineHash *variablesCache,
                                                   ProjectFilesIndex *projectFilesIndex)
    : version_control::Manager(portal, parent, dialogParent), mVariablesCache(variablesCache),
      mProjectFilesIndex(projectFilesIndex)
{
}

KyrVersionControlManager::~KyrVersionControlManager()
{
    // A model destroyed after this point would otherwise call the lambda from watchModel on an
    // object that is already being torn down.
    for (const QMetaObject::Connection &connection : qAsConst(mWatchedModels))
        disconnect(connection);
    // The dialog is a child of the main window, so it would outlive the manager. If the window has
    // already deleted it, the pointer is null and nothing happens.
    delete mProgress.data();
}

version_control::AnnotationController *
KyrVersionControlManager::createAnnotationController(CodeEditor *editor, Scrivel::BaseScrivelWidget *textWidget)
{
    return new KyrVersionControlAnnotationController(editor, textWidget, this);
}

bool KyrVersionControlManager::isInfoWanted()
{
    // Information is also wanted while a run gathers it, whatever the base class answers.
    return version_control::Manager::isInfoWanted() || mBusy;
}

// A failed or timed-out gathering ends the run, not the trace of changes:
// an interactive session goes on without the tracepoints, and the next run
// that finishes or fails reports as the trace's end. Offline, nobody could
// start that run, so the base's gatherFailed ends the trace instead (the
// link made when the trace started).
void KyrVersionControlManager::onGatherFailed(const QString &reason)
{
    version_control::Manager::onGatherFailed(reason);
    endRun();
}

void KyrVersionControlManager::onGatherTimeout()
{
    version_control::Manager::onGatherTimeout();
    endRun();
}

void KyrVersionControlManager::addBreakpointsForRevision(const QString &revision, const QString &directory)
{
    startRun(BreakpointKind, revision, directory);
}

void KyrVersionControlManager::addTracepointsForRevision(const QString &revision, const QString &directory)
{
    startRun(TracepointKind, revision, directory);
}

QString KyrVersionControlManager::connectionLostOr(const QString &text) const
{
    Portal *portal = Portal::instance();
    // A lost connection also makes lookups fail, so it takes the place of the more specific text,
    // which would name the wrong cause.
    return portal && portal->isConnectionLost() ? tr("The Vedavo Devoze connection was lost.") : text;
}

QString KyrVersionControlManager::kindWord() const
{
    if (mKind == BreakpointKind)
        return tr("breakpoints");
    if (mKind == TracepointKind)
        return tr("tracepoints");
    return QString();
}

bool KyrVersionControlManager::confirm(const QString &title, const QString &text)
{
    // The box runs its own event loop, so the run may have ended by the time it returns; callers
    // must check. Closing the box without an answer counts as No.
    return QMessageBox::question(MainWindow::instance(), title, text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void KyrVersionControlManager::startRun(int kind, const QString &revision, const QString &directory)
{
    // One run at a time, also while the first one still lists its files or
    // asks its first question.
    if (mBusy || isRunning())
        return;
    // Set only after the check above, so a refused request leaves the kind of the current run
    // alone.
    mKind = kind;
    mProgress = new QProgressDialog(tr("Finding relevant files..."), QStringLiteral("Cancel"), 0, 1,
                                    MainWindow::instance());
    mProgress->setMinimumDuration(0);
    mProgress->setWindowTitle(tr("Add breakpoints for revision %1").arg(revision));
    mProgress->setWindowModality(Qt::ApplicationModal);
    mProgress->setWindowFlags(mProgress->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Without these two settings the dialog would reset or hide itself on reaching its maximum,
    // while the run still needs it.
    mProgress->setAutoClose(false);
    mProgress->setAutoReset(false);
    mProgress->setValue(0);
    mProgress->show();
    // Lets the dialog paint before the listing below blocks; handling events may also end the run,
    // hence the check that follows.
    QCoreApplication::processEvents();
    if (!isRunning())
        return;
    if (!listFilesOfRun(revision, directory))
        return;
    // A revision without source files to analyse is a finished run, not a failed one.
    if (mFilesToGather.isEmpty()) {
        finishRun();
        return;
    }
    if (mProgress->wasCanceled()) {
        cancelRun();
        return;
    }
    // One step for each file and one for adding the points: 3 files give a maximum of 4, and the
    // bar stands at 3 when gathering is done.
    mProgress->setMaximum(mFilesToGather.size() + 1);
    // Must be set before the first gathering, as gatherNextInfo and gatherJobFinished do nothing
    // while it is false.
    mBusy = true;
    mRevision = revision;
    gatherNextInfo();
}

// Start steps 4 to 7: false when the run has ended.
bool KyrVersionControlManager::listFilesOfRun(const QString &revision, const QString &directory)
{
    const version_control::SystemType type = systemTypeFor(directory);
    version_control::System *system = systemRegistry() ? systemRegistry()->system(type) : nullptr;
    if (type == version_control::NoSystem || !system) {
        failRun(connectionLostOr(tr("No supported version control system was identified for '%1'.").arg(directory)));
        return false;
    }
    // The last argument limits the answer to files that still exist.
    const Maybe<QStringList> files = system->getFilesForRevision(revision, directory, true);
    if (!files.isValid()) {
        failRun(tr("The Vedavo Devoze connection was lost."));
        return false;
    }
    // Counts all files of the revision, including those the language filter below leaves out.
    const int count = files.value().size();
    const bool proceed = count < analysedFilesQuestionThreshold || !runIsInteractive()
        || confirm(tr("Analysing %1 files").arg(count),
                   tr("%1 files will be analysed. This may take a long time.\nDo you want to continue?").arg(count));
    // The run may have ended while the question was open.
    if (!isRunning())
        return false;
    if (!proceed) {
        cancelRun();
        return false;
    }
    for (const QString &file : files.value()) {
        const SourceFileKind language = sourceLanguageOfFile(file, false);
        // Plain text and unknown kinds are left out; only files with a recognised source language
        // are gathered.
        if (language != TextFile && language != UnknownSource)
            mFilesToGather.append(file);
    }
    return true;
}

void KyrVersionControlManager::watchModel(ItemModel *model)
{
    // The run needs its models until the points are created, so losing one ends it as a failure.
    // The connection is kept so that endRun can remove it.
    mWatchedModels.append(connect(model, &QObject::destroyed, this, [this] {
        if (isRunning())
            failRun(QString());
    }));
}

void KyrVersionControlManager::gatherNextInfo()
{
    if (!mBusy || mFilesToGather.isEmpty())
        return;
    const QString file = mFilesToGather.takeFirst();
    mProgress->setLabel(new QLabel(tr("Gathering version control information for %1...").arg(file)));
    ItemModel *model = itemModel(file);
    if (!model) {
        failRun(connectionLostOr(tr("No supported version control system was identified for '%1'.").arg(file)));
        return;
    }
    watchModel(model);
    // Set before the job starts or the direct call below, because gatherJobFinished ignores a file
    // that is not the awaited one.
    mAwaitedFile = file;
    Portal *portal = Portal::activePortal();
    // A job is needed only when the model has no information yet and the file exists. Otherwise
    // the file counts as gathered at once; a model without information later yields no line
    // blocks.
    if (!model->hasInfo() && portal && portal->fileExists(file)) {
        version_control::System *fresh =
            systemRegistry() ? systemRegistry()->createSystem(systemTypeFor(file)) : nullptr;
        auto *job = new version_control::GatherInfoJob(model, fresh, file);
        connect(job, &version_control::GatherJobBase::failure, this, &KyrVersionControlManager::onGatherFailed);
        connect(job, &version_control::GatherJobBase::timeout, this, &KyrVersionControlManager::onGatherTimeout);
        connect(job, &version_control::GatherInfoJob::success, this, &KyrVersionControlManager::gatherJobFinished);
        job->start();
        return;
    }
    gatherJobFinished(file);
}

void KyrVersionControlManager::gatherJobFinished(const QString &filePath)
{
    // An answer for a run that has ended, or for another file than the one
    // awaited (a job of an earlier run), changes nothing.
    if (!mBusy || !isRunning() || filePath != mAwaitedFile)
        return;
    mAwaitedFile.clear();
    // Cancel takes effect here, between two files; a job that is already running is not
    // interrupted.
    if (mProgress->wasCanceled()) {
        cancelRun();
        return;
    }
    mProgress->setValue(mProgress->value() + 1);
    mGatheredFiles.append(filePath);
    if (!mFilesToGather.isEmpty()) {
        gatherNextInfo();
        return;
    }
    addPointsOfRun();
}

void KyrVersionControlManager::fillVariablesOf(const QString &file, int lineRows)
{
    if (!mVariablesCache)
        return;
    // A reference into the hash, so the new object is stored in the cache itself and stays there
    // after the run.
    VariablesPerLine *&entry = (*mVariablesCache)[file];
    if (!entry)
        entry = new VariablesPerLine;
    // Variables found earlier are reused, so the helper program does not run again for the file.
    // An entry left empty is tried again next time.
    if (!entry->isEmpty())
        return;
    Portal *portal = Portal::activePortal();
    if (!portal)
        return;
    const SourceHelperCommands commands =
        buildSourceHelperCommands(file, false, portal->installDirectory(), mProjectFilesIndex);
    if (commands.grabber.isNull())
        return;
    // Sized by the file's lines (rows of its model), so that the last line
    // the lister names keeps its variables.
    KyrCodeEditor::parseVariableGrabberOutput(*entry, runSourceHelperProgram(commands.grabber, file), lineRows);
}

// Builds the points without adding them to the model, so that their number can be shown in the
// question first. The caller takes over the list and must pass on or delete its points.
QList<Breakpoint *> KyrVersionControlManager::createPointsOfRun()
{
    QList<Breakpoint *> points;
    for (const QString &file : qAsConst(mGatheredFiles)) {
        ItemModel *model = existingItemModel(file);
        // No new model is created here; a file whose model is missing is passed over.
        if (!model)
            continue;
        fillVariablesOf(file, model->rowCount());
        // Stands in when the cache is missing or holds nothing for the file, so no tracepoints
        // come from its blocks.
        const VariablesPerLine none;
        const VariablesPerLine *variables = mVariablesCache ? mVariablesCache->value(file) : nullptr;
        for (const QPair<int, int> &block : model->lineBlocksForRevision(mRevision)) {
            if (mKind == BreakpointKind) {
                // A block gets a single breakpoint, on its first line, while a tracepoint block
                // can get one for each line.
                Breakpoint *point = Breakpoint::createBreakpoint(file, block.first, QString(), 0, false, true);
                point->setState(true);
                points.append(point);
            } else if (mKind == TracepointKind) {
                addTracepointsForLineBlock(points, block, file, variables ? *variables : none);
            }
        }
    }
    return points;
}

void KyrVersionControlManager::addPointsOfRun()
{
    mProgress->setLabel(new QLabel(tr("Adding %1...").arg(kindWord())));
    QList<Breakpoint *> points = createPointsOfRun();
    const int count = points.size();
    const bool proceed = count < addedPointsQuestionThreshold || !runIsInteractive()
        || confirm(tr("Adding %1 %2").arg(count).arg(kindWord()),
                   tr("%1 %2 will be added. This may take a long time and cannot be cancelled.\nDo you want to "
                      "continue?")
                       .arg(count)
                       .arg(kindWord()));
    // The caches may have been cleared while the question was open: the
    // run has then ended already and its points go nowhere.
    if (!isRunning() || !proceed) {
        // The points are not in the model yet, so they must be deleted here.
        qDeleteAll(points);
        if (isRunning())
            cancelRun();
        return;
    }
    // Closes the dialog before the points are added, which can no longer be cancelled. The points
    // survive because they are in a local list.
    endRun();
    // Lets the dialog disappear from the screen, but holds back user input that could start
    // something new meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    BreakpointModel *model = BreakpointModel::hasInstance() ? BreakpointModel::instance() : nullptr;
    for (Breakpoint *point : qAsConst(points)) {
        if (model)
            model->addBreakpoint(point);
        else
            delete point;
    }
    emit addPointsFinished();
    endTrace(true, QString());
}

void KyrVersionControlManager::addTracepointsForLineBlock(QList<Breakpoint *> &pointsList, QPair<int, int> lineBlock,
                                                          const QString &filename,
                                                          const QVector<QStringList> &linesToVars)
{
    // A negative value from the environment becomes 0.
    const int limit = qMax(0, envInt(envSwitchName("VCS_TRACEPOINT_HIT_LIMIT"), defaultTracepointHitLimit));
    QStringList earlier;
    for (int line = lineBlock.first; line <= lineBlock.second; ++line) {
        const bool known = line >= 0 && line < linesToVars.size();
        // The line after the block does not belong to the revision, so its own variables are not
        // traced. Lines without an entry in the list count as having none.
        QStringList variables = line != lineBlock.second && known ? linesToVars.at(line) : QStringList();
        for (const QString &name : qAsConst(earlier))
            if (!variables.contains(name))
                variables.append(name);
        if (known)
            earlier.append(linesToVars.at(line));
        // A line gets no tracepoint as long as neither it nor an earlier line of the block has
        // variables.
        if (variables.isEmpty())
            continue;
        Breakpoint *point = Breakpoint::createTracepoint(filename, line, QString(), variables, true);
        point->setState(true);
        // Keeps the start and trigger settings the new point came with and changes only the limit.
        point->setHitCountLimits(point->startAfter(), point->triggerEvery(), limit);
        pointsList.append(point);
    }
}

// Also called when a gathering outside a run fails; the lists are then empty and the dialog
// pointer null, so it changes nothing.
void KyrVersionControlManager::endRun()
{
    mFilesToGather.clear();
    mGatheredFiles.clear();
    mAwaitedFile.clear();
    for (const QMetaObject::Connection &connection : qAsConst(mWatchedModels))
        disconnect(connection);
    mWatchedModels.clear();
    if (QProgressDialog *progress = mProgress.data()) {
        // The pointer is cleared before the dialog is hidden, and deletion waits for the event
        // loop, since the call may come from within the dialog's own event handling.
        mProgress = nullptr;
        progress->hide();
        progress->deleteLater();
    }
    mRevision.clear();
    mBusy = false;
}

void KyrVersionControlManager::failRun(const QString &message)
{
    // Ends the run before the message box opens, so the progress dialog does not stand in front of
    // it.
    endRun();
    // Without a trace of changes the run ends silently, with neither a message box nor a report.
    if (!mTraceChanges)
        return;
    const QString text = message.isEmpty() ? tr("Cannot add tracepoints at current revision.")
                                           : tr("%1 %2").arg(tr("Cannot add tracepoints at current revision."), message);
    // The message names far directories and files: shown as written.
    criticalBoxWithAppTitle(MainWindow::instance(), htmlParagraph(text));
    endTrace(false, text);
}

// The user's No or Cancel ends the run only; a trace of changes stays
// waiting for the next run, and the session goes on.
void KyrVersionControlManager::cancelRun()
{
    endRun();
    emit addPointsCancelled();
}

void KyrVersionControlManager::finishRun()
{
    // Reports success even though no points were added, so a waiting trace of changes ends here
    // too.
    endRun();
    emit addPointsFinished();
    endTrace(true, QString());
}

#include "moc_kyrversioncontrolmanager.cpp"
