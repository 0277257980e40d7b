// The message-queue graph and its diagram key drawn on an X server of the
// test's own (xvfbtesting.h): six ranks with a send from rank 1 to rank 2
// and a receive of rank 5 from itself, in both display modes. The images
// are read back at the layout's own positions; text pixels are not
// compared.

#include "modelsession.h"
#include "xvfbtesting.h"

#include "debugger/gui/messagequeues/messagequeuedialog.h"
#include "debugger/gui/messagequeues/messagequeuewidget.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

const QColor allColour(0, 160, 255);
const QColor firstHalfColour(255, 128, 0);

QueueMessage shotEntry(int type, int from, int to)
{
    QueueMessage message;
    message.type = type;
    message.fromGlobalRank = from;
    message.toGlobalRank = to;
    message.communicator = QStringLiteral("MPI_COMM_WORLD");
    return message;
}

bool isRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 110 && qBlue(pixel) < 110; }
bool isGreen(QRgb pixel) { return qGreen(pixel) > 200 && qRed(pixel) < 110 && qBlue(pixel) < 110; }
bool isBlue(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 110 && qGreen(pixel) < 110; }
bool isWhite(QRgb pixel) { return pixel == qRgb(255, 255, 255); }

void keepShot(const QImage &image, const QString &name)
{
    if (qEnvironmentVariableIsSet("CORVETH_TEST_SHOTS_DIR"))
        image.save(QDir(qEnvironmentVariable("CORVETH_TEST_SHOTS_DIR")).filePath(name));
}

} // namespace

class TestMessageQueueShots : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void individualProcesses();
    void processGroups_data();
    void processGroups();
    void diagramKey();
    void tooManyProcessesShowOnlyTheNotice();
    void communicatorNamesFitTheirList();

private:
    // A logical square of 1000 pixels, so logical points are pixels.
    QImage shot(int displayMode);
    void showWidget();

    std::unique_ptr<ModelSession> m_session;
    std::unique_ptr<MessageQueueWidget> m_widget;
    QueueVisibility m_visibility{{QueueMessage::Send, true}, {QueueMessage::Receive, true},
                                 {QueueMessage::Unexpected, true}};
};

void TestMessageQueueShots::init()
{
    m_session = std::make_unique<ModelSession>(6);
    (new VProcessGroup(QStringLiteral("All"), allColour))->addProcesses(VProcess::allProcesses());
    (new VProcessGroup(QStringLiteral("first half"), firstHalfColour))->addProcesses(ProcessRankSet(0, 3));
    showWidget();
}

void TestMessageQueueShots::showWidget()
{
    m_widget = std::make_unique<MessageQueueWidget>();
    m_widget->setQueueVisibility(&m_visibility);
    m_widget->setCurrentGroup(VProcessGroup::at(0));
    m_widget->setMessages({shotEntry(QueueMessage::Send, 1, 2), shotEntry(QueueMessage::Receive, 5, 5)});
    m_widget->resize(1000, 1000);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
}

void TestMessageQueueShots::cleanup()
{
    m_widget.reset();
    m_session.reset();
    VProcessGroup::deleteAll();
    VProcess::deleteAllProcesses();
    VMaster::clearTables();
}

