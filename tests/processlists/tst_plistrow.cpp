// Process-list rows in a view: which view a row takes and its height, hits
// on boxes and gaps, selection by mouse and keys as the view applies it,
// drops of selections dragged in this program (and refusal of others),
// renaming, the item entry field and its validator, the summary text.

#include "plisttesting.h"

#include "debugger/gui/processes/plistrowitemvalidator.h"
#include "testmain.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

#include <memory>

using namespace PListTesting;

class TestPListRow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void effectiveViewAndHeight_data();
    void effectiveViewAndHeight();
    void boxesAndGaps();
    void selectionOperations();
    void pressOffTheBoxes_data();
    void pressOffTheBoxes();
    void clicksOnAMultipleSelection();
    void summaryRowPress();
    void menuAndDoubleClick();
    void toolTips();
    void keys();
    void deleteKey();
    void dragStartsFromTheSelection();
    void dropFromThisProgram();
    void dropsRefused();
    void renaming();
    void itemEntry();
    void validator_data();
    void validator();
    void summaryText();

private:
    std::unique_ptr<TestProcessList> list;
};

void TestPListRow::init()
{
    list.reset(new TestProcessList);
    list->show();
}

void TestPListRow::cleanup()
{
    list.reset();
}

void TestPListRow::effectiveViewAndHeight_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("setting");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("expand");
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("button");
    // Height as (lines + 1) gaps plus lines boxes; the current summary row
    // is one and a half lines of boxes two pixels taller.
    QTest::addColumn<double>("lines");

    QTest::newRow("32 automatic") << 32 << int(AutomaticView) << false << false << 1 << false << -1.0;
    QTest::newRow("33 automatic") << 33 << int(AutomaticView) << false << false << 2 << false << 1.0;
    QTest::newRow("33 current") << 33 << int(AutomaticView) << true << false << 2 << true << 1.5;
    QTest::newRow("33 expanded") << 33 << int(AutomaticView) << true << true << 1 << true << -1.0;
    QTest::newRow("127 current") << 127 << int(AutomaticView) << true << false << 2 << true << 1.5;
    QTest::newRow("128 current") << 128 << int(AutomaticView) << true << false << 2 << false << 1.5;
    QTest::newRow("129 expanded") << 129 << int(DetailedView) << true << true << 2 << false << 1.5;
    QTest::newRow("12000 detailed") << 12000 << int(DetailedView) << false << false << 2 << false << 1.0;
    QTest::newRow("3 summary") << 3 << int(SummaryView) << false << false << 2 << false << 1.0;
    QTest::newRow("3 summary current") << 3 << int(SummaryView) << true << false << 2 << true << 1.5;
    QTest::newRow("40 detailed") << 40 << int(DetailedView) << true << false << 1 << false << -1.0;
    QTest::newRow("empty") << 0 << int(DetailedView) << false << false << 1 << false << 1.0;
}

void TestPListRow::effectiveViewAndHeight()
{
    QFETCH(int, count);
    QFETCH(int, setting);
    QFETCH(bool, current);
    QFETCH(bool, expand);
    QFETCH(int, view);
    QFETCH(bool, button);
    QFETCH(double, lines);

    list->setView(GroupDisplayView(setting));
    PListRow *row = list->addRow(QStringLiteral("Group"), false, false);
    if (count > 0)
        list->addItems(row, ProcessSet(0, count));
    list->setSizes(false);
    if (current)
        list->setCurrentRow(row);
    row->expandButtonWidget()->setChecked(expand);
    list->setSizes(false);

    QCOMPARE(row->getEffectiveView(), view);
    QCOMPARE(row->showsExpandButton(), button);

    const int gap = list->getGap();
    const int boxH = list->getBoxHeight();
    if (lines < 0)  // detailed lines of boxes
        lines = (count - 1) / list->getColumns() + 1;
    const double box = lines == 1.5 ? boxH + 2 : boxH;
    QCOMPARE(row->getHeight(), int((lines + 1) * gap + box * lines));
    // The view lays the row out at that height.
    QCOMPARE(row->height(), row->getHeight());
}

