/*
 * Plays a version-control service whose replies come from one state object shared by all
 * instances. Plain queries record or count some of their calls and return a value from that state
 * at once. The two gather requests choose their result at the time of the call and hand a signal
 * emission to answer, which queues it or holds it. A test calls install first, then fills the
 * state, and calls releaseAnswers if it had answers held.
 */
#include "scriptedvcsservice.h"

#include "portal/serviceregistry.h"

#include <QTimer>

namespace {
ScriptedVcsState &theState()
{
    static ScriptedVcsState state;
    return state;
}
} // namespace

void ScriptedVcsState::releaseAnswers()
{
    // The list is emptied before anything is sent, so an answer held later waits for the next
    // release. Zero timers run the answers from the event loop, after this call has returned.
    const QList<std::function<void()>> answers = std::exchange(held, {});
    for (const std::function<void()> &send : answers)
        QTimer::singleShot(0, send);
}

ScriptedVcsImpl::ScriptedVcsImpl() = default;
ScriptedVcsImpl::~ScriptedVcsImpl() = default;

// Ends with a reset, so a test must script its state after this call, not before.
void ScriptedVcsImpl::install()
{
    version_control::registerVersionControlTypes();
    ServiceRegistry::add<ScriptedVcsImpl>(QStringLiteral("version_control::GitImpl"));
    reset();
}

ScriptedVcsState &ScriptedVcsImpl::state()
{
    return theState();
}

void ScriptedVcsImpl::reset()
{
    // Held answers are dropped unsent along with the settings and records.
    theState() = ScriptedVcsState();
}

bool ScriptedVcsImpl::isUnderRoot(const QString &path) const
{
    const QString &root = state().root;
    // The slash keeps siblings out: with root "/work/a", "/work/a/x" matches but "/work/ab" does
    // not. Without the test for an empty root, every absolute path would match.
    return !root.isEmpty() && (path == root || path.startsWith(root + QLatin1Char('/')));
}

void ScriptedVcsImpl::answer(const std::function<void()> &send)
{
    // A held answer can outlive this object, since the shared state keeps it. The guarded pointer
    // then turns it into a no-op instead of a signal from a destroyed sender.
    QPointer<ScriptedVcsImpl> self(this);
    const auto guarded = [self, send] {
        if (self)
            send();
    };
    if (state().holdAnswers)
        state().held.append(guarded);
    else
        QTimer::singleShot(0, this, guarded);
}

bool ScriptedVcsImpl::isInstalled()
{
    return state().installed;
}

bool ScriptedVcsImpl::isPathTracked(const QString &path)
{
    ++state().isPathTrackedCalls;
    return isUnderRoot(path);
}

void ScriptedVcsImpl::gatherInfoForFile(const QString &filePath)
{
    state().gatherInfoCalls.append(filePath);
    const auto it = state().infos.constFind(filePath);
    if (it == state().infos.constEnd()) {
        // The text is copied into the answer, so changing or resetting the state before delivery
        // does not alter what is sent. The record below is copied for the same reason.
        const QString failure = state().infoFailure;
        answer([this, failure] { emit gatherInfoFailed(failure); });
        return;
    }
    const version_control::Info info = it.value();
    answer([this, info] { emit annotationReady(info); });
}

bool ScriptedVcsImpl::canGatherInfoForFile(const QString &)
{
    return state().canGather;
}

bool ScriptedVcsImpl::revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                        const QString &directory)
{
    state().revisionChecks.append(qMakePair(revision, directory));
    return state().checkoutClean;
}

void ScriptedVcsImpl::gatherCommitMessages(const QStringList &revisions, const QString &)
{
    state().gatherMessagesCalls.append(revisions);
    if (!state().messagesFailure.isEmpty()) {
        const QString failure = state().messagesFailure;
        answer([this, failure] { emit gatherCommitMessagesFailed(failure); });
        return;
    }
    // Revisions without a scripted message are left out and cause no failure: asked for "a" and
    // "b" with only "a" known, the answer has one entry.
    StringMap found;
    for (const QString &revision : revisions)
        if (state().messages.contains(revision))
            found.insert(revision, state().messages.value(revision));
    answer([this, found] { emit commitMessagesReady(found); });
}

QStringList ScriptedVcsImpl::getFilesForRevision(const QString &, const QString &, bool)
{
    return state().filesForRevision;
}

QString ScriptedVcsImpl::getRootDirectory(const QString &directory)
{
    ++state().rootCalls;
    return isUnderRoot(directory) ? state().root : QString();
}

QString ScriptedVcsImpl::getCurrentRevision(const QString &)
{
    return state().currentRevision;
}

BoolQStringQPair ScriptedVcsImpl::commit(const QString &directory, const QString &message)
{
    state().commits.append(qMakePair(directory, message));
    return state().commitAnswer;
}

BoolQStringQPair ScriptedVcsImpl::updateToLatestVersion(const QString &)
{
    // Reports failure with no text, whatever the state says, and records nothing.
    return BoolQStringQPair(false, QString());
}

BoolQStringQPair ScriptedVcsImpl::status(const QString &directory)
{
    state().statusCalls.append(directory);
    return state().statusAnswer;
}

version_control::Info scriptedVcsInfo(const QStringList &revisions, const QList<QDateTime> &dates,
                                      const QVector<int> &lineRevisions)
{
    version_control::Info info;
    for (int i = 0; i < revisions.size(); ++i) {
        info.revisions.append(revisions.at(i));
        // A revision beyond the end of `dates` gets an invalid date. Positions in `revisions` are
        // the numbers that `lineRevisions` uses: with two revisions, {0, 1, -1} describes three
        // lines, the last uncommitted.
        info.revisionDates.insert(revisions.at(i), dates.value(i));
        info.noteRevisionDate(i, dates.value(i));
    }
    for (int index : lineRevisions)
        info.lineRevisions.append(index);
    return info;
}

#include "moc_scriptedvcsservice.cpp"