QImage TestMessageQueueShots::shot(int displayMode)
{
    m_widget->setDisplayMode(displayMode);
    const QTransform identity;
    if (!QTest::qWaitFor([this] { return !m_widget->updatePending(); }) || m_widget->viewTransform() != identity)
        return QImage();
    return m_widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void TestMessageQueueShots::individualProcesses()
{
    const QImage image = shot(0);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(1000, 1000));
    keepShot(image, QStringLiteral("message-queues-processes.png"));

    // Six nodes clockwise from the top, in the group's colour (sampled
    // above the rank's digits).
    const QList<QPoint> nodes{{500, 100}, {846, 300}, {846, 700}, {500, 900}, {154, 700}, {154, 300}};
    QCOMPARE(m_widget->nodePositions(), nodes);
    for (const QPoint &node : nodes)
        QCOMPARE(QColor(image.pixel(node + QPoint(0, -18))), allColour);

    // The send bows to the right of the screen: its solid first half passes
    // (874, 400) and its triangle sits at the bend's middle (886, 500).
    QVERIFY(isRed(image.pixel(874, 400)));
    QVERIFY(isRed(image.pixel(886, 500)));
    QVERIFY(isWhite(image.pixel(846, 500)));
    // The receive of rank 5 from itself runs from the centre towards the
    // node: its rectangle marker sits at the bend's middle (347, 365).
    QVERIFY(isGreen(image.pixel(347, 365)));
    QVERIFY(isWhite(image.pixel(650, 650)));
    QVERIFY(isWhite(image.pixel(5, 995)));
}

void TestMessageQueueShots::processGroups_data()
{
    QTest::addColumn<bool>("systemObject");
    QTest::newRow("in a session") << true;
    // The processes and groups alone, as a canned job has them.
    QTest::newRow("processes without a system object") << false;
}

void TestMessageQueueShots::processGroups()
{
    QFETCH(bool, systemObject);
    if (!systemObject) {
        m_widget.reset();
        m_session.reset();
        VProcess::createProcesses(6);
        for (int rank = 0; rank < 6; ++rank) {
            auto *master = new VMaster(QStringLiteral("/%1").arg(rank));
            master->setRank(rank, true);
            VProcess::setVMaster(vprocessAt(rank), master);
        }
        QVERIFY(!VSystem2::instance());
        (new VProcessGroup(QStringLiteral("All"), allColour))->addProcesses(VProcess::allProcesses());
        (new VProcessGroup(QStringLiteral("first half"), firstHalfColour))->addProcesses(ProcessRankSet(0, 3));
        showWidget();
    }
    const QImage image = shot(1);
    QVERIFY(!image.isNull());
    keepShot(image, QLatin1String(systemObject ? "message-queues-groups.png" : "message-queues-groups-canned.png"));

    // Six ranks: ticks every 2, no gap, so the labels are the range's ends
    // and the ticks.
    QCOMPARE(MessageQueueWidget::tickStep(6), 2);
    QCOMPARE(m_widget->groupLabelRanks(), (QList<int>{0, 2, 4}));
    QCOMPARE(m_widget->groupArcs().size(), 1);
    QCOMPARE(m_widget->maxDepth(), 1);

    const int inner = m_widget->innerRadius();
    const double middle = inner + m_widget->ringWidth() / 2.0;
    const auto ringPoint = [](double radius, double degrees) {
        const double radians = degrees * M_PI / 180.0;
        return QPoint(qRound(500 + radius * std::sin(radians)), qRound(500 - radius * std::cos(radians)));
    };
    // Ranks 0 to 2 carry the group's segment, centred on their angles.
    for (const double degrees : {0.0, 60.0, 120.0, -25.0, 145.0})
        QCOMPARE(QColor(image.pixel(ringPoint(middle, degrees))), firstHalfColour);
    for (const double degrees : {180.0, 240.0, 300.0})
        QVERIFY(isWhite(image.pixel(ringPoint(middle, degrees))));
    // The inner circle is drawn in black.
    QVERIFY(qGray(image.pixel(500, 500 - inner)) < 160);

    // The send runs between points on the inner circle and bends half as
    // much: its triangle is at the middle of the bend.
    const double x = 500 + 346.41 / 400 * inner;
    const double bendMiddle = x + 0.05 * (2 * 200.0 / 400 * inner);
    QVERIFY(isRed(image.pixel(qRound(bendMiddle), 500)));
}

