// The debugger window's GPU views over the scripted backend: the device
// tree from the replies of four ranks, the GPU thread selector with its
// "set gpu thread" requests and the answers to them, and the kernel
// progress view's two requests, its rows and its clicks.

#include "debuggerwindow.h"
#include "modelsession.h"
#include "replyreading.h"

#include "app/services.h"
#include "debugger/gui/gpu/gpudeviceactor.h"
#include "debugger/gui/gpu/gpudeviceview.h"
#include "debugger/gui/gpu/gputhreaddockwindow.h"
#include "debugger/gui/gpu/gputhreadwidget.h"
#include "debugger/gui/gpu/kernelprogressitemdelegate.h"
#include "debugger/gui/gpu/kernelprogressview.h"
#include "debugger/model/vprocess.h"
#include "gui/customspinbox.h"
#include "gui/elidedlabel.h"
#include "gui/logbookevent.h"
#include "gui/mainwindow.h"
#include "gui/morphable.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/gpudeviceresponse.h"
#include "protocol/replies/gputhreadsresponse.h"
#include "protocol/replies/psvresponse.h"
#include "protocol/replies/threadsresponse.h"
#include "testmain.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace TestSupport;

namespace {

// Keeps the texts of the logbook's message events.
class GpuMessageLog : public OfflineLog
{
public:
    GpuMessageLog() { OfflineSupport::instance()->registerLog(this); }
    ~GpuMessageLog() override { OfflineSupport::instance()->removeLog(this); }

    void log(const LogbookEvent *event) override
    {
        if (auto *message = dynamic_cast<const LogMessage *>(event))
            messages << message->text();
    }
    QString contentsText() const override { return QString(); }

    QStringList messages;
};

// A threads reply whose current thread runs saxpy at block 1, thread x tx.
QExplicitlySharedDataPointer<ThreadsResponse> saxpyThreads(int tx)
{
    QString text = ReplyReading::fixtureText(QStringLiteral("debugger-model"), QStringLiteral("threads-gpu-saxpy.xml"));
    text.replace(QLatin1String("{param:tx}"), QString::number(tx))
        .replace(QLatin1String("{uid}"), QLatin1String("1"))
        .replace(QLatin1String("{nodes}"), QLatin1String("0"));
    return ReplyReading::fromText<ThreadsResponse>(text);
}

// The "set gpu thread" commands sent, each described.
QStringList gpuThreadRequests(const ModelSession &session)
{
    QStringList described;
    for (const SentText &sent : session.far->sent)
        if (sent.name == QLatin1String("set gpu thread"))
            described << ModelSession::describe(sent.text);
    return described;
}

} // namespace

class TestGpuViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void devicesOfFourRanksAreGroupedByRanks();
    void manyDeviceEntriesStayCollapsed();
    void selectorShowsTheCurrentGpuThread();
    void goAsksForTheSpinnersThread();
    void answerThatChangedTheCurrentProcessIsLogged();
    void answerOnAnotherProcessSelectsIt();
    void missingThreadReportsAndFallsBackOnce();
    void threadsWithoutGpuHideTheSelector();
    void progressFillsTheBarsFromBothRequests();
    void clickOnABarSelectsTheThreadAtThatPosition();
    void clickOnTheCurrentKernelsBarSelectsItsThreadAtOnce();
    void focusModeHidesTheProcessesColumn();
    void progressColours_data();
    void progressColours();

private:
    GpuThreadWidget *selector() const { return m_gui->gpuThreadWidget(); }
    void giveRankZeroSaxpy(int tx);
    void fillProgress();
    // The kernel progress view enabled, floating on the screen and filled;
    // false when it did not show.
    bool showProgressOnScreen();

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<ModelSession> m_session;
    KyrMainGUI *m_gui = nullptr;
};

void TestGpuViews::initTestCase()
{
    // The scripted launch side first: its portal carries the replies.
    installScriptedLaunchSide();
    m_home = std::make_unique<TemporaryHome>();
    DebuggerWindow::prepare(m_home->path());
}

