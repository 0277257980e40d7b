// One dimension row of the array expression editor: the group box and its
// editors, From raising To at once and To lowering From only on leaving
// it, the light red of a backwards range, 64-bit bounds clamped for the
// spin boxes, bound expressions and back, drag flags, and pointer input
// left to the list.

#include "debugger/gui/arrays/dimensionwidget.h"
#include "debugger/gui/arrays/draggablegroupbox.h"
#include "debugger/gui/arrays/draggablewidget.h"
#include "testmain.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <limits>

namespace {

// The comparison below is exact, so a change of the widget's shade has to be repeated here.
const QColor dimensionTestRed(255, 192, 192);

bool looksInvalid(const QSpinBox *spin)
{
    return spin->palette().color(spin->backgroundRole()) == dimensionTestRed;
}

} // namespace

// Each test declares its list and owner ahead of the dimension that uses them. Locals are
// destroyed in reverse order, so the dimension always goes first.
class TestDimensionWidget : public QObject
{
    Q_OBJECT

private slots:
    void rowShowsTheDimension();
    void backwardsRangeIsRedUntilEdited();
    void fromRaisesToAndToLowersFromOnLeaving();
    void boundsAreClampedForTheSpinBoxes_data();
    void boundsAreClampedForTheSpinBoxes();
    void expressionsAndBack();
    void distributedRowsCannotBeDragged();
    void pointerInputGoesToTheList();
    void hiddenAndUnbuiltRows();
};

void TestDimensionWidget::rowShowsTheDimension()
{
    QListWidget list;
    QObject owner;
    DimensionWidget dimension(&owner, QStringLiteral("i"), false, 2, 9);
    // Constructing a dimension builds no widgets. The row exists from addToList() on, and until
    // then shownDisplay() answers -1.
    QVERIFY(!dimension.hasRow());
    QCOMPARE(dimension.shownDisplay(), -1);
    dimension.addToList(&list, 0);
    QVERIFY(dimension.hasRow());
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.itemWidget(list.item(0)), dimension.rowWidget());
    QCOMPARE(dimension.rowWidget()->dimensionWidget(), &dimension);
    QCOMPARE(dimension.groupBox()->title(), QStringLiteral("Range of $i"));
    QCOMPARE(dimension.fromSpinBox()->value(), 2);
    QCOMPARE(dimension.toSpinBox()->value(), 9);
    QCOMPARE(dimension.toSpinBox()->minimum(), -999999999);
    QCOMPARE(dimension.toSpinBox()->maximum(), 999999999);
    QCOMPARE(dimension.fromLineEdit()->text(), QStringLiteral("2"));
    QVERIFY(dimension.fromSpinBox()->acceptDrops());
    // No display chosen yet: Rows.
    QCOMPARE(dimension.display(), 0);
    // The display number is the index in this box: 0 is Rows, 1 is Columns.
    QCOMPARE(dimension.displayComboBox()->count(), 2);
    QCOMPARE(dimension.displayComboBox()->itemText(1), QStringLiteral("Columns"));
    QCOMPARE(dimension.shownDisplay(), 0);

    QSignalSpy changed(&dimension, &DimensionWidget::changed);
    dimension.displayComboBox()->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the test emits it itself.
    emit dimension.displayComboBox()->activated(1);
    QCOMPARE(dimension.display(), 1);
    QCOMPARE(changed.count(), 1);
    dimension.setDisplay(0);
    QCOMPARE(dimension.displayComboBox()->currentIndex(), 0);

    DimensionWidget distributed(&owner, QStringLiteral("p"), true, 0, 3);
    // The second argument is the position in the list: inserting at 0 again puts this row ahead of
    // the one for "i".
    distributed.addToList(&list, 0);
    QCOMPARE(distributed.groupBox()->title(), QStringLiteral("Range of $p (Distributed)"));
    QCOMPARE(list.item(0), distributed.listItem());
}

