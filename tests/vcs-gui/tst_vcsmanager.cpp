// The gather jobs, the version-control manager and the commit conversation
// through the commit dialog, over the scripted version-control service.

#include "testmain.h"

#include "config/kyrconfig.h"
#include "gui/guiservices.h"
#include "gui/vcs/commitdialog.h"
#include "gui/vcs/commitmessagecache.h"
#include "gui/vcs/gatherjobs.h"
#include "gui/vcs/itemmodel.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "modalanswers.h"
#include "offlinetesting.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "remote/frontendlocalportal.h"
#include "scriptedvcsservice.h"
#include "testsupport.h"

#include <QAction>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>

using namespace TestSupport;
using version_control::CommitMessageCache;
using version_control::GatherCommitMessagesJob;
using version_control::GatherInfoJob;
using version_control::ItemModel;

namespace VcsManagerFixture {

// A fixed moment in UTC, so the revision dates built from it do not depend on the day or time zone
// of the run.
const QDateTime managerNoon(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);

// Runs the event loop several times, since handling one event may post another. Meant for checks
// that nothing happens, where there is no signal to wait for.
void settleManager()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// The next message box's title, its text and the text it shows; the box is
// closed with Ok.
struct BoxSeen
{
    QString title;
    // The raw text, markup and escapes included; shown holds what the user reads.
    QString text;
    QString shown;
    // Grows with each box recorded, so one BoxSeen can be used for several boxes in a row and
    // still tell how many came.
    int count = 0;
};

// Prepares for one box and returns at once, so it has to be called before the action that opens
// the box, and again for each further one. The handler keeps a reference to seen, which must
// therefore outlive the box.
void recordNextBox(BoxSeen &seen)
{
    whenModal<QMessageBox>([&seen](QMessageBox *box) {
        seen.title = box->windowTitle();
        seen.text = box->text();
        // The text format decides how the text is read: tags disappear from rich text but stay
        // visible in plain text.
        seen.shown = shownText(box->text(), box->textFormat());
        ++seen.count;
        box->accept();
    });
}

} // namespace VcsManagerFixture

using namespace VcsManagerFixture;

// The tests steer the service through the state behind ScriptedVcsImpl::state(): they put answers
// in before acting and read the recorded calls afterwards. That state is shared by the whole
// process, so init() and cleanup() renew it around each test.
class TestVcsManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void infoJobThatCannotGatherFailsOnce();
    void infoJobDropsALateAnswer();
    void messagesJobFillsTheCache();
    void noTimeoutSwitch_data();
    void noTimeoutSwitch();

    void untrackedPathsAreAskedOnce();
    void filesOfOneWorkingCopyShareMessages();
    void failureReportsUncheckAndFollowTheSwitch();

    void commitDialogAsksForAMessage();
    void commitThroughTheDialog();
    void commitRefusals_data();
    void commitRefusals();
    void unansweredCommitSaysSo();
    void cancelledCommitShowsNothing();

private:
    void startCommit(const QString &entryPoint);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<version_control::Manager> m_manager;
    // Read at the moment the manager asks for it, so a test can change the path without connecting
    // again.
    QString m_entryPoint;
};

void TestVcsManager::initTestCase()
{
    FrontendLocalPortal::install();
}

// The scripted service comes first, as its state is filled in here. The configuration files lie in
// the temporary home, so that has to exist before the configuration is made.
void TestVcsManager::init()
{
    ScriptedVcsImpl::install();
    m_home = std::make_unique<TemporaryHome>();
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.config"),
                                           m_home->path() + QStringLiteral("/user.config"));
    m_dir = std::make_unique<QTemporaryDir>();
    // Makes the temporary directory the working copy. The tests count on paths inside it being
    // tracked and paths elsewhere not.
    ScriptedVcsImpl::state().root = m_dir->path();
    m_window = std::make_unique<QWidget>();
    m_manager = std::make_unique<version_control::Manager>(Portal::activePortal(), nullptr, m_window.get());
    m_entryPoint = m_dir->filePath(QStringLiteral("src/main.c"));
    connect(m_manager.get(), &version_control::Manager::requestLocalPathToEntryPointFile, this,
            [this](QString *path) { *path = m_entryPoint; });
}