void TestGpuViews::init()
{
    m_gui = DebuggerWindow::start();
    QVERIFY(m_gui && m_gui->gpuDeviceView() && m_gui->gpuThreadWidget() && m_gui->kernelProgressView());
    m_session = std::make_unique<ModelSession>(4, true);
    Morphable::setFocusMode(0);
}

void TestGpuViews::cleanup()
{
    // A shown window keeps the next test's floating view off the screen.
    if (MainWindow *window = MainWindow::existingInstance())
        window->hide();
    Morphable::setFocusMode(0);
    DebuggerWindow::stop();
    m_session.reset();
    m_gui = nullptr;
}

void TestGpuViews::giveRankZeroSaxpy(int tx)
{
    VProcess *process = VProcess::current();
    QVERIFY(process && process->rank() == 0);
    const auto threads = saxpyThreads(tx);
    QVERIFY(threads);
    process->setThreadsResponse(threads.data());
    // The window hands the current process's threads to the selector.
    m_gui->receiveThreads(process, threads.data(), false);
}

void TestGpuViews::devicesOfFourRanksAreGroupedByRanks()
{
    QStringList parts;
    for (int rank = 0; rank < 4; ++rank)
        parts << QStringLiteral("debugger-model/gpu-devices-rank%1.xml").arg(rank);
    m_session->far->answerParts(QStringLiteral("get gpu devices"), parts);
    GpuDeviceView *view = m_gui->gpuDeviceView();
    // The window asks again when the number of processes changes.
    emit m_gui->numProcsChanged(0, 4);
    QTRY_COMPARE_WITH_TIMEOUT(view->tree()->topLevelItemCount(), 3, 5000);
    QCOMPARE(m_session->sentNames().count(QStringLiteral("get gpu devices")), 1);
    QVERIFY(m_session->describeLast().startsWith(QLatin1String("get gpu devices debugger 0-3")));

    QTreeWidget *tree = view->tree();
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Attribute Name"));
    QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Value"));
    QCOMPARE(tree->topLevelItemCount(), 3);
    QTreeWidgetItem *pair = tree->topLevelItem(0);
    QCOMPARE(pair->text(0), QStringLiteral("Ranks 0-1"));
    QCOMPARE(pair->childCount(), 1);
    QTreeWidgetItem *device = pair->child(0);
    QCOMPARE(device->text(0), QStringLiteral("Tavik A100"));
    QCOMPARE(device->text(1), QStringLiteral("2 Devices"));
    QStringList rows;
    for (int i = 0; i < device->childCount(); ++i)
        rows << device->child(i)->text(0) + QLatin1Char('=') + device->child(i)->text(1);
    // In the table's order; "name" and attributes it does not name get no row.
    QCOMPARE(rows, (QStringList{"IDs=0-1", "Compute Capability=sm_80", "Number of SMs=108", "Cores=6912"}));

    QTreeWidgetItem *single = tree->topLevelItem(1);
    QCOMPARE(single->text(0), QStringLiteral("Ranks 2"));
    QCOMPARE(single->child(0)->text(1), QString());
    QTreeWidgetItem *none = tree->topLevelItem(2);
    QCOMPARE(none->text(0), QStringLiteral("Ranks 3"));
    QCOMPARE(none->text(1), QStringLiteral("No Device"));
    QCOMPARE(none->childCount(), 0);
    QVERIFY(pair->isExpanded() && device->isExpanded() && single->isExpanded());

    // The end of the session empties the tree.
    m_gui->cleanupSession();
    QCOMPARE(tree->topLevelItemCount(), 0);
}

void TestGpuViews::manyDeviceEntriesStayCollapsed()
{
    GpuDeviceResponse reply;
    for (int rank = 0; rank < 5; ++rank)
        reply.addDevice({{QStringLiteral("ranks"), QString::number(rank)},
                         {QStringLiteral("ids"), QString::number(rank)},
                         {QStringLiteral("name"), QStringLiteral("dev")}},
                        false);
    GpuDeviceView *view = m_gui->gpuDeviceView();
    view->actor()->showDevices(&reply);
    QCOMPARE(view->tree()->topLevelItemCount(), 5);
    QVERIFY(!view->tree()->topLevelItem(0)->isExpanded());
    GpuDeviceResponse empty;
    view->actor()->showDevices(&empty);
    QCOMPARE(view->tree()->topLevelItemCount(), 0);
}

