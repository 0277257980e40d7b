// The array expression editor: its form, where rows of distributed and
// local dimensions go in either layout, one tab-order rebuild per batch of
// rows, the staggered-array switch and its reset by typing, the two help
// links, restoring a request, the checker's status messages and the busy
// state.

#include "debugger/gui/arrays/arrayexpressioneditor.h"
#include "debugger/gui/arrays/arrayexpressioneditoractor.h"
#include "debugger/gui/arrays/dimensionwidget.h"
#include "debugger/gui/variables/variablecombobox.h"
#include "debugger/model/vprocess.h"
#include "gui/feedback.h"
#include "libs/util-gui/fixedheightlistwidget.h"
#include "testmain.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWhatsThis>

#include <memory>

namespace {

// Calls addDimensionWidget by name through the meta-object system, so the method name and both
// argument types must match what the editor registers; a mismatch shows up as a failed QVERIFY at
// run time, not as a compile error. The direct connection puts the row in place before this
// returns. A failed QVERIFY leaves only this helper, and the calling test carries on.
void addEditorRow(ArrayExpressionEditor &editor, DimensionWidget *dimension, bool columnMajor)
{
    QVERIFY(QMetaObject::invokeMethod(&editor, "addDimensionWidget", Qt::DirectConnection,
                                      Q_ARG(DimensionWidget *, dimension), Q_ARG(bool, columnMajor)));
}

// Lists the rows in the order dimensionWidgets() returns them. A row that is not shown gets
// "(hidden)" after its name, so comparing with plain names such as "p", "i", "j" checks order and
// visibility together.
QStringList editorRowNames(const ArrayExpressionEditor &editor)
{
    QStringList names;
    for (const DimensionWidget *dimension : editor.dimensionWidgets())
        names << dimension->name() + (dimension->isShown() ? QString() : QStringLiteral("(hidden)"));
    return names;
}

} // namespace

// Each test builds its own editor; what they share is the language set in initTestCase, which Qt
// Test runs first. The tests that expect "p" ahead of "i" and "j" after setting an expression or a
// request depend on that setting.
class TestArrayExpressionEditor : public QObject
{
    Q_OBJECT

private slots:
    // C layout: distributed dimensions first.
    void initTestCase() { VProcess::setLanguage(1); }
    void formAndHelpText();
    // Qt Test pairs this with rowPlacement by its _data suffix and runs it to fill the table; it
    // is not a test of its own.
    void rowPlacement_data();
    void rowPlacement();
    void oneTabOrderRebuildPerBatch();
    void movedRowsReorderTheRequest();
    void staggeredArraySwitchAndTyping();
    void helpLinks();
    void restoringARequest();
    void statusMessages();
    void busyDisablesTheEditor();
};

void TestArrayExpressionEditor::formAndHelpText()
{
    ArrayExpressionEditor editor;
    QCOMPARE(editor.objectName(), QStringLiteral("ArrayExpressionEditor"));
    QVERIFY(editor.findChild<VariableComboBox *>(QStringLiteral("arrayPointer")));
    QSpinBox *distributed = editor.distributedSpinBox();
    QCOMPARE(distributed->objectName(), QStringLiteral("daDimsSpinBox"));
    QCOMPARE(distributed->minimum(), 0);
    QCOMPARE(distributed->maximum(), 9);
    QCOMPARE(distributed->text(), QStringLiteral("None"));
    // QSpinBox clamps to its range, so 12 is stored as 9 and the editor must report the clamped
    // count.
    distributed->setValue(12);
    QCOMPARE(editor.distributedDimensionCount(), 9);
    QCOMPARE(editor.findChild<QLabel *>(QStringLiteral("TextLabel5"))->text(), QStringLiteral("&Array Expression:"));
    QCOMPARE(editor.staggeredArrayCheckBox()->text(), QStringLiteral("&Staggered Array"));
    // Without dimensions the help text stands in for the list; the fake
    // row that sized the editor has gone.
    QVERIFY(!editor.helpLabel()->isHidden());
    // The editor is never shown here, so isVisible() would be false for every child. isHidden()
    // tells an explicitly hidden widget from one merely waiting for its parent.
    QVERIFY(editor.listWidget()->isHidden());
    QVERIFY(editor.staggeredArrayCheckBox()->isHidden());
    QCOMPARE(editor.listWidget()->count(), 0);
    QVERIFY(editor.minimumHeight() > 0);
    QCOMPARE(editor.listWidget()->flow(), QListView::LeftToRight);
    QCOMPARE(editor.listWidget()->dragDropMode(), QAbstractItemView::InternalMove);
    // The swap does not depend on there being rows: the list is still empty when it replaces the
    // help text.
    editor.showDimensionList();
    QVERIFY(editor.helpLabel()->isHidden());
    QVERIFY(!editor.listWidget()->isHidden());
}

