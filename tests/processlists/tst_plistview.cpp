// Process-list views: columns by width, the current row and what it keeps,
// range selection, removing selected items, states, view modes and their
// names, the rows shown and the size hints, keyboard moves between rows,
// reports held back, renumbering and scrolling during a drag, with a first
// row of 12,000 processes.

#include "plisttesting.h"

#include "testmain.h"

#include <QDragMoveEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Drives a process list through its public calls and synthetic key and drag events, then compares
// what the list, its rows and its signal spies report. QTest runs init() and cleanup() around each
// test function and each data row, so no rows, states or selection carry over and a test builds
// what it needs through rowWith() or addRow(). The tests share only the list pointer; the row
// pointers they hold are plain ones, used while the list lives. Within a test the order of calls
// matters, since later checks build on the selection, current row or scroll position left by
// earlier ones.
class TestPListView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void columnsFollowTheWidth();
    void currentRowKeepsASingleSelection();
    void shiftRange();
    void removingSelectedItems_data();
    void removingSelectedItems();
    void removingEveryItemDoesNothing();
    void states();
    void viewModes();
    void onlySelectedRowAndSizeHints();
    void upAndDown();
    void suppressedReport();
    void remapRanks();
    void rowsComeAndGo();
    void autoScrollNearTheEdges();

private:
    std::unique_ptr<TestProcessList> list;
};

void TestPListView::init()
{
    list.reset(new TestProcessList);
    // A visible widget gets its resize event within resize() itself, while a hidden one gets it
    // only once shown. Tests that read columns or the scroll range straight after resize() need
    // the list shown here.
    list->show();
}

void TestPListView::cleanup()
{
    list.reset();
}

void TestPListView::columnsFollowTheWidth()
{
    const int step = list->getGap() + list->getBoxWidth();
    const int fixedPart = 3 * list->getGap() + list->getLabelWidth();
    // The extra half step must not count: 14 whole steps and a half beyond the fixed part still
    // give 14 columns, so the division rounds down.
    list->resize(fixedPart + 14 * step + step / 2, 200);
    QCOMPARE(list->getColumns(), 14);
    list->resize(200, 200);
    QCOMPARE(list->getColumns(), 8);

    // Rows are laid out at least as wide as their boxes.
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("0-20"));
    QCOMPARE(row->width(), row->getWidth());
    QVERIFY(list->widget()->width() >= row->getWidth());
}

void TestPListView::currentRowKeepsASingleSelection()
{
    PListRow *a = list->rowWith(QStringLiteral("A"), QStringLiteral("0-9"));
    PListRow *b = list->rowWith(QStringLiteral("B"), QStringLiteral("4-9"));
    list->updateSelectionNew(a, 3);
    list->setCurrentRow(b);
    // Leaving a row with one selected item keeps that item, while the last item now comes from the
    // new row: 4 is the lowest of 4-9.
    QCOMPARE(a->getSelected(), QStringLiteral("3"));
    QCOMPARE(list->getLastItem(), 4);

    // Selecting in A also makes it the current row again; without that the next setCurrentRow(b)
    // would change nothing. This time several items are selected, and a selection of that size is
    // dropped when the row is left.
    list->updateSelectionNew(a, ProcessSet(QStringLiteral("2-5")));
    list->setCurrentRow(b);
    QVERIFY(a->isSelectionEmpty());
    list->setCurrentRow(nullptr);
    QCOMPARE(list->getLastItem(), -1);
}

// The item selected first is the anchor, and the range runs from it to the second item. Between 4
// and 9 the row holds 4, 6 and 8, so only these are selected. The last item still becomes 9, the
// end asked for, though the row has no such item. The whole range is reported once, not once per
// item.
void TestPListView::shiftRange()
{
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("2,4,6,8,10"));
    list->updateSelectionNew(row, 4);
    QSignalSpy multiple(list.get(), &PListView::multipleSelection);
    list->updateSelectionRow(row, 9);
    QCOMPARE(row->getSelected(), QStringLiteral("4,6,8"));
    QCOMPARE(list->getLastItem(), 9);
    QCOMPARE(multiple.count(), 1);
    QCOMPARE(multiple.first(), QVariantList({QStringLiteral("Group"), QStringLiteral("4,6,8")}));
}