// Takes things down from the user to the used: the manager before its window, the configuration
// before the home that holds its files, and the scripted state last.
void TestVcsManager::cleanup()
{
    m_manager.reset();
    m_window.reset();
    m_config.reset();
    m_dir.reset();
    m_home.reset();
    ScriptedVcsImpl::reset();
}

// A job that may not gather has to report this through a single failure signal, without asking the
// service for the record and without a time-out following later.
void TestVcsManager::infoJobThatCannotGatherFailsOnce()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    state.canGather = false;
    CommitMessageCache cache;
    ItemModel model(&cache);
    version_control::SystemRegistry *registry = m_manager->systemRegistry();
    // Jobs delete themselves when they are done, so the tests hold them in a QPointer, which turns
    // null at that moment, and never delete them.
    QPointer<GatherInfoJob> job = new GatherInfoJob(&model, registry->createSystem(version_control::GitSystem),
                                                    m_dir->filePath(QStringLiteral("a.c")));
    QSignalSpy failure(job.data(), &version_control::GatherJobBase::failure);
    QSignalSpy timeout(job.data(), &version_control::GatherJobBase::timeout);
    job->start();
    // No wait here: the failure is emitted inside start(), which is why the spies are attached
    // before it.
    QCOMPARE(failure.count(), 1);
    QCOMPARE(failure.first().first().toString(),
             QStringLiteral("Version control information cannot be obtained for files with uncommitted changes using "
                            "this version control system."));
    // A timer still running could add a time-out to a job that has already failed.
    QVERIFY(!job->isTimerRunning());
    // The deletion is left to the event loop, so the job still exists right after start() and has
    // to be waited for.
    QTRY_VERIFY(!job);
    QVERIFY(state.gatherInfoCalls.isEmpty());
    QCOMPARE(timeout.count(), 0);

    // A proxy that reaches nobody: the connection-lost reason.
    QPointer<GatherInfoJob> lost = new GatherInfoJob(&model, nullptr, QStringLiteral("/x.c"));
    QSignalSpy lostFailure(lost.data(), &version_control::GatherJobBase::failure);
    // The null proxy is noticed inside start() as well, so this failure is also there on return.
    lost->start();
    QCOMPARE(lostFailure.count(), 1);
    QCOMPARE(lostFailure.first().first().toString(), QStringLiteral("Vedavo Devoze connection lost."));
}

// The model may be destroyed while the request is on its way, for instance when its file is
// closed. The job then has to end quietly instead of writing to the model or announcing success.
void TestVcsManager::infoJobDropsALateAnswer()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    const QString file = m_dir->filePath(QStringLiteral("a.c"));
    state.infos.insert(file, scriptedVcsInfo({QStringLiteral("A")}, {managerNoon}, {0}));
    // Keeps the answers back until releaseAnswers(), which opens the gap in which the model is
    // destroyed.
    state.holdAnswers = true;
    CommitMessageCache cache;
    auto model = std::make_unique<ItemModel>(&cache);
    QPointer<GatherInfoJob> job = new GatherInfoJob(
        model.get(), m_manager->systemRegistry()->createSystem(version_control::GitSystem), file);
    QSignalSpy success(job.data(), &GatherInfoJob::success);
    job->start();
    // The request has already gone out when start() returns; the model is destroyed after that and
    // before the answer.
    QCOMPARE(state.gatherInfoCalls, QStringList{file});
    model.reset();
    state.releaseAnswers();
    QTRY_VERIFY(!job);
    QCOMPARE(success.count(), 0);

    // Answered in time, the record reaches the model.
    ItemModel kept(&cache);
    QPointer<GatherInfoJob> second =
        new GatherInfoJob(&kept, m_manager->systemRegistry()->createSystem(version_control::GitSystem), file);
    // The second job differs in that its model is still alive when the answer is released.
    QSignalSpy done(second.data(), &GatherInfoJob::success);
    second->start();
    state.releaseAnswers();
    QVERIFY(waitForSignals(done));
    // The success signal names the file the record belongs to.
    QCOMPARE(done.first().first().toString(), file);
    QVERIFY(kept.hasInfo());
    QTRY_VERIFY(!second);
}

