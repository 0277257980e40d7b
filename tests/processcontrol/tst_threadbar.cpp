// The thread bar and its dock over the scripted launch side: which threads
// it shows and how it labels, colours and explains them, the filter menu,
// the choice of a thread, the view mode kept in session files, and the dock
// following the focus.

#include "dockfixture.h"
#include "modelsession.h"

#include "debugger/gui/processes/plistrow.h"
#include "debugger/gui/processes/threaddockwindow.h"
#include "debugger/gui/processes/threadgroupwidget.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/threadsresponse.h"
#include "testmain.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// Three threads of rank 0: display id 1 a system thread, 4 with model
// thread 7 and an extra text that looks like markup (the current one), and
// one without a display id; two more were hidden by the filter.
const char threadsXml[] =
    "<response name=\"threads\" command=\"get threads\" uid=\"-1\" nodes=\"0\" active=\"1\" hidden_count=\"2\">"
    "<response name=\"thread\" gid=\"1\" id=\"1\" modelid=\"-1\" displayid=\"1\" is_system=\"yes\"/>"
    "<response name=\"thread\" gid=\"2\" id=\"2\" modelid=\"7\" displayid=\"4\" extra=\"&lt;b&gt;busy &amp; hot\"/>"
    "<response name=\"thread\" gid=\"3\" id=\"3\" modelid=\"-1\" displayid=\"-1\"/>"
    "</response>";

// A host thread and a GPU thread running a kernel whose name holds markup
// characters.
const char gpuThreadsXml[] =
    "<response name=\"threads\" command=\"get threads\" uid=\"-1\" nodes=\"0\" active=\"0\">"
    "<response name=\"thread\" gid=\"1\" id=\"1\" modelid=\"-1\" displayid=\"1\" architecture=\"x86_64\"/>"
    "<response name=\"thread\" gid=\"10000\" id=\"2\" modelid=\"-1\" displayid=\"10000\" architecture=\"cuda\">"
    "<gputhreads active=\"1\" cuda_device_number=\"3\">"
    "<current bx=\"0\" by=\"0\" bz=\"0\" tx=\"5\" ty=\"0\" tz=\"0\"/>"
    "<dimensions bx=\"1\" by=\"1\" bz=\"1\" tx=\"128\" ty=\"1\" tz=\"1\"/>"
    "<kernel address=\"0x7000\" file=\"k.cu\" line=\"12\" is_function=\"1\" function=\"saxpy&lt;float&gt;\"/>"
    "<range threadcount=\"32\"><low bx=\"0\" by=\"0\" bz=\"0\" tx=\"0\" ty=\"0\" tz=\"0\"/>"
    "<high bx=\"0\" by=\"0\" bz=\"0\" tx=\"31\" ty=\"0\" tz=\"0\"/></range>"
    "</gputhreads></response></response>";

struct ThreadJob
{
    explicit ThreadJob(const char *xml = threadsXml) : session(2, true)
    {
        threads = QExplicitlySharedDataPointer<ThreadsResponse>(
            static_cast<ThreadsResponse *>(ResponseFactory::createResponse(QString::fromLatin1(xml))));
        vprocessAt(0)->setThreadsResponse(threads.data());
    }
    PListRow *row() const { return bar.getRow(0); }

    ControlWorld world;
    ModelSession session;
    QExplicitlySharedDataPointer<ThreadsResponse> threads;
    ThreadGroupWidget bar;
};

} // namespace

class TestThreadBar : public QObject
{
    Q_OBJECT

private slots:
    void showsTheCurrentProcessThreads();
    void labelsTheRow();
    void toolTipsEscapeTheBackendText();
    void gpuThreadsAreMarkedAndExplained();
    void choosingAThread();
    void statesFollowTheProcess();
    void filterEntriesAreRadioLike();
    void viewModeGoesThroughSessionFiles();
    void dockFollowsTheFocus();
};