void TestMessageQueueShots::diagramKey()
{
    const QImage key = m_widget->diagramKeyImage();
    keepShot(key, QStringLiteral("message-queues-key.png"));
    QCOMPARE(key.size(), QSize(240, 160));
    QCOMPARE(key.format(), QImage::Format_RGB32);
    // Send: solid red first half; Receive: solid green second half;
    // Unexpected: blue dots.
    QVERIFY(isRed(key.pixel(30, 15)));
    QVERIFY(isGreen(key.pixel(75, 45)));
    bool blue = false;
    for (int x = 10; x < 55 && !blue; ++x)
        blue = isBlue(key.pixel(x, 75));
    QVERIFY(blue);
    // The node and the group samples in the first group's colour.
    QCOMPARE(QColor(key.pixel(55, 94)), allColour);
    QCOMPARE(QColor(key.pixel(20, 130)), allColour);
    QVERIFY(isWhite(key.pixel(230, 5)));
    QVERIFY(isWhite(key.pixel(110, 150)));

    // The window's key window shows the same image, without blocking.
    MessageQueueDialog window;
    window.showDiagramKeyDialog();
    QDialog *keyWindow = nullptr;
    for (QDialog *child : window.findChildren<QDialog *>()) {
        if (child->windowTitle() == QLatin1String("Message Queue Diagram Key"))
            keyWindow = child;
    }
    QVERIFY(keyWindow);
    QCOMPARE(keyWindow->windowTitle(), QStringLiteral("Message Queue Diagram Key"));
    QVERIFY(keyWindow->isVisible());
    QVERIFY(!keyWindow->isModal());
    auto *label = keyWindow->findChild<QLabel *>();
    QVERIFY(label);
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(240, 160));
}

void TestMessageQueueShots::tooManyProcessesShowOnlyTheNotice()
{
    m_session->addProcesses(34);
    VProcessGroup *all = VProcessGroup::at(0);
    all->addProcesses(VProcess::allProcesses());
    m_widget->setCurrentGroup(all);
    QImage image = shot(0);
    QCOMPARE(m_widget->displayedCount(), 40);
    QCOMPARE(QColor(image.pixel(500, 100 - 18)), allColour);

    m_session->addProcesses(1);
    all->addProcesses(VProcess::allProcesses());
    m_widget->setCurrentGroup(all);
    image = shot(0);
    QCOMPARE(m_widget->displayedCount(), 41);
    // No node and no arrow: only the notice in the middle.
    QVERIFY(isWhite(image.pixel(500, 100 - 18)));
    QVERIFY(isWhite(image.pixel(886, 500)));
    keepShot(image, QStringLiteral("message-queues-too-many.png"));
}

// At the window's first size the longest communicator name shows whole,
// without a horizontal scroll bar under the list, and the list stays
// inside its box.
void TestMessageQueueShots::communicatorNamesFitTheirList()
{
    MessageQueueDialog window;
    QCOMPARE(window.size(), QSize(830, 777));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString longest = QStringLiteral("MPI COMMUNICATOR 5 CREATE FROM 0");
    window.updateView({QStringLiteral("MPI_COMM_WORLD"), longest},
                      {{QStringLiteral("MPI_COMM_WORLD"), ProcessRankSet(0, 6)}, {longest, ProcessRankSet(0, 3)}},
                      MessageList());
    auto *list = window.findChild<QListWidget *>(QStringLiteral("mCommListBox"));
    QVERIFY(list);
    QCOMPARE(list->count(), 3);
    // As the documentation's scene does: one pass of the event loop.
    QCoreApplication::processEvents();
    auto *box = window.findChild<QWidget *>(QStringLiteral("commGroupBox"));
    QVERIFY(box);
    QVERIFY(list->geometry().right() < box->width());
    QVERIFY2(list->fontMetrics().horizontalAdvance(longest) < list->viewport()->width(),
             qPrintable(QString::number(list->viewport()->width())));
    QVERIFY(list->sizeHintForColumn(0) <= list->viewport()->width());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
}

CORVETH_TEST_XVFB_MAIN(TestMessageQueueShots)
#include "tst_messagequeueshots.moc"