// Answers are merged into the cache: A is overwritten by the newer text, B was not asked for and
// stays, and Z, for which the service has no message, gets no entry.
void TestVcsManager::messagesJobFillsTheCache()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    state.messages.insert(QStringLiteral("A"), QStringLiteral("new A"));
    CommitMessageCache cache;
    cache.messages.insert(QStringLiteral("A"), QStringLiteral("old A"));
    cache.messages.insert(QStringLiteral("B"), QStringLiteral("B"));
    QPointer<GatherCommitMessagesJob> job = new GatherCommitMessagesJob(
        {QStringLiteral("A"), QStringLiteral("Z")}, m_dir->path(), &cache,
        m_manager->systemRegistry()->createSystem(version_control::GitSystem));
    // Twice the 30000 milliseconds of the info job.
    QCOMPARE(job->timeoutMilliseconds(), 60000);
    job->start();
    // The end of the job shows that the answer has been dealt with, so the cache can be checked
    // next.
    QTRY_VERIFY(!job);
    QCOMPARE(state.gatherMessagesCalls.first(), (QStringList{QStringLiteral("A"), QStringLiteral("Z")}));
    QCOMPARE(cache.messages.value(QStringLiteral("A")), QStringLiteral("new A"));
    // Still A and B; an entry for Z, even an empty one, would make it 3.
    QCOMPARE(cache.messages.size(), 2);

    // A cache cleared while the answer travels is not written.
    state.holdAnswers = true;
    auto gone = std::make_unique<CommitMessageCache>();
    QPointer<GatherCommitMessagesJob> late = new GatherCommitMessagesJob(
        {QStringLiteral("A")}, m_dir->path(), gone.get(),
        m_manager->systemRegistry()->createSystem(version_control::GitSystem));
    QSignalSpy failure(late.data(), &version_control::GatherJobBase::failure);
    late->start();
    // The job was given a plain pointer to the cache, so it has to notice that the cache is gone
    // before it writes the answer.
    gone.reset();
    state.releaseAnswers();
    QTRY_VERIFY(!late);
    // Losing the cache is not an error: the job ends without a report.
    QCOMPARE(failure.count(), 0);
}

// The variable switches the time-out off unless it is unset, "off" or "0". The column timed tells
// whether the timer is expected to run.
void TestVcsManager::noTimeoutSwitch_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("timed");
    QTest::newRow("unset") << QByteArray() << true;
    QTest::newRow("off") << QByteArray("off") << true;
    QTest::newRow("0") << QByteArray("0") << true;
    QTest::newRow("1") << QByteArray("1") << false;
    QTest::newRow("yes") << QByteArray("yes") << false;
}

void TestVcsManager::noTimeoutSwitch()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, timed);
    // The null case needs its own branch: constData() of a null QByteArray points to an empty
    // string, which would set the variable to nothing instead of leaving it unset.
    ScopedEnv kyr("KYR_NO_TIMEOUT", value.isNull() ? nullptr : value.constData());
    // The two other variables are cleared so that values from the surrounding environment cannot
    // influence the rows.
    ScopedEnv orq("ORQ_NO_TIMEOUT", nullptr);
    ScopedEnv morvane("MORVANE_NO_TIMEOUT", nullptr);
    // An answer would end the job; held back, it leaves the timer as the thing to look at.
    ScriptedVcsImpl::state().holdAnswers = true;
    CommitMessageCache cache;
    ItemModel model(&cache);
    QPointer<GatherInfoJob> job = new GatherInfoJob(
        &model, m_manager->systemRegistry()->createSystem(version_control::GitSystem), QStringLiteral("/a.c"));
    // The switch does not change the length of the time-out, just whether the timer is started.
    QCOMPARE(job->timeoutMilliseconds(), 30000);
    job->start();
    QCOMPARE(job->isTimerRunning(), timed);
    // Attaching the spy after start() loses nothing, as a timer cannot fire before the event loop
    // runs.
    QSignalSpy timeout(job.data(), &version_control::GatherJobBase::timeout);
    // The time-out ends the job once, with its proxy.
    QMetaObject::invokeMethod(job.data(), "onTimeout");
    // The slot runs directly, so the signal is counted at once, and the rows without a timer go
    // through the same ending.
    QCOMPARE(timeout.count(), 1);
    QTRY_VERIFY(!job);
}