// The row holds 3, 5 and 9 in these cases. When the removal takes the only selected item, the
// selection moves to the nearest remaining item before it, or to the one after if none is left
// before: removing 5 and 9 with 9 selected gives 3, removing 3 and 5 with 3 selected gives 9. A
// selection of several just loses what was removed, and may end up empty without a replacement.
void TestPListView::removingSelectedItems_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("after");

    QTest::newRow("to the one before") << "5" << "5" << "3";
    QTest::newRow("to the one after") << "3" << "3" << "5";
    QTest::newRow("several, one goes") << "3,5" << "5" << "3";
    QTest::newRow("set, to the one before") << "9" << "5,9" << "3";
    QTest::newRow("set, to the one after") << "3" << "3,5" << "9";
    QTest::newRow("set of several") << "3,5" << "3,5" << "";
    QTest::newRow("not selected") << "9" << "3" << "9";
}

void TestPListView::removingSelectedItems()
{
    QFETCH(QString, selected);
    QFETCH(QString, removed);
    QFETCH(QString, after);

    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("3,5,9"));
    list->updateSelectionNew(row, ProcessSet(selected));
    const ProcessSet gone(removed);
    // One item goes through updateItemRemove() and more through updateItemsRemove(), so both paths
    // are held to the same rules by one table.
    if (gone.size() == 1)
        list->updateItemRemove(row, gone.first());
    else
        list->updateItemsRemove(row, gone);
    QCOMPARE(row->getItems(), ProcessSet(QStringLiteral("3,5,9")).subtracted(gone));
    QCOMPARE(row->getSelected(), after);
    // The last item is one the row still holds.
    QVERIFY(row->contains(list->getLastItem()));
}

// A row keeps at least one item under these calls. A removal that would empty it is refused as a
// whole, even when the set also names items the row lacks, and sends no signal. A row name that
// isn't known is ignored in the same way.
void TestPListView::removingEveryItemDoesNothing()
{
    PListRow *one = list->rowWith(QStringLiteral("One"), QStringLiteral("7"));
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("3,5,9"));
    QSignalSpy removed(list.get(), &PListView::itemRemoved);
    QSignalSpy setRemoved(list.get(), &PListView::itemsRemoved);
    list->updateItemRemove(one, 7);
    list->updateItemsRemove(row, ProcessSet(QStringLiteral("0-20")));
    list->updateItemsRemove(QStringLiteral("No such row"), ProcessSet(3));
    QCOMPARE(one->getNumItems(), 1);
    QCOMPARE(row->getNumItems(), 3);
    QCOMPARE(removed.count() + setRemoved.count(), 0);

    // Replacing takes out what the new set lacks and adds the rest.
    QSignalSpy added(list.get(), &PListView::itemsAdded);
    // From 3,5,9 to 5,10-11 the item 5 stays and appears in neither signal; 3 and 9 are reported
    // as removed, 10-11 as added.
    list->updateItemsReplace(row, ProcessSet(QStringLiteral("5,10-11")));
    QCOMPARE(row->getItems().toString(), QStringLiteral("5,10-11"));
    QCOMPARE(setRemoved.first().at(1).value<ProcessSet>().toString(), QStringLiteral("3,9"));
    QCOMPARE(added.first().at(1).value<ProcessSet>().toString(), QStringLiteral("10-11"));
}