void TestThreadBar::showsTheCurrentProcessThreads()
{
    ThreadJob job;
    QSignalSpy resized(&job.bar, &ThreadGroupWidget::sizesChanged);
    job.bar.populateWithCurrentThreads();
    QCOMPARE(resized.count(), 0); // announced from the event loop
    QVERIFY(resized.wait(5000));
    QCOMPARE(job.row()->getItems().toString(), QStringLiteral("1,4"));
    QCOMPARE(job.row()->getSelected(), QStringLiteral("4"));
    QCOMPARE(job.bar.getLastItem(), 4);
    QCOMPARE(job.bar.getItemLabel(4), QStringLiteral("4"));
    QCOMPARE(job.bar.getItemsInState(0).toString(), QStringLiteral("1,4"));

    // A finished process shows no threads, also when repopulated.
    job.bar.processFinished();
    QVERIFY(job.row()->isEmpty());
    VProcess::markFinished(ProcessSet(0));
    job.bar.populateWithCurrentThreads();
    QVERIFY(job.row()->isEmpty());
}

void TestThreadBar::labelsTheRow()
{
    ThreadJob job;
    job.bar.populateWithCurrentThreads();
    QCOMPARE(job.row()->getName(), QStringLiteral("Threads (2 hidden)"));
    job.bar.useProcessRankInLabel(true);
    QCOMPARE(job.row()->getName(), QStringLiteral("Rank 0's threads (2 hidden)"));
    job.bar.setView(SummaryView);
    QCOMPARE(job.row()->getName(), QStringLiteral("Rank 0's threads"));
    job.bar.reset();
    QCOMPARE(job.bar.getView(), AutomaticView);
    QVERIFY(job.row()->isEmpty());
}

void TestThreadBar::toolTipsEscapeTheBackendText()
{
    ThreadJob job;
    job.bar.populateWithCurrentThreads();
    QCOMPARE(job.bar.getItemToolTip(1), QStringLiteral("<dl><dt>System thread</dt></dl>"));
    // The extra text is shown as text, not read as markup.
    QCOMPARE(job.bar.getItemToolTip(4), QStringLiteral("<dl><dt>&lt;b&gt;busy &amp; hot</dt></dl>"));
    job.session.system->setModelThreads(true);
    QVERIFY(job.bar.getItemToolTip(4).contains(QLatin1String(" 7</dt> <dt>&lt;b&gt;")));
    QVERIFY(job.bar.getItemToolTip(9).isEmpty());
}

void TestThreadBar::gpuThreadsAreMarkedAndExplained()
{
    ThreadJob job(gpuThreadsXml);
    job.bar.populateWithCurrentThreads();
    QCOMPARE(job.row()->getItems().toString(), QStringLiteral("1,10000"));
    QCOMPARE(job.bar.getItemLabel(10000), QStringLiteral("K10000"));
    QCOMPARE(job.bar.getItemLabel(1), QStringLiteral("1"));
    QCOMPARE(job.bar.getItemToolTip(10000),
             QStringLiteral("<dl><dt>Kernel name</dt><dd><tt>saxpy&lt;float&gt;</tt></dd><dt>Status</dt><dd><tt>Active"
                            "</tt></dd><dt>Current thread</dt><dd><tt>&lt;&lt;&lt;(0,0,0),(5,0,0)&gt;&gt;&gt;</tt>"
                            "</dd><dt>Dimensions</dt><dd><tt>&lt;&lt;&lt;(1,1,1),(128,1,1)&gt;&gt;&gt;</tt></dd>"
                            "<dt>Active threads</dt><dd><tt>32</tt></dd><dt>GPU device</dt><dd><tt>3</tt></dd></dl>"));

    // While the process runs the labels are plain numbers.
    vprocessAt(0)->setRunning(true);
    job.bar.populateWithCurrentThreads();
    QCOMPARE(job.bar.getItemLabel(10000), QStringLiteral("10000"));
}

void TestThreadBar::choosingAThread()
{
    ThreadJob job;
    job.bar.populateWithCurrentThreads();
    QSignalSpy clicked(&job.bar, &ThreadGroupWidget::threadClicked);
    job.bar.updateSelectionNew(job.row(), 1);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 0);
    job.bar.updateSelectionNew(job.row(), 4);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(clicked.at(1).at(0).toInt(), 1);
    job.bar.updateSelectionNew(job.row(), 9); // no longer in the table
    QCOMPARE(clicked.count(), 2);
}