// Whether a path is tracked is asked of the far side, so the manager remembers the answer,
// including a negative one. The test counts the questions to tell remembered answers from new
// ones.
void TestVcsManager::untrackedPathsAreAskedOnce()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    const QString outside = m_home->path() + QStringLiteral("/x.c");
    QCOMPARE(m_manager->systemTypeFor(outside), version_control::NoSystem);
    // Taken after the first question, so that what follows is measured against it.
    const int asked = state.isPathTrackedCalls;
    QCOMPARE(m_manager->systemTypeFor(outside), version_control::NoSystem);
    // There is no model for an untracked path, and finding that out uses the remembered answer
    // too.
    QVERIFY(!m_manager->itemModel(outside));
    QCOMPARE(state.isPathTrackedCalls, asked);
    QCOMPARE(m_manager->systemTypeFor(m_entryPoint), version_control::GitSystem);
    // Forgets the answers for both paths.
    m_manager->clearCaches();
    QCOMPARE(m_manager->systemTypeFor(outside), version_control::NoSystem);
    // One question for m_entryPoint and one for the outside path, asked again after the clearing.
    // Without the clearing it would be asked + 1.
    QCOMPARE(state.isPathTrackedCalls, asked + 2);

    // Between two portals nothing is tracked and nothing is remembered.
    m_manager->onPortalAboutToChange();
    // The registry belongs to the portal, so it has to go before the portal does; callers must
    // expect null in between.
    QVERIFY(!m_manager->systemRegistry());
    QCOMPARE(m_manager->systemTypeFor(m_entryPoint), version_control::NoSystem);
    QVERIFY(!m_manager->itemModel(m_entryPoint));
    // A request in this gap has no portal to go to and simply has to return.
    m_manager->requestInfoAndCommitMessages(m_entryPoint);
    m_manager->onPortalChanged(Portal::activePortal());
    // This would still be NoSystem if the answer given in the gap had been remembered.
    QCOMPARE(m_manager->systemTypeFor(m_entryPoint), version_control::GitSystem);

    // Without a file to work on, committing is disabled, while the annotation switch stays
    // available.
    m_manager->updateActionsEnabled(false);
    QVERIFY(!m_manager->commitAction()->isEnabled());
    QVERIFY(m_manager->infoAction()->isEnabled());
    QCOMPARE(m_manager->viewMenuActions(), QList<QAction *>{m_manager->infoAction()});
    QCOMPARE(m_manager->fileMenuActions(), QList<QAction *>{m_manager->commitAction()});
    QCOMPARE(m_manager->commitAction()->text(), QStringLiteral("Co&mmit..."));
}