void TestPListView::states()
{
    // The expected warning has to be announced before the call that causes it, and QTest fails the
    // test if it never comes. Using states is refused while their number is unset.
    QTest::ignoreMessage(QtWarningMsg, "PListView::setUsingStates : set a number of states first");
    list->setUsingStates(true);
    QVERIFY(!list->isUsingStates());
    list->setNumStates(3);
    list->setUsingStates(true);
    QVERIFY(list->isUsingStates());
    list->setStateColors(0, Qt::gray, Qt::white);
    list->setStateColors(2, Qt::red, Qt::yellow);
    // With three states the valid numbers are 0 to 2, so 3 is the first one refused.
    QTest::ignoreMessage(QtWarningMsg, "PListView::setStateColors : state 3 out of range");
    list->setStateColors(3, Qt::blue, Qt::blue);

    // New items enter state 0.
    list->rowWith(QStringLiteral("All"), QStringLiteral("0-11999"), true);
    QCOMPARE(list->getItemsInState(0).toString(), QStringLiteral("0-11999"));
    list->setItemsState(ProcessSet(QStringLiteral("100-199")), 2);
    // An item is in one state at a time: moving 150 to state 1 takes it out of state 2 and splits
    // 100-199 into 100-149 and 151-199.
    list->setItemState(150, 1);
    QCOMPARE(list->getItemsInState(0).toString(), QStringLiteral("0-99,200-11999"));
    QCOMPARE(list->getItemsInState(1).toString(), QStringLiteral("150"));
    QCOMPARE(list->getItemsInState(2).toString(), QStringLiteral("100-149,151-199"));
    // Asking for a state beyond the range gives an empty set, not a failure.
    QCOMPARE(list->getItemsInState(3), ProcessSet());
    // The flag chooses between the two colours given to setStateColors(): false gives the first,
    // true the second.
    QCOMPARE(list->getStateColor(120, false), QColor(Qt::red));
    QCOMPARE(list->getStateColor(120, true), QColor(Qt::yellow));
    QCOMPARE(list->getStateColor(5000, false), QColor(Qt::gray));
    QCOMPARE(list->getStateName(2), QStringLiteral("State 2"));

    // This is the list's own reset(), called through the arrow, which leaves the object alive;
    // list.reset() in cleanup() destroys it. Rows and item states go, so item 120 no longer has
    // the red of state 2.
    list->reset();
    QCOMPARE(list->getNumRows(), 0);
    QVERIFY(list->getItemsInState(2).isEmpty());
    QCOMPARE(list->getStateColor(120, false), QColor(Qt::gray));
}

void TestPListView::viewModes()
{
    QMenu menu;
    // Without rows there is nothing to choose a view for, so no actions are added.
    list->addViewActions(&menu);
    QVERIFY(menu.actions().isEmpty());

    list->setViewName(QStringLiteral("SUMMARYVIEW"));
    QCOMPARE(list->getView(), SummaryView);
    list->setViewName(QStringLiteral("summary"));
    QCOMPARE(list->getViewName(), QStringLiteral("SummaryView"));

    // Up to 128 processes a first row may show boxes.
    PListRow *all = list->rowWith(QStringLiteral("All"), QStringLiteral("0-127"), true);
    list->getDetailedAction()->trigger();
    QCOMPARE(list->getViewName(), QStringLiteral("DetailedView"));
    QCOMPARE(all->getEffectiveView(), int(DetailedView));
    list->addViewActions(&menu);
    QCOMPARE(menu.actions().size(), 3);
    QVERIFY(list->getDetailedAction()->isEnabled());
    QVERIFY(list->getDetailedAction()->isChecked());

    // Beyond that the detailed mode is given up and not offered.
    list->addItems(all, ProcessSet(128, 12000));
    // The menu is filled again because addViewActions() brings the enabled and checked marks up to
    // date. The actions must outlive clear(), as they are read through the list afterwards.
    menu.clear();
    list->addViewActions(&menu);
    QCOMPARE(list->getViewName(), QStringLiteral("AutomaticView"));
    QVERIFY(!list->getDetailedAction()->isEnabled());
    QVERIFY(list->getAutomaticAction()->isChecked());
    QCOMPARE(all->getEffectiveView(), int(SummaryView));
}

void TestPListView::onlySelectedRowAndSizeHints()
{
    QList<PListRow *> rows;
    for (int i = 0; i < 10; ++i)
        rows << list->rowWith(QStringLiteral("Group %1").arg(i), QStringLiteral("0-%1").arg(i));
    // Until a row is current there is none to single out, so all rows stay visible.
    list->onlyShowSelectedRow(true);
    for (PListRow *row : rows)
        QVERIFY(!row->isHidden());

    list->setCurrentRow(rows.at(4));
    for (PListRow *row : rows)
        QCOMPARE(row->isHidden(), row != rows.at(4));
    // The hidden rows take up no space: the fifth row moves to the top, and the maximum height
    // shrinks to that row plus the frame on both sides.
    QCOMPARE(rows.at(4)->pos(), QPoint(0, 0));
    const int f = 2 * list->frameWidth();
    QCOMPARE(list->maximumSizeHint().height(), rows.at(4)->height() + f);

    list->onlyShowSelectedRow(false);
    int sum = 0;
    for (PListRow *row : rows)
        sum += row->height();
    QCOMPARE(list->widget()->height(), sum);
    // Makes sure the content is taller than 160, so that the height in the size hint below is a
    // limit and not simply the sum of the rows.
    QVERIFY(sum + f > 160);
    QCOMPARE(list->sizeHint(), QSize(280, 160));
    QCOMPARE(list->maximumSizeHint().height(), sum + f);
    QCOMPARE(list->minimumSizeHint().height(), rows.at(4)->getMinimumHeight() + f);
}