void TestPListRow::boxesAndGaps()
{
    const int cols = list->getColumns();
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("0-%1").arg(cols + 3));
    const int gap = list->getGap();
    const int boxW = list->getBoxWidth();
    const int boxH = list->getBoxHeight();
    const int x0 = list->getLabelWidth() + 3 * gap;

    // Two lines: the item after a full line starts the second one.
    QCOMPARE(row->itemPosition(cols), QPoint(x0, gap + gap + boxH));
    QCOMPARE(row->itemAt(boxCentre(row, cols)), cols);
    QCOMPARE(row->itemAt(QPoint(x0 + boxW - 1, gap)), 0);
    // The gap right of a box, the gap between lines, the label column and
    // the unused part of the second line hit nothing.
    QCOMPARE(row->itemAt(QPoint(x0 + boxW, gap + 1)), -1);
    QCOMPARE(row->itemAt(QPoint(x0 + 1, gap + boxH)), -1);
    QCOMPARE(row->itemAt(QPoint(x0 - 1, gap + 1)), -1);
    QCOMPARE(row->itemAt(row->itemRect(cols + 3).center() + QPoint(gap + boxW, 0)), -1);
    QCOMPARE(row->columnAt(x0 + 2 * (gap + boxW) + 1), 2);
    QCOMPARE(row->lineAt(gap - 1), -1);

    QCOMPARE(row->indexOfItem(5), 5);
    QCOMPARE(row->indexOfItem(cols + 4), -1);
    QCOMPARE(row->itemAtIndex(cols + 4), -1);
    QCOMPARE(row->getWidth(), 3 * gap + list->getLabelWidth() + (gap + boxW) * cols);
}

void TestPListRow::selectionOperations()
{
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("0-3,10,20-30"));
    row->selectionNew(ProcessSet(QStringLiteral("2-3")));
    row->selectionToggle(ProcessSet(QStringLiteral("1-2")));
    QCOMPARE(row->getSelected(), QStringLiteral("1,3"));
    row->selectionToggle(3);
    row->selectionToggle(4);
    QCOMPARE(row->getSelected(), QStringLiteral("1,4"));
    QCOMPARE(row->selectionRemove(7), 0u);
    QCOMPARE(row->selectionRemove(4), 1u);

    // A range adds only the row's own items, from either end.
    row->selectionClear();
    row->selectionRow(25, 2);
    QCOMPARE(row->getSelected(), QStringLiteral("2-3,10,20-25"));

    QTest::ignoreMessage(QtWarningMsg,
                         "PListRow::getSingleSelected() : Improper use of function - more than one item selected\n");
    QCOMPARE(row->getSingleSelected(), -1);
    row->selectionNew(10);
    QCOMPARE(row->getSingleSelected(), 10);
    row->selectionNew(-1);
    QVERIFY(row->isSelectionEmpty());
}

void TestPListRow::pressOffTheBoxes_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("after");

    QTest::newRow("selection kept") << "0-5" << "2-3" << "2-3";
    QTest::newRow("lowest item") << "4-7" << "" << "4";
    QTest::newRow("empty row") << "" << "" << "";
}

void TestPListRow::pressOffTheBoxes()
{
    QFETCH(QString, items);
    QFETCH(QString, selected);
    QFETCH(QString, after);

    list->rowWith(QStringLiteral("All"), QStringLiteral("0-11999"), true);
    PListRow *row = items.isEmpty() ? list->addRow(QStringLiteral("Group"), false, false)
                                    : list->rowWith(QStringLiteral("Group"), items);
    list->updateSelectionNew(row, ProcessSet(selected));

    const QPoint inGap(list->getLabelWidth() + 3 * list->getGap() + list->getBoxWidth() + 1, row->height() / 2);
    press(row, inGap);
    QCOMPARE(list->getCurrentRow(), row);
    QCOMPARE(row->getSelected(), after);
}