// Messages are kept per working copy rather than per file, so a revision known from one file is
// not asked for again by another. The messages that come with the record count as known as well,
// which leaves just the rest to be requested.
void TestVcsManager::filesOfOneWorkingCopyShareMessages()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    const QString first = m_dir->filePath(QStringLiteral("a.c"));
    const QString second = m_dir->filePath(QStringLiteral("b.c"));
    // a.c: A (oldest), B (newest: its message comes with the record).
    version_control::Info a = scriptedVcsInfo({QStringLiteral("A"), QStringLiteral("B")}, {managerNoon, managerNoon.addDays(1)}, {0, 1});
    // The record carries two messages. As a.c has two revisions, nothing remains to be asked for
    // it.
    a.newestCommitMessage = QStringLiteral("B");
    a.secondNewestCommitMessage = QStringLiteral("A");
    // b.c: A, E, D, C; C and D come with the record, A is known from a.c.
    version_control::Info b = scriptedVcsInfo(
        {QStringLiteral("A"), QStringLiteral("E"), QStringLiteral("D"), QStringLiteral("C")},
        {managerNoon, managerNoon.addDays(-5), managerNoon.addDays(2), managerNoon.addDays(3)}, {0, 1, 2, 3});
    // By date the order is C (+3 days), D (+2), A (0), E (-5), so C and D are the two newest
    // although they stand last in the list.
    b.newestCommitMessage = QStringLiteral("C");
    b.secondNewestCommitMessage = QStringLiteral("D");
    state.infos.insert(first, a);
    state.infos.insert(second, b);
    // Messages asked for separately read "message A", those carried by a record just "A". The text
    // thus tells which way a message came.
    for (const char *revision : {"A", "B", "C", "D", "E"})
        state.messages.insert(QLatin1String(revision), QStringLiteral("message %1").arg(QLatin1String(revision)));

    m_manager->requestInfoAndCommitMessages(first);
    // The model may not exist at first, so its existence is tested before hasInfo() in each round
    // of the wait.
    QTRY_VERIFY(m_manager->existingItemModel(first) && m_manager->existingItemModel(first)->hasInfo());
    QCOMPARE(state.gatherMessagesCalls.size(), 0); // A and B came with the record
    m_manager->requestInfoAndCommitMessages(second);
    QTRY_COMPARE(state.gatherMessagesCalls.size(), 1);
    // C and D came with the record and A is in the shared messages from a.c, which leaves E.
    QCOMPARE(state.gatherMessagesCalls.first(), QStringList{QStringLiteral("E")});
    ItemModel *model = m_manager->existingItemModel(second);
    QTRY_COMPARE(model->commitMessageOfLine(2), QStringLiteral("message E"));
    // Without the prefix, so this is the text from the record of a.c and not a separate answer.
    QCOMPARE(model->commitMessageOfLine(1), QStringLiteral("A"));

    // Once the record is there, a second request only asks for the root.
    const int roots = state.rootCalls;
    m_manager->requestInfoAndCommitMessages(second);
    // One call for each of the two files so far; the repeated request adds none.
    QCOMPARE(state.gatherInfoCalls.size(), 2);
    QCOMPARE(state.rootCalls, roots + 1);
    QCOMPARE(state.gatherMessagesCalls.size(), 1);
}

// A failure shows a box, emits gatherFailed and unchecks the action, which keeps one broken
// working copy from raising a box for each file. While the action is unchecked, failures stay
// silent. The stored setting is left alone, so the next portal starts with the user's choice.
void TestVcsManager::failureReportsUncheckAndFollowTheSwitch()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    const QString file = m_dir->filePath(QStringLiteral("a.c"));
    state.infoFailure = QStringLiteral("'git blame' failed.");
    QSignalSpy failed(m_manager.get(), &version_control::Manager::gatherFailed);
    QSignalSpy enable(m_manager.get(), &version_control::Manager::enableAnnotation);

    // Unchecked: nothing is reported.
    m_manager->requestInfoAndCommitMessages(file);
    // A silent failure gives no signal to wait for, so the events are run through before the count
    // is checked.
    settleManager();
    QCOMPARE(failed.count(), 0);

    m_config->setVersionControlInformationEnabled(true);
    // The manager reads the stored setting when a portal arrives and checks the action
    // accordingly.
    m_manager->onPortalChanged(Portal::activePortal());
    QVERIFY(m_manager->isAnnotationEnabled());
    // Drops the signals from switching on, so that the last one seen below comes from the failure.
    enable.clear();
    BoxSeen seen;
    recordNextBox(seen);
    m_manager->requestInfoAndCommitMessages(file);
    QVERIFY(waitForSignals(failed));
    QCOMPARE(seen.count, 1);
    // The reason from the service, "'git blame' failed.", is left out unless the debug variable
    // used further down is set. The trailing space stands before the place of the reason.
    QCOMPARE(seen.shown, QStringLiteral("Version control information gathering failed. "));
    QCOMPARE(failed.first().first().toString(), seen.shown);
    QVERIFY(!m_manager->infoAction()->isChecked());
    QCOMPARE(enable.last().first().toBool(), false);
    // Unchecking after a failure must not be saved as if the user had switched the annotation off.
    QVERIFY(m_config->versionControlInformationEnabled());
    // The next portal restores the stored setting.
    m_manager->onPortalChanged(Portal::activePortal());
    QVERIFY(m_manager->infoAction()->isChecked());

    {
        ScopedEnv debug("KYR_DEBUG_VERSION_CONTROL_INFORMATION", "1");
        recordNextBox(seen);
        // Called directly, as the job's signal would do. The action is checked again at this
        // point, so the failure is reported.
        m_manager->onGatherFailed(QStringLiteral("Remote connection lost."));
        QCOMPARE(seen.shown, QStringLiteral("Version control information gathering failed. Remote connection lost."));
        // The far side's reason is shown as written, never as markup.
        const QString reason = QStringLiteral("fatal: <b>no</b> such path 'a&b.c' in \"HEAD\"\nhint: <i>check</i>");
        // The failure before has unchecked the action; without this line the next one would be
        // silent and the recorded box would never come.
        m_manager->infoAction()->setChecked(true);
        recordNextBox(seen);
        m_manager->onGatherFailed(reason);
        QCOMPARE(seen.shown, QStringLiteral("Version control information gathering failed. ") + reason);
        QCOMPARE(failed.last().first().toString(), seen.shown);
        m_manager->infoAction()->setChecked(true);
        recordNextBox(seen);
        // A time-out takes the same path as a failure, with a box and the signal but no reason.
        m_manager->onGatherTimeout();
        QCOMPARE(seen.shown, QStringLiteral("Version control information gathering timed out."));
    }
    // One failure from the service, two reasons passed in by hand and one time-out. The failure at
    // the start, while unchecked, counts in neither number.
    QCOMPARE(seen.count, 4);
    QCOMPARE(failed.count(), 4);
}

