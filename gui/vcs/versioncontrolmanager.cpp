/*
 * Finds out which version control system tracks a path, holds the data gathered for annotated
 * files and runs the commit conversation. A path goes through systemTypeFor to a system of the
 * current registry, and that system's root directory selects the commit message cache shared by
 * the models of one working copy. Gathering takes two steps: one job fills a file's model, then
 * infoGathered starts another for the messages still unknown. A portal change replaces the
 * registry and empties the caches. A commit spans two calls, with mEntryPointPath carried from the
 * one that opens the dialog to the one that acts on the answer.
 */
#include "gui/vcs/versioncontrolmanager.h"

#include "common/envswitches.h"
#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "gui/messageboxes.h"
#include "gui/vcs/annotationcontroller.h"
#include "gui/vcs/commitdialog.h"
#include "gui/vcs/commitmessagecache.h"
#include "gui/vcs/gatherjobs.h"
#include "gui/vcs/itemmodel.h"
#include "gui/vcs/system.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"

#include <QAction>

#include <utility>

namespace version_control {

namespace {

QString directoryOfPath(const QString &path)
{
    return PathString(path).path();
}

// Outside text (paths, a program's output) inside a rich-text warning:
// escaped, its line breaks kept.
QString richTextOf(const QString &text)
{
    // Escaping has to come first: done after the replacement, it would turn the inserted breaks
    // into visible text.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return escaped;
}

} // namespace

Manager::Manager(Portal *portal, QObject *parent, QWidget *dialogParent)
    : QObject(parent), mDialogParent(dialogParent)
{
    setObjectName(QStringLiteral("VersionControlManager"));
    mCommitAction = new QAction(tr("Co&mmit..."), this);
    connect(mCommitAction, &QAction::triggered, this, &Manager::commit);
    mInfoAction = new QAction(tr("Version Contro&l Information"), this);
    mInfoAction->setCheckable(true);
    mInfoAction->setEnabled(false);
    // toggled also fires when code changes the check mark, so annotations follow setChecked as
    // well as the user.
    connect(mInfoAction, &QAction::toggled, this, &Manager::enableAnnotation);
    // triggered fires for the user's action but not for setChecked, so the stored setting keeps
    // the user's choice when reportGatherFailure unchecks the action.
    if (KyrConfig *config = KyrConfig::instance())
        connect(mInfoAction, &QAction::triggered, config, &KyrConfig::setVersionControlInformationEnabled);
    // The first portal takes the same path as a later one; a null portal leaves mRegistry null.
    onPortalChanged(portal);
}

Manager::Manager(QObject *parent) : Manager(nullptr, parent, nullptr) {}

Manager::~Manager()
{
    // The QPointer is already null if the dialog's parent deleted it first, so the dialog is not
    // deleted twice.
    if (mCommitDialog)
        delete mCommitDialog.data();
    clearCaches();
    mRegistry.reset();
}

AnnotationController *Manager::createAnnotationController(CodeEditor *editor, Scrivel::BaseScrivelWidget *textWidget)
{
    return new AnnotationController(editor, textWidget, this);
}

bool Manager::isInfoWanted()
{
    return isAnnotationEnabled();
}

QList<QAction *> Manager::viewMenuActions() const
{
    return {mInfoAction};
}

QList<QAction *> Manager::fileMenuActions() const
{
    return {mCommitAction};
}

bool Manager::isAnnotationEnabled() const
{
    return mInfoAction->isEnabled() && mInfoAction->isChecked();
}

SystemType Manager::systemTypeFor(const QString &path)
{
    const auto it = mSystemTypes.constFind(path);
    if (it != mSystemTypes.constEnd())
        return it.value();
    // Without a registry (between two portals) nothing is tracked, and
    // nothing is remembered either: the next portal may know the path.
    if (!mRegistry)
        return NoSystem;
    // A NoSystem answer from the registry is remembered like the others and stands until
    // clearCaches.
    const SystemType type = mRegistry->systemTypeForPath(path);
    mSystemTypes.insert(path, type);
    return type;
}

System *Manager::systemFor(const QString &path)
{
    const SystemType type = systemTypeFor(path);
    // The registry is tested again after the lookup: a type can still be cached when
    // onPortalAboutToChange has already dropped the registry.
    return mRegistry ? mRegistry->system(type) : nullptr;
}

ItemModel *Manager::itemModel(const QString &filePath)
{
    if (ItemModel *model = mItemModels.value(filePath))
        return model;
    System *system = systemFor(filePath);
    if (!system)
        return nullptr;
    const Maybe<QString> root = system->getRootDirectory(directoryOfPath(filePath));
    if (!root.isValid() || root.value().isEmpty())
        return nullptr;
    // The reference is to the pointer inside the hash: operator[] inserts a null entry for a new
    // root, and the assignment below fills it. Two files with the same root get two models but
    // share one CommitMessageCache.
    CommitMessageCache *&cache = mCommitMessageCaches[root.value()];
    if (!cache)
        cache = new CommitMessageCache;
    auto *model = new ItemModel(cache);
    mItemModels.insert(filePath, model);
    return model;
}

ItemModel *Manager::existingItemModel(const QString &filePath) const
{
    return mItemModels.value(filePath);
}

bool Manager::canGatherInfoForFile(const QString &filePath)
{
    System *system = systemFor(filePath);
    if (!system)
        return false;
    // An invalid Maybe, meaning that no answer came, counts as no.
    const Maybe<bool> can = system->canGatherInfoForFile(filePath);
    return can.isValid() && can.value();
}

void Manager::connectJob(GatherJobBase *job)
{
    connect(job, &GatherJobBase::failure, this, &Manager::onGatherFailed);
    connect(job, &GatherJobBase::timeout, this, &Manager::onGatherTimeout);
}

void Manager::requestInfoAndCommitMessages(const QString &filePath)
{
    ItemModel *model = itemModel(filePath);
    if (!model)
        return;
    // A model that already has its info skips the first job and goes straight to the second step,
    // which still fetches messages the shared cache lacks.
    if (model->hasInfo()) {
        infoGathered(filePath);
        return;
    }
    System *fresh = mRegistry ? mRegistry->createSystem(systemTypeFor(filePath)) : nullptr;
    auto *job = new GatherInfoJob(model, fresh, filePath);
    connect(job, &GatherInfoJob::success, this, &Manager::infoGathered);
    connectJob(job);
    job->start();
}

void Manager::infoGathered(const QString &filePath)
{
    const SystemType type = systemTypeFor(filePath);
    // The unique_ptr frees the new system on the early returns below; release() at the end hands
    // it over to the job.
    std::unique_ptr<System> fresh(mRegistry ? mRegistry->createSystem(type) : nullptr);
    if (type == NoSystem || !fresh) {
        onGatherFailed(tr("Could not detect the version control system for '%1'.").arg(filePath));
        return;
    }
    const Maybe<QString> root = fresh->getRootDirectory(directoryOfPath(filePath));
    // An invalid root is reported as a lost connection, while a valid but empty one ends the
    // request without a message.
    if (!root.isValid()) {
        onGatherFailed(tr("Remote connection lost."));
        return;
    }
    if (root.value().isEmpty())
        return;
    // The caches may have been cleared while the root was asked: then
    // there is no model to read and no cache to fill.
    ItemModel *model = existingItemModel(filePath);
    CommitMessageCache *cache = mCommitMessageCaches.value(root.value());
    if (!model || !cache)
        return;
    // Revisions whose message is cached are not asked for again. If the model lists r1, r2 and r3
    // and another file of the working copy has already brought in r2, the job is started for r1
    // and r3.
    QStringList missing;
    for (const QString &revision : model->revisions())
        if (!cache->messages.contains(revision))
            missing.append(revision);
    if (missing.isEmpty())
        return;
    auto *job = new GatherCommitMessagesJob(missing, root.value(), cache, fresh.release());
    connectJob(job);
    job->start();
}

void Manager::reportGatherFailure(const QString &text)
{
    // Unchecking a checked action already emits enableAnnotation(false) through toggled; the
    // explicit emit covers an action that was unchecked before. Receivers must therefore cope with
    // hearing it twice.
    mInfoAction->setChecked(false);
    emit enableAnnotation(false);
    // The reason is the far side's own text: the box shows it as written.
    warningBoxWithAppTitle(mDialogParent, htmlParagraph(text));
    emit gatherFailed(text);
}

void Manager::onGatherFailed(const QString &reason)
{
    // The first failure unchecks the action, so in this class later failures of jobs still running
    // are dropped here instead of opening a box each.
    if (!isInfoWanted())
        return;
    const QString detail = envSwitchEnabled("DEBUG_VERSION_CONTROL_INFORMATION") ? reason : QString();
    reportGatherFailure(tr("Version control information gathering failed. %1").arg(detail));
}

void Manager::onGatherTimeout()
{
    if (!isInfoWanted())
        return;
    reportGatherFailure(tr("Version control information gathering timed out."));
}

void Manager::clearCaches()
{
    // The hashes are emptied before their objects are deleted, so a lookup during the deletion
    // finds no dying pointer. Models go before caches because they were constructed with a pointer
    // to one.
    const QHash<QString, ItemModel *> models = std::exchange(mItemModels, {});
    qDeleteAll(models);
    const QHash<QString, CommitMessageCache *> caches = std::exchange(mCommitMessageCaches, {});
    qDeleteAll(caches);
    mSystemTypes.clear();
}

void Manager::onPortalAboutToChange()
{
    // Until onPortalChanged brings a new registry, systemFor returns null, even for a path whose
    // type is still cached.
    mRegistry.reset();
}

void Manager::onPortalChanged(Portal *newPortal)
{
    mRegistry.reset(newPortal ? new SystemRegistry(newPortal) : nullptr);
    mInfoAction->setEnabled(true);
    KyrConfig *config = KyrConfig::instance();
    mInfoAction->setChecked(config && config->versionControlInformationEnabled());
    clearCaches();
}

void Manager::updateActionsEnabled(bool editingAllowed)
{
    mCommitAction->setEnabled(editingAllowed);
}

void Manager::commit()
{
    if (mCommitDialog)
        return;
    bool proceed = true;
    // Receivers answer through the pointer, which is read as soon as emit returns, so they must be
    // connected directly and not queued. With no receiver, proceed stays true.
    emit requestPromptSaveAllUnsavedChanges(&proceed);
    if (!proceed)
        return;
    mEntryPointPath.clear();
    emit requestLocalPathToEntryPointFile(&mEntryPointPath);
    if (mEntryPointPath.isEmpty()) {
        warningBox(mDialogParent, tr("Unable to Commit"), tr("The project directory is unknown."));
        return;
    }
    System *system = systemFor(mEntryPointPath);
    if (!system) {
        warningBox(mDialogParent, tr("Unable to Commit"),
                   tr("<p>The path <tt>%1</tt> does not appear to be tracked by a supported version control "
                      "system.</p>")
                       .arg(richTextOf(mEntryPointPath)));
        mEntryPointPath.clear();
        return;
    }
    // The pair holds a success flag and a text: the changes on success, the error output on
    // failure. An empty text means "no changes" only once the flag has been found true, so the
    // checks below must keep their order.
    const Maybe<BoolQStringQPair> status = system->status(directoryOfPath(mEntryPointPath));
    if (!status.isValid()) {
        mEntryPointPath.clear();
        return;
    }
    if (!status.value().first) {
        warningBox(mDialogParent, tr("Unable to Commit"),
                   tr("<p>Repository status request failed.</p><p>%1</p>").arg(richTextOf(status.value().second)));
        mEntryPointPath.clear();
        return;
    }
    if (status.value().second.isEmpty()) {
        warningBox(mDialogParent, tr("Unable to Commit"), tr("No changes found."));
        mEntryPointPath.clear();
        return;
    }
    // From here on mEntryPointPath stays set, because commit0 takes it from the member once the
    // user has answered.
    mCommitDialog = new CommitDialog(status.value().second, mDialogParent);
    mCommitDialog->setModal(true);
    connect(mCommitDialog.data(), &CommitDialog::userChoiceMade, this, &Manager::commit0);
    mCommitDialog->show();
}

void Manager::commit0()
{
    CommitDialog *dialog = mCommitDialog.data();
    if (!dialog)
        return;
    // Answered once: a rejection that follows a button (the dialog being
    // closed afterwards) must not commit again.
    disconnect(dialog, &CommitDialog::userChoiceMade, this, &Manager::commit0);
    mCommitDialog = nullptr;
    const QString entryPoint = std::exchange(mEntryPointPath, QString());
    if (dialog->choice() == CommitDialog::Commit) {
        const QString message = dialog->commitMessage();
        if (message.isEmpty()) {
            warningBox(mDialogParent, tr("Commit Cancelled"), tr("Cancelling commit due to empty commit message."));
        } else if (System *system = systemFor(entryPoint)) {
            const Maybe<BoolQStringQPair> result = system->commit(directoryOfPath(entryPoint), message);
            if (!result.isValid())
                warningBox(mDialogParent, tr("Commit Failed"), tr("Remote connection lost."));
            else if (!result.value().first)
                warningBox(mDialogParent, tr("Commit Failed"),
                           tr("<p>The commit command failed.</p><p>%1</p>").arg(richTextOf(result.value().second)));
        } else {
            // The caches or the portal changed while the dialog was open
            // and the path no longer resolves: it counts as not tracked.
            warningBox(mDialogParent, tr("Unable to Commit"),
                       tr("<p>The path <tt>%1</tt> does not appear to be tracked by a supported version control "
                          "system.</p>")
                           .arg(richTextOf(entryPoint)));
        }
    }
    dialog->hide();
    // This slot runs inside a signal of the dialog, so deletion waits for the event loop; a direct
    // delete would destroy the sender while it is still emitting.
    dialog->deleteLater();
}

} // namespace version_control

#include "moc_versioncontrolmanager.cpp"