void TestDimensionWidget::backwardsRangeIsRedUntilEdited()
{
    QListWidget list;
    QObject owner;
    // From 5 lies above To 2. The constructor keeps such a range as given and marks both boxes.
    DimensionWidget dimension(&owner, QStringLiteral("i"), false, 5, 2);
    dimension.addToList(&list, 0);
    QVERIFY(looksInvalid(dimension.fromSpinBox()));
    QVERIFY(looksInvalid(dimension.toSpinBox()));
    // 3 is still below From 5, so the range stays backwards. The red goes all the same, and from
    // both boxes, because the first edit ends it.
    dimension.toSpinBox()->setValue(3);
    QVERIFY(!looksInvalid(dimension.fromSpinBox()));
    QVERIFY(!looksInvalid(dimension.toSpinBox()));

    DimensionWidget forwards(&owner, QStringLiteral("j"), false, 2, 5);
    forwards.addToList(&list, 1);
    QVERIFY(!looksInvalid(forwards.fromSpinBox()));
}

void TestDimensionWidget::fromRaisesToAndToLowersFromOnLeaving()
{
    QListWidget list;
    QObject owner;
    DimensionWidget dimension(&owner, QStringLiteral("i"), false, 0, 4);
    dimension.addToList(&list, 0);
    QSignalSpy changed(&dimension, &DimensionWidget::changed);
    // 7 passes the old To of 4, so To is pulled up to 7 within the same call, with no focus change
    // needed.
    dimension.fromSpinBox()->setValue(7);
    QCOMPARE(dimension.toSpinBox()->value(), 7);
    QCOMPARE(dimension.from(), qint64(7));
    QCOMPARE(dimension.to(), qint64(7));
    // One edit moves both bounds here, so the test asks for at least one signal and leaves the
    // exact number open.
    QVERIFY(changed.count() >= 1);

    // Typing a To below From is allowed until the To box loses the focus.
    dimension.toSpinBox()->setValue(3);
    QCOMPARE(dimension.from(), qint64(7));
    QCOMPARE(dimension.to(), qint64(3));
    // The list is never shown and nothing holds the real focus, so the event is sent by hand.
    // sendEvent() takes no ownership, which lets the same object serve twice.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dimension.toSpinBox(), &focusOut);
    // From drops to the typed To: 7..3 becomes 3..3, and To keeps what was entered.
    QCOMPARE(dimension.fromSpinBox()->value(), 3);
    QCOMPARE(dimension.from(), qint64(3));
    QCOMPARE(dimension.to(), qint64(3));

    // Leaving a To at or above From changes nothing.
    dimension.toSpinBox()->setValue(8);
    QApplication::sendEvent(dimension.toSpinBox(), &focusOut);
    QCOMPARE(dimension.from(), qint64(3));
    QCOMPARE(dimension.to(), qint64(8));
}

void TestDimensionWidget::boundsAreClampedForTheSpinBoxes_data()
{
    // QFETCH needs the very type of the column, and so does each value streamed into a row. Hence
    // the qint64 limits and Q_INT64_C.
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<int>("shown");
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << 999999999;
    // One more than the largest int. Narrowed to 32 bits before clamping it would typically turn
    // negative and show the lower limit, so the clamp has to work on the 64-bit value.
    QTest::newRow("2^31") << Q_INT64_C(2147483648) << 999999999;
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << -999999999;
    QTest::newRow("within") << Q_INT64_C(123456) << 123456;
}

