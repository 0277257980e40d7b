// The process-group bar: rows and the system model's groups kept in step,
// unique and User Defined names, group colours, process states, the
// context menu's entries and actions (with the create and edit dialogs
// answered), and processes dragged from one group to another.

#include "groupbartesting.h"

#include "gui/groupcolours.h"
#include "gui/morphable.h"
#include "gui/rankswidget.h"
#include "testmain.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Finds an entry by its exact text, on one level only; for an entry of a submenu the function is
// called again with that action's menu(). The result is null when nothing matches.
QAction *entry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text || (action->menu() && action->menu()->title() == text))
            return action;
    }
    return nullptr;
}

// Lists the entries in menu order without the separators, so the tests fix which entries exist and
// their sequence but not how they are grouped.
QStringList entryTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << (action->menu() ? action->menu()->title() : action->text());
    }
    return texts;
}

// The row's own request for the bar's context menu.
void menuOn(PListRow *row, int item, const QPoint &pos)
{
    // Signals are public members in Qt, so the test can emit the row's signal itself and needs no
    // mouse position that hits a box. `item` is the rank the menu is asked for, or -1 as in
    // editingAGroup().
    emit row->displayMenu(row, item, pos);
}

// Answers the create-group dialog with these ranks and name, or cancels it
// when `ranks` is null.
std::function<void(QWidget *)> answerDialog(const QString &ranks, const QString &name = QString())
{
    // The texts are captured by value because the function runs later, when the dialog is open and
    // the caller's temporaries are gone.
    return [ranks, name](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog)
            return;
        // A null string cancels, while an empty one that is not null would be typed in as an empty
        // set of ranks.
        if (ranks.isNull()) {
            dialog->reject();
            return;
        }
        dialog->findChild<RanksWidget *>()->findChild<QLineEdit *>(QStringLiteral("mSubsetEdit"))->setText(ranks);
        // Without a name the dialog keeps the one it offers.
        if (!name.isNull())
            dialog->findChild<QLineEdit *>(QStringLiteral("mGroupNameEdit"))->setText(name);
        // accept() is virtual, so an override in the real dialog still runs, with whatever checks
        // it makes.
        dialog->accept();
    };
}

} // namespace