void TestPListView::upAndDown()
{
    PListRow *all = list->rowWith(QStringLiteral("All"), QStringLiteral("0-11999"), true);
    PListRow *group = list->rowWith(QStringLiteral("Group"), QStringLiteral("5-8"));
    PListRow *empty = list->addRow(QStringLiteral("Empty"), false, false);
    list->updateSelectionNew(all, 7000);
    QSignalSpy single(list.get(), &PListView::singleSelection);

    // From the summary row of all processes down to the next rows, which
    // select their lowest item, and up again to the kept selection.
    QTest::keyClick(all, Qt::Key_Down);
    QCOMPARE(list->getCurrentRow(), group);
    QCOMPARE(group->getSelected(), QStringLiteral("5"));
    QTest::keyClick(group, Qt::Key_Down);
    QCOMPARE(list->getCurrentRow(), empty);
    // Down on the last row stays there but still reports the selection once more, which is why
    // Empty appears twice in the expected list.
    QTest::keyClick(empty, Qt::Key_Down);
    QCOMPARE(list->getCurrentRow(), empty);
    QTest::keyClick(empty, Qt::Key_Up);
    QTest::keyClick(group, Qt::Key_Up);
    QCOMPARE(list->getCurrentRow(), all);
    QCOMPARE(all->getSelected(), QStringLiteral("7000"));
    // Five keys give five reports. A row without items reports -1. A spy is itself a list of
    // argument lists, so one comparison covers both the contents and the order.
    const QList<QVariantList> expected{{QStringLiteral("Group"), 5}, {QStringLiteral("Empty"), -1},
                                       {QStringLiteral("Empty"), -1}, {QStringLiteral("Group"), 5},
                                       {QStringLiteral("All"), 7000}};
    QCOMPARE(QList<QVariantList>(single), expected);
}

void TestPListView::suppressedReport()
{
    PListRow *all = list->rowWith(QStringLiteral("All"), QStringLiteral("0-11999"), true);
    QSignalSpy single(list.get(), &PListView::singleSelection);
    QSignalSpy click(list.get(), &PListView::click);
    // The flag holds back the signals only; the entry field of the row still follows the
    // selection.
    list->suppressSelectionSignals = true;
    list->updateSelectionNew(all, 11000);
    QCOMPARE(all->itemEntryField()->text(), QStringLiteral("11000"));
    QCOMPARE(single.count() + click.count(), 0);

    list->suppressSelectionSignals = false;
    list->selectItem(0, 12);
    // A count of one shows that the selection of 11000 was dropped for good and not sent later,
    // once the flag was cleared.
    QCOMPARE(single.count(), 1);
    QCOMPARE(click.count(), 1);
    list->setLastItem(40);
    QCOMPARE(all->itemEntryField()->text(), QStringLiteral("40"));
}

void TestPListView::remapRanks()
{
    list->setNumStates(2);
    list->setUsingStates(true);
    PListRow *all = list->rowWith(QStringLiteral("All"), QStringLiteral("0-11999"), true);
    PListRow *group = list->rowWith(QStringLiteral("Group"), QStringLiteral("0-3"));
    list->setItemsState(ProcessSet(QStringLiteral("2-3")), 1);
    list->updateSelectionNew(group, 3);

    // Ranks 2 and 3 trade places with 10 and 11.
    const QMap<int, int> map{{2, 10}, {3, 11}, {10, 2}, {11, 3}};
    list->remapRanks(map);
    QCOMPARE(group->getItems().toString(), QStringLiteral("0-1,10-11"));
    QCOMPARE(group->getSelected(), QStringLiteral("11"));
    QCOMPARE(all->getNumItems(), 12000);
    // States and selection travel with the process: what was 2-3 in state 1 is now 10-11, and 2-3
    // have the state 0 that 10 and 11 had.
    QCOMPARE(list->getItemsInState(1).toString(), QStringLiteral("10-11"));
    QCOMPARE(list->getItemsInState(0).toString(), QStringLiteral("0-9,12-11999"));
    list->setStateColors(1, Qt::red, Qt::red);
    QCOMPARE(list->getStateColor(11, false), QColor(Qt::red));
    QVERIFY(list->getStateColor(3, false) != QColor(Qt::red));
}