void TestDimensionWidget::boundsAreClampedForTheSpinBoxes()
{
    QFETCH(qint64, bound);
    QFETCH(int, shown);
    QListWidget list;
    QObject owner;
    DimensionWidget dimension(&owner, QStringLiteral("i"), false, 0, 0);
    dimension.addToList(&list, 0);
    QSignalSpy changed(&dimension, &DimensionWidget::changed);
    // Both bounds change in one call and one signal. Filling the spin boxes must neither add
    // signals nor write the clamped number back: for "largest" the boxes show 999999999 while
    // from() still returns 9223372036854775807.
    dimension.setRange(bound, bound);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(dimension.toSpinBox()->value(), shown);
    QCOMPARE(dimension.fromSpinBox()->value(), shown);
    // The dimension keeps every bit.
    QCOMPARE(dimension.from(), bound);
    QCOMPARE(dimension.to(), bound);
}

void TestDimensionWidget::expressionsAndBack()
{
    QListWidget list;
    QObject owner;
    DimensionWidget dimension(&owner, QStringLiteral("i"), false, 1, 6);
    dimension.addToList(&list, 0);
    QSignalSpy changed(&dimension, &DimensionWidget::changed);
    // The switch carries the current numbers over as texts, so 1..6 becomes "1" and "6".
    dimension.useExpressions();
    QCOMPARE(dimension.mode(), int(DimensionWidget::ExpressionBounds));
    // isHidden() reports an explicit hide. isVisible() would be false for both editors, as the
    // list itself is not shown.
    QVERIFY(dimension.fromSpinBox()->isHidden());
    QVERIFY(!dimension.fromLineEdit()->isHidden());
    QCOMPARE(dimension.fromExpression(), QStringLiteral("1"));
    QCOMPARE(dimension.toExpression(), QStringLiteral("6"));
    // In this mode from() and to() return marks instead of bounds, so callers must not calculate
    // with them. The texts come from fromExpression() and toExpression().
    QCOMPARE(dimension.from(), Dimension::FromExpressionMark);
    dimension.toLineEdit()->setText(QStringLiteral("n-1"));
    QCOMPARE(dimension.toExpression(), QStringLiteral("n-1"));
    QCOMPARE(dimension.to(), Dimension::ToExpressionMark);
    // The spin boxes no longer write the range.
    dimension.fromSpinBox()->setValue(4);
    QCOMPARE(dimension.from(), Dimension::FromExpressionMark);
    // A second call while already in this mode must not fill the texts again, or "n-1" would be
    // overwritten by the 6 still in the To spin box.
    dimension.useExpressions();
    QCOMPARE(dimension.toExpression(), QStringLiteral("n-1"));

    dimension.useSpinBoxes();
    QCOMPARE(dimension.mode(), int(DimensionWidget::NumericBounds));
    QVERIFY(dimension.fromExpression().isEmpty() && dimension.toExpression().isEmpty());
    // The numbers are read from the spin boxes: 4 was set while they were hidden, 6 was left from
    // the start.
    QCOMPARE(dimension.from(), qint64(4));
    QCOMPARE(dimension.to(), qint64(6));
    QVERIFY(!dimension.fromSpinBox()->isHidden());
    QVERIFY(dimension.toLineEdit()->isHidden());
    // Neither the two switches, the new text nor the value set in the hidden box has emitted
    // changed(), so code that switches the mode cannot rely on that signal to refresh.
    QCOMPARE(changed.count(), 0);
    dimension.toSpinBox()->setValue(9);
    QCOMPARE(dimension.to(), qint64(9));
}

void TestDimensionWidget::distributedRowsCannotBeDragged()
{
    QListWidget list;
    QObject owner;
    DimensionWidget local(&owner, QStringLiteral("i"), false, 0, 0);
    DimensionWidget distributed(&owner, QStringLiteral("p"), true, 0, 0);
    local.addToList(&list, 0);
    distributed.addToList(&list, 1);
    // Qt's item views start a drag only for items with this flag, so it sits on the list item and
    // not on the row widget.
    QVERIFY(local.listItem()->flags() & Qt::ItemIsDragEnabled);
    QVERIFY(!(distributed.listItem()->flags() & Qt::ItemIsDragEnabled));
    distributed.setDistributed(false);
    QVERIFY(distributed.listItem()->flags() & Qt::ItemIsDragEnabled);
    // The title keeps the state given at construction, while setDistributed() changes the flag.
    QCOMPARE(distributed.groupBox()->title(), QStringLiteral("Range of $p (Distributed)"));
    local.setDistributed(true);
    QVERIFY(!(local.listItem()->flags() & Qt::ItemIsDragEnabled));
    QVERIFY(local.isDistributed());
}