// Each test drives a bar of eight processes through its public calls, its menu or its dialogs,
// then compares rowsText() with groupsText(): the rows and the model's groups are two separate
// stores that must hold the same names and ranks. Signal spies check that a change is announced,
// and how often.
class TestProcessGroupBar : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The focus mode is static and outlives the bar. theMenuOutsideAnyRow() sets it to 1, so
        // it is put back here, which also works when that test stops early on a failed check.
        Morphable::setFocusMode(0);
        m_bar.reset(new GroupBarSession(8));
    }
    void cleanup() { m_bar.reset(); }

    void namesAreMadeUnique()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        for (int i = 0; i < 3; ++i)
            bar->addGroup(QStringLiteral("Group"), ProcessRankSet(i));
        // Asking for the next name uses up its number, and the test reads the number instead of
        // assuming one. If this returns "User Defined 4", the unnamed group below becomes "User
        // Defined 5".
        const QString next = bar->nextUserDefinedName();
        bar->addGroup(QString(), ProcessRankSet(5));
        const int number = next.mid(QStringLiteral("User Defined ").size()).toInt();
        // toInt() gives 0 for text that is not a number, so the check for a positive value also
        // covers a malformed name.
        QVERIFY(next.startsWith(QLatin1String("User Defined ")) && number > 0);
        const QStringList rows = {QStringLiteral("All=0-7"), QStringLiteral("Group=0"), QStringLiteral("Group (2)=1"),
                                  QStringLiteral("Group (3)=2"),
                                  QStringLiteral("User Defined %1=5").arg(number + 1)};
        QCOMPARE(m_bar->rowsText(), rows);
        QCOMPARE(GroupBarSession::groupsText(), rows);

        // The automatic names skip one a row already bears.
        bar->addGroup(QStringLiteral("User Defined %1").arg(number + 2), ProcessRankSet(6));
        // Continuing the example, "User Defined 6" was just taken by hand, so the next automatic
        // name is "User Defined 7".
        QCOMPARE(bar->nextUserDefinedName(), QStringLiteral("User Defined %1").arg(number + 3));
    }

    void aNewCurrentGroupIsTheRowJustMade()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        bar->addGroup(QStringLiteral("Group"), ProcessRankSet(1));
        QSignalSpy selected(bar, &KyrProcessGroupWidget::processSelected);
        // The requested name is already taken, so the new row is called "Group (2)". Looking up
        // the current row by the requested name would select the older "Group" instead, which the
        // checks below rule out.
        bar->addGroupAndSetCurrent(QStringLiteral("Group"), ProcessRankSet(QStringLiteral("2-3")));
        QCOMPARE(bar->currentGroupName(), QStringLiteral("Group (2)"));
        // All processes of the new group are selected, not just the first; (2, 4) means ranks 2
        // and 3.
        QCOMPARE(m_bar->row(QStringLiteral("Group (2)"))->getSelectedList(), ProcessRankSet(2, 4));
        QVERIFY(m_bar->row(QStringLiteral("Group"))->getSelectedList().isEmpty());
        QCOMPARE(VProcessGroup::find(QStringLiteral("Group (2)"))->processes(), ProcessRankSet(2, 4));
    }

    void rowChangesReachTheModel()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        // groupAdded is overloaded, so qOverload has to pick the variant that carries the model's
        // group.
        QSignalSpy added(bar, qOverload<VProcessGroup *>(&KyrProcessGroupWidget::groupAdded));
        QSignalSpy renamed(bar, &KyrProcessGroupWidget::groupRenamed);
        QSignalSpy deleted(bar, &KyrProcessGroupWidget::groupDeleted);
        QSignalSpy processAdded(bar, &KyrProcessGroupWidget::processAdded);
        QSignalSpy processRemoved(bar, &KyrProcessGroupWidget::processRemoved);
        QSignalSpy selected(bar, &KyrProcessGroupWidget::processSelected);

        bar->addGroup(QStringLiteral("Work"), ProcessRankSet(QStringLiteral("1-4")));
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().first().value<VProcessGroup *>(), VProcessGroup::find(QStringLiteral("Work")));
        // Four ranks arrive with the new group, but they are announced together.
        QCOMPARE(processAdded.count(), 1);

        // The group starts as 1-4. Rank 6 joins, 42 is ignored, rank 1 leaves, and the call for a
        // group without a row changes nothing, which gives 2-4,6.
        bar->addProcess(QStringLiteral("Work"), 6);
        bar->addProcess(QStringLiteral("Work"), 42);  // no such process
        bar->removeProcess(QStringLiteral("Work"), 1);
        bar->addProcess(QStringLiteral("Nowhere"), 2);
        QCOMPARE(processRemoved.count(), 1);
        bar->renameRow(m_bar->row(QStringLiteral("Work")), QStringLiteral("Crew"));
        QCOMPARE(renamed.count(), 1);
        QStringList rows = {QStringLiteral("All=0-7"), QStringLiteral("Crew=2-4,6")};
        QCOMPARE(m_bar->rowsText(), rows);
        QCOMPARE(GroupBarSession::groupsText(), rows);

        // Deleting a group selects rank 0 of the first row.
        selected.clear();
        bar->removeRow(QStringLiteral("Crew"));
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(GroupBarSession::groupsText(), QStringList({QStringLiteral("All=0-7")}));
        QCOMPARE(bar->currentGroupName(), QStringLiteral("All"));
        QCOMPARE(m_bar->row(QStringLiteral("All"))->getSelectedList(), ProcessRankSet(0));
        // last() must not be called on an empty list, so this check has to come first.
        QVERIFY(!selected.isEmpty());
        QCOMPARE(selected.last(), QVariantList({QStringLiteral("All"), 0}));

        // A batch of groups announces its processes once.
        processAdded.clear();
        // Two rows follow "All": 1-2 at index 1 and, since rank 9 does not exist here, just 5 at
        // index 2.
        bar->addGroups(QStringList({QStringLiteral("1-2"), QStringLiteral("5,9")}));
        QCOMPARE(processAdded.count(), 1);
        QCOMPARE(bar->getNumRows(), 3);
        QCOMPARE(bar->getRow(2)->getItems(), ProcessRankSet(5));
        // This overload takes the group names from the keys of the map; the list version above
        // gets ranks alone.
        bar->addGroups(QMap<QString, ProcessRankSet>({{QStringLiteral("x = 1"), ProcessRankSet(QStringLiteral("0,3"))}}));
        QCOMPARE(processAdded.count(), 2);
        QCOMPARE(VProcessGroup::find(QStringLiteral("x = 1"))->processes(), ProcessRankSet(QStringLiteral("0,3")));
    }

    void replacingAGroupsProcesses_data()
    {
        QTest::addColumn<QString>("ranks");
        QTest::addColumn<QString>("result");
        // The overlapping case has to add and remove ranks, the disjoint one exchanges them all.
        // An empty set is no replacement: the group keeps 1-3.
        QTest::newRow("overlapping") << "2-5" << "2-5";
        QTest::newRow("disjoint") << "6-7" << "6-7";
        QTest::newRow("empty keeps the row") << "" << "1-3";
    }
    void replacingAGroupsProcesses()
    {
        QFETCH(QString, ranks);
        QFETCH(QString, result);
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        // The last argument marks the row as automatically added, as the check on "Root" below
        // shows.
        bar->addGroup(QStringLiteral("Workers"), ProcessRankSet(QStringLiteral("1-3")), true);
        bar->addOrReplaceGroup(QStringLiteral("Workers"), ProcessRankSet(ranks), true);
        QCOMPARE(m_bar->row(QStringLiteral("Workers"))->getItems().toString(), result);
        QCOMPARE(VProcessGroup::find(QStringLiteral("Workers"))->processes().toString(), result);
        // No row is called "Root" yet, so the same call creates one.
        bar->addOrReplaceGroup(QStringLiteral("Root"), ProcessRankSet(0), true);
        QVERIFY(m_bar->row(QStringLiteral("Root"))->isAutoAdded());
    }

    void coloursCycleThroughSevenHues()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        // "All" holds colour 1, so group number i gets colour i + 1: G1 takes 2, G7 takes 8 and G8
        // takes 9, which leaves the counter at 10.
        for (int i = 1; i <= 8; ++i)
            bar->addGroup(QStringLiteral("G%1").arg(i), ProcessRankSet(0));
        const PListRow *first = m_bar->row(QStringLiteral("G1"));
        const PListRow *eighth = m_bar->row(QStringLiteral("G8"));
        QCOMPARE(first->getRowColor(), groupColor(2));
        QCOMPARE(first->getRowColorHL(), lighterColor(groupColor(2)));
        QCOMPARE(first->getRowColorFaded(), fadedColor(groupColor(2)));
        QCOMPARE(VProcessGroup::find(QStringLiteral("G1"))->color(), groupColor(2));
        // "All" took colour 1; G7 takes colour 8, the hue of colour 1.
        QCOMPARE(m_bar->row(QStringLiteral("G7"))->getRowColor().hue(), m_bar->row(QStringLiteral("All"))->getRowColor().hue());
        QCOMPARE(eighth->getRowColor(), groupColor(9));
        QCOMPARE(KyrProcessGroupWidget::colourCounter(), 10);

        // A reset starts the colours again and leaves the model's groups.
        bar->reset();
        QCOMPARE(bar->getNumRows(), 0);
        // The nine are "All" and G1 to G8. Only the rows are gone, so someone who wants an empty
        // model has to delete its groups separately.
        QCOMPARE(VProcessGroup::count(), 9);
        QCOMPARE(KyrProcessGroupWidget::colourCounter(), 1);
    }

    void statesNamesAndToolTips()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        // Processes start in state 0, paused. Ranks 2-5 go to 1, playing; then 5 goes to 2,
        // finished, and 3 back to 0. Playing therefore keeps 2 and 4, and the untouched ranks 0,
        // 1, 6 and 7 stay paused.
        bar->processesPlayed(ProcessRankSet(QStringLiteral("2-5")));
        bar->processesFinished(ProcessRankSet(5));
        bar->processStopped(3);
        bar->processPlayed(99);  // no such process
        QCOMPARE(bar->getItemsInState(0), ProcessRankSet(QStringLiteral("0-1,3,6-7")));
        QCOMPARE(bar->getItemsInState(1), ProcessRankSet(QStringLiteral("2,4")));
        QCOMPARE(bar->getItemsInState(2), ProcessRankSet(5));
        QCOMPARE(bar->getStateColor(2, false), QColor(160, 255, 160));
        QCOMPARE(bar->getStateColor(5, true), QColor(215, 215, 215));
        // Numbers outside the three known states, negative ones included, get the name "Unknown"
        // instead of failing.
        const QStringList names = {bar->getStateName(0), bar->getStateName(1), bar->getStateName(2),
                                   bar->getStateName(3), bar->getStateName(-1)};
        QCOMPARE(names, QStringList({"Paused", "Playing", "Finished", "Unknown", "Unknown"}));

        // The text is only parsed, not checked against the session: 12 comes back although the
        // highest rank is 7. The whole text must be a number, so "1a" gives -1.
        QCOMPARE(bar->getItemFromText(QStringLiteral("12")), 12);
        QCOMPARE(bar->getItemFromText(QStringLiteral("1a")), -1);
        // Rank 8 is the first one past the end of 0-7.
        QVERIFY(bar->getItemToolTip(8).isEmpty());
        QVERIFY(bar->getItemToolTip(2).startsWith(QLatin1String("(on ")));
    }

    void theMenuOutsideAnyRow()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint());
        // sendEvent() delivers the event at once and returns when the bar has handled it. The menu
        // is still open then, so the test can inspect it and has to close it itself.
        QApplication::sendEvent(bar, &event);
        QVERIFY(event.isAccepted());
        QMenu *menu = bar->contextMenu();
        QVERIFY(menu);
        QCOMPARE(entryTexts(menu), QStringList({"Create group", "Copy this group", "Create group from:",
                                                "Copy this group, excluding processes in:", "Edit group",
                                                "Rename group", "Delete group", "Change colour", "Save groups...",
                                                "Load groups...", "Detailed View", "Summary View", "Automatic"}));
        // Entries that need a row stay visible but are disabled when the menu was opened beside
        // the rows.
        for (const char *text : {"Copy this group", "Create group from:", "Copy this group, excluding processes in:",
                                 "Edit group", "Rename group", "Delete group", "Change colour"})
            QVERIFY2(!entry(menu, QLatin1String(text))->isEnabled(), text);
        QVERIFY(entry(menu, QStringLiteral("Create group"))->isEnabled());
        menu->close();

        // Process focus leaves the file entries and the view modes.
        Morphable::setFocusMode(1);
        menuOn(m_bar->row(QStringLiteral("All")), 2, QPoint());
        // In process focus the group entries are left out, not just disabled. "Jump to code"
        // appears because this time the menu was asked for on a process.
        QCOMPARE(entryTexts(bar->contextMenu()), QStringList({"Jump to code", "Save groups...", "Load groups...",
                                                              "Detailed View", "Summary View", "Automatic"}));
        bar->contextMenu()->close();
    }

    void theMenuOnARow()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        bar->addGroup(QStringLiteral("Work"), ProcessRankSet(QStringLiteral("1-3")));
        PListRow *all = m_bar->row(QStringLiteral("All"));
        PListRow *work = m_bar->row(QStringLiteral("Work"));

        // The fixed first row may be copied and recoloured, not changed.
        bar->updateSelectionNew(all, 2);
        menuOn(all, 2, QPoint());
        QMenu *menu = bar->contextMenu();
        for (const char *text : {"Edit group", "Rename group", "Delete group", "Remove process"})
            QVERIFY2(!entry(menu, QLatin1String(text))->isEnabled(), text);
        for (const char *text : {"Copy this group", "Change colour", "Jump to code"})
            QVERIFY2(entry(menu, QLatin1String(text))->isEnabled(), text);
        // Excluding a group from itself leaves nothing; excluding Work
        // leaves processes.
        QMenu *difference = entry(menu, QStringLiteral("Copy this group, excluding processes in:"))->menu();
        // The submenu lists every group, the row's own included. "All" without "All" is empty and
        // so disabled; 0-7 without 1-3 still has 0 and 4-7.
        QCOMPARE(entryTexts(difference), QStringList({"All", "Work"}));
        QVERIFY(!difference->actions().at(0)->isEnabled());
        QVERIFY(difference->actions().at(1)->isEnabled());
        menu->close();

        // On another row every entry is there; "Remove" names the plural
        // for a selection of two and refuses to empty the row.
        bar->updateSelectionNew(work, ProcessRankSet(QStringLiteral("1-2")));
        menuOn(work, 1, QPoint());
        // The entries depend on the row and its selection, so the menu is fetched again after each
        // request.
        menu = bar->contextMenu();
        QVERIFY(entry(menu, QStringLiteral("Remove processes"))->isEnabled());
        QVERIFY(entry(menu, QStringLiteral("Edit group"))->isEnabled());
        difference = entry(menu, QStringLiteral("Copy this group, excluding processes in:"))->menu();
        // Work's 1-3 lies wholly inside "All", so excluding either group leaves nothing and both
        // entries are disabled.
        QVERIFY(!difference->actions().at(0)->isEnabled());
        QVERIFY(!difference->actions().at(1)->isEnabled());
        menu->close();
        bar->updateSelectAll(work);
        menuOn(work, 1, QPoint());
        QVERIFY(!entry(bar->contextMenu(), QStringLiteral("Remove processes"))->isEnabled());
        bar->contextMenu()->close();

        // Removing the two selected processes, then deleting the group.
        bar->updateSelectionNew(work, ProcessRankSet(QStringLiteral("1-2")));
        menuOn(work, 1, QPoint());
        entry(bar->contextMenu(), QStringLiteral("Remove processes"))->trigger();
        // Ranks 1 and 2 were selected when the menu opened on box 1: the entry removes the whole
        // selection, not just the box under the menu.
        QCOMPARE(VProcessGroup::find(QStringLiteral("Work"))->processes(), ProcessRankSet(3));
        menuOn(work, 3, QPoint());
        entry(bar->contextMenu(), QStringLiteral("Delete group"))->trigger();
        // Deleting has to take the group out of both the bar and the model.
        QVERIFY(!bar->findRow(QStringLiteral("Work")));
        QVERIFY(!VProcessGroup::find(QStringLiteral("Work")));
    }

    void jumpingToCodeAndRecolouring()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        bar->addGroup(QStringLiteral("Work"), ProcessRankSet(QStringLiteral("1-3")));
        PListRow *work = m_bar->row(QStringLiteral("Work"));
        QSignalSpy selected(bar, &KyrProcessGroupWidget::processSelected);
        QSignalSpy jumps(bar, &KyrProcessGroupWidget::jumpToCode);
        // The menu is opened on rank 2 without selecting it first. The entry selects the process,
        // announces it and then asks for one jump.
        menuOn(work, 2, QPoint());
        entry(bar->contextMenu(), QStringLiteral("Jump to code"))->trigger();
        QCOMPARE(work->getSelectedList(), ProcessRankSet(2));
        QCOMPARE(selected.last(), QVariantList({QStringLiteral("Work"), 2}));
        QCOMPARE(jumps.count(), 1);

        // No jump while the current group's current process runs.
        VProcessGroup::current()->setCurrentProcessByIndex(0);
        // The entry depends on the model's current process, here rank 0, and not on the box under
        // the menu: it is disabled on rank 2 while only 0 is running.
        vprocessAt(0)->setRunning(true);
        menuOn(work, 2, QPoint());
        QVERIFY(!entry(bar->contextMenu(), QStringLiteral("Jump to code"))->isEnabled());
        vprocessAt(0)->setRunning(false);

        // A colour chosen becomes the row's and the group's; cancelling
        // changes nothing. Either way the current process is announced.
        const QColor before = work->getRowColor();
        // An invalid colour stands for cancelling and comes first: after a real choice the row
        // would no longer have the colour `before` that the cancelled case is compared with.
        for (const QColor &chosen : {QColor(), QColor(10, 20, 200)}) {
            selected.clear();
            ModalAnswer answer([chosen](QWidget *modal) {
                auto *dialog = qobject_cast<QColorDialog *>(modal);
                if (!dialog)
                    return;
                if (!chosen.isValid()) {
                    dialog->reject();
                    return;
                }
                // The colour has to be set before accept(), which closes the dialog with the
                // colour current at that moment.
                dialog->setCurrentColor(chosen);
                dialog->accept();
            });
            menuOn(work, 2, QPoint());
            entry(bar->contextMenu(), QStringLiteral("Change colour"))->trigger();
            QCOMPARE(answer.count, 1);
            const QColor expected = chosen.isValid() ? chosen : before;
            QCOMPARE(work->getRowColor().rgba(), expected.rgba());
            QCOMPARE(VProcessGroup::find(QStringLiteral("Work"))->color().rgba(), expected.rgba());
            if (chosen.isValid())
                QCOMPARE(work->getRowColorHL().rgba(), lighterColor(chosen).rgba());
            // The process announced is rank 0 of "All", the current one, although the menu was
            // opened on rank 2 of "Work".
            QCOMPARE(selected.count(), 1);
            QCOMPARE(selected.first(), QVariantList({QStringLiteral("All"), 0}));
        }
    }

    void groupsMadeFromTheMenu()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        bar->addGroup(QStringLiteral("Work"), ProcessRankSet(QStringLiteral("1-4")));
        bar->processesPlayed(ProcessRankSet(QStringLiteral("3-7")));
        PListRow *work = m_bar->row(QStringLiteral("Work"));
        // Opens the menu on rank 1 of "Work" and triggers one entry, or the entry `sub` of its
        // submenu. QVERIFY in here leaves only the lambda, so after a failure the test function
        // itself still goes on.
        const auto run = [&](const QString &text, const QString &sub = QString()) {
            // Each entry makes its new group the current one, so the selection has to go back to
            // "Work" before the next run.
            bar->updateSelectionNew(work, 1);
            menuOn(work, 1, QPoint());
            QAction *action = entry(bar->contextMenu(), text);
            if (!sub.isNull())
                action = entry(action->menu(), sub);
            QVERIFY(action);
            action->trigger();
            bar->contextMenu()->close();
        };
        QSignalSpy selected(bar, &KyrProcessGroupWidget::processSelected);
        run(QStringLiteral("Copy this group"));
        const QString copy = bar->currentGroupName();
        QVERIFY(copy.startsWith(QLatin1String("User Defined ")));
        // (1, 5) is ranks 1 to 4, the same processes as in "Work"; the first of them, rank 1, is
        // the one announced.
        QCOMPARE(bar->groupRanks(copy), ProcessRankSet(1, 5));
        QCOMPARE(selected.last(), QVariantList({copy, 1}));

        run(QStringLiteral("Create group from:"), QStringLiteral("Playing"));
        // Work holds 1-4 and ranks 3-7 are playing, so the new group gets their overlap, 3 and 4.
        QCOMPARE(bar->groupRanks(bar->currentGroupName()), ProcessRankSet(3, 5));
        // No process of the group is finished: the new group is empty.
        run(QStringLiteral("Create group from:"), QStringLiteral("Finished"));
        QVERIFY(bar->groupRanks(bar->currentGroupName()).isEmpty());
        QVERIFY(VProcessGroup::find(bar->currentGroupName()));

        bar->addGroup(QStringLiteral("Low"), ProcessRankSet(0, 3));
        run(QStringLiteral("Copy this group, excluding processes in:"), QStringLiteral("Low"));
        // Low holds 0-2, so 1-4 without it leaves 3 and 4.
        QCOMPARE(bar->groupRanks(bar->currentGroupName()), ProcessRankSet(3, 5));
        QCOMPARE(m_bar->rowsText(), GroupBarSession::groupsText());
    }

    void theCreateDialogGivesBackItsNumberWhenCancelled()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        // This call uses up a number itself, so the dialog offers the one after it. If it returns
        // "User Defined 7", both dialogs must offer "User Defined 8"; a number not given back
        // would make the second offer 9.
        const QString next = bar->nextUserDefinedName();
        const int number = next.mid(QStringLiteral("User Defined ").size()).toInt();
        QStringList offered;
        {
            // The block ends this answer before the next one is set up, so that only one of them
            // handles each dialog.
            ModalAnswer answer([&offered](QWidget *modal) {
                offered << modal->findChild<QLineEdit *>(QStringLiteral("mGroupNameEdit"))->text();
                qobject_cast<QDialog *>(modal)->reject();
            });
            bar->menuAddGroup();
            bar->menuAddGroup();
            QCOMPARE(answer.count, 2);
        }
        const QString expected = QStringLiteral("User Defined %1").arg(number + 1);
        QCOMPARE(offered, QStringList({expected, expected}));
        QCOMPARE(bar->getNumRows(), 1);

        // Accepted: the group is made with the dialog's ranks and name and
        // becomes current with its first process selected.
        {
            ModalAnswer answer(answerDialog(QStringLiteral("2-3"), QStringLiteral("Mine")));
            bar->menuAddGroup();
        }
        QCOMPARE(bar->currentGroupName(), QStringLiteral("Mine"));
        // Only the first process is selected here, unlike addGroupAndSetCurrent(), which selects
        // the whole group.
        QCOMPARE(m_bar->row(QStringLiteral("Mine"))->getSelectedList(), ProcessRankSet(2));
        QCOMPARE(VProcessGroup::find(QStringLiteral("Mine"))->processes(), ProcessRankSet(2, 4));

        // A name taken by another group cannot be confirmed: nothing is made.
        {
            ModalAnswer answer(answerDialog(QStringLiteral("3"), QStringLiteral("Mine")));
            bar->menuAddGroup();
        }
        // The dialog does not fall back to "Mine (2)" as addGroup() would; the count stays at
        // "All" and the one "Mine".
        QCOMPARE(bar->getNumRows(), 2);
    }

    void twoSelectedBoxesMakeAGroupWithoutTheDialog()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        bar->updateSelectionNew(m_bar->row(QStringLiteral("All")), ProcessRankSet(QStringLiteral("4,6")));
        // No dialog is expected. The cancelling answer closes one that opens anyway, so the test
        // would fail on the count instead of waiting for a user.
        ModalAnswer answer(answerDialog(QString()));
        bar->menuAddGroup();
        QCOMPARE(answer.count, 0);
        QCOMPARE(bar->getNumRows(), 2);
        // The selected ranks become the group as they are; they need not be adjacent.
        QCOMPARE(bar->getRow(1)->getItems(), ProcessRankSet(QStringLiteral("4,6")));
        QVERIFY(bar->getRow(1)->getName().startsWith(QLatin1String("User Defined ")));
    }

    void editingAGroup_data()
    {
        QTest::addColumn<QString>("ranks");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result");
        // A group's own name must not count as taken, or the second case could not change ranks
        // alone. In the third the name belongs to another row, so the edit is refused as a whole
        // and the new ranks are dropped with it.
        QTest::newRow("renamed, ranks changed") << "2-5" << "Crew" << "Crew=2-5";
        QTest::newRow("own name, disjoint ranks") << "6-7" << "Work" << "Work=6-7";
        QTest::newRow("another group's name") << "6-7" << "All" << "Work=1-3";
    }
    void editingAGroup()
    {
        QFETCH(QString, ranks);
        QFETCH(QString, name);
        QFETCH(QString, result);
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        bar->addGroup(QStringLiteral("Work"), ProcessRankSet(QStringLiteral("1-3")));
        bar->updateSelectRow(m_bar->row(QStringLiteral("Work")));
        QSignalSpy added(bar, &KyrProcessGroupWidget::processAdded);
        {
            ModalAnswer answer(answerDialog(ranks, name));
            // The -1 asks for the menu on the row without naming a process, which is enough for
            // entries that act on the whole group.
            menuOn(m_bar->row(QStringLiteral("Work")), -1, QPoint());
            entry(bar->contextMenu(), QStringLiteral("Edit group"))->trigger();
            QCOMPARE(answer.count, 1);
        }
        QCOMPARE(m_bar->rowsText().last(), result);
        QCOMPARE(GroupBarSession::groupsText(), m_bar->rowsText());
        // A successful edit announces its new processes once, however many ranks change; the
        // refused one announces nothing.
        QCOMPARE(added.count(), result.startsWith(QLatin1String("Work=1-3")) ? 0 : 1);
    }

    void processesDraggedToAnotherGroup()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        bar->addGroup(QStringLiteral("Work"), ProcessRankSet(QStringLiteral("2,5")));
        bar->show();
        PListRow *work = m_bar->row(QStringLiteral("Work"));
        PListRow *all = m_bar->row(QStringLiteral("All"));
        // The row is addressed through QObject because event() is public there but protected in
        // QWidget; being virtual, the call still reaches the row's own handler.
        const auto drop = [](PListRow *row, const ProcessRankSet &ranks) {
            // The caller owns the data that makeMimeData() returns, and a QDropEvent only points
            // to it, so it is declared first and outlives the event.
            std::unique_ptr<QMimeData> data(PListRow::makeMimeData(ranks));
            QDropEvent event(QPointF(row->width() / 2, row->height() / 2), Qt::MoveAction, data.get(), Qt::LeftButton,
                             Qt::NoModifier);
            // Straight to the row: the application hands drops only to the
            // target of a drag that is really running.
            static_cast<QObject *>(row)->event(&event);
        };
        QSignalSpy added(bar, &KyrProcessGroupWidget::processAdded);
        // Ranks 0-3 are dropped on a group of 2 and 5. Rank 2 is already there and is not doubled,
        // 5 stays, and the result is 0-3,5 with the four dropped ranks selected.
        drop(work, ProcessRankSet(0, 4));
        QCOMPARE(work->getItems().toString(), QStringLiteral("0-3,5"));
        QCOMPARE(VProcessGroup::find(QStringLiteral("Work"))->processes(), ProcessRankSet(QStringLiteral("0-3,5")));
        QCOMPARE(work->getSelectedList(), ProcessRankSet(0, 4));
        QCOMPARE(bar->currentGroupName(), QStringLiteral("Work"));
        QCOMPARE(added.count(), 1);

        // The fixed row takes no drop.
        drop(all, ProcessRankSet(7));
        // "All" already contains rank 7, so a drop could not add it. What the checks show is that
        // the row and the model's groups stay as they were.
        QCOMPARE(all->getItems(), ProcessRankSet(0, 8));
        QCOMPARE(GroupBarSession::groupsText(), m_bar->rowsText());
    }

    void theMinimalViewOfProcessFocus()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        // One call switches dragging and multiple selection off and the faded drawing on;
        // switching back must undo this in the same bar.
        bar->setMinimalView(true);
        QVERIFY(bar->isMinimalView());
        QVERIFY(!bar->isDragAndDropEnabled());
        QVERIFY(!bar->isMultipleSelectEnabled());
        QVERIFY(bar->isFadedMode());
        bar->setMinimalView(false);
        QVERIFY(!bar->isMinimalView() && bar->isDragAndDropEnabled() && !bar->isFadedMode());

        // A selection made from outside is not announced.
        QSignalSpy selected(bar, &KyrProcessGroupWidget::processSelected);
        // A listener that answers processSelected by calling select() is therefore not called
        // again by its own selection. The unknown group name is ignored and leaves rank 3
        // selected.
        bar->select(QStringLiteral("All"), 3);
        bar->select(QStringLiteral("Nowhere"), 4);
        QCOMPARE(m_bar->row(QStringLiteral("All"))->getSelectedList(), ProcessRankSet(3));
        QCOMPARE(selected.count(), 0);
    }

    void aNewPreferredHeightIsAnnouncedLater()
    {
        KyrProcessGroupWidget *bar = m_bar->bar.get();
        QSignalSpy sizes(bar, &KyrProcessGroupWidget::sizesChanged);
        bar->addGroup(QStringLiteral("Work"), ProcessRankSet(1));
        // Nothing may be announced inside addGroup() itself; the signal arrives only once the
        // event loop runs.
        QCOMPARE(sizes.count(), 0);
        // wait() runs the event loop and returns as soon as a signal arrives, so the five seconds
        // are only the limit for a failure.
        QVERIFY(sizes.wait(5000));
        // Signals still queued behind the first one are let through before the count is noted;
        // otherwise they would be taken for a result of setSizes().
        QCoreApplication::processEvents();
        const int announced = sizes.count();
        // The rows have not changed since, so the preferred height is the same and no further
        // signal may follow.
        bar->setSizes(false);
        QCoreApplication::processEvents();
        QCOMPARE(sizes.count(), announced);
    }

private:
    // Owned by the fixture and deleted in cleanup(), so pointers to the bar or its rows are valid
    // only within one test.
    std::unique_ptr<GroupBarSession> m_bar;
};

CORVETH_TEST_MAIN(TestProcessGroupBar)
#include "tst_processgroupbar.moc"