void TestPListView::rowsComeAndGo()
{
    QSignalSpy added(list.get(), &PListView::rowAdded);
    QSignalSpy removed(list.get(), &PListView::rowRemoved);
    // Keys on a list without rows move nowhere.
    QTest::keyClick(list.get(), Qt::Key_Down);
    QTest::keyClick(list.get(), Qt::Key_Up);
    QCOMPARE(list->getCurrentRow(), nullptr);
    PListRow *a = list->rowWith(QStringLiteral("A"), QStringLiteral("0-3"));
    PListRow *b = list->rowWith(QStringLiteral("B"), QStringLiteral("0-3"));
    QCOMPARE(b->pos().y(), a->height());
    list->updateSelectionNew(b, 2);
    QVERIFY(!list->isRowNameFree(QStringLiteral("B")));

    // Removing the current row leaves no current row; A doesn't take its place. An index past the
    // end gives null, and removing the same name again sends no second signal.
    list->removeRow(QStringLiteral("B"));
    QCOMPARE(list->getCurrentRow(), nullptr);
    QCOMPARE(list->getRow(1), nullptr);
    QCOMPARE(added.count(), 2);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).toString(), QStringLiteral("B"));
    list->removeRow(QStringLiteral("B"));
    QCOMPARE(removed.count(), 1);
    list->setRowColor(QStringLiteral("A"), Qt::blue);
    QCOMPARE(a->getRowColor(), QColor(Qt::blue));
}

void TestPListView::autoScrollNearTheEdges()
{
    QList<PListRow *> rows;
    for (int i = 0; i < 30; ++i)
        rows << list->rowWith(QStringLiteral("Group %1").arg(i), QStringLiteral("0-3"));
    list->resize(600, 200);
    QScrollBar *bar = list->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Starting in the middle leaves room to scroll both ways, so a step isn't cut off at either
    // end.
    bar->setValue(bar->maximum() / 2);

    std::unique_ptr<QMimeData> data(PListRow::makeMimeData(ProcessSet(1)));
    // Over the row under a point of the view.
    const auto dragOver = [&](int viewY) {
        // Worked out anew for each call, because after a scroll another row may lie under the same
        // point of the view.
        const QPoint inContent = list->widget()->mapFrom(list.get(), QPoint(10, viewY));
        PListRow *row = qobject_cast<PListRow *>(list->widget()->childAt(inContent));
        QVERIFY(row);
        // The event only borrows the mime data, so data has to outlive it. event() is protected in
        // QWidget but public in QObject, hence the cast below; being virtual, it still reaches the
        // row's own handler.
        QDragMoveEvent move(row->mapFrom(list.get(), QPoint(10, viewY)), Qt::MoveAction, data.get(),
                            Qt::LeftButton, Qt::NoModifier);
        // Straight to the row: the application hands drag moves only to the
        // target of a drag that is really running.
        static_cast<QObject *>(row)->event(&move);
    };
    const int step = list->getBoxHeight() / 3;
    const int before = bar->value();
    dragOver(list->height() - 4);
    QVERIFY(list->isAutoScrolling());
    QCOMPARE(list->getAutoScrollStep(), step);
    // The first step is taken while the drag move is handled, without waiting for a later one.
    QCOMPARE(bar->value(), before + step);

    // The middle of the view stops it, wherever the list is scrolled to.
    dragOver(list->height() / 2);
    QVERIFY(!list->isAutoScrolling());
    dragOver(4);
    QCOMPARE(list->getAutoScrollStep(), -step);
    // One step down and one step up bring the bar back to where it began, which also shows that
    // the stop in the middle moved nothing.
    QCOMPARE(bar->value(), before);
    list->stopAutoScrolling();
    // A step of zero must not start scrolling. It is stopped first, since the drag near the top
    // left it running.
    list->startAutoScrolling(0);
    QVERIFY(!list->isAutoScrolling());
}

CORVETH_TEST_MAIN(TestPListView)
#include "tst_plistview.moc"
