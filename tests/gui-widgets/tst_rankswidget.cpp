// The rank line: selecting all allowed ranks, the colours and buttons that
// follow the typed text, the random selections of the buttons, absolute
// mode; the rank spin box's steps over gaps and its All position; the
// spin box that reports Return.

#include "gui/customspinbox.h"
#include "gui/processspinbox.h"
#include "gui/rankswidget.h"
#include "testmain.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Drives the rank line and two spin boxes from outside, by setting values, clicking buttons and
// sending key releases, and reads back texts, colours, enabled states and signals. RanksForm
// reaches the inner controls of a RanksWidget by object name and holds plain pointers to them, so
// it must not outlive the widget. Each test builds its own widgets. Random selections are judged
// by their size and by lying inside the set they were drawn from, since the ranks themselves
// differ from run to run.
struct RanksForm
{
    // findChild returns null for a name it does not find, so these strings must match the object
    // names in the widget. theFormAsBuilt checks the pointers; the other tests use them unchecked.
    explicit RanksForm(RanksWidget &widget)
        : edit(widget.findChild<QLineEdit *>(QStringLiteral("mSubsetEdit"))),
          percent(widget.findChild<QLabel *>(QStringLiteral("mSubsetPercent"))),
          selectAll(widget.findChild<QToolButton *>(QStringLiteral("mSelectAll"))),
          more(widget.findChild<QToolButton *>(QStringLiteral("mMore"))),
          fewer(widget.findChild<QToolButton *>(QStringLiteral("mFewer"))),
          onePercent(widget.findChild<QToolButton *>(QStringLiteral("mOnePercent")))
    {
    }
    QLineEdit *edit;
    QLabel *percent;
    QToolButton *selectAll;
    QToolButton *more;
    QToolButton *fewer;
    QToolButton *onePercent;
};

} // namespace

class TestRanksWidget : public QObject
{
    Q_OBJECT

private slots:
    void theFormAsBuilt()
    {
        RanksWidget widget;
        const RanksForm form(widget);
        QVERIFY(form.edit && form.percent && form.selectAll && form.more && form.fewer && form.onePercent);
        QCOMPARE(form.selectAll->text(), QStringLiteral(" Select All "));
        QCOMPARE(form.fewer->text(), QStringLiteral(" x0.5 "));
        // With nothing selected there is nothing to halve.
        QVERIFY(!form.fewer->isEnabled());
        QCOMPARE(form.percent->text(), QStringLiteral("0%"));
        // Before the allowed ranks are set a text change does nothing.
        QSignalSpy changed(&widget, &RanksWidget::ranksChanged);
        form.edit->setText(QStringLiteral("3"));
        QCOMPARE(changed.count(), 0);
        QVERIFY(form.edit->styleSheet().isEmpty());
    }

    // Setting the total fills the line with the full range, which must reach listeners as a single
    // ranksChanged. Growing and selecting all are then disabled because nothing is left to add.
    void totalRanksSelectsAll()
    {
        RanksWidget widget;
        const RanksForm form(widget);
        QSignalSpy changed(&widget, &RanksWidget::ranksChanged);
        widget.setTotalRanks(16);
        QCOMPARE(form.edit->text(), QStringLiteral("0-15"));
        QCOMPARE(form.percent->text(), QStringLiteral("100%"));
        QCOMPARE(form.edit->styleSheet(), QStringLiteral("background-color: lightgreen"));
        QVERIFY(!form.more->isEnabled());
        QVERIFY(!form.selectAll->isEnabled());
        QVERIFY(form.fewer->isEnabled());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(widget.ranks(), ProcessSet(0, 16));
    }