void TestGpuViews::selectorShowsTheCurrentGpuThread()
{
    GpuThreadWidget *widget = selector();
    QCOMPARE(widget->objectName(), QStringLiteral("GpuThreadWidget"));
    QCOMPARE(m_gui->gpuThreadDock()->objectName(), QStringLiteral("GPU Thread DockWindow"));
    QCOMPARE(m_gui->gpuThreadDock()->features(), QDockWidget::DockWidgetClosable);
    giveRankZeroSaxpy(5);
    QVERIFY(widget->isEnabled());
    QVERIFY(!m_gui->gpuThreadDock()->isHidden());
    auto *blockX = widget->findChild<CustomSpinBox *>(QStringLiteral("BlockX"));
    auto *blockY = widget->findChild<CustomSpinBox *>(QStringLiteral("BlockY"));
    auto *threadX = widget->findChild<CustomSpinBox *>(QStringLiteral("ThreadX"));
    auto *go = widget->findChild<QPushButton *>(QStringLiteral("ChangeThreadButton"));
    QVERIFY(blockX && blockY && threadX && go);
    QCOMPARE(blockX->maximum(), 3);
    QVERIFY(blockX->isEnabled());
    QCOMPARE(blockY->maximum(), 0);
    QVERIFY(!blockY->isEnabled());
    QCOMPARE(threadX->maximum(), 127);
    QCOMPARE(blockX->value(), 1);
    QCOMPARE(threadX->value(), 5);
    QVERIFY(!go->isEnabled());
    QCOMPARE(widget->findChild<QLabel *>(QStringLiteral("InfoLabel"))->text(),
             QStringLiteral("Grid size: 4x1x1 Block size: 128x1x1"));
    auto *label = widget->findChild<ElidedLabel *>(QStringLiteral("gpuThreadsLabel"));
    QCOMPARE(label->text(), QStringLiteral("GPU Threads (Process 0, saxpy)"));
    QCOMPARE(label->toolTip(), QStringLiteral("<p>GPU Threads &#8203;(Process 0, saxpy)&#8203;"));

    // A changed coordinate enables Go; typing the current one back does not.
    threadX->setValue(9);
    QVERIFY(go->isEnabled());
    threadX->setValue(5);
    QVERIFY(!go->isEnabled());
    // The thread-x box wraps at its bounds.
    threadX->setValue(127);
    threadX->stepUp();
    QCOMPARE(threadX->value(), 0);
}

void TestGpuViews::goAsksForTheSpinnersThread()
{
    giveRankZeroSaxpy(5);
    GpuThreadWidget *widget = selector();
    widget->findChild<CustomSpinBox *>(QStringLiteral("ThreadX"))->setValue(17);
    QSignalSpy gpuThread(widget, &GpuThreadWidget::gpuThreadChanged);
    widget->findChild<QPushButton *>(QStringLiteral("ChangeThreadButton"))->click();
    const QStringList sent = gpuThreadRequests(*m_session);
    QCOMPARE(sent.size(), 1);
    QVERIFY2(sent.first().startsWith(QLatin1String("set gpu thread debugger 0-3 ")), qPrintable(sent.first()));
    for (const char *part : {"kernel=saxpy", "current proc=0", "bx=1", "by=0", "tx=17", "tz=0"})
        QVERIFY2(sent.first().contains(QLatin1String(part)), qPrintable(sent.first()));
    // The current thread's range holds the thread, so the front end
    // switched at once: the thread became its current GPU thread, which
    // the selector then shows, without a change left to go.
    QCOMPARE(gpuThread.count(), 1);
    QCOMPARE(VProcess::current()->currentGpuThreads()->current().toString(),
             GpuThreadIdx(1, 0, 0, 17, 0, 0).toString());
    QCOMPARE(widget->findChild<CustomSpinBox *>(QStringLiteral("ThreadX"))->value(), 17);
    QVERIFY(!widget->findChild<QPushButton *>(QStringLiteral("ChangeThreadButton"))->isEnabled());
}

