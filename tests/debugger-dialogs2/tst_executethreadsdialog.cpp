// Threads stepped together: each thread of the process runs in turn, a
// thread that keeps the others waiting is paused and tried after them, and
// the dialog shows itself only once the waiting has gone on too long. The
// backend here answers from recorded replies, holding back the answers of
// the threads a case names as slow.

#include "dockfixture.h"
#include "modelsession.h"
#include "threadsbackend.h"

#include "debugger/gui/breakpoints/values/simplebreakpoint.h"
#include "debugger/gui/control/executethreadsdialog.h"
#include "gui/readonlyselectionmodel.h"
#include "protocol/replies/responsefactory.h"
#include "testmain.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

using ThreadsBackendFixtures::filled;

QStringList rowTexts(QTreeWidget *tree)
{
    QStringList rows;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        rows << tree->topLevelItem(row)->text(0) + QLatin1Char('=') + tree->topLevelItem(row)->text(1);
    return rows;
}

// Notes whether the dialog was ever shown, and its rows as they were when
// it went.
class Watch : public QObject
{
public:
    explicit Watch(ExecuteThreadsDialog *dialog) : m_dialog(dialog) { dialog->installEventFilter(this); }
    bool shown = false;
    QStringList lastRows;
    QPointer<ExecuteThreadsDialog> m_dialog;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            shown = true;
        if (event->type() == QEvent::Hide || event->type() == QEvent::DeferredDelete)
            lastRows = rowTexts(m_dialog->threadTree());
        return false;
    }
};

} // namespace

class TestExecuteThreadsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void threadsStepOneAfterTheOther();
    void aSlowThreadIsTriedLater();
    void aThreadThatNeverFinishesShowsTheDialog();
    void runToLineGoesOnOnlyAtItsBreakpoint_data();
    void runToLineGoesOnOnlyAtItsBreakpoint();
    void aOneThreadPlayRunsTheThreadsItFinds();
    // Last: the main window it needs stays behind for the process.
    void skipAllRestoresTheProcess();

private:
    ExecuteThreadsDialog *start(int operation, SimpleBreakpoint *breakpoint = nullptr)
    {
        auto *dialog = new ExecuteThreadsDialog(nullptr, vprocessAt(0), operation, breakpoint);
        dialog->setStepType(1);
        return dialog;
    }

    std::unique_ptr<ModelSession> m_session;
    std::unique_ptr<ThreadsBackend> m_backend;
};

void TestExecuteThreadsDialog::init()
{
    m_session = std::make_unique<ModelSession>(1, true);
    VProcess::receiveResponse(ResponseFactory::createResponse(filled(QStringLiteral("threads-two.xml"), 1, "0")));
    QCOMPARE(vprocessAt(0)->threadCount(), 2);
    m_backend = std::make_unique<ThreadsBackend>(m_session->far);
}

void TestExecuteThreadsDialog::cleanup()
{
    if (ExecuteThreadsDialog *running = ExecuteThreadsDialog::runningDialog())
        delete running;
    m_backend.reset();
    m_session.reset();
}

void TestExecuteThreadsDialog::threadsStepOneAfterTheOther()
{
    ExecuteThreadsDialog *dialog = start(2);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Stepping threads"));
    // Thread 1 runs first, on the first of two rows, which cannot be chosen.
    QCOMPARE(dialog->threadTree()->currentItem()->text(0), QStringLiteral("Thread 1"));
    QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("mTryLaterButton"))->isEnabled());
    QVERIFY(dialog->threadTree()->readOnlySelectionModel()->isReadOnly());
    Watch watch(dialog);
    QTRY_VERIFY(!ExecuteThreadsDialog::runningDialog());
    QCOMPARE(m_backend->runs, (QList<int>{1, 2}));
    QVERIFY(!watch.shown);
    QCOMPARE(watch.lastRows, (QStringList{"Thread 1=done", "Thread 4=done"}));
    // The threads ran in thread mode 1; each stepped over from its own depth.
    const QStringList names = m_session->sentNames();
    QCOMPARE(names.first(), QStringLiteral("thread mode"));
    QVERIFY(m_session->describe(m_session->far->sent.first().text).endsWith(QLatin1String("mode=1")));
    for (const SentText &sent : m_session->far->sent)
        if (sent.name == QLatin1String("step over"))
            QVERIFY2(ModelSession::describe(sent.text).contains(QLatin1String("depth=1")),
                     qPrintable(ModelSession::describe(sent.text)));
}

void TestExecuteThreadsDialog::aSlowThreadIsTriedLater()
{
    // Thread 1 does not finish its first step while the other waits: it is
    // paused, the other steps, then thread 1 again, without the dialog.
    m_backend->slowRuns = {{1, 1}};
    ExecuteThreadsDialog *dialog = start(2);
    Watch watch(dialog);
    QTRY_VERIFY(!ExecuteThreadsDialog::runningDialog());
    QCOMPARE(m_backend->runs, (QList<int>{1, 2, 1}));
    QCOMPARE(m_session->sentNames().count(QStringLiteral("pause")), 1);
    QVERIFY(!watch.shown);
    // The deferred thread's row went to the end.
    QCOMPARE(watch.lastRows, (QStringList{"Thread 4=done", "Thread 1=done"}));
}

