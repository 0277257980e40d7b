/*
 * Checks the message box helpers in the two run modes that RunModeParser selects: offline, where a
 * modal box answers itself and a non-modal one is not shown at all, and interactive, where boxes
 * wait for the user. init() registers m_log with OfflineSupport, and the tests read from it what
 * was logged. A test installs its parser before it calls a helper, since the run mode decides the
 * helper's behaviour. Answers to blocking boxes must be scheduled before the call that opens them.
 */
#include "gui/messageboxes.h"
#include "testmain.h"

#include "config/argparser.h"
#include "gui/logbookevent.h"
#include "gui/offlinesupport.h"
#include "modalanswers.h"
#include "offlinetesting.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QTest>

using namespace TestSupport;

namespace {

// Filters the application's top-level widgets, so a box with a parent is found too, because a
// dialog is a window of its own. Hidden boxes are left out.
QList<QMessageBox *> visibleBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            if (box->isVisible())
                boxes.append(box);
        }
    }
    return boxes;
}

} // namespace

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modalBoxOffline();
    void modalBoxWaitsForTheUser_data();
    void modalBoxWaitsForTheUser();
    void nonModalBoxOffline();
    void nonModalBoxInteractive();
    void parentDeletedWhileBoxRuns();

private:
    RecordingLog m_log;
};

void TestMessageBoxes::init()
{
    // m_log lives as long as the test object, so messages of an earlier test or data row would
    // upset the size checks.
    m_log.messages.clear();
    OfflineSupport::instance()->registerLog(&m_log);
}

void TestMessageBoxes::cleanup()
{
    OfflineSupport::instance()->removeLog(&m_log);
    ArgParser::setInstance(nullptr);
    // The loop runs over a separate list, so deleting a box does not disturb the iteration. It
    // catches boxes that a failed check left open.
    for (QMessageBox *box : visibleBoxes())
        delete box;
}

void TestMessageBoxes::modalBoxOffline()
{
    ArgParser::setInstance(new RunModeParser(false));
    ScopedEnv echo("KYR_ERRORS_TO_STDERR", "1");
    int result = 0;
    QElapsedTimer clock;
    clock.start();
    const QByteArray err = captureStderr(
        [&] { result = warningBox(nullptr, QStringLiteral("Low memory"), QStringLiteral("Only 1 MB left"), QStringLiteral("d")); });
    // The box has to stay up for a while before it answers itself; a call that returned at once
    // would fail here. There is no upper bound, so a slow machine still passes.
    QVERIFY(clock.elapsed() >= 450);
    QCOMPARE(result, int(QMessageBox::Ok));
    // The echo holds the title in brackets and the text. The details "d" are not part of it and
    // are checked in the log below.
    QCOMPARE(err, QByteArray("[Low memory]\nOnly 1 MB left\n"));
    QCOMPARE(m_log.messages.size(), 1);
    QCOMPARE(m_log.messages.at(0).kind(), int(LogMessage::MsgBoxWarning));
    QCOMPARE(m_log.messages.at(0).text(), QStringLiteral("Only 1 MB left"));
    QCOMPARE(m_log.messages.at(0).details(), QStringLiteral("d"));
}

void TestMessageBoxes::modalBoxWaitsForTheUser_data()
{
    QTest::addColumn<QString>("details");
    QTest::newRow("no details") << QString();
    QTest::newRow("details") << QStringLiteral("more");
}

void TestMessageBoxes::modalBoxWaitsForTheUser()
{
    QFETCH(QString, details);
    ArgParser::setInstance(new RunModeParser(true));
    ScopedEnv echo("KYR_ERRORS_TO_STDERR", nullptr);
    QString seenDetails = QStringLiteral("<not seen>");
    QString seenTitle;
    bool sawButtons = false;
    // This and the values above start out wrong on purpose: if the lambda never ran, the checks at
    // the end would fail instead of passing unnoticed.
    bool autoAnswered = true;
    // The user answers once the box is up.
    whenModal<QMessageBox>([&](QMessageBox *box) {
        seenDetails = box->detailedText();
        seenTitle = box->windowTitle();
        sawButtons = box->standardButtons() == QMessageBox::Ok;
        // A handler child is the mark of a box that was set to answer itself.
        autoAnswered = box->findChild<OfflineMessageBoxHandler *>() != nullptr;
        pressButton(box, QMessageBox::Ok);
    });
    int result = 0;
    const QByteArray err = captureStderr(
        [&] { result = criticalBox(nullptr, QStringLiteral("Failed"), QStringLiteral("It broke"), details); });
    QCOMPARE(result, int(QMessageBox::Ok));
    QCOMPARE(seenDetails, details.isNull() ? QString("") : details);
    QCOMPARE(seenTitle, QStringLiteral("Failed"));
    QVERIFY(sawButtons);
    QVERIFY(!autoAnswered);
    QVERIFY(err.isEmpty());
    QVERIFY(m_log.messages.isEmpty());
}

void TestMessageBoxes::nonModalBoxOffline()
{
    ArgParser::setInstance(new RunModeParser(false));
    showWarningBox(nullptr, QStringLiteral("Note"), QStringLiteral("Disk is slow"));
    QVERIFY(visibleBoxes().isEmpty());
    QCOMPARE(m_log.messages.size(), 1);
    QCOMPARE(m_log.messages.at(0).kind(), int(LogMessage::MsgBoxWarning));
    QCOMPARE(m_log.messages.at(0).text(), QStringLiteral("Disk is slow"));

    showInformationBoxWithAppTitle(nullptr, QStringLiteral("Done"));
    // The log still holds the warning from above, so the new message is the second one, at index
    // 1.
    QCOMPARE(m_log.messages.size(), 2);
    QCOMPARE(m_log.messages.at(1).kind(), int(LogMessage::MsgBoxInfo));
}

void TestMessageBoxes::nonModalBoxInteractive()
{
    ArgParser::setInstance(new RunModeParser(true));
    showCriticalBox(nullptr, QStringLiteral("Bad"), QStringLiteral("Very bad"), QStringLiteral("why"));
    const QList<QMessageBox *> boxes = visibleBoxes();
    QCOMPARE(boxes.size(), 1);
    QPointer<QMessageBox> box = boxes.first();
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QCOMPARE(box->detailedText(), QStringLiteral("why"));
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(box->close());
    // WA_DeleteOnClose deletes through deleteLater(), and no event loop runs here, so the deferred
    // deletion is delivered by hand. Without it the QPointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());
    QVERIFY(m_log.messages.isEmpty());
}

void TestMessageBoxes::parentDeletedWhileBoxRuns()
{
    ArgParser::setInstance(new RunModeParser(true));
    auto *parent = new QWidget;
    // informationBox() blocks, so this runs inside its nested event loop. Capturing locals by
    // reference works because the test function is still on the stack then.
    QTimer::singleShot(0, this, [&] {
        QVERIFY(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5000));
        // The QPointer turns null if the box is destroyed along with its parent, so
        // closeIfStillOpen() is not handed a dangling pointer.
        QPointer<QWidget> box = QApplication::activeModalWidget();
        delete parent;
        closeIfStillOpen(box);
    });
    // The box goes with its parent; the call still returns.
    informationBox(parent, QStringLiteral("Info"), QStringLiteral("text"), Qt::PlainText);
    QVERIFY(visibleBoxes().isEmpty());
}

CORVETH_TEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