// Both layouts receive the same rows in the same order; only the flag and the expected result
// differ.
void TestArrayExpressionEditor::rowPlacement_data()
{
    QTest::addColumn<bool>("columnMajor");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("row major: distributed first") << false << QStringList{"p", "i", "j"};
    QTest::newRow("column major: distributed last") << true << QStringList{"i", "j", "p"};
}

void TestArrayExpressionEditor::rowPlacement()
{
    QFETCH(bool, columnMajor);
    QFETCH(QStringList, rows);
    ArrayExpressionEditor editor;
    QObject owner;
    // The distributed row goes in between the two local ones so that both kinds have to find their
    // place. Row major: i, then p in front of it, then j at the end, giving p, i, j. Column major:
    // i, then p after it, then j in between, giving i, j, p.
    addEditorRow(editor, new DimensionWidget(&owner, QStringLiteral("i"), false, 0, 0), columnMajor);
    addEditorRow(editor, new DimensionWidget(&owner, QStringLiteral("p"), true, 0, 0), columnMajor);
    addEditorRow(editor, new DimensionWidget(&owner, QStringLiteral("j"), false, 0, 0), columnMajor);
    QCOMPARE(editorRowNames(editor), rows);
    QCOMPARE(editor.dimensionWidget(0)->name(), rows.first());
    // Three rows occupy indexes 0 to 2; an index past the end yields null.
    QVERIFY(!editor.dimensionWidget(3));

    // The spy is attached once the rows are in, so it counts just the range change. Setting both
    // bounds in one call must give a single signal.
    QSignalSpy anything(&editor, &ArrayExpressionEditor::anythingChanged);
    editor.dimensionWidget(1)->setRange(2, 3);
    QCOMPARE(anything.count(), 1);
}

void TestArrayExpressionEditor::oneTabOrderRebuildPerBatch()
{
    ArrayExpressionEditor editor;
    // Lets any update queued during construction run first, so that it is not counted as part of
    // the batch.
    QCoreApplication::processEvents();
    const int before = editor.tabOrderUpdateCount();
    QObject owner;
    for (const char *name : {"i", "j", "k"})
        addEditorRow(editor, new DimensionWidget(&owner, QString::fromLatin1(name), false, 0, 0), false);
    // Adding rows only schedules the rebuild: nothing has run until control returns to the event
    // loop, which QTRY_COMPARE then spins.
    QCOMPARE(editor.tabOrderUpdateCount(), before);
    QTRY_COMPARE(editor.tabOrderUpdateCount(), before + 1);
    // One more pass would let a second queued rebuild through, so the next check proves exactly
    // one, not at least one.
    QCoreApplication::processEvents();
    QCOMPARE(editor.tabOrderUpdateCount(), before + 1);
}

void TestArrayExpressionEditor::movedRowsReorderTheRequest()
{
    ArrayExpressionEditor editor;
    // Going through the actor creates the rows at once, without waiting for the dimension timer.
    editor.actor()->setExpression(QStringLiteral("a[$i][$j][$k]"));
    QCoreApplication::processEvents();
    const int before = editor.tabOrderUpdateCount();
    // What the list's internal move does when a row is dragged.
    QVERIFY(editor.listWidget()->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));
    QCOMPARE(editorRowNames(editor), (QStringList{"k", "i", "j"}));
    // The replacees follow the rows on screen, not the order of the placeholders in the text,
    // which is still i, j, k.
    QCOMPARE(editor.arrayExpression().replacees(), (QStringList{"k", "i", "j"}));
    QTRY_COMPARE(editor.tabOrderUpdateCount(), before + 1);
}

