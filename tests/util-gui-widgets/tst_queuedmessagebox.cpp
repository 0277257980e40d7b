/*
 * Queues message boxes through QQueuedMessageBox and checks that they open only from the event
 * loop, report the answer to a slot and go away with their parent. A box is already a child of its
 * parent before it opens, so a test can inspect it first. To answer it, a test arms a polling
 * timer and then waits in a QTRY macro, whose event loop both opens the box and fires the timer.
 * Receiver records what reached the slots for the comparisons that follow.
 */
#include "libs/util-gui/qqueuedmessagebox.h"

#include "tests/support/testmain.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class Receiver : public QObject
{
    Q_OBJECT

public:
    QList<int> finishedButtons;
    int yesCalls = 0;
    int noCalls = 0;

public slots:
    void onFinished(QMessageBox::StandardButton button) { finishedButtons.append(int(button)); }
    void onYes() { ++yesCalls; }
    void onNo() { ++noCalls; }
};

// Runs `act` on the message box once it is shown modally.
void whenBoxShown(std::function<void(QMessageBox *)> act)
{
    // The timer has no parent. It polls every 10 ms and deletes itself once it has found a visible
    // modal message box.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before act runs, so an event loop entered by act cannot make it fire a second
        // time.
        timer->stop();
        timer->deleteLater();
        act(box);
    });
    timer->start();
}

} // namespace

class TestQueuedMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void warningRunsLaterWithOkAsDefault()
    {
        QWidget parent;
        Receiver receiver;
        QQueuedMessageBox::warning(&parent, "Title", "Something happened", QMessageBox::Ok, QMessageBox::NoButton,
                                   &receiver, SLOT(onFinished(QMessageBox::StandardButton)));
        // Nothing is shown before the event loop runs.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(parent.findChildren<QMessageBox *>().size() == 1);
        QMessageBox *box = parent.findChild<QMessageBox *>();
        QCOMPARE(box->windowTitle(), QString("Title"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        // The call passed NoButton as the default, so Ok, the only button, takes that role.
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
        whenBoxShown([](QMessageBox *shown) { shown->button(QMessageBox::Ok)->click(); });
        QTRY_COMPARE(receiver.finishedButtons, QList<int>{ int(QMessageBox::Ok) });
    }

    void questionYesAndNo()
    {
        QWidget parent;
        Receiver receiver;
        QQueuedMessageBox::question(&parent, "Q", "Restart?", QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                    &receiver, SLOT(onYes()), &receiver, SLOT(onNo()));
        QMessageBox *box = parent.findChild<QMessageBox *>();
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        whenBoxShown([](QMessageBox *shown) { shown->button(QMessageBox::Yes)->click(); });
        QTRY_COMPARE(receiver.yesCalls, 1);
        QCOMPARE(receiver.noCalls, 0);

        // Without a no receiver only yes is connected.
        QQueuedMessageBox::question(&parent, "Q", "Again?", QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                                    &receiver, SLOT(onYes()), nullptr, nullptr);
        whenBoxShown([](QMessageBox *shown) { shown->button(QMessageBox::No)->click(); });
        // No slot is connected to the No button, so the receiver offers nothing to wait for. The
        // end of the box shows in the queued runnable leaving the parent's children.
        QTRY_VERIFY(parent.findChildren<QQueuedRunnable *>().isEmpty());
        QCOMPARE(receiver.yesCalls, 1);
        QCOMPARE(receiver.noCalls, 0);
    }

    void closedWithoutButton()
    {
        QWidget parent;
        Receiver receiver;
        QQueuedMessageBox::information(&parent, "I", "Info", QMessageBox::Ok | QMessageBox::Cancel,
                                       QMessageBox::NoButton, &receiver, SLOT(onFinished(QMessageBox::StandardButton)));
        // done(-1) ends the box without a click, which the slot gets as NoButton although Ok and
        // Cancel were offered.
        whenBoxShown([](QMessageBox *shown) { shown->done(-1); });
        QTRY_COMPARE(receiver.finishedButtons, QList<int>{ int(QMessageBox::NoButton) });
    }

    // A parent destroyed while the box waits takes the box with it; the
    // queued object goes too and nothing runs.
    void parentDestroyedWhilePending()
    {
        Receiver receiver;
        auto *parent = new QWidget;
        QQueuedMessageBox::critical(parent, "C", "Bad", QMessageBox::Ok, QMessageBox::NoButton, &receiver,
                                    SLOT(onFinished(QMessageBox::StandardButton)));
        delete parent;
        // processEvents() does not deliver these deferred deletions here, so they are sent by
        // hand. Two rounds then give a call posted during the first one a chance to run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(receiver.finishedButtons.isEmpty());
    }
};

CORVETH_TEST_MAIN(TestQueuedMessageBox)
#include "tst_queuedmessagebox.moc"
