// The variable model over Variable nodes: its tree checked by Qt's model
// tester, lazy fetches (asked once), the refresh protocol, view settings
// that survive answers or go with their rows, tagged keys, sorting, drops,
// the three kinds of answers, and clearing.

#include "variabletesting.h"

#include "debugger/gui/variables/variabledrag.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "protocol/replies/statisticsresponse.h"
#include "testmain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

class TestVariableModel : public QObject
{
    Q_OBJECT

private slots:
    void treeIsConsistentThroughEveryChange()
    {
        VariableModel model;
        RecordingActor actor;
        model.setActor(&actor);
        // The tester listens to the model's signals and checks the tree at each of them, so it has
        // to exist before the first change. A wrong signal in any step below is then reported as a
        // test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setChildren(makeReply({nodeSpec("s", {leafSpec("b"), leafSpec("a"), nodeSpec("c", {leafSpec("d")})}),
                                     elidedSpec("arr"), leafSpec("n")}),
                          QModelIndex());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(model.index(0, 0)), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

        const QModelIndex d = model.findByPath(QStringLiteral("s/c/d"));
        QCOMPARE(model.parent(d), model.findByPath(QStringLiteral("s/c")));
        // Without tagged keys the settings key is the path of names, the same text that findByPath
        // takes.
        QCOMPARE(model.settingsKey(d), QStringLiteral("s/c/d"));
        QVERIFY(model.isBelowTopLevel(d));
        QVERIFY(!model.isBelowTopLevel(model.index(0, 0)));

        // Sorting applies to the top level as well as to members. The order of the answer must not
        // be lost, because switching it off again brings b back to the front.
        model.setSortMembersAlphabetically(true);
        QCOMPARE(model.data(model.index(0, 0, model.findByPath("s"))).toString(), QStringLiteral("a"));
        QCOMPARE(topLevelNames(model), QStringList({"arr", "n", "s"}));
        // Parents are found by row, so a parent's row has to be worked out in the sorted order
        // too: s has moved from row 0 to row 2.
        QCOMPARE(model.parent(model.findByPath("s/a")), model.findByPath("s"));
        model.setSortMembersAlphabetically(false);
        QCOMPARE(model.data(model.index(0, 0, model.findByPath("s"))).toString(), QStringLiteral("b"));

        model.insertExpression(1, QStringLiteral("x + 1"));
        QCOMPARE(topLevelNames(model), QStringList({"s", "x + 1", "arr", "n"}));
        model.removeRow(0);
        QCOMPARE(topLevelNames(model), QStringList({"x + 1", "arr", "n"}));
        auto *fetched = makeReply({nodeSpec("arr", {leafSpec("[0]"), leafSpec("[1]")})});
        // updateItem is handed a variable that belongs to the reply, so the reply is held here
        // until the test ends.
        QExplicitlySharedDataPointer<VariablesResponse> keep(fetched);
        model.updateItem(model.findByPath("arr"), fetched->variableAt(0));
        QCOMPARE(model.rowCount(model.findByPath("arr")), 2);
        // Takes the values and the children away but keeps the rows themselves, unlike clear()
        // below, which empties the model.
        model.clearTopLevelValues();
        QCOMPARE(topLevelNames(model), QStringList({"x + 1", "arr", "n"}));
        QCOMPARE(model.rowCount(model.findByPath("arr")), 0);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void anElidedRowIsFetchedOnceWithItsExpression()
    {
        VariableModel model;
        RecordingActor actor;
        model.setActor(&actor);
        model.setChildren(makeReply({elidedSpec("arr"), leafSpec("n"), nodeSpec("p", {elidedSpec("*p")})}), QModelIndex());
        const QModelIndex arr = model.findByPath("arr");
        QVERIFY(model.canFetchMore(arr));
        QVERIFY(!model.canFetchMore(model.findByPath("n")));
        QVERIFY(!model.canFetchMore(QModelIndex()));
        // p itself is not elided, but the child it is dereferenced to is, so p can still fetch.
        QVERIFY(model.canFetchMore(model.findByPath("p")));
        model.fetchMore(arr);
        // The first call has left a fetch outstanding for this row, so the second one sends
        // nothing: one request, one outstanding fetch.
        model.fetchMore(arr);
        QCOMPARE(actor.fetches.size(), 1);
        QCOMPARE(actor.fetches.first().expression, QStringLiteral("arr"));
        QCOMPARE(model.outstandingFetches(), 1);
        // A dereferenced pointer without a vector fetches its first child.
        model.fetchMore(model.findByPath("p"));
        QCOMPARE(actor.fetches.size(), 2);
        QCOMPARE(actor.fetches.last().expression, QStringLiteral("*(p)"));
    }

    void refreshEndsOnlyAfterTheLastFetch()
    {
        VariableModel model;
        RecordingActor actor;
        model.setActor(&actor);
        QSignalSpy started(&model, &VariableModel::modelAboutToBeRefreshed);
        QSignalSpy finishing(&model, &VariableModel::modelAboutToFinishRefresh);
        QSignalSpy ended(&model, &VariableModel::modelRefreshed);
        model.refresh();
        // A refresh within a refresh asks the actor again but does not announce a second start, so
        // one end is enough to match it.
        model.refresh();
        QCOMPARE(started.count(), 1);
        QCOMPARE(actor.refreshes, 2);
        model.setChildren(makeReply({elidedSpec("arr")}), QModelIndex());
        model.fetchMore(model.findByPath("arr"));
        // Announces the finish at once but leaves the real end to the event loop, which gives
        // views time to fetch what they still show as open.
        model.endModelRefresh();
        QCOMPARE(finishing.count(), 1);
        // The queued end finds a fetch still out and waits for it.
        model.maybeReallyEndModelRefresh();
        QCOMPARE(ended.count(), 0);
        QVERIFY(model.isRefreshing());
        // Ending the last fetch lets the held-back end through. It arrives by way of the event
        // loop, hence the wait.
        model.endFetchMore(actor.fetches.first().index);
        QVERIFY(ended.wait(5000));
        QVERIFY(!model.isRefreshing());
        // Without fetches the end follows endModelRefresh.
        model.refresh();
        model.endModelRefresh();
        QVERIFY(ended.wait(5000));
        // The spy counts over the whole test: one end from each of the two refreshes.
        QCOMPARE(ended.count(), 2);
    }

    void sparklinesAskForCompleteTopLevelValues()
    {
        VariableModel model;
        RecordingActor actor;
        model.setActor(&actor);
        VarSpec shared = leafSpec("sh", "3");
        shared.type = QStringLiteral("shared int");
        // Two rows drop out: b because its value ends in "..." and is not complete, sh because its
        // type is a shared one. That leaves a and c, in the order of the rows.
        model.setChildren(makeReply({leafSpec("a", "1"), leafSpec("b", "2..."), shared, leafSpec("c", "4")}), QModelIndex());
        model.requestSparklines();
        QCOMPARE(actor.sparklineExpressions, QStringList({"a", "c"}));
        QCOMPARE(actor.sparklineValues, QStringList({"1", "4"}));
        QCOMPARE(actor.sparklineTags.size(), 2);
        // The tags have to differ, since they are what tells the answers apart.
        QVERIFY(actor.sparklineTags.at(0) != actor.sparklineTags.at(1));
    }

    void settingsAtDefaultsLeaveNoEntry()
    {
        VariableModel model;
        model.setChildren(makeReply({leafSpec("e")}), QModelIndex());
        const QModelIndex e = model.index(0, 0);
        model.setViewMode(e, 1);
        QVERIFY(model.settingsAt("e"));
        // -1 is the view mode of a row without settings. Going back to it must remove the entry
        // and not store a default.
        model.setViewMode(e, -1);
        QVERIFY(!model.settingsAt("e"));
    }

    void taggedKeysKeepEqualExpressionsApart()
    {
        VariableModel model;
        // With plain keys both rows would be called "x", and a view mode set on one would show on
        // the other.
        model.setTaggedKeys(true);
        model.appendExpression(QStringLiteral("x"));
        model.appendExpression(QStringLiteral("x"));
        model.setViewMode(model.index(0, 0), 1);
        QCOMPARE(model.item(model.index(0, 0)).viewMode(), 1);
        QCOMPARE(model.item(model.index(1, 0)).viewMode(), -1);
        QVERIFY(model.settingsKey(model.index(0, 0)) != model.settingsKey(model.index(1, 0)));
    }

    void settingsFollowTheirChildrenAcrossAnswers()
    {
        VariableModel model;
        RecordingActor actor;
        model.setActor(&actor);
        model.setChildren(makeReply({nodeSpec("s", {leafSpec("kept"), leafSpec("gone")})}), QModelIndex());
        model.setViewMode(model.findByPath("s/kept"), 1);
        model.setVector(model.findByPath("s/gone"), 4);
        // Changing a setting can ask for a new value by itself, so the recorded fetches are
        // dropped before the part under test.
        actor.fetches.clear();

        auto *answer = makeReply({nodeSpec("s", {leafSpec("kept"), leafSpec("new")})});
        QExplicitlySharedDataPointer<VariablesResponse> keep(answer);
        // Settings are matched to the new children by name. The entry of "kept" survives, and that
        // of "gone" goes with its row, so it cannot turn up again on a later member of that name.
        model.updateItem(model.findByPath("s"), answer->variableAt(0));
        QVERIFY(model.settingsAt("s/kept"));
        QVERIFY(!model.settingsAt("s/gone"));
        QCOMPARE(actor.fetches.size(), 1);
        // The answer for s holds its members without their own view modes, so "kept" is asked for
        // again with its "/x " prefix.
        QCOMPARE(actor.fetches.first().expression, QStringLiteral("/x s.kept"));

        // A new answer of the whole view fetches the row with settings
        // again.
        actor.fetches.clear();
        model.setViewMode(model.findByPath("s"), 3);
        actor.fetches.clear();
        model.setChildren(makeReply({nodeSpec("s", {leafSpec("kept")})}), QModelIndex());
        // One fetch, for s with its own "/o " prefix: "kept" below it does not cause a second one
        // at this point.
        QCOMPARE(actor.fetches.size(), 1);
        QCOMPARE(actor.fetches.first().expression, QStringLiteral("/o s"));
    }

    void evaluateAnswersGoToTheRowsOfTheirTags()
    {
        VariableModel model;
        model.appendExpression(QStringLiteral("a"));
        model.appendExpression(QStringLiteral("b"));
        const int tagB = model.item(model.index(1, 0)).tag();
        // The name in the answer differs on purpose. The tag alone picks the row, and the row
        // keeps the expression it was added with.
        VarSpec answer = leafSpec("ignored name", "42");
        answer.tag = tagB;
        // The answer stays its sender's, as an action's does.
        const QExplicitlySharedDataPointer<VariablesResponse> reply(makeReply({answer}));
        model.updateByTag(reply.data(), QModelIndex());
        QCOMPARE(topLevelNames(model), QStringList({"a", "b"}));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("42"));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QString());
        // The row must keep its tag, or the next answer would not find it.
        QCOMPARE(model.item(model.index(1, 0)).tag(), tagB);
    }

    void statisticsReachTheirRowAndAcrossThreadsIsNoted()
    {
        VariableModel model;
        model.setChildren(makeReply({leafSpec("a", "1")}), QModelIndex());
        QSignalSpy received(&model, &VariableModel::statisticsResponseReceived);
        VariablesResponse *reply = makeReply({leafSpec("a", "1")});
        QExplicitlySharedDataPointer<VariablesResponse> keep(reply);
        // The row's tag was given by the model, so it is read from there to make the answer match.
        reply->variableAt(0)->setTag(model.item(model.index(0, 0)).tag());
        // The text of the command is what marks the answer as one taken across threads; the values
        // say nothing about it.
        reply->setCommand(QStringLiteral("evaluate expression list across threads"));
        model.receiveStatistics(reply); // no statistics in the answer: counts stay 0
        QCOMPARE(received.count(), 1);
        const VariableItem row = model.item(model.index(0, 0));
        QVERIFY(row.itemData());
        QVERIFY(row.itemData()->acrossThreads());
        QVERIFY(!row.processesDiffer());
    }

    void dropsInsertAtTheRowOrAppend()
    {
        VariableModel model;
        model.setEvaluateMode(true);
        // The root takes drops in evaluate mode alone; flagsFollowTheMode checks the other case.
        QVERIFY(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
        for (const char *name : {"r0", "r1", "r2"})
            model.appendExpression(QString::fromLatin1(name));
        QList<VariableDragSettings> records;
        for (const char *name : {"d0", "d1", "d2"}) {
            VariableDragSettings record;
            record.setExpression(QString::fromLatin1(name));
            records << record;
        }
        // The middle record alone gets settings, so a shift by one row while inserting would put
        // them on d0 or d2.
        records[1].setViewMode(1);
        records[1].setOverrideType(QStringLiteral("long"));
        VariableDrag drag(records);
        // Row 2 means before r2. The records go in one after another from there and keep their
        // order, so r2 ends up at row 5.
        QVERIFY(model.dropMimeData(&drag, Qt::CopyAction, 2, 0, QModelIndex()));
        QCOMPARE(topLevelNames(model), QStringList({"r0", "r1", "d0", "d1", "d2", "r2"}));
        const VariableItem d1 = model.item(model.index(3, 0));
        QCOMPARE(d1.viewMode(), 1);
        // No answer has arrived for this row, so its type can come from the dropped override
        // alone.
        QCOMPARE(d1.type(), QStringLiteral("long"));
        // d0 came with default settings, and a drop must not create an entry for those.
        QVERIFY(!model.settingsAt(model.settingsKey(model.index(2, 0))));

        // Here the parent is a row, so the drop is on an item and not between two. The records are
        // appended after the six rows there are and do not become children.
        QVERIFY(model.dropMimeData(&drag, Qt::CopyAction, 0, 0, model.index(0, 0)));
        QCOMPARE(topLevelNames(model).mid(6), QStringList({"d0", "d1", "d2"}));
        // An ignored drop reports success and inserts nothing, so the count stays at nine.
        QVERIFY(model.dropMimeData(&drag, Qt::IgnoreAction, 0, 0, QModelIndex()));
        QCOMPARE(model.rowCount(), 9);
        QMimeData nothing;
        QVERIFY(!model.dropMimeData(&nothing, Qt::CopyAction, 0, 0, QModelIndex()));
    }

    void dragDataCarriesPlainExpressionsAndSettings()
    {
        VariableModel model;
        model.setChildren(makeReply({nodeSpec("s", {leafSpec("x")})}), QModelIndex());
        const QModelIndex x = model.findByPath("s/x");
        model.setViewMode(x, 1);
        // The language is set on the parent. The record has to carry it for x, because a dropped
        // row has no parent to inherit from.
        model.setOverrideLanguage(model.findByPath("s"), 3);
        // mimeData hands over a new object that belongs to the caller, hence the unique_ptr.
        std::unique_ptr<QMimeData> data(model.mimeData({x}));
        auto *drag = qobject_cast<VariableDrag *>(data.get());
        QVERIFY(drag);
        QCOMPARE(drag->records().size(), 1);
        // The expression goes without the "/x " and language prefixes. Both travel as settings,
        // and the text stays usable in other programs.
        QCOMPARE(drag->records().first().expression(), QStringLiteral("s.x"));
        QCOMPARE(drag->records().first().viewMode(), 1);
        QCOMPARE(drag->records().first().overrideLanguage(), 3);
        // With no valid index there is nothing to drag, and the result is null and not an empty
        // drag.
        QVERIFY(!model.mimeData({QModelIndex()}));
        QCOMPARE(model.mimeTypes(), VariableDrag::mimeTypes());
        QCOMPARE(model.supportedDropActions(), Qt::CopyAction);
    }

    void flagsFollowTheMode()
    {
        VariableModel model;
        model.setChildren(makeReply({nodeSpec("s", {leafSpec("x")})}), QModelIndex());
        const QModelIndex s = model.index(0, 0);
        QVERIFY(model.flags(s) & Qt::ItemIsDragEnabled);
        QVERIFY(!(model.flags(s) & Qt::ItemIsEditable));
        QVERIFY(!(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled));
        model.setEvaluateMode(true);
        // In evaluate mode the name of a top-level row is the user's expression and can be edited.
        // A member's name comes from its parent's value, so it stays fixed.
        QVERIFY(model.flags(s) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.findByPath("s/x")) & Qt::ItemIsEditable));
        QCOMPARE(model.data(model.index(0, 1), Qt::UserRole).toUInt(), 0u);
    }

    void snapshotAndLogEntry()
    {
        VariableModel model;
        VarSpec changed = leafSpec("c", "7");
        changed.changed = true;
        model.setChildren(makeReply({changed, nodeSpec("s", {leafSpec("x", "1")})}), QModelIndex());
        const QVariantMap snapshot = model.snapshot();
        // The snapshot maps each top-level name to a list, with the change mark in slot 0 and the
        // value's text in slot 2.
        QCOMPARE(snapshot.value("c").toList().value(0).toString(), QStringLiteral("CHANGED"));
        QCOMPARE(snapshot.value("c").toList().value(2).toString(), QStringLiteral("7"));
        // A row with members has them gathered into one text, name and value each, so the entry
        // still fits in a single slot.
        QCOMPARE(model.logEntry("s").value(2).toString(), QStringLiteral("{s: x=1}"));
        // An unknown name gives an empty list, which a caller can tell from the entry of a row.
        QVERIFY(model.logEntry("missing").isEmpty());
    }
};

CORVETH_TEST_MAIN(TestVariableModel)
#include "tst_variablemodel.moc"
