// The controllers of the variable views: one logbook entry per pass of the
// event loop, none for views that are not logged, the Evaluate window's
// messages and "$" entries, expressions joined from several lines, member
// sorting from the configuration, sparklines after a focus change, and the
// Evaluate expressions in session files and evaluation files.

#include "variabletesting.h"
#include "viewtesting.h"

#include "debugger/gui/variables/evaluatecontroller.h"
#include "debugger/gui/variables/kyrevaluatecontroller.h"
#include "debugger/gui/variables/kyrvariablecontroller.h"
#include "gui/morphable.h"
#include "gui/variableofflinemap.h"
#include "testmain.h"

#include <QtTest>

class TestVariableControllers : public QObject
{
    Q_OBJECT

private slots:
    // Ten rows and one appended expression are two changes to the model, yet they give a single
    // entry. The controller only marks the entry as pending at first and writes it once the event
    // loop runs, so the snapshot shows the final state with 11 names.
    void manyChangesInOnePassLogOnce()
    {
        TestConfig config;
        EventLog log;
        VariableModel model;
        KyrVariableController controller(&model, nullptr);
        controller.setLogKind(3);
        QList<VarSpec> rows;
        for (int i = 0; i < 10; ++i)
            rows << leafSpec(QStringLiteral("v%1").arg(i));
        model.setChildren(makeReply(rows), QModelIndex());
        model.appendExpression(QStringLiteral("extra"));
        QVERIFY(controller.isLogPending());
        QVERIFY(log.dataEvents.isEmpty());
        QTRY_COMPARE(log.dataEvents.size(), 1);
        // One more pass would bring out a second entry, had the two changes been queued
        // separately.
        QCoreApplication::processEvents();
        QCOMPARE(log.dataEvents.size(), 1);
        QCOMPARE(log.dataEvents.first().first, 3);
        const QVariantMap snapshot = log.dataEvents.first().second.toMap();
        QCOMPARE(snapshot.size(), 11);
        QVERIFY(snapshot.contains(QStringLiteral("v9")));
        QVERIFY(!controller.isLogPending());
    }

    // Two separate reasons for silence: the first controller has rows but was given no log kind,
    // the second has a log kind but its model has no rows.
    void unloggedViewsAndEmptyModelsLogNothing()
    {
        TestConfig config;
        EventLog log;
        VariableModel model;
        KyrVariableController unlogged(&model, nullptr);
        model.setChildren(makeReply({leafSpec(QStringLiteral("x"))}), QModelIndex());
        QVERIFY(!unlogged.isLogPending());

        VariableModel empty;
        KyrVariableController logged(&empty, nullptr);
        logged.setLogKind(3);
        empty.setChildren(makeReply({}), QModelIndex());
        QCoreApplication::processEvents();
        // The second pass also covers work that was queued during the first.
        QCoreApplication::processEvents();
        QVERIFY(log.dataEvents.isEmpty());
    }

    void evaluateLogsEachAddedExpressionAndDollarTrees()
    {
        TestConfig config;
        EventLog log;
        VariableModel model;
        // The view that owns an evaluate controller also owns the plain
        // controller it is built on.
        QObject view;
        // Locals are destroyed in reverse order: the controller goes first, then the view with
        // what it owns, and the model last. Keep the declarations in this order.
        KyrEvaluateController controller(&model, &view);
        controller.setLogKind(3); // the Evaluate window logs as kind 4 whatever is set
        EvaluateController *evaluate = controller.evaluateController();
        evaluate->addExpression(QStringLiteral("a"));
        // Blanks around an expression are trimmed, and line breaks inside one are removed without
        // putting a space in their place: "s.x +\r\ny" becomes "s.x +y".
        evaluate->addExpression(QStringLiteral("  $rax "));
        evaluate->addExpression(QStringLiteral("s.x +\r\ny"));
        // Children of an expression are no additions.
        model.appendExpression(QStringLiteral("member"), model.index(0, 0));
        QCOMPARE(log.messages,
                 (QStringList{QStringLiteral("Add Expression to Evaluate: a"),
                              QStringLiteral("Add Expression to Evaluate: $rax"),
                              QStringLiteral("Add Expression to Evaluate: s.x +y")}));

        QTRY_COMPARE(log.dataEvents.size(), 1);
        QCOMPARE(log.dataEvents.first().first, 4);
        const QVariantMap snapshot = log.dataEvents.first().second.toMap();
        const QVariantList dollar = snapshot.value(QStringLiteral("$rax")).toList();
        // Must come before last(), which may not be called on an empty list.
        QVERIFY(!dollar.isEmpty());
        // The tree of a "$" expression is the last element of its list. The plain expression "a"
        // has a list too, but it does not end in such a map.
        QVERIFY(dollar.last().canConvert<VariableOfflineMap>());
        QVERIFY(!snapshot.value(QStringLiteral("a")).toList().last().canConvert<VariableOfflineMap>());
    }