void TestArrayExpressionEditor::staggeredArraySwitchAndTyping()
{
    ArrayExpressionEditor editor;
    // The "p" row comes from this count; the expression set next names just i and j.
    editor.setDistributedDimensionCount(1);
    editor.actor()->setExpression(QStringLiteral("a[$i][$j]"));
    QCOMPARE(editorRowNames(editor), (QStringList{"p", "i", "j"}));
    DimensionWidget *i = editor.dimensionWidget(1);
    i->setRange(3, 8);

    editor.staggeredArrayCheckBox()->setChecked(true);
    // The distributed row keeps its numeric bounds; only the local rows switch to expressions.
    QCOMPARE(editor.dimensionWidget(0)->mode(), int(DimensionWidget::NumericBounds));
    QCOMPARE(i->mode(), int(DimensionWidget::ExpressionBounds));
    QCOMPARE(editor.dimensionWidget(2)->mode(), int(DimensionWidget::ExpressionBounds));
    i->toLineEdit()->setText(QStringLiteral("n-1"));
    ArrayExpression request = editor.arrayExpression();
    // The expression lists leave out the distributed row, so index 0 is i here, although i is row
    // 1 in the editor.
    QCOMPARE(request.zMaxExpressionsIndependent().value(0), QStringLiteral("n-1"));

    // Any edit of the text turns the switch off: the rows show their spin
    // boxes again, with the values they held, and no bound expressions.
    editor.setExpression(QStringLiteral("a[$i][$j] "));
    QVERIFY(!editor.staggeredArrayCheckBox()->isChecked());
    // The pointer taken before the edit is still used: setting the text on the editor only starts
    // the dimension timer, and no events are processed here, so the row widgets have not been
    // replaced.
    QCOMPARE(i->mode(), int(DimensionWidget::NumericBounds));
    QCOMPARE(i->from(), qint64(3));
    QCOMPARE(i->to(), qint64(8));
    request = editor.arrayExpression();
    QVERIFY(request.zMinExpressionsIndependent().isEmpty());
    // The numeric bounds do include the distributed row: index 0 is p and index 1 is i, unlike the
    // expression lists above.
    QCOMPARE(request.zMaxs().value(1), qint64(8));
}

void TestArrayExpressionEditor::helpLinks()
{
    ArrayExpressionEditor editor;
    QSignalSpy help(&editor, &ArrayExpressionEditor::launchAssistant);
    QLabel *distributedHelp = editor.findChild<QLabel *>(QStringLiteral("daHelpLabel"));
    QVERIFY(distributedHelp->text().contains(QLatin1String("How do I view distributed arrays?")));
    // Emitting the label's signal stands in for a click on the link.
    emit distributedHelp->linkActivated(QStringLiteral("#dahelp"));
    QCOMPARE(help.count(), 1);
    QCOMPARE(help.at(0).at(0).toString(),
             QStringLiteral("kyr/variables_and_data/multi_dimensional_array_viewer.html#distributed-arrays"));
    QLabel *staggeredHelp = editor.findChild<QLabel *>(QStringLiteral("staggeredArrayHelpLabel"));
    emit staggeredHelp->linkActivated(QStringLiteral("#staggeredArrayHelp"));
    // The count stays at 1 because the staggered-array link does not go through launchAssistant.
    QCOMPARE(help.count(), 1);
    // Closes any What's This text the link opened, so it does not linger into later tests.
    QWhatsThis::hideText();
}