void TestPListRow::clicksOnAMultipleSelection()
{
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("0-9"));
    list->setCurrentRow(row);

    // Ctrl+click on the only selected item leaves it selected.
    click(row, boxCentre(row, 2));
    click(row, boxCentre(row, 2), Qt::ControlModifier);
    QCOMPARE(row->getSelected(), QStringLiteral("2"));

    // Shift extends from the last item; Ctrl adds.
    click(row, boxCentre(row, 5), Qt::ShiftModifier);
    click(row, boxCentre(row, 8), Qt::ControlModifier);
    QCOMPARE(row->getSelected(), QStringLiteral("2-5,8"));
    QCOMPARE(list->getLastItem(), 8);

    // A press on a selected item keeps the selection (a drag may start from
    // it); the release without a move reduces it to that item.
    QSignalSpy single(list.get(), &PListView::singleSelection);
    press(row, boxCentre(row, 3));
    QCOMPARE(row->getSelected(), QStringLiteral("2-5,8"));
    QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, boxCentre(row, 3));
    QCOMPARE(row->getSelected(), QStringLiteral("3"));
    QCOMPARE(single.count(), 1);
    QCOMPARE(single.first().at(1).toInt(), 3);

    // With Ctrl, press and release deselect a selected item.
    click(row, boxCentre(row, 4), Qt::ShiftModifier);
    click(row, boxCentre(row, 3), Qt::ControlModifier);
    QCOMPARE(row->getSelected(), QStringLiteral("4"));

    // Without multiple selection every click selects one item.
    list->setMultipleSelectEnabled(false);
    click(row, boxCentre(row, 7), Qt::ShiftModifier);
    QCOMPARE(row->getSelected(), QStringLiteral("7"));
}

void TestPListRow::summaryRowPress()
{
    PListRow *all = list->rowWith(QStringLiteral("All"), QStringLiteral("0-11999"), true);
    PListRow *group = list->rowWith(QStringLiteral("Group"), QStringLiteral("0-3"));
    list->updateSelectionNew(group, 2);
    QCOMPARE(all->getEffectiveView(), int(SummaryView));

    // A press anywhere on a summary row selects its lowest item, and the
    // row's selection then stays what it was.
    QSignalSpy single(list.get(), &PListView::singleSelection);
    click(all, QPoint(all->width() - 5, 5));
    QCOMPARE(list->getCurrentRow(), all);
    QCOMPARE(all->getSelected(), QStringLiteral("0"));
    all->selectionNew(7000);
    click(all, QPoint(all->width() / 2, 5));
    QCOMPARE(all->getSelected(), QStringLiteral("7000"));
    QCOMPARE(single.last().at(1).toInt(), 7000);
    // The other row kept its single selection.
    QCOMPARE(group->getSelected(), QStringLiteral("2"));
}

void TestPListRow::menuAndDoubleClick()
{
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("0-9"));
    list->updateSelectionNew(row, 1);
    QSignalSpy menu(row, &PListRow::displayMenu);
    QSignalSpy doubleClick(row, &PListRow::doubleClick);

    // A right press makes the row current but leaves its selection; the
    // menu then names the pressed item, or none after a release.
    QTest::mousePress(row, Qt::RightButton, Qt::NoModifier, boxCentre(row, 3));
    QCOMPARE(row->getSelected(), QStringLiteral("1"));
    QContextMenuEvent onItem(QContextMenuEvent::Mouse, boxCentre(row, 3), row->mapToGlobal(boxCentre(row, 3)));
    QApplication::sendEvent(row, &onItem);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(menu.first().at(1).toInt(), 3);
    click(row, boxCentre(row, 4));
    QContextMenuEvent afterRelease(QContextMenuEvent::Keyboard, QPoint(5, 5), row->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(row, &afterRelease);
    QCOMPARE(menu.last().at(1).toInt(), -1);

    // A double click counts on the label column only.
    QTest::mouseDClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(list->getLabelWidth() / 2, 5));
    QCOMPARE(doubleClick.count(), 1);
    QTest::mouseDClick(row, Qt::LeftButton, Qt::NoModifier, boxCentre(row, 6));
    QCOMPARE(doubleClick.count(), 1);
}

void TestPListRow::toolTips()
{
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("0-9"));
    list->toolTips[5] = QStringLiteral("Rank five");
    const auto askAt = [row](const QPoint &pos) {
        QHelpEvent help(QEvent::ToolTip, pos, row->mapToGlobal(pos));
        return QApplication::sendEvent(row, &help);
    };
    QVERIFY(askAt(boxCentre(row, 5)));
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Rank five"));
    // An item without a text hides it.
    QVERIFY(askAt(boxCentre(row, 6)));
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 60000);
}