void TestGpuViews::answerThatChangedTheCurrentProcessIsLogged()
{
    GpuMessageLog log;
    m_session->far->answer(QStringLiteral("set gpu thread"), QStringLiteral("set-cuda-thread-changed.xml"));
    giveRankZeroSaxpy(5);
    selector()->selectGpuThread(QStringLiteral("saxpy"), GpuThreadIdx(1, 0, 0, 20, 0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!log.messages.isEmpty(), 5000);
    QVERIFY2(log.messages.contains(QStringLiteral("Select GPU thread <<<(1,0,0),(20,0,0)>>> for process 0")),
             qPrintable(log.messages.join(QLatin1Char('|'))));
}

void TestGpuViews::answerOnAnotherProcessSelectsIt()
{
    GpuMessageLog log;
    m_session->far->answer(QStringLiteral("set gpu thread"), QStringLiteral("set-cuda-thread-other.xml"));
    giveRankZeroSaxpy(5);
    selector()->selectGpuThread(QStringLiteral("saxpy"), GpuThreadIdx(3, 0, 0, 100, 0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!log.messages.isEmpty(), 5000);
    QVERIFY2(log.messages.contains(QStringLiteral("Select GPU thread <<<(1,0,0),(100,0,0)>>> for process 2")),
             qPrintable(log.messages.join(QLatin1Char('|'))));
    QVERIFY(VProcess::current());
    QCOMPARE(VProcess::current()->rank(), 2);
}

void TestGpuViews::missingThreadReportsAndFallsBackOnce()
{
    QStringList reports;
    connect(m_gui, &MainGUI::reportException, this, [&reports](Exception *error) {
        reports << error->codePath() + QLatin1Char(':') + error->messages().join(QLatin1Char('|'));
    });
    m_session->far->answer(QStringLiteral("set gpu thread"), QStringLiteral("set-cuda-thread-missing.xml"));
    // An earlier switch: the current GPU thread moved from x 40 (outside
    // the ranges this process holds) to x 6.
    giveRankZeroSaxpy(40);
    GpuThreadWidget *widget = selector();
    const auto moved = saxpyThreads(6);
    VProcess::current()->setThreadsResponse(moved.data());
    widget->setThreads(moved.data());
    QCOMPARE(widget->previousThread().threadX(), 40);
    widget->findChild<CustomSpinBox *>(QStringLiteral("ThreadX"))->setValue(100);
    widget->goButtonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 2, 5000);
    const QStringList sent = gpuThreadRequests(*m_session);
    // The request, then one for the previous thread; that one failing too
    // only reports, instead of asking again and again.
    QCOMPARE(sent.size(), 2);
    QVERIFY2(sent.at(0).contains(QLatin1String("tx=100")), qPrintable(sent.at(0)));
    QVERIFY2(sent.at(1).contains(QLatin1String("tx=40")), qPrintable(sent.at(1)));
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports.first(), makeCodePath(1058) + QStringLiteral(":saxpy|<<<(1,0,0),(100,0,0)>>>|no such thread"));
    disconnect(m_gui, &MainGUI::reportException, this, nullptr);

    // With equal current and previous threads only the error is shown.
    reports.clear();
    giveRankZeroSaxpy(6);
    widget->findChild<CustomSpinBox *>(QStringLiteral("ThreadX"))->setValue(90);
    connect(m_gui, &MainGUI::reportException, this, [&reports](Exception *error) { reports << error->codePath(); });
    widget->goButtonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 5000);
    QCOMPARE(gpuThreadRequests(*m_session).size(), 3);
    QCOMPARE(reports.size(), 1);
    disconnect(m_gui, &MainGUI::reportException, this, nullptr);
}