// Uses the dialog by itself, without a manager. It reports a choice through userChoiceMade and
// leaves it to the receiver to act on it.
void TestVcsManager::commitDialogAsksForAMessage()
{
    CommitDialog dialog(QStringLiteral("M <b>a.c</b>\nA b.c"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Commit Changes"));
    QCOMPARE(dialog.size(), QSize(400, 300));
    // The status list is shown as the program wrote it.
    QCOMPARE(dialog.statusTextBrowser()->toPlainText(), QStringLiteral("M <b>a.c</b>\nA b.c"));
    QVERIFY(!dialog.commitButton()->isEnabled());
    QVERIFY(dialog.commitButton()->isDefault());
    // Cancel is the initial value, so a dialog in which nothing was chosen never reads as a
    // commit.
    QCOMPARE(dialog.choice(), int(CommitDialog::Cancel));
    QSignalSpy chosen(&dialog, &CommitDialog::userChoiceMade);
    dialog.commitMessageTextEdit()->setPlainText(QStringLiteral("  \n"));
    // Blank text is enough to enable the button: it looks at whether there is text, not at what
    // the text says.
    QVERIFY(dialog.commitButton()->isEnabled());
    dialog.commitMessageTextEdit()->clear();
    QVERIFY(!dialog.commitButton()->isEnabled());
    dialog.commitMessageTextEdit()->setPlainText(QStringLiteral("  fix it \n"));
    // click() does nothing on a disabled button, so the message has to be set before.
    dialog.commitButton()->click();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(dialog.choice(), int(CommitDialog::Commit));
    // The message is handed on untrimmed, with its leading spaces and final newline.
    QCOMPARE(dialog.commitMessage(), QStringLiteral("  fix it \n"));
    dialog.cancelButton()->click();
    QCOMPARE(dialog.choice(), int(CommitDialog::Cancel));
    // Shown first, so that Escape reaches an open dialog.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // One signal each for the Commit button, the Cancel button and Escape.
    QCOMPARE(chosen.count(), 3);
    QCOMPARE(dialog.choice(), int(CommitDialog::Cancel));
}

// Sets the path the manager will be given and triggers the commit. The manager asks for the path
// during trigger(), so it must be set first. If no refusal comes up, the dialog is open on return.
void TestVcsManager::startCommit(const QString &entryPoint)
{
    m_entryPoint = entryPoint;
    m_manager->commitAction()->trigger();
}

// The order of a commit is: offer to save changed files, ask for the status, open the dialog, send
// the message. The second half checks that a refusal in the first step stops the rest.
void TestVcsManager::commitThroughTheDialog()
{
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    // The flag tells whether the request worked, and the text is the list of changes. True with an
    // empty text means that there is nothing to commit.
    state.statusAnswer = BoolQStringQPair(true, QStringLiteral("M src/main.c"));
    bool asked = false;
    // Copies the flag instead of setting it: asked turns true only if the signal is emitted with
    // the flag already true. A receiver therefore has to clear it to stop the commit.
    connect(m_manager.get(), &version_control::Manager::requestPromptSaveAllUnsavedChanges, this,
            [&asked](bool *proceed) { asked = *proceed; });
    startCommit(m_entryPoint);
    QVERIFY(asked);
    // The status is asked for the directory of the entry point, not for the file or the root of
    // the working copy.
    QCOMPARE(state.statusCalls, QStringList{m_dir->filePath(QStringLiteral("src"))});
    QPointer<CommitDialog> dialog = m_manager->commitDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), m_window.get());
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->statusTextBrowser()->toPlainText(), QStringLiteral("M src/main.c"));
    dialog->commitMessageTextEdit()->setPlainText(QStringLiteral("Fix the solver\n"));
    dialog->commitButton()->click();
    // The commit reaches the service inside click(), so it can be checked without a wait.
    QCOMPARE(state.commits.size(), 1);
    QCOMPARE(state.commits.first().first, m_dir->filePath(QStringLiteral("src")));
    QCOMPARE(state.commits.first().second, QStringLiteral("Fix the solver\n"));
    // The manager lets go of the dialog at once, while the object itself is deleted later by the
    // event loop, which the next line waits for.
    QVERIFY(!m_manager->commitDialog());
    QTRY_VERIFY(!dialog);

    // The user cancels saving: nothing is asked.
    disconnect(m_manager.get(), &version_control::Manager::requestPromptSaveAllUnsavedChanges, this, nullptr);
    connect(m_manager.get(), &version_control::Manager::requestPromptSaveAllUnsavedChanges, this,
            [](bool *proceed) { *proceed = false; });
    startCommit(m_entryPoint);
    // Still the one call from the first commit.
    QCOMPARE(state.statusCalls.size(), 1);
    QVERIFY(!m_manager->commitDialog());
}