void TestPListRow::keys()
{
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("3,5,9"));
    PListRow *empty = list->addRow(QStringLiteral("Empty"), false, false);
    list->updateSelectionNew(row, 3);

    QTest::keyClick(row, Qt::Key_Left);
    QCOMPARE(row->getSelected(), QStringLiteral("3"));
    QTest::keyClick(row, Qt::Key_Right);
    QTest::keyClick(row, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(row->getSelected(), QStringLiteral("5,9"));
    QTest::keyClick(row, Qt::Key_Right);
    QCOMPARE(row->getSelected(), QStringLiteral("9"));
    QTest::keyClick(row, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(row->getSelected(), QStringLiteral("3,5,9"));

    // In an empty row both keys select nothing, through the view.
    list->setCurrentRow(empty);
    QSignalSpy single(list.get(), &PListView::singleSelection);
    QTest::keyClick(empty, Qt::Key_Left);
    QTest::keyClick(empty, Qt::Key_Right);
    QCOMPARE(single.count(), 2);
    QCOMPARE(single.last().at(1).toInt(), -1);
}

void TestPListRow::deleteKey()
{
    PListRow *all = list->rowWith(QStringLiteral("All"), QStringLiteral("0-9"), true);
    PListRow *group = list->rowWith(QStringLiteral("Group"), QStringLiteral("0-9"));
    QSignalSpy removed(list.get(), &PListView::itemsRemoved);

    // A fixed row leaves the key to the view.
    list->updateSelectionNew(all, ProcessSet(QStringLiteral("2-3")));
    QKeyEvent onFixed(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(all, &onFixed);
    QVERIFY(!onFixed.isAccepted());
    QCOMPARE(all->getNumItems(), 10);

    list->updateSelectionNew(group, ProcessSet(QStringLiteral("2-3")));
    QTest::keyClick(group, Qt::Key_Delete);
    QCOMPARE(group->getItems().toString(), QStringLiteral("0-1,4-9"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).toString(), QStringLiteral("Group"));

    // Delete with every item selected keeps the row as it is.
    QTest::keyClick(group, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(group, Qt::Key_Delete);
    QCOMPARE(group->getNumItems(), 8);
}

namespace {

// Offers the data to the row's middle and drops it there, both straight to
// the row (the application hands a drop only to the target of a drag that
// is really running). Answers whether the row took the drag and the drop.
std::pair<bool, bool> offerAndDrop(PListRow *row, QMimeData *data)
{
    const QPoint pos(row->width() / 2, row->height() / 2);
    QDragEnterEvent enter(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    static_cast<QObject *>(row)->event(&enter);
    QDropEvent drop(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    static_cast<QObject *>(row)->event(&drop);
    return {enter.isAccepted(), drop.isAccepted()};
}

bool dropOn(PListRow *row, QMimeData *data)
{
    const auto taken = offerAndDrop(row, data);
    return taken.first && taken.second;
}

// Neither the drag nor the drop is taken.
bool refusedBy(PListRow *row, QMimeData *data)
{
    const auto taken = offerAndDrop(row, data);
    return !taken.first && !taken.second;
}

}  // namespace

void TestPListRow::dragStartsFromTheSelection()
{
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("0-9"));
    list->updateSelectionNew(row, ProcessSet(QStringLiteral("2-4,7")));
    const QPoint from = boxCentre(row, 3);
    press(row, from);
    // A move shorter than the start distance is no drag.
    QTest::mouseMove(row, from + QPoint(1, 0));
    QVERIFY(list->findChildren<QDrag *>().isEmpty());
    QMouseEvent move(QEvent::MouseMove, from + QPoint(QApplication::startDragDistance() + 2, 0), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &move);

    // The list is the drag's source, and the whole selection goes.
    const QList<QDrag *> drags = list->findChildren<QDrag *>();
    QCOMPARE(drags.size(), 1);
    QCOMPARE(drags.first()->source(), list.get());
    QCOMPARE(drags.first()->mimeData()->text(), QStringLiteral("2-4,7"));
    QVERIFY(PListRow::isOwnDrag(drags.first()->mimeData()));
    QVERIFY(!drags.first()->pixmap().isNull());
    QCOMPARE(drags.first()->hotSpot(), from - row->itemPosition(2));
    // The source keeps its items and selection.
    QCOMPARE(row->getItems().toString(), QStringLiteral("0-9"));
    QCOMPARE(row->getSelected(), QStringLiteral("2-4,7"));
}

void TestPListRow::dropFromThisProgram()
{
    list->rowWith(QStringLiteral("All"), QStringLiteral("0-11999"), true);
    PListRow *source = list->rowWith(QStringLiteral("Source"), QStringLiteral("0-3"));
    PListRow *target = list->rowWith(QStringLiteral("Target"), QStringLiteral("2,5"));
    QSignalSpy added(list.get(), &PListView::itemsAdded);

    // The drag carries the selection, not only the pressed item.
    list->updateSelectionNew(source, ProcessSet(QStringLiteral("0-3")));
    std::unique_ptr<QMimeData> data(PListRow::makeMimeData(source->getSelectedList()));
    QCOMPARE(data->text(), QStringLiteral("0-3"));
    QCOMPARE(data->data(QString::fromLatin1(PListRow::MimeType)), QByteArray("0-3"));

    QVERIFY(dropOn(target, data.get()));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().at(1).value<ProcessSet>().toString(), QStringLiteral("0-1,3"));
    QCOMPARE(target->getItems().toString(), QStringLiteral("0-3,5"));
    QCOMPARE(list->getCurrentRow(), target);
    QCOMPARE(target->getSelected(), QStringLiteral("0-3"));
    // The source keeps its items.
    QCOMPARE(source->getItems().toString(), QStringLiteral("0-3"));

    // Back onto the row they came from: nothing new, the items selected.
    std::unique_ptr<QMimeData> again(PListRow::makeMimeData(ProcessSet(QStringLiteral("0-1"))));
    QVERIFY(dropOn(source, again.get()));
    QCOMPARE(source->getItems().toString(), QStringLiteral("0-3"));
    QCOMPARE(source->getSelected(), QStringLiteral("0-1"));

    // Ranks the session does not have are left out.
    std::unique_ptr<QMimeData> beyond(PListRow::makeMimeData(ProcessSet(QStringLiteral("7,11999-20000"))));
    QVERIFY(dropOn(target, beyond.get()));
    QCOMPARE(target->getItems().toString(), QStringLiteral("0-3,5,7,11999"));
    QCOMPARE(target->getSelected(), QStringLiteral("7,11999"));
}

void TestPListRow::dropsRefused()
{
    PListRow *all = list->rowWith(QStringLiteral("All"), QStringLiteral("0-11999"), true);
    PListRow *target = list->rowWith(QStringLiteral("Target"), QStringLiteral("2,5"));
    QSignalSpy added(list.get(), &PListView::itemsAdded);

    // The right format with bytes another program made up.
    QMimeData forged;
    forged.setData(QString::fromLatin1(PListRow::MimeType), QByteArray("0-11999"));
    forged.setText(QStringLiteral("0-11999"));
    QVERIFY(refusedBy(target, &forged));
    forged.setData(QStringLiteral("application/x-corveth-process-list-origin"), QByteArray("00ff"));
    QVERIFY(refusedBy(target, &forged));

    // Plain text alone, a fixed row, and a set of nothing the list knows.
    QMimeData text;
    text.setText(QStringLiteral("0-3"));
    QVERIFY(refusedBy(target, &text));
    std::unique_ptr<QMimeData> own(PListRow::makeMimeData(ProcessSet(QStringLiteral("0-3"))));
    QVERIFY(!offerAndDrop(all, own.get()).second);
    std::unique_ptr<QMimeData> unknown(PListRow::makeMimeData(ProcessSet(QStringLiteral("12000-12005"))));
    QVERIFY(!offerAndDrop(target, unknown.get()).second);

    QCOMPARE(added.count(), 0);
    QCOMPARE(target->getItems().toString(), QStringLiteral("2,5"));
    QCOMPARE(all->getNumItems(), 12000);
}

void TestPListRow::renaming()
{
    PListRow *all = list->rowWith(QStringLiteral("All"), QStringLiteral("0-9"), true);
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("0-3"));
    QSignalSpy renamed(list.get(), &PListView::rowRenamed);
    QLineEdit *editor = row->nameEditorField();

    const auto renameTo = [&](const QString &text) {
        row->editName();
        QVERIFY(!editor->isHidden());
        QCOMPARE(editor->text(), row->getName());
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(editor->isHidden());
    };
    // The name of another row, or no name, only closes the editor.
    renameTo(QStringLiteral("All"));
    renameTo(QString());
    QCOMPARE(renamed.count(), 0);
    renameTo(QStringLiteral("Workers"));
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.first(), QVariantList({QStringLiteral("Group"), QStringLiteral("Workers")}));
    QCOMPARE(list->findRow(QStringLiteral("Workers")), row);

    // A selection change in the list ends an open rename.
    row->editName();
    editor->setText(QStringLiteral("Changed"));
    list->updateSelectionNew(all, 1);
    QVERIFY(editor->isHidden());
    QCOMPARE(row->getName(), QStringLiteral("Changed"));

    // A fixed row is never renamed.
    all->editName();
    QVERIFY(all->nameEditorField()->isHidden());
    list->updateRowRename(all, QStringLiteral("Other"));
    QCOMPARE(all->getName(), QStringLiteral("All"));
}

void TestPListRow::itemEntry()
{
    PListRow *all = list->rowWith(QStringLiteral("All"), QStringLiteral("0-11999"), true);
    list->updateSelectionNew(all, 4);
    QLineEdit *entry = all->itemEntryField();
    QCOMPARE(entry->text(), QStringLiteral("4"));

    QSignalSpy single(list.get(), &PListView::singleSelection);
    entry->setText(QStringLiteral("11999"));
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(single.count(), 1);
    QCOMPARE(single.first(), QVariantList({QStringLiteral("All"), 11999}));
    QCOMPARE(all->getSelected(), QStringLiteral("11999"));

    list->updateSelectionNew(all, -1);
    QCOMPARE(entry->text(), QStringLiteral("none"));

    // With item labels the field shows and reads labels.
    list->setUseItemLabels(true);
    list->setItemLabel(3, QStringLiteral("main"));
    list->updateSelectionNew(all, 3);
    QCOMPARE(entry->text(), QStringLiteral("main"));
    list->setItemLabel(9, QStringLiteral("worker"));
    entry->setText(QStringLiteral("worker"));
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(all->getSelected(), QStringLiteral("9"));
}

void TestPListRow::validator_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");

    QTest::newRow("held") << "7" << int(QValidator::Acceptable);
    QTest::newRow("not held") << "8" << int(QValidator::Intermediate);
    QTest::newRow("letters") << "7a" << int(QValidator::Invalid);
    QTest::newRow("empty") << "" << int(QValidator::Intermediate);
}

