// The stop box of a suppressible memory error: without the suppress
// choice any button closes it at once; with it, the suppression window
// runs first (for the current process when it stopped, else the lowest
// stopped rank) and the box closes only when that window is accepted.

#include "modelsession.h"

#include "debugger/gui/memory/memoryerrormessagebox.h"
#include "debugger/gui/memory/suppressiondialog.h"
#include "debugger/model/vprocess.h"
#include "gui/logbookevent.h"
#include "testmain.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Answers the suppression window through the window itself, inside its
// own modal run, and records which rank it was opened for.
class AnsweredBox : public MemoryErrorMessageBox
{
public:
    QDialogButtonBox::StandardButton answer = QDialogButtonBox::Cancel;
    QList<int> openedFor;

protected:
    int runSuppressionDialog(SuppressionDialog *dialog) override
    {
        openedFor << dialog->rank();
        const QDialogButtonBox::StandardButton button = answer;
        QTimer::singleShot(0, dialog, [dialog, button] { dialog->buttonBox()->button(button)->click(); });
        return MemoryErrorMessageBox::runSuppressionDialog(dialog);
    }
};

} // namespace

class TestMemoryErrorMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void withoutTheChoiceAnyButtonCloses()
    {
        QPointer<AnsweredBox> box = new AnsweredBox;
        QCheckBox *check = box->findChild<QCheckBox *>(QStringLiteral("mSuppressCheckBox"));
        QVERIFY(check);
        QCOMPARE(check, box->suppressCheckBox());
        QCOMPARE(check->text(), QStringLiteral("&Suppress memory errors from this line in future"));
        QVERIFY(!check->isChecked());
        QCOMPARE(box->windowTitle(), QStringLiteral("Program Stopped"));
        box->show();
        QSignalSpy finished(box.data(), &QDialog::finished);
        box->done(7);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 7);
        QVERIFY(box.isNull() || !box->isVisible());
        QVERIFY(box.isNull() || box->openedFor.isEmpty());
        delete box.data();
    }

    // The stop reporting makes this box for a suppressible memory error;
    // the suppression window is for the current process when it stopped,
    // else for the lowest stopped rank.
    void stopReportsChooseTheRank_data()
    {
        QTest::addColumn<QString>("stopped");
        QTest::addColumn<int>("rank");
        QTest::newRow("current among them") << "0,3" << 0;
        QTest::newRow("current not among them") << "2-3" << 2;
    }

    void stopReportsChooseTheRank()
    {
        QFETCH(QString, stopped);
        QFETCH(int, rank);
        ModelSession session(4, true);
        QCOMPARE(currentProcessRank(), 0);
        QWidget parent;
        SignalMessageBox::showStopMessage(&parent, ProcessSet(stopped), -1, QStringLiteral("bad free"),
                                          LogStop::MemoryError, true);
        const QList<SignalMessageBox *> boxes = SignalMessageBox::queuedBoxes();
        QCOMPARE(boxes.size(), 1);
        auto *box = dynamic_cast<MemoryErrorMessageBox *>(boxes.first());
        QVERIFY(box);
        QCOMPARE(box->suppressionRank(), rank);
        delete box;
        // Other stops keep the plain box.
        SignalMessageBox::showStopMessage(&parent, ProcessSet(1), -1, QStringLiteral("bad free"),
                                          LogStop::MemoryError, false);
        QVERIFY(!dynamic_cast<MemoryErrorMessageBox *>(SignalMessageBox::queuedBoxes().value(0)));
        qDeleteAll(SignalMessageBox::queuedBoxes());
    }

    void cancelledSuppressionKeepsTheBox()
    {
        ModelSession session(2, true);
        QPointer<AnsweredBox> box = new AnsweredBox;
        box->suppressCheckBox()->setChecked(true);
        box->show();
        QSignalSpy finished(box.data(), &QDialog::finished);
        box->answer = QDialogButtonBox::Cancel;
        box->done(1);
        QVERIFY(!box.isNull());
        QVERIFY(box->isVisible());
        QVERIFY(box->suppressCheckBox()->isChecked());
        QCOMPARE(finished.count(), 0);
        // No stopped rank holds the current process: the lowest one (none
        // here gives 0) is asked for.
        QCOMPARE(box->openedFor, QList<int>{box->suppressionRank()});

        // The next try opens the window again; accepted, the box closes.
        box->answer = QDialogButtonBox::Ok;
        box->done(2);
        QCOMPARE(box.isNull() ? 2 : box->openedFor.size(), 2);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 2);
        delete box.data();
    }
};

CORVETH_TEST_MAIN(TestMemoryErrorMessageBox)
#include "tst_memoryerrormessagebox.moc"