void TestDimensionWidget::pointerInputGoesToTheList()
{
    const QList<QEvent::Type> passed{QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                     QEvent::MouseMove, QEvent::Wheel, QEvent::ContextMenu, QEvent::TabletMove,
                                     QEvent::TabletPress, QEvent::TabletRelease, QEvent::TouchBegin,
                                     QEvent::TouchUpdate, QEvent::TouchEnd};
    for (QEvent::Type type : passed)
        QVERIFY2(DraggableWidget::isPassedToList(type), QByteArray::number(int(type)).constData());
    // Keys belong to the editors and painting to the row itself, so neither may be diverted.
    QVERIFY(!DraggableWidget::isPassedToList(QEvent::KeyPress));
    QVERIFY(!DraggableWidget::isPassedToList(QEvent::Paint));

    // A press on the group box travels up to the list's viewport.
    QListWidget list;
    QObject owner;
    DimensionWidget dimension(&owner, QStringLiteral("i"), false, 0, 0);
    dimension.addToList(&list, 0);
    list.resize(400, 200);
    list.show();
    // The filter returns false, so the list still handles each press it counts. Being declared
    // after the list, the counter is destroyed first, and Qt then drops it as a filter.
    struct PressCounter : QObject
    {
        int presses = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                ++presses;
            return false;
        }
    } counter;
    list.viewport()->installEventFilter(&counter);
    QTest::mousePress(dimension.groupBox(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // Exactly one: the press must be neither swallowed by the row nor delivered twice.
    QCOMPARE(counter.presses, 1);
    // Keys are the row's own.
    QVERIFY(!DraggableWidget::isPassedToList(QEvent::KeyRelease));
}

void TestDimensionWidget::hiddenAndUnbuiltRows()
{
    QObject owner;
    // The setters below have to cope with missing widgets.
    DimensionWidget unbuilt(&owner, QStringLiteral("i"), false, 0, 3);
    // Without a row the dimension changes alone and nothing breaks.
    unbuilt.setRange(1, 2);
    unbuilt.setDisplay(1);
    unbuilt.setDistributed(true);
    unbuilt.hideRow();
    unbuilt.useExpressions();
    unbuilt.setEnabled(false);
    QVERIFY(!unbuilt.isShown());
    QCOMPARE(unbuilt.from(), qint64(1));
    // useExpressions() has no effect without a row, unlike setRange(), whose 1 is kept.
    QCOMPARE(unbuilt.mode(), int(DimensionWidget::NumericBounds));

    QListWidget list;
    DimensionWidget dimension(&owner, QStringLiteral("j"), false, 0, 3);
    dimension.addToList(&list, 0);
    dimension.setDisplay(1);
    dimension.hideRow();
    QVERIFY(!dimension.isShown());
    // A hidden row answers -1 just as a missing one does, but the chosen display 1 is remembered
    // and returns with showRow().
    QCOMPARE(dimension.shownDisplay(), -1);
    dimension.showRow();
    QCOMPARE(dimension.shownDisplay(), 1);
    dimension.setEnabled(false);
    QVERIFY(!dimension.rowWidget()->isEnabled());

    // The call starts from the given widget and returns the row's display box, from which a caller
    // can continue the order.
    QCOMPARE(dimension.chainTabOrder(&list), static_cast<QWidget *>(dimension.displayComboBox()));
}

CORVETH_TEST_MAIN(TestDimensionWidget)
#include "tst_dimensionwidget.moc"