void TestPListRow::validator()
{
    QFETCH(QString, input);
    QFETCH(int, state);
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("1-7"));
    const QValidator *validator = row->itemEntryField()->validator();
    QVERIFY(qobject_cast<const PListRowItemValidator *>(validator));
    int pos = 0;
    QCOMPARE(int(validator->validate(input, pos)), state);
}

void TestPListRow::summaryText()
{
    PListRow *all = list->rowWith(QStringLiteral("All"), QStringLiteral("0-11999"), true);
    QString toolTip = QStringLiteral("untouched");
    QCOMPARE(all->getSummaryText(&toolTip), QStringLiteral("0-11999 (12000 processes)"));
    QCOMPARE(toolTip, QStringLiteral("untouched"));

    PListRow *one = list->rowWith(QStringLiteral("One"), QStringLiteral("42"));
    QCOMPARE(one->getSummaryText(nullptr), QStringLiteral("42 (1 process)"));

    // A list too long is cut short, and the tool tip gets more of it.
    ProcessSet scattered;
    for (int rank = 0; rank < 12000; rank += 7)
        scattered.add(rank);
    scattered.add(3);
    PListRow *odd = list->rowWith(QStringLiteral("Scattered"), scattered.toString());
    const QString text = odd->getSummaryText(&toolTip);
    QVERIFY2(text.contains(QStringLiteral("...")), qPrintable(text));
    QVERIFY(text.endsWith(QStringLiteral("(1716 processes)")));
    QVERIFY(toolTip.size() > text.size());
    QVERIFY(toolTip.contains(QLatin1Char('\n')));
    QCOMPARE(list->getMaxSummaryTextWidth(), odd->getSummaryTextWidth());
}

CORVETH_TEST_MAIN(TestPListRow)
#include "tst_plistrow.moc"