void TestGpuViews::threadsWithoutGpuHideTheSelector()
{
    giveRankZeroSaxpy(5);
    const auto plain = ReplyReading::fromText<ThreadsResponse>(
        ReplyReading::fixtureText(QStringLiteral("debugger-model"), QStringLiteral("threads-one.xml"))
            .replace(QLatin1String("{uid}"), QLatin1String("1"))
            .replace(QLatin1String("{nodes}"), QLatin1String("0")));
    QVERIFY(plain);
    VProcess::current()->setThreadsResponse(plain.data());
    selector()->setThreads(plain.data());
    QVERIFY(m_gui->gpuThreadDock()->isHidden());
    QVERIFY(!selector()->isEnabled());
    QCOMPARE(selector()->findChild<CustomSpinBox *>(QStringLiteral("ThreadX"))->value(), 0);
    QCOMPARE(selector()->findChild<ElidedLabel *>(QStringLiteral("gpuThreadsLabel"))->text(),
             QStringLiteral("GPU Threads"));
    // Go without a GPU kernel sends nothing.
    selector()->goButtonClicked();
    QVERIFY(gpuThreadRequests(*m_session).isEmpty());
}

void TestGpuViews::fillProgress()
{
    m_session->far->answerSplit(QStringLiteral("max_kernel_dimensions"), QStringLiteral("max-kernel-dimensions.xml"),
                                {QStringLiteral("0-1"), QStringLiteral("2-3")});
    QStringList parts;
    for (int rank = 0; rank < 4; ++rank)
        parts << QStringLiteral("debugger-model/kernel-progress-rank%1.xml").arg(rank);
    m_session->far->answerParts(QStringLiteral("get_kernel_progress_info"), parts);
    const auto psv = ReplyReading::fromFixture<PSVResponse>(QStringLiteral("debugger-model"),
                                                            QStringLiteral("psv-kernels.xml"));
    QVERIFY(psv);
    m_gui->kernelProgressView()->psvModelChanged(psv.data());
    // The dimensions, then the four progress replies.
    QTRY_COMPARE_WITH_TIMEOUT(m_gui->kernelProgressView()->toString(),
                              QStringLiteral("reduce: 1@0, 2@500\nsaxpy: 2@0, 0@500"), 5000);
}

bool TestGpuViews::showProgressOnScreen()
{
    KernelProgressView *view = m_gui->kernelProgressView();
    // As the window does once a session is set up.
    view->setEnabled(true);
    MainWindow::instance()->show();
    if (!QTest::qWaitForWindowExposed(MainWindow::instance()))
        return false;
    view->show();
    view->setFloating(true);
    view->resize(700, 240);
    if (!QTest::qWaitForWindowExposed(view))
        return false;
    fillProgress();
    return !QTest::currentTestFailed();
}

void TestGpuViews::progressFillsTheBarsFromBothRequests()
{
    giveRankZeroSaxpy(5);
    KernelProgressView *view = m_gui->kernelProgressView();
    QCOMPARE(view->objectName(), QStringLiteral("kernel Progress View"));
    QCOMPARE(view->toString(), QStringLiteral("No rows in kpv"));
    fillProgress();
    const QStringList names = m_session->sentNames();
    QCOMPARE(names.count(QStringLiteral("max_kernel_dimensions")), 1);
    QCOMPARE(names.count(QStringLiteral("get_kernel_progress_info")), 1);
    QVERIFY(names.indexOf(QStringLiteral("max_kernel_dimensions"))
            < names.indexOf(QStringLiteral("get_kernel_progress_info")));
    QVERIFY2(m_session->describeLast().startsWith(QLatin1String("get_kernel_progress_info debugger 0-3")),
             qPrintable(m_session->describeLast()));
    QVERIFY(m_session->describeLast().contains(QLatin1String("dimensions=")));
    QCOMPARE(view->kernelDimensions().value(QStringLiteral("saxpy")).threadX(), 128);

    // The four processes' counts add up per position, rows by name.
    QCOMPARE(view->toString(), QStringLiteral("reduce: 1@0, 2@500\nsaxpy: 2@0, 0@500"));
    QTableWidget *table = view->kernelTable();
    QCOMPARE(table->item(1, 1)->text(), ProcessSet(QStringLiteral("0-1")).toDisplayString(true));
    QCOMPARE(view->progressDelegate()->maxInstanceCount(), 2);
    // The current process runs saxpy: its row is selected and nothing asked.
    QCOMPARE(table->currentRow(), 1);
    QVERIFY(gpuThreadRequests(*m_session).isEmpty());
    QCOMPARE(view->getGpuThreadStringForCurrentKernel(QStringLiteral("saxpy")),
             QStringLiteral("<<<(1,0,0),(0,0,0)>>>"));
    QCOMPARE(view->getGpuThreadStringForCurrentKernel(QStringLiteral("reduce")), QString());

    // The end of the session empties the table.
    m_gui->cleanupSession();
    QCOMPARE(table->rowCount(), 0);
}