// The rows follow the course of a commit, each stopping one step later: no path, untracked path,
// failed status, no changes, empty message, failed commit. The text column holds the raw text of
// the box, so markup and escapes are compared literally.
void TestVcsManager::commitRefusals_data()
{
    QTest::addColumn<QString>("entryPoint");
    QTest::addColumn<bool>("statusOk");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("commitOutput");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString main = QStringLiteral("src/main.c");
    QTest::newRow("no project") << QString() << true << QString() << QString() << QString() << "Unable to Commit"
                                << "The project directory is unknown.";
    // The path contains a tag, which has to be escaped before it goes into the markup of the
    // message.
    QTest::newRow("untracked") << "/elsewhere/<b>x.c" << true << QString() << QString() << QString()
                               << "Unable to Commit"
                               << "<p>The path <tt>/elsewhere/&lt;b&gt;x.c</tt> does not appear to be tracked by a "
                                  "supported version control system.</p>";
    // The line break in the answer becomes a br element, as rich text would otherwise join the two
    // lines.
    QTest::newRow("status failed") << main << false << "fatal: <not a repo>\nsecond" << QString() << QString()
                                   << "Unable to Commit"
                                   << "<p>Repository status request failed.</p><p>fatal: &lt;not a repo&gt;<br/>"
                                      "second</p>";
    QTest::newRow("no changes") << main << true << QString() << QString() << QString() << "Unable to Commit"
                                << "No changes found.";
    // The status lists a change, so the dialog opens and the refusal comes from the missing
    // message.
    QTest::newRow("empty message") << main << true << "M main.c" << QString() << QString() << "Commit Cancelled"
                                   << "Cancelling commit due to empty commit message.";
    QTest::newRow("commit failed") << main << true << "M main.c" << "msg" << "error: <hook> & co"
                                   << "Commit Failed"
                                   << "<p>The commit command failed.</p><p>error: &lt;hook&gt; &amp; co</p>";
}

