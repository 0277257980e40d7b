// The pointer details window: a request over the scripted launch side and
// its answer with both stacks, the size row and the stack panes for the
// answers it can get, the location sentences, frame jumps within each
// stack's own positions, copying a stack and the comparison links.

#include "modelsession.h"

#include "debugger/gui/memory/pointerdetailsdialog.h"
#include "gui/valueformat.h"
#include "protocol/replies/pointerdetailsresponse.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"
#include "testmain.h"

#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Builds a stack whose frame texts and positions agree. Frames count from 0 but lines from 1, so
// {"free", "g"} becomes "free (f.c:1)" and "g (f.c:2)". The "#0 " numbering seen in copied text is
// not part of what is added here.
std::unique_ptr<StackResponse> stackOf(const QStringList &functions)
{
    auto stack = std::make_unique<StackResponse>();
    for (int i = 0; i < functions.size(); ++i)
        stack->addFrame(functions.at(i) + QStringLiteral(" (f.c:%1)").arg(i + 1),
                        new PositionResponse(QStringLiteral("f.c"), i + 1, functions.at(i)));
    return stack;
}

// Makes an answer that can be handed straight to the dialog, always for pointer "p" at 0xbeef. The
// location is a plain int so that codes such as 99 can be tried as well as the named ones.
std::unique_ptr<PointerDetailsResponse> detailsReply(quint64 size, const QStringList &allocated,
                                                     const QStringList &deallocated, int location = PointerHeap,
                                                     const QString &kind = QString())
{
    auto reply = std::make_unique<PointerDetailsResponse>();
    reply->setCommand(QStringLiteral("get pointer details"));
    // An empty list becomes no stack at all rather than a stack without frames; the tests for
    // hidden panes depend on that.
    reply->setDetails(QStringLiteral("p"), PointerLocation(location), size,
                      allocated.isEmpty() ? nullptr : stackOf(allocated),
                      deallocated.isEmpty() ? nullptr : stackOf(deallocated), 0xbeef, kind);
    return reply;
}

// Calls the dialog's method by name through the meta-object system. The connection has to be
// direct for the return value to be there when the call comes back.
bool canJump(PointerDetailsDialog &dialog, int index)
{
    // Stays false if the call cannot be made, so a "no" alone proves little; the test also needs a
    // frame that answers "yes".
    bool can = false;
    QMetaObject::invokeMethod(&dialog, "canJumpToFrame", Qt::DirectConnection, Q_RETURN_ARG(bool, can),
                              Q_ARG(int, index));
    return can;
}

} // namespace