void TestArrayExpressionEditor::restoringARequest()
{
    ArrayExpressionEditor editor;
    QSignalSpy anything(&editor, &ArrayExpressionEditor::anythingChanged);
    // Read by column, p runs 0 to 3, i runs -3 to 4 with display 1, and j runs 1 to 6000000000.
    // The last bound does not fit in 32 bits, so it shows that the rows and the request keep
    // 64-bit values. "lo" and "hi" are there to be dropped.
    const ArrayExpression value(QStringLiteral("m[$p][$i][$j]"), {"p", "i", "j"}, 1, {0, -3, 1},
                                {Q_INT64_C(3), Q_INT64_C(4), Q_INT64_C(6000000000)}, {0, 1, 0}, false, {"lo"},
                                {"hi"}, QString(), QString());
    editor.setArrayExpression(value);
    // Restoring touches several fields, so the number of signals is left open; at least one must
    // arrive.
    QVERIFY(anything.count() >= 1);
    QCOMPARE(editor.expression(), value.expression());
    QCOMPARE(editor.distributedDimensionCount(), 1);
    QCOMPARE(editorRowNames(editor), (QStringList{"p", "i", "j"}));
    QVERIFY(editor.dimensionWidget(0)->isDistributed());
    QCOMPARE(editor.dimensionWidget(1)->display(), 1);
    QCOMPARE(editor.dimensionWidget(2)->to(), Q_INT64_C(6000000000));
    QVERIFY(!editor.listWidget()->isHidden());
    // Bounds and displays come back; bound expressions do not.
    const ArrayExpression rebuilt = editor.arrayExpression();
    QCOMPARE(rebuilt.zMins(), value.zMins());
    QCOMPARE(rebuilt.zMaxs(), value.zMaxs());
    QCOMPARE(rebuilt.axes(), value.axes());
    QCOMPARE(rebuilt.replacees(), value.replacees());
    QCOMPARE(rebuilt.distributedDimensionCount(), 1);
    QVERIFY(rebuilt.zMinExpressionsIndependent().isEmpty());
}

void TestArrayExpressionEditor::statusMessages()
{
    // Declared before the editor so that it outlives it. The editor is held by pointer so that it
    // can be destroyed while the feedback can still be inspected.
    Feedback feedback;
    auto editor = std::make_unique<ArrayExpressionEditor>();
    editor->setFeedback(&feedback);
    ArrayExpressionEditorActor *checker = editor->actor();
    editor->setExpression(QStringLiteral("a[$i]"));
    // The dimension timer runs.
    QVERIFY(checker->dimensionTimer().isActive());
    QCOMPARE(checker->dimensionTimer().interval(), 500);
    QCOMPARE(checker->definitionTimeout(), 5000);
    QVERIFY(!feedback.isEmpty());
    // Only the end of the message is compared; what stands before the colon is left open.
    QVERIFY(feedback.lastMessage().endsWith(QLatin1String(" : Checking expression.")));
    // Setting the expression on the actor settles it immediately: the pending timer stops and the
    // "Checking expression." message is withdrawn. Setting it on the editor, as above, waits for
    // the timer.
    checker->setExpression(QStringLiteral("a[$i]"));
    QVERIFY(!checker->dimensionTimer().isActive());
    QVERIFY(feedback.isEmpty());

    checker->setExpression(QStringLiteral("a"));
    QVERIFY(feedback.lastMessage().endsWith(QLatin1String(" : Please enter a valid array expression.")));
    QVERIFY(checker->messageKey(QStringLiteral("busy")).startsWith(QLatin1String("ae:")));
    checker->setBusy(true);
    QVERIFY(feedback.lastMessage().endsWith(QLatin1String(" : Determining array dimensions and bounds.")));
    // The editor withdraws its messages as it goes.
    editor.reset();
    QVERIFY(feedback.isEmpty());
}

void TestArrayExpressionEditor::busyDisablesTheEditor()
{
    ArrayExpressionEditor editor;
    QSignalSpy busy(&editor, &ArrayExpressionEditor::busyChanged);
    editor.actor()->setBusy(true);
    QVERIFY(!editor.isEnabled());
    QCOMPARE(busy.count(), 1);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    editor.actor()->setBusy(false);
    QVERIFY(editor.isEnabled());
    // Without a current process a definition cannot be asked for.
    editor.actor()->initDimensions(QStringLiteral("arr"));
    // The request must not leave the editor stuck in its disabled, busy state, nor leave an action
    // running.
    QVERIFY(editor.isEnabled());
    QVERIFY(!editor.actor()->hasRunningActions(true));
}

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included after the class
// definition, as done below.
CORVETH_TEST_MAIN(TestArrayExpressionEditor)
#include "tst_arrayexpressioneditor.moc"