void TestThreadBar::statesFollowTheProcess()
{
    ThreadJob job;
    job.bar.populateWithCurrentThreads();

    // In thread focus only the current thread plays.
    Morphable::setFocusMode(Morphable::ThreadFocus);
    job.bar.processPlayed();
    QCOMPARE(job.bar.getItemsInState(1).toString(), QStringLiteral("4"));
    QCOMPARE(job.bar.getItemsInState(0).toString(), QStringLiteral("1"));
    Morphable::setFocusMode(Morphable::ProcessFocus);
    job.bar.processPlayed();
    QCOMPARE(job.bar.getItemsInState(1).toString(), QStringLiteral("1,4"));
    job.bar.processStopped();
    QCOMPARE(job.bar.getItemsInState(0).toString(), QStringLiteral("1,4"));

    // While the process runs there is no valid list: plain numbers from the
    // thread table, all playing.
    vprocessAt(0)->setRunning(true);
    QVERIFY(!vprocessAt(0)->hasValidThreads());
    job.bar.populateWithCurrentThreads();
    QCOMPARE(job.bar.getItemsInState(1).toString(), job.row()->getItems().toString());
    QCOMPARE(job.row()->getSelected(), QStringLiteral("4"));
}

void TestThreadBar::filterEntriesAreRadioLike()
{
    ThreadJob job;
    for (int filter : {0, 2}) {
        Morphable::setThreadFilter(filter);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(1, 1));
        QCoreApplication::sendEvent(&job.bar, &event);
        QVERIFY(event.isAccepted());
        QStringList checked;
        for (QAction *action : job.bar.contextMenu()->actions().mid(0, 3)) {
            if (action->isChecked())
                checked << action->text();
        }
        job.bar.contextMenu()->close();
        QCOMPARE(checked.size(), 1);
        QCOMPARE(checked.first(), filter == 0 ? QStringLiteral("Show all threads")
                                              : QStringLiteral("Hide all system/inactive threads"));
    }
    job.bar.contextMenu()->actions().at(1)->trigger();
    QCOMPARE(Morphable::threadFilter(), 1);
    Morphable::setThreadFilter(0);
}

void TestThreadBar::viewModeGoesThroughSessionFiles()
{
    QString text;
    {
        ThreadGroupWidget saved;
        QCOMPARE(saved.saveName(), QStringLiteral("threads"));
        QCOMPARE(saved.aliasName(), QStringLiteral("ThreadGroups"));
        QVERIFY(saved.isPartial());
        saved.setView(DetailedView);
        text = saved.saveToString();
    }
    QVERIFY(text.contains(QLatin1String("<viewmode>DetailedView</viewmode>")));
    ThreadGroupWidget restored;
    QVERIFY(restored.loadFromString(text));
    QCOMPARE(restored.getView(), DetailedView);
    QVERIFY(restored.loadFromString(QStringLiteral("<threads><other/></threads>")));
    QCOMPARE(restored.getView(), DetailedView);
}

void TestThreadBar::dockFollowsTheFocus()
{
    ControlWorld world;
    QMainWindow window;
    ThreadDockWindow dock(world.gui.get(), &window);
    window.show();
    QCOMPARE(dock.objectName(), QStringLiteral("Thread DockWindow"));
    QCOMPARE(dock.features(), QDockWidget::DockWidgetClosable);
    QVERIFY(dock.isHidden());
    Morphable::setFocusMode(Morphable::ThreadFocus);
    Morphable::morphNow();
    QVERIFY(!dock.isHidden());
    QVERIFY(dock.threadBar()->isFadedMode());
    Morphable::setFocusMode(Morphable::ProcessFocus);
    Morphable::morphNow();
    QVERIFY(!dock.threadBar()->isFadedMode());
    Morphable::setFocusMode(Morphable::GroupFocus);
    Morphable::morphNow();
    QVERIFY(dock.isHidden());
    QVERIFY(dock.threadBar()->usesProcessRankInLabel());
}

CORVETH_TEST_MAIN(TestThreadBar)
#include "tst_threadbar.moc"