// Runs one row through the steps and expects a single box and no dialog left behind.
void TestVcsManager::commitRefusals()
{
    QFETCH(QString, entryPoint);
    QFETCH(bool, statusOk);
    QFETCH(QString, statusText);
    QFETCH(QString, message);
    QFETCH(QString, commitOutput);
    QFETCH(QString, title);
    QFETCH(QString, text);
    ScriptedVcsState &state = ScriptedVcsImpl::state();
    state.statusAnswer = BoolQStringQPair(statusOk, statusText);
    // The commit succeeds when no output is given: an empty text makes (true, ""), the last row
    // makes (false, "error: <hook> & co").
    state.commitAnswer = BoolQStringQPair(commitOutput.isEmpty(), commitOutput);
    BoxSeen seen;
    // Prepared before the commit starts, because the first four rows raise their box without a
    // dialog in between.
    recordNextBox(seen);
    // QTemporaryDir::filePath() accepts relative names and returns an empty string for absolute
    // ones, so absolute paths are passed on unchanged. An empty path also has to stay empty, as it
    // stands for the unknown project.
    startCommit(entryPoint.isEmpty() || entryPoint.startsWith(QLatin1Char('/')) ? entryPoint
                                                                               : m_dir->filePath(entryPoint));
    // The first four rows are refused before this point and have no dialog.
    if (CommitDialog *dialog = m_manager->commitDialog()) {
        dialog->commitMessageTextEdit()->setPlainText(message);
        // The dialog offers Commit only for a message; the manager still
        // refuses an empty one.
        QMetaObject::invokeMethod(dialog, "onCommitButtonClicked");
    }
    QTRY_COMPARE(seen.count, 1);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, text);
    // The row with a message reaches the service and is recorded even though the commit fails; an
    // empty message never gets that far.
    QCOMPARE(state.commits.size(), message.isEmpty() ? 0 : 1);
    QVERIFY(!m_manager->commitDialog());
}

// The dialog can stay open for a long time, and the connection may be lost meanwhile. The manager
// has to notice this when the user commits and say so, instead of waiting for an answer.
void TestVcsManager::unansweredCommitSaysSo()
{
    // A portal of the manager's own, gone while the user writes the message.
    auto *portal = new FrontendLocalPortal;
    // A separate manager and portal are used, so deleting the portal leaves the shared one and
    // m_manager intact.
    version_control::Manager manager(portal, nullptr, m_window.get());
    connect(&manager, &version_control::Manager::requestLocalPathToEntryPointFile, this,
            [this](QString *path) { *path = m_entryPoint; });
    ScriptedVcsImpl::state().statusAnswer = BoolQStringQPair(true, QStringLiteral("M main.c"));
    // The portal is still alive here, so the status is answered and the dialog opens.
    manager.commitAction()->trigger();
    QPointer<CommitDialog> dialog = manager.commitDialog();
    QVERIFY(dialog);
    // From here on the manager outlives its portal and must not reach for it through the pointer
    // it was given.
    delete portal;
    dialog->commitMessageTextEdit()->setPlainText(QStringLiteral("msg"));
    BoxSeen seen;
    recordNextBox(seen);
    dialog->commitButton()->click();
    QTRY_COMPARE(seen.count, 1);
    QCOMPARE(seen.title, QStringLiteral("Commit Failed"));
    QCOMPARE(seen.text, QStringLiteral("Remote connection lost."));
    // The message was not handed to the service, so no commit was made behind the error.
    QVERIFY(ScriptedVcsImpl::state().commits.isEmpty());
}

// Cancelling is the user's own choice and ends the conversation without a commit. The manager has
// to forget the dialog at once, or it would block the next commit.
void TestVcsManager::cancelledCommitShowsNothing()
{
    ScriptedVcsImpl::state().statusAnswer = BoolQStringQPair(true, QStringLiteral("M main.c"));
    startCommit(m_entryPoint);
    QPointer<CommitDialog> dialog = m_manager->commitDialog();
    QVERIFY(dialog);
    dialog->commitMessageTextEdit()->setPlainText(QStringLiteral("msg"));
    // Closes the dialog the way Escape does; the Cancel button is tried at the end.
    dialog->reject();
    // Checked without a wait, while the deletion of the old dialog is still pending.
    QVERIFY(!m_manager->commitDialog());
    QTRY_VERIFY(!dialog);
    QVERIFY(ScriptedVcsImpl::state().commits.isEmpty());
    // A new commit can start at once.
    startCommit(m_entryPoint);
    QVERIFY(m_manager->commitDialog());
    m_manager->commitDialog()->cancelButton()->click();
    QVERIFY(!m_manager->commitDialog());
}

CORVETH_TEST_MAIN(TestVcsManager)
CORVETH_TEST_SERVICES(TestVcsManager, registerPortalServices(); registerGuiServices();)
#include "tst_vcsmanager.moc"