    void textStates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("more");
        QTest::addColumn<bool>("fewer");
        QTest::addColumn<bool>("valid");
        // Percentages are taken of the 16 ranks set in textStates: 4 / 16 = 25%.
        QTest::newRow("subset") << "0-3" << "lightgreen" << "25%" << true << true << true;
        // The list holds 3 + 2 + 1 = 6 ranks, and 6 / 16 = 37.5%, shown as 38%.
        QTest::newRow("rounds halves up") << "0-2,8-9,15" << "lightgreen" << "38%" << true << true << true;
        // A text that is not acceptable leaves the percentage blank, not 0%, and turns off both
        // size buttons because there is no valid selection to start from.
        QTest::newRow("outside the allowed ranks") << "3,20" << "lightyellow" << "" << false << false << false;
        // The empty text is not valid either, but it counts as zero ranks: it shows 0% and can
        // still be grown.
        QTest::newRow("empty") << "" << "lightyellow" << "0%" << true << false << false;
        QTest::newRow("open range") << "3-" << "lightyellow" << "" << false << false << false;
        // Judged with the cursor at the start, a text that can never be a
        // rank list still counts as one being typed.
        QTest::newRow("letters") << "ab" << "lightyellow" << "" << false << false << false;
    }
    void textStates()
    {
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QFETCH(QString, percent);
        QFETCH(bool, more);
        QFETCH(bool, fewer);
        QFETCH(bool, valid);
        RanksWidget widget;
        const RanksForm form(widget);
        widget.setTotalRanks(16);
        // Created after setTotalRanks, so the signal sent by that call is not counted.
        QSignalSpy changed(&widget, &RanksWidget::ranksChanged);
        form.edit->setText(text);
        // The line already holds "0-15" at this point. Setting the same text again is no change
        // for a QLineEdit, so no signal would follow.
        QCOMPARE(changed.count(), text == QLatin1String("0-15") ? 0 : 1);
        QCOMPARE(form.edit->styleSheet(), QStringLiteral("background-color: ") + colour);
        QCOMPARE(form.percent->text(), percent);
        QCOMPARE(form.more->isEnabled(), more);
        QCOMPARE(form.fewer->isEnabled(), fewer);
        // Select All stays available even for unusable text, as a way back to a valid one.
        QVERIFY(form.selectAll->isEnabled());
        QCOMPARE(widget.isValid(), valid);
    }

    // One percent of 16 is 0.16, which must still pick one rank; 250 gives 2.5 and picks 3; 1000
    // gives exactly 10.
    void onePercentPicksAtLeastOne_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("picked");
        QTest::newRow("16 ranks") << 16 << 1;
        QTest::newRow("250 ranks") << 250 << 3;
        QTest::newRow("1000 ranks") << 1000 << 10;
    }
    void onePercentPicksAtLeastOne()
    {
        QFETCH(int, total);
        QFETCH(int, picked);
        RanksWidget widget;
        const RanksForm form(widget);
        widget.setTotalRanks(total);
        form.onePercent->click();
        const ProcessSet chosen = widget.ranks();
        QCOMPARE(chosen.count(), picked);
        // A set equals its intersection with another exactly when it lies wholly inside it, so
        // this proves that no rank outside the total was picked.
        QCOMPARE(chosen.intersected(ProcessSet(0, total)), chosen);
    }

    void doublingAndHalving()
    {
        RanksWidget widget;
        const RanksForm form(widget);
        widget.setTotalRanks(16);
        form.edit->setText(QStringLiteral("0-3"));
        form.more->click();
        ProcessSet chosen = widget.ranks();
        QCOMPARE(chosen.count(), 8);
        // Doubling adds to the selection and does not draw a new one: the four ranks already
        // chosen must be among the eight.
        QVERIFY(chosen.contains(ProcessSet(0, 4)));

        form.edit->setText(QStringLiteral("0-4"));
        form.fewer->click();
        chosen = widget.ranks();
        QCOMPARE(chosen.count(), 2);  // 5 x 0.5 truncates to 2
        // Halving picks from the current selection, so both ranks left must come from 0-4.
        QCOMPARE(chosen.intersected(ProcessSet(0, 5)), chosen);

        // Twice nothing would be nothing, so growing from an empty line has to pick one rank.
        // Halving that one gives 0.5, which truncates to 0 and empties the line again.
        form.edit->setText(QString());
        form.more->click();
        QCOMPARE(widget.ranks().count(), 1);
        form.fewer->click();
        QCOMPARE(form.edit->text(), QString());

        form.selectAll->click();
        QCOMPARE(form.edit->text(), QStringLiteral("0-15"));
    }

    void randomSubsetsKeepTheirSize_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("count");
        // The count is above half of the set, unlike the next row, so the two rows cover both ways
        // of drawing.
        QTest::newRow("12 of 16: the 4 left out are picked") << "0-15" << 12;
        QTest::newRow("4 of 16") << "0-15" << 4;
        // The set has 3 + 1 + 21 = 25 ranks with holes between them; a draw from the plain range 3
        // to 40 could land in a hole.
        QTest::newRow("gapped set") << "3-5,9,20-40" << 7;
        QTest::newRow("all") << "0-9" << 10;
        // A request for 30 out of 10 ranks is capped at 10.
        QTest::newRow("more than all") << "0-9" << 30;
        QTest::newRow("none") << "0-9" << 0;
    }
    void randomSubsetsKeepTheirSize()
    {
        QFETCH(QString, set);
        QFETCH(int, count);
        const ProcessSet from(set);
        // The draw is random, so one round could pass by luck; repeating it makes a wrong size or
        // a stray rank more likely to show.
        for (int round = 0; round < 20; ++round) {
            const ProcessSet chosen = RanksWidget::randomSubset(from, count);
            QCOMPARE(chosen.count(), qMin(count, from.count()));
            QCOMPARE(chosen.intersected(from), chosen);
        }
    }

    void absoluteModeTakesAnyRank()
    {
        RanksWidget widget;
        const RanksForm form(widget);
        // With absolute mode on, the total of 4 set next limits nothing: rank 100000 is accepted.
        // There is no whole to compare with, so the percentage stays blank and the four selection
        // buttons are disabled.
        widget.setAbsolute(true);
        widget.setTotalRanks(4);
        for (QToolButton *button : {form.selectAll, form.more, form.fewer, form.onePercent})
            QVERIFY(!button->isEnabled());
        form.edit->setText(QStringLiteral("100000"));
        QCOMPARE(form.edit->styleSheet(), QStringLiteral("background-color: lightgreen"));
        QVERIFY(form.percent->text().isEmpty());
        QVERIFY(widget.isValid());
        QCOMPARE(widget.ranks(), ProcessSet(100000));
        widget.setRanks(ProcessSet(QStringLiteral("7,9")));
        QCOMPARE(form.edit->text(), QStringLiteral("7,9"));
    }

    void setRanksKeepsToTheAllowedRanks()
    {
        RanksWidget widget;
        widget.setTotalRanks(8);
        // Only ranks 0 to 7 are allowed, so 6-12 is cut to 6-7 and 2-3 stays as it is.
        widget.setRanks(ProcessSet(QStringLiteral("2-3,6-12")));
        QCOMPARE(widget.findChild<QLineEdit *>(QStringLiteral("mSubsetEdit"))->text(), QStringLiteral("2-3,6-7"));
        widget.setAdjustButtonsHidden(true);
        // isVisible is false for children of a window that has not been shown, so without this
        // call the Select All check would fail.
        widget.show();
        QVERIFY(widget.findChild<QToolButton *>(QStringLiteral("mSelectAll"))->isVisible());
        QVERIFY(!widget.findChild<QToolButton *>(QStringLiteral("mMore"))->isVisible());
    }

    void spinBoxStepsOverGaps()
    {
        ProcessSpinBox box;
        box.setAllEnabled(true);
        box.setRanks(ProcessSet(QStringLiteral("3-5,9")));
        // The All position is the value just below the first rank: 3 - 1 = 2.
        QCOMPARE(box.minimum(), 2);
        QCOMPARE(box.maximum(), 9);
        box.setValue(box.minimum());
        QVERIFY(box.isAll());
        QCOMPARE(box.text(), QStringLiteral("All"));
        box.stepBy(-1);
        QVERIFY(box.isAll());  // down from All does nothing
        box.stepBy(1);
        QCOMPARE(box.value(), 3);
        // Steps go from rank to rank, so one step up from 5 skips 6 to 8 and lands on 9.
        box.setValue(5);
        box.stepBy(1);
        QCOMPARE(box.value(), 9);
        box.stepBy(1);
        QCOMPARE(box.value(), 9);  // no further than the last rank
        box.setValue(4);
        // Only two ranks lie above 4, namely 5 and 9, so ten steps end at the last one.
        box.stepBy(10);  // page up
        QCOMPARE(box.value(), 9);
        box.stepBy(-1);
        QCOMPARE(box.value(), 5);
        box.setValue(3);
        box.stepBy(-1);
        QVERIFY(box.isAll());
        box.setValue(9);
        // Three ranks down from 9 are 5, 4 and 3. Plain subtraction would give 6, which is not in
        // the set.
        box.stepBy(-3);
        QCOMPARE(box.value(), 3);
    }

    void spinBoxTextsAndSets()
    {
        ProcessSpinBox box;
        box.setAllEnabled(true);
        box.setRanks(ProcessSet(QStringLiteral("3-5,9")));
        // 7 lies between minimum and maximum but in the gap of the set, so a range check alone
        // would accept it.
        QString text = QStringLiteral("7");
        int pos = 1;
        QCOMPARE(box.validate(text, pos), QValidator::Invalid);
        text = QStringLiteral("9");
        QCOMPARE(box.validate(text, pos), QValidator::Acceptable);

        box.setValue(box.minimum());
        // All must survive a change of ranks although its number changes: it was 2 below first
        // rank 3 and becomes 9 below first rank 10.
        box.setRanks(ProcessSet(QStringLiteral("10-20")));
        QVERIFY(box.isAll());
        QCOMPARE(box.value(), 9);
        box.setAllText(QStringLiteral("Every rank"));
        QCOMPARE(box.text(), QStringLiteral("Every rank"));
        // Turning All off removes the extra position, so the minimum rises from 9 to 10 and the
        // value can no longer stand on All.
        box.setAllEnabled(false);
        QCOMPARE(box.minimum(), 10);
        QVERIFY(!box.isAll());

        ProcessSpinBox empty;
        empty.setRanks(ProcessSet());
        // With no ranks there is nowhere to step to, and the value must stay 0.
        empty.stepBy(1);
        QCOMPARE(empty.value(), 0);
    }

    void customSpinBoxReportsReturnFirst()
    {
        CustomSpinBox box;
        QStringList order;
        connect(&box, &CustomSpinBox::enterPressed, this, [&] { order << QStringLiteral("enter"); });
        connect(&box, &QSpinBox::editingFinished, this, [&] { order << QStringLiteral("spin box"); });
        // Only releases are sent. Return and the keypad's Enter, even with Shift, must each report
        // enterPressed, and A must not. A "spin box" entry in the list would mean that
        // editingFinished fired as well.
        QTest::keyRelease(&box, Qt::Key_Return);
        QTest::keyRelease(&box, Qt::Key_Enter, Qt::ShiftModifier);
        QTest::keyRelease(&box, Qt::Key_A);
        QCOMPARE(order, (QStringList{QStringLiteral("enter"), QStringLiteral("enter")}));

        // Read before the change, so the restored colour is compared with what this style and
        // palette really use.
        const QColor normal = box.palette().color(QPalette::Active, QPalette::Base);
        box.setChanged(true);
        QCOMPARE(box.palette().color(QPalette::Active, QPalette::Base), QColor(160, 180, 200));
        box.setChanged(false);
        QCOMPARE(box.palette().color(QPalette::Active, QPalette::Base), normal);
    }
};

CORVETH_TEST_MAIN(TestRanksWidget)
#include "tst_rankswidget.moc"