void TestGpuViews::clickOnABarSelectsTheThreadAtThatPosition()
{
    giveRankZeroSaxpy(5);
    KernelProgressView *view = m_gui->kernelProgressView();
    QVERIFY(showProgressOnScreen());
    QTableWidget *table = view->kernelTable();
    QCOMPARE(table->rowCount(), 2);
    const int left = table->columnViewportPosition(2) + 2;
    const int usable = table->columnWidth(2) - 5;
    QVERIFY(usable > 100);
    auto pointIn = [&](int row, int x) {
        return QPoint(left + x, table->rowViewportPosition(row) + table->rowHeight(row) / 2);
    };

    // A click at a quarter of reduce's bar (row 0, another row than the
    // current one) asks for the thread at that position only.
    const int x = usable / 4;
    const int position = int(float(x) / float(usable) * 1000.0f);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, pointIn(0, x));
    QStringList sent = gpuThreadRequests(*m_session);
    QVERIFY2(sent.size() == 1, qPrintable(sent.join(QLatin1Char('|'))));
    for (const QString &part : {QStringLiteral("kernel=reduce"), QStringLiteral("progress=%1").arg(position),
                                QStringLiteral("dimensions=")})
        QVERIFY2(sent.first().contains(part), qPrintable(sent.first()));
    QCOMPARE(table->currentRow(), 0);

    // The hit's edges: the first two pixels and the last three give none;
    // the last one that hits stays below the scale.
    QCOMPARE(view->hitTest(table->viewport()->mapToGlobal(pointIn(0, -1))).position, -1);
    QCOMPARE(view->hitTest(table->viewport()->mapToGlobal(pointIn(0, usable))).position, -1);
    QCOMPARE(view->hitTest(table->viewport()->mapToGlobal(pointIn(0, usable - 1))).position,
             int(float(usable - 1) / float(usable) * 1000.0f));

    // Past saxpy's instances nothing is scheduled: no request, and the row
    // change to the current kernel asks nothing either.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, pointIn(1, usable * 3 / 4));
    QCOMPARE(gpuThreadRequests(*m_session).size(), 1);
    QCOMPARE(table->currentRow(), 1);

    // Choosing reduce's row by keyboard asks the backend for that kernel.
    table->setCurrentCell(0, 0);
    sent = gpuThreadRequests(*m_session);
    QCOMPARE(sent.size(), 2);
    QVERIFY2(sent.last().contains(QLatin1String("kernel=reduce")) && !sent.last().contains(QLatin1String("bx=")),
             qPrintable(sent.last()));

    // The tooltip names the count, the thread and the dimensions there.
    QHelpEvent help(QEvent::ToolTip, pointIn(1, x), table->viewport()->mapToGlobal(pointIn(1, x)));
    QVERIFY(view->handleToolTip(&help));
    QVERIFY2(table->toolTip().startsWith(QLatin1String("Kernels: 2\nGPU thread: <<<(")), qPrintable(table->toolTip()));
    QVERIFY(table->toolTip().endsWith(QLatin1String("\nDimensions: <<<(4,1,1),(128,1,1)>>>")));
    QHelpEvent outside(QEvent::ToolTip, pointIn(1, -2), table->viewport()->mapToGlobal(pointIn(1, -2)));
    QVERIFY(!view->handleToolTip(&outside));
    QCOMPARE(table->toolTip(), QString());
    view->hide();
}