// Each private slot is run as a test, and one with a matching _data slot runs once per row. Tests
// of the request go through a ModelSession and wait for the answer; tests of the display alone
// pass a made-up reply to responseReceived and need no session.
class TestPointerDetailsDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the scripted side is in place when the
    // first session is made.
    void initTestCase() { installScriptedLaunchSide(); }

    void requestShowsBothStacks()
    {
        // Declared before the dialog, so it is destroyed after it: a dialog that goes away with a
        // request open still has a session to cancel it in.
        ModelSession session(2, true);
        session.far->answer(QStringLiteral("get pointer details"), QStringLiteral("pointer-details-freed.xml"));
        PointerDetailsDialog dialog;
        QCOMPARE(dialog.sizeText(), QStringLiteral("waiting for data..."));
        // The spy must exist before the request, or an early answer could be missed.
        QSignalSpy received(&dialog, &PointerDetailsDialog::dataReceived);
        PointerDetailsDialog::requestDetails(&dialog, QStringLiteral("0x2000"), 1);
        QCOMPARE(session.describeLast(), QStringLiteral("get pointer details debugger 1 yes: pointer=0x2000"));
        QVERIFY(dialog.hasRunningActions(false));
        // The answer arrives through the event loop, which wait() runs for at most five seconds.
        // The texts below are only filled in after this.
        QVERIFY(received.wait(5000));
        QCOMPARE(dialog.pointerText(), QStringLiteral("0x2000 (0x2004)"));
        QCOMPARE(dialog.typeText(), QStringLiteral("The expression points to an allocation that has already been freed."));
        QCOMPARE(dialog.locationCode(), int(PointerFreedHeap));
        // 2048 is past the 1024 limit, so the readable size follows the word; sizeRowAndPanes
        // tests the limit itself.
        QCOMPARE(dialog.bytesText(), QStringLiteral("bytes (") + formatSiBytes(2048) + QLatin1Char(')'));
        QCOMPARE(dialog.stackLines(PointerDetailsDialog::AllocatedStack),
                 (QStringList{"#0 malloc", "#1 make_grid (grid.c:40)"}));
        QCOMPARE(dialog.stackLines(PointerDetailsDialog::DeallocatedStack),
                 (QStringList{"#0 free", "#1 drop_grid (grid.c:77)", "#2 main (main.c:9)"}));
        QVERIFY(!dialog.isAllocatedStackHidden());
        QVERIFY(!dialog.isDeallocatedStackHidden());
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("clickAdvice"))->isHidden());
        QVERIFY(dialog.minimumHeight() >= 300);
        // Several processes: the comparison across processes is offered.
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("mCompareProcessesAdvice"))->isHidden());
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("mCompareThreadsAdvice"))->isHidden());
        // Only allocation frames with a file can be jumped to.
        QVERIFY(canJump(dialog, 1));
        // Frame 0 is malloc, which has no file in its line.
        QVERIFY(!canJump(dialog, 0));
        // Index 2 exists only in the freed stack, where it is main; the allocated one ends at 1. A
        // yes here would mean the wrong stack was looked at.
        QVERIFY(!canJump(dialog, 2));
        // The running state may end a little after dataReceived, so this polls instead of checking
        // once.
        QTRY_VERIFY(!dialog.hasRunningActions(true));
    }

    // The pointer is shown with its block's address when the answer gives
    // one; an answer without it (0) shows the pointer alone, not as a null
    // pointer beside the sentence.
    void pointerShowsTheAddressWhenGiven_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("given") << "pointer-details-freed.xml" << "0x2000 (0x2004)";
        QTest::newRow("not given") << "pointer-details-unaddressed.xml" << "0x2000";
    }

    // The two answers go through the same request, so the only difference in the shown text comes
    // from the block address.
    void pointerShowsTheAddressWhenGiven()
    {
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        ModelSession session(2, true);
        session.far->answer(QStringLiteral("get pointer details"), answer);
        PointerDetailsDialog dialog;
        QSignalSpy received(&dialog, &PointerDetailsDialog::dataReceived);
        PointerDetailsDialog::requestDetails(&dialog, QStringLiteral("0x2000"), 1);
        QVERIFY(received.wait(5000));
        QCOMPARE(dialog.pointerText(), shown);
        QTRY_VERIFY(!dialog.hasRunningActions(true));
    }

    void withoutAProcessNothingIsSent()
    {
        ModelSession session(2, true);
        // Counted after the session is set up, so that only messages caused by the request would
        // make a difference.
        const int sent = session.far->sent.size();
        PointerDetailsDialog dialog;
        // Process 9 is not in the session. The dialog then keeps its waiting text and nothing goes
        // out.
        PointerDetailsDialog::requestDetails(&dialog, QStringLiteral("p"), 9);
        QCOMPARE(session.far->sent.size(), sent);
        QCOMPARE(dialog.typeText(), QStringLiteral("waiting for data..."));
    }

    void closingCancelsTheRequest()
    {
        ModelSession session(2, true);
        // On the heap so that the test decides when it is destroyed and can look at the session
        // afterwards.
        auto *dialog = new PointerDetailsDialog;
        PointerDetailsDialog::requestDetails(dialog, QStringLiteral("p"), 0);
        QVERIFY(dialog->hasRunningActions(false));
        // Taken after the request went out; otherwise the request itself would satisfy the check
        // below.
        const int sent = session.far->sent.size();
        delete dialog;
        // The request is given up with the window.
        QVERIFY(session.far->sent.size() > sent);
    }

    // The size row is hidden only when the size is 0 and there is no stack either: 0 with a stack
    // still shows it. 1023 and 1024 sit on both sides of the step where the readable size is
    // added. fixedHeight is true in just those rows that show neither pane.
    void sizeRowAndPanes_data()
    {
        QTest::addColumn<quint64>("size");
        QTest::addColumn<QStringList>("allocated");
        QTest::addColumn<QStringList>("deallocated");
        QTest::addColumn<bool>("sizeShown");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<bool>("allocatedShown");
        QTest::addColumn<bool>("deallocatedShown");
        QTest::addColumn<bool>("fixedHeight");
        // The quint64 casts are needed because a value's type must match its column's; a bare 0
        // would be an int.
        QTest::newRow("unknown pointer") << quint64(0) << QStringList() << QStringList() << false << QString()
                                         << false << false << true;
        QTest::newRow("size 0 with a stack") << quint64(0) << QStringList{"main"} << QStringList() << true
                                             << "bytes" << true << false << false;
        QTest::newRow("1023") << quint64(1023) << QStringList() << QStringList() << true << "bytes" << false
                              << false << true;
        QTest::newRow("1024") << quint64(1024) << QStringList() << QStringList() << true << QStringLiteral("bytes (") + formatSiBytes(1024) + QLatin1Char(')')
                              << false << false << true;
        QTest::newRow("only freed") << quint64(8) << QStringList() << QStringList{"free", "main"} << true
                                    << "bytes" << false << true << false;
    }

    void sizeRowAndPanes()
    {
        QFETCH(quint64, size);
        QFETCH(QStringList, allocated);
        QFETCH(QStringList, deallocated);
        QFETCH(bool, sizeShown);
        QFETCH(QString, bytes);
        QFETCH(bool, allocatedShown);
        QFETCH(bool, deallocatedShown);
        QFETCH(bool, fixedHeight);
        PointerDetailsDialog dialog;
        // The reply is a temporary that is gone after this statement, so the checks below read
        // what the dialog took over from it.
        dialog.responseReceived(nullptr, detailsReply(size, allocated, deallocated).get());
        // The dialog is never shown here, so isVisible() would be false for every child.
        // isHidden() tells whether the label itself was hidden.
        QCOMPARE(!dialog.findChild<QLabel *>(QStringLiteral("mSizeLabel"))->isHidden(), sizeShown);
        if (sizeShown) {
            // The number is written in the system locale, so the expected text is made the same
            // way and holds on machines with other digit grouping.
            QCOMPARE(dialog.sizeText(), QLocale::system().toString(size));
            QCOMPARE(dialog.bytesText(), bytes);
        }
        QCOMPARE(!dialog.isAllocatedStackHidden(), allocatedShown);
        QCOMPARE(!dialog.isDeallocatedStackHidden(), deallocatedShown);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("clickAdvice"))->isHidden(), fixedHeight);
        // No session: the comparison across threads.
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("mCompareThreadsAdvice"))->isHidden());
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("mCompareProcessesAdvice"))->isHidden());
    }

    // Codes 16, 0 and the unlisted 99 share one sentence. Only 17 names the kind of memory.
    void locationSentences_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("null") << 1 << "The expression is a null pointer.";
        QTest::newRow("memkind") << 17 << "The expression points to a valid location in hbw.";
        QTest::newRow("not in scope")
            << 16 << "The expression points to invalid memory or memory that was not allocated on the heap.";
        QTest::newRow("0") << 0 << "The expression points to invalid memory or memory that was not allocated on the heap.";
        QTest::newRow("outside") << 99
                                 << "The expression points to invalid memory or memory that was not allocated on the heap.";
    }

    void locationSentences()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        PointerDetailsDialog dialog;
        // Every row gets the kind "hbw", which also shows that the other sentences leave it out.
        dialog.responseReceived(nullptr, detailsReply(16, {}, {}, code, QStringLiteral("hbw")).get());
        QCOMPARE(dialog.typeText(), message);
        // The code is kept as it came, even 99, although its sentence is the general one.
        QCOMPARE(dialog.locationCode(), code);
    }

    void strayAnswersAreNotShown()
    {
        PointerDetailsDialog dialog;
        auto reply = detailsReply(16, {"main"}, {});
        // The contents are good and only the command differs, so it must be the command that gets
        // the reply turned away.
        reply->setCommand(QStringLiteral("get pointers"));
        QSignalSpy received(&dialog, &PointerDetailsDialog::dataReceived);
        // An expected message has to be announced before the call that logs it, and each
        // announcement covers one message. If the warning does not come, the test fails, so both
        // calls are shown to warn.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^PointerDetailsDialog::responseReceived : unrecognised")));
        dialog.responseReceived(nullptr, reply.get());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^PointerDetailsDialog::responseReceived : unrecognised")));
        dialog.responseReceived(nullptr, nullptr);
        QCOMPARE(received.count(), 0);
        QCOMPARE(dialog.typeText(), QStringLiteral("waiting for data..."));
    }

    void framesCopiesAndLinks()
    {
        PointerDetailsDialog dialog;
        QSignalSpy clicked(&dialog, &PointerDetailsDialog::frameClicked);
        QSignalSpy cpc(&dialog, &PointerDetailsDialog::sendExpressionToCPC);
        QSignalSpy ctc(&dialog, &PointerDetailsDialog::sendExpressionToCTC);
        QSignalSpy help(&dialog, &PointerDetailsDialog::launchAssistant);
        dialog.responseReceived(nullptr, detailsReply(16, {"malloc", "main"}, {"free", "g", "main"}).get());
        auto *freed = dialog.findChild<QListWidget *>(QStringLiteral("mDeallocatedStackListWidget"));
        dialog.show();
        // The click below needs a laid-out window on screen for the item's rectangle to be usable.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect last = freed->visualItemRect(freed->item(2));
        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the list widget.
        QTest::mouseClick(freed->viewport(), Qt::LeftButton, {}, last.center());
        QCOMPARE(clicked.count(), 1);
        // The index counts within the freed stack. The allocated one has only frames 0 and 1, so 2
        // cannot have come from there.
        QCOMPARE(clicked.first().at(0).toInt(), 2);
        QCOMPARE(clicked.first().at(1).value<PointerDetailsDialog::StackType>(), PointerDetailsDialog::DeallocatedStack);

        // The copy action of the freed stack's menu.
        const QList<QMenu *> menus = dialog.findChildren<QMenu *>();
        // One menu per stack, the allocated one first. The indexes below rely on this order and on
        // copy being the first action.
        QCOMPARE(menus.size(), 2);
        menus.at(1)->actions().first()->trigger();
        // Every line ends in a newline, the last one too.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#0 free (f.c:1)\n#1 g (f.c:2)\n#2 main (f.c:3)\n"));
        menus.at(0)->actions().first()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#0 malloc (f.c:1)\n#1 main (f.c:2)\n"));

        // The signals are emitted on the labels directly, so the links can be tried whether or not
        // their label is shown.
        emit dialog.findChild<QLabel *>(QStringLiteral("mCompareThreadsAdvice"))->linkActivated(QStringLiteral("#ctc"));
        emit dialog.findChild<QLabel *>(QStringLiteral("mCompareProcessesAdvice"))->linkActivated(QStringLiteral("#cpc"));
        emit dialog.findChild<QLabel *>(QStringLiteral("mCompareProcessesAdvice"))->linkActivated(QStringLiteral("#x"));
        // value(0) gives an empty entry when no signal came, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(ctc.value(0).value(0).toString(), QStringLiteral("p"));
        QCOMPARE(cpc.value(0).value(0).toString(), QStringLiteral("p"));
        // Three links were activated but only two signals came: "#x" is ignored.
        QCOMPARE(ctc.count() + cpc.count(), 2);
        auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        box->button(QDialogButtonBox::Help)->click();
        QCOMPARE(help.value(0).value(0).toString(),
                 QStringLiteral("kyr/memory_debugging_kyr/pointer_error_detection_and_validity_checking.html"
                                "#view-pointer-details"));
        box->button(QDialogButtonBox::Close)->click();
        QVERIFY(!dialog.isVisible());
    }
};

// The class is declared in a .cpp with Q_OBJECT, so the .moc include below has to stay, after the
// class.
CORVETH_TEST_MAIN(TestPointerDetailsDialog)
#include "tst_pointerdetailsdialog.moc"