    // Both adding and replacing ask the actor for a refresh, hence the counts 1 and 2. The
    // replacement takes over the row of the old expression, so there is still one row afterwards.
    void replacedExpressionsAreEvaluatedAgain()
    {
        VariableModel model;
        RecordingActor actor;
        model.setActor(&actor);
        EvaluateController controller(&model, nullptr);
        controller.addExpression(QStringLiteral("a"));
        QCOMPARE(actor.refreshes, 1);
        controller.replaceExpression(model.index(0, 0), QStringLiteral("b"));
        QCOMPARE(topLevelNames(model), QStringList{QStringLiteral("b")});
        QCOMPARE(actor.refreshes, 2);
    }

    void sortingFollowsTheConfiguration()
    {
        TestConfig config;
        VariableModel model;
        KyrVariableController controller(&model, nullptr);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        config->setSortMembersAlphabetically(true);
        // The reset comes through the event loop and not from within the setter, so the test waits
        // for it.
        QTRY_COMPARE(resets.count(), 1);
        // Setting the value it already has must not reset the model again, as a reset drops the
        // views' selection and expanded rows.
        config->setSortMembersAlphabetically(true);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(resets.count(), 1);
    }

    void focusChangeAsksForSparklines()
    {
        VariableModel model;
        RecordingActor actor;
        model.setActor(&actor);
        model.setChildren(makeReply({leafSpec(QStringLiteral("x"))}), QModelIndex());
        KyrVariableController controller(&model, nullptr);
        controller.morphFocusMode(Morphable::ThreadFocus);
        // Still 0, which shows that neither the rows set earlier nor the focus change asks at
        // once; the request follows from the event loop.
        QCOMPARE(actor.sparklineRequests, 0);
        QTRY_COMPARE(actor.sparklineRequests, 1);
    }

    // Saves one controller and loads the text into another with its own model, so whatever the
    // second model shows can only come from the document. The view mode must travel along with the
    // expression.
    void evaluationsTravelInSessionDocuments()
    {
        VariableModel model;
        QObject view;
        KyrEvaluateController controller(&model, &view);
        controller.evaluateController()->addExpression(QStringLiteral("total"));
        model.setViewMode(model.index(0, 0), 1);
        // The lookup by name runs while this is the only evaluate controller in the test; the
        // second one is created further down.
        QCOMPARE(Saveable::findBySaveName(QStringLiteral("evaluations")), &controller);
        const QString document = controller.saveToString();

        VariableModel restoredModel;
        QObject restoredView;
        KyrEvaluateController restored(&restoredModel, &restoredView);
        QVERIFY(restored.loadFromString(document));
        QCOMPARE(topLevelNames(restoredModel), QStringList{QStringLiteral("total")});
        QCOMPARE(restoredModel.item(restoredModel.index(0, 0)).viewMode(), 1);
    }
};

CORVETH_TEST_MAIN(TestVariableControllers)
#include "tst_variablecontrollers.moc"