// A click on the bar of the kernel the current thread runs, at a place of
// the launch that thread's ranges hold: the front end selects that GPU
// thread at once, before the backend answers, and the selector shows it.
void TestGpuViews::clickOnTheCurrentKernelsBarSelectsItsThreadAtOnce()
{
    giveRankZeroSaxpy(5);
    KernelProgressView *view = m_gui->kernelProgressView();
    QVERIFY(showProgressOnScreen());
    QTableWidget *table = view->kernelTable();
    const int left = table->columnViewportPosition(2) + 2;
    const int usable = table->columnWidth(2) - 5;
    QVERIFY(usable > 100);
    auto *threadX = selector()->findChild<CustomSpinBox *>(QStringLiteral("ThreadX"));
    QVERIFY(threadX);
    QCOMPARE(threadX->value(), 5);
    QSignalSpy changed(m_gui, &MainGUI::gpuThreadChanged);

    // saxpy launches 4 blocks of 128 threads; rank 0's range holds block 1,
    // threads 0 to 31: the places 250 to 311 of the bar's 1000.
    const int x = usable * 28 / 100;
    const int position = int(float(x) / float(usable) * 1000.0f);
    QVERIFY(position >= 250 && position <= 311);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(left + x, table->rowViewportPosition(1) + table->rowHeight(1) / 2));
    const QStringList sent = gpuThreadRequests(*m_session);
    QVERIFY2(sent.size() == 1 && sent.first().contains(QStringLiteral("progress=%1").arg(position)),
             qPrintable(sent.join(QLatin1Char('|'))));
    QCOMPARE(changed.count(), 1);
    const int thread = position * 512 / 1000 - 128;
    GpuThreadsResponse *part = VProcess::current()->currentGpuThreads();
    QVERIFY(part);
    QCOMPARE(part->current().toString(), GpuThreadIdx(1, 0, 0, thread, 0, 0).toString());
    QCOMPARE(threadX->value(), thread);
    QCOMPARE(selector()->findChild<CustomSpinBox *>(QStringLiteral("BlockX"))->value(), 1);
    view->hide();
}

void TestGpuViews::focusModeHidesTheProcessesColumn()
{
    KernelProgressView *view = m_gui->kernelProgressView();
    view->morphFocusMode(Morphable::ProcessFocus);
    QVERIFY(view->kernelTable()->isColumnHidden(1));
    view->morphFocusMode(Morphable::GroupFocus);
    QVERIFY(!view->kernelTable()->isColumnHidden(1));
    // Heard here only: the window would start the help viewer.
    disconnect(view, &KernelProgressView::launchAssistant, nullptr, nullptr);
    QSignalSpy help(view, &KernelProgressView::launchAssistant);
    view->doLaunchAssistant(QStringLiteral("#other"));
    view->doLaunchAssistant(QStringLiteral("#kpvHelp"));
    QCOMPARE(help.count(), 1);
    QCOMPARE(help.first().first().toString(),
             QStringLiteral("kyr/gpu_debugging/examine_gpu_threads_and_data.html#kernel-progress-view"));
}

void TestGpuViews::progressColours_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("one instance") << 1 << 10 << QColor(0, 240, 90);
    QTest::newRow("the maximum") << 10 << 10 << QColor(0, 80, 20);
    QTest::newRow("four of four") << 4 << 4 << QColor(0, 80, 20);
    QTest::newRow("two, small maximum") << 2 << 2 << QColor(0, 187, 66);
    QTest::newRow("three, small maximum") << 3 << 1 << QColor(0, 134, 43);
}

void TestGpuViews::progressColours()
{
    QFETCH(int, count);
    QFETCH(int, maximum);
    QFETCH(QColor, colour);
    QCOMPARE(KernelProgressItemDelegate::progressColour(count, maximum), colour);
}

CORVETH_TEST_MAIN(TestGpuViews)
#include "tst_gpuviews.moc"