void TestExecuteThreadsDialog::aThreadThatNeverFinishesShowsTheDialog()
{
    // Tried later once, thread 1 then runs last and never answers: after ten
    // more ticks of the retry clock the dialog shows, naming it.
    m_backend->slowRuns = {{1, 1}, {1, 2}};
    QPointer<ExecuteThreadsDialog> dialog = start(2);
    Watch watch(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(watch.shown, 10000);
    QCOMPARE(m_backend->runs, (QList<int>{1, 2, 1}));
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("mVerboseLabel"));
    QVERIFY(label->text().contains(QLatin1String("waiting for thread 1 to finish")));
    QCOMPARE(rowTexts(dialog->threadTree()), (QStringList{"Thread 4=done", "Thread 1=playing"}));
    // Nothing waits behind the last row.
    QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("mTryLaterButton"))->isEnabled());

    // Skip All ends it; nothing more runs.
    const int sent = m_session->far->sent.size();
    dialog->findChild<QPushButton *>(QStringLiteral("mSkipAllButton"))->click();
    QTRY_VERIFY(!dialog);
    QVERIFY(!ExecuteThreadsDialog::runningDialog());
    for (int i = sent; i < m_session->far->sent.size(); ++i)
        QVERIFY(m_session->far->sent.at(i).name != QLatin1String("step over"));
}

void TestExecuteThreadsDialog::runToLineGoesOnOnlyAtItsBreakpoint_data()
{
    QTest::addColumn<int>("breakpointId");
    QTest::addColumn<QList<int>>("runs");
    // stop-at-breakpoint.xml stops at breakpoint 1.
    QTest::newRow("its own breakpoint") << 1 << QList<int>{1, 2};
    QTest::newRow("another breakpoint") << 7 << QList<int>{1};
}

void TestExecuteThreadsDialog::runToLineGoesOnOnlyAtItsBreakpoint()
{
    QFETCH(int, breakpointId);
    QFETCH(QList<int>, runs);
    m_backend->stopFixture = QStringLiteral("stop-at-breakpoint.xml");
    SimpleBreakpoint breakpoint;
    breakpoint.setId(breakpointId);
    ExecuteThreadsDialog *dialog = start(0, &breakpoint);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Playing threads"));
    QSignalSpy rejected(dialog, &QDialog::rejected);
    QSignalSpy accepted(dialog, &QDialog::accepted);
    QTRY_VERIFY(!ExecuteThreadsDialog::runningDialog());
    QCOMPARE(m_backend->runs, runs);
    QCOMPARE(accepted.count(), runs.size() == 2 ? 1 : 0);
    QCOMPARE(rejected.count(), runs.size() == 2 ? 0 : 1);
}

void TestExecuteThreadsDialog::aOneThreadPlayRunsTheThreadsItFinds()
{
    // One thread plays as the whole process; the threads list that follows
    // shows a second one, which then plays on its own, while the current
    // one is done without running again.
    VProcess::receiveResponse(ResponseFactory::createResponse(filled(QStringLiteral("threads-one.xml"), 1, "0")));
    QCOMPARE(vprocessAt(0)->threadCount(), 1);
    m_session->far->sent.clear();
    ExecuteThreadsDialog *dialog = start(0);
    Watch watch(dialog);
    QTRY_VERIFY(!ExecuteThreadsDialog::runningDialog());
    QCOMPARE(m_session->sentNames(), (QStringList{"thread mode", "play", "get threads", "thread mode", "set thread",
                                                  "play", "get threads"}));
    QCOMPARE(ModelSession::describe(m_session->far->sent.at(0).text), QStringLiteral("thread mode debugger 0 -: mode=0"));
    QCOMPARE(ModelSession::describe(m_session->far->sent.at(3).text), QStringLiteral("thread mode debugger 0 -: mode=1"));
    QCOMPARE(ModelSession::describe(m_session->far->sent.at(4).text),
             QStringLiteral("set thread debugger 0 -: thread id=2"));
    QCOMPARE(m_backend->runs, (QList<int>{1, 2}));
    QCOMPARE(watch.lastRows, (QStringList{"Thread 1=done", "Thread 4=done"}));
}

void TestExecuteThreadsDialog::skipAllRestoresTheProcess()
{
    // Within a session the dialog hands the process back as it found it:
    // thread mode 0, paused, the first current thread current again, and
    // the last stop reported as any stop is.
    m_backend.reset();
    m_session.reset();
    ControlWorld world;
    world.gui->setActive(true);
    init();
    m_backend->slowRuns = {{2, 1}};
    QPointer<ExecuteThreadsDialog> dialog = start(2);
    QTRY_COMPARE(m_backend->runs, (QList<int>{1, 2}));
    QVERIFY(vprocessAt(0)->isRunning());
    const int sent = m_session->far->sent.size();
    dialog->findChild<QPushButton *>(QStringLiteral("mSkipAllButton"))->click();
    QTRY_VERIFY(!dialog);
    QStringList after;
    for (int i = sent; i < m_session->far->sent.size(); ++i)
        after << ModelSession::describe(m_session->far->sent.at(i).text);
    // ...and the request still running is cancelled.
    QCOMPARE(after.size(), 4);
    QCOMPARE(after.mid(0, 3), (QStringList{"thread mode debugger 0 -: mode=0", "pause debugger 0 -: ",
                                           "set thread debugger 0 -: thread id=1"}));
    QVERIFY2(after.at(3).startsWith(QLatin1String("cancel debugger 0 -: uid=")), qPrintable(after.at(3)));
    QVERIFY(!vprocessAt(0)->isRunning());
    m_backend.reset();
    m_session.reset();
}

CORVETH_TEST_MAIN(TestExecuteThreadsDialog)
#include "tst_executethreadsdialog.moc"
