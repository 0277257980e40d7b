// The debugger's variable actors over the scripted launch side: what each
// view's refresh sends and how the answers fill the model, expansions with
// their limit, values blanked only after 100 ms without an answer, a
// superseded refresh, types for the tooltip, and sparkline statistics in
// group and thread focus.

#include "modelsession.h"
#include "variabletesting.h"

#include "debugger/gui/variables/kyrvariableactor.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "gui/morphable.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {


// The sent commands, described, whose name is `name`.
QStringList sentCommands(const ModelSession &session, const QString &name)
{
    // Keeps the order of sending and is empty if nothing matches. Names must match in full:
    // "evaluate expression" does not find "evaluate expression list".
    QStringList found;
    for (const SentText &entry : session.far->sent) {
        if (entry.name == name)
            found << ModelSession::describe(entry.text);
    }
    return found;
}

} // namespace

// A test sets up a session, a model and an actor joined by setActor, scripts the answer to a
// command by name, and then acts on the model. It checks both ends: the commands recorded in
// far->sent and the rows that result. Answers arrive through the event loop, so tests wait on a
// signal or poll, while checks placed right after a call cover what happens synchronously.
class TestVariableActors : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function, also after a failed one. The environment
    // variable and the focus mode belong to the whole process, so the sparkline test would
    // otherwise leave its settings to whatever runs next.
    void cleanup()
    {
        qunsetenv("KYR_DISABLE_THREAD_SPARKLINES");
        Morphable::setFocusMode(Morphable::GroupFocus);
    }

    void localsFillFromGetVariablesAndExpansionsAskWithALimit()
    {
        ModelSession session(2, true);
        VariableModel model;
        KyrLocalsActor actor(&model, nullptr);
        model.setActor(&actor);
        QSignalSpy refreshed(&model, &VariableModel::modelRefreshed);
        session.far->answer(QStringLiteral("get variables"), QStringLiteral("variables-struct-elided.xml"));
        model.refresh();
        QVERIFY(refreshed.wait(5000));
        // The session has two processes, but the command goes to process 0 only and carries no
        // arguments.
        QCOMPARE(sentCommands(session, "get variables").value(0), QStringLiteral("get variables debugger 0 yes: "));
        QCOMPARE(topLevelNames(model), QStringList({"s", "count"}));
        QCOMPARE(model.defaultLanguage(), 1);

        const QModelIndex s = model.findByPath("s");
        QVERIFY(model.canFetchMore(s));
        session.far->answer(QStringLiteral("evaluate expression"), QStringLiteral("variables-struct-fetched.xml"));
        model.fetchMore(s);
        // The macro evaluates its expression again on each poll, so the row is looked up by path
        // every time instead of through the index s, which a change to the model may have made
        // invalid.
        QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(model.findByPath("s")), 2, 5000);
        QCOMPARE(sentCommands(session, "evaluate expression").value(0),
                 QStringLiteral("evaluate expression debugger 0 yes: expression=s; limit=1000"));
        QCOMPARE(model.data(model.index(1, 1, model.findByPath("s"))).toString(), QStringLiteral("2"));
        // The answer must also close the fetch, not just add the rows.
        QCOMPARE(model.outstandingFetches(), 0);
        QVERIFY(!actor.hasRunningActions(true));
    }

    void valuesBlankOnlyAfterAHundredMilliseconds()
    {
        ModelSession session(1, true);
        VariableModel model;
        KyrLocalsActor actor(&model, nullptr);
        model.setActor(&actor);
        // Puts a row in place without the launch side, so there is an old value that can be
        // blanked.
        model.setChildren(makeReply({leafSpec("old")}), QModelIndex());
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QElapsedTimer clock;
        clock.start();
        model.refresh(); // no answer comes
        // Checked before the event loop runs again: the refresh itself leaves the old row
        // standing, which spares the view a flicker when an answer comes quickly.
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(reset.wait(5000));
        // The clock starts before the refresh, so the time covers the whole delay. The bound of 90
        // rather than 100 leaves room for a timer that fires a little early.
        QVERIFY2(clock.elapsed() >= 90, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(model.rowCount(), 0);
    }

    void aSecondRefreshCancelsTheFirst()
    {
        ModelSession session(1, true);
        VariableModel model;
        KyrLocalsActor actor(&model, nullptr);
        model.setActor(&actor);
        model.refresh();
        // Remembers the first request, which has no scripted answer yet, to tell it from the
        // second.
        const int firstUid = session.lastSent().uid;
        session.far->answer(QStringLiteral("get variables"), QStringLiteral("variables-struct-elided.xml"));
        QSignalSpy refreshed(&model, &VariableModel::modelRefreshed);
        model.refresh();
        QVERIFY(refreshed.wait(5000));
        QCOMPARE(sentCommands(session, "get variables").size(), 2);
        // Either sign is enough: a cancel command among those sent, or a last command with another
        // uid than the first refresh had.
        QVERIFY(session.sentNames().contains(QStringLiteral("cancel")) || session.lastSent().uid != firstUid);
        QCOMPARE(topLevelNames(model), QStringList({"s", "count"}));
    }

    void aFetchCancelledByARefreshStillEnds()
    {
        ModelSession session(1, true);
        VariableModel model;
        KyrLocalsActor actor(&model, nullptr);
        model.setActor(&actor);
        QSignalSpy refreshed(&model, &VariableModel::modelRefreshed);
        session.far->answer(QStringLiteral("get variables"), QStringLiteral("variables-struct-elided.xml"));
        model.refresh();
        QVERIFY(refreshed.wait(5000));
        // No answer is scripted for "evaluate expression", so only the next refresh can end this
        // fetch.
        model.fetchMore(model.findByPath("s")); // never answered
        QCOMPARE(model.outstandingFetches(), 1);
        // The answer to "get variables" scripted above serves this second request as well.
        model.refresh();
        QVERIFY(refreshed.wait(5000));
        // A fetch left in the count would look pending for good, since its answer no longer comes.
        QCOMPARE(model.outstandingFetches(), 0);
        // After the refresh s is unexpanded again, and the cancelled fetch must not keep it from
        // being fetched anew.
        QVERIFY(model.canFetchMore(model.findByPath("s")));
    }

    void aRefreshWhileRunningClearsAndStaysOpenUntilTheStop()
    {
        ModelSession session(1, true);
        VariableModel model;
        KyrLocalsActor actor(&model, nullptr);
        model.setActor(&actor);
        model.setChildren(makeReply({leafSpec("old")}), QModelIndex());
        QSignalSpy refreshed(&model, &VariableModel::modelRefreshed);
        // Must come before the refresh, which looks at whether the process runs to decide between
        // asking and clearing.
        vprocessAt(0)->setRunning(true);
        model.refresh();
        // Unlike a refresh with a paused process, this one clears at once and does not wait 100
        // ms.
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(session.far->sent.isEmpty());
        // With nothing sent, no answer can end the refresh, so it stays open.
        QVERIFY(model.isRefreshing());

        vprocessAt(0)->setRunning(false);
        session.far->answer(QStringLiteral("get variables"), QStringLiteral("variables-struct-elided.xml"));
        model.refresh();
        QVERIFY(refreshed.wait(5000));
        // Two refreshes were started, but only one end is reported: the spy has watched since
        // before the first, which never signalled an end of its own.
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(topLevelNames(model), QStringList({"s", "count"}));
    }

    // The test sets up no source view, so there is no line to ask about. The refresh must still
    // signal its end, or the model would count as refreshing for good.
    void currentLineWithoutASourceViewClearsAndEnds()
    {
        ModelSession session(1, true);
        VariableModel model;
        KyrCurrentLineActor actor(&model, nullptr);
        model.setActor(&actor);
        model.setChildren(makeReply({leafSpec("x")}), QModelIndex());
        QSignalSpy refreshed(&model, &VariableModel::modelRefreshed);
        model.refresh();
        QVERIFY(refreshed.wait(5000));
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(session.far->sent.isEmpty());
    }

    void evaluateSendsItsExpressionsWithTags()
    {
        ModelSession session(1, true);
        VariableModel model;
        KyrEvaluateActor actor(&model, nullptr);
        model.setActor(&actor);
        QSignalSpy refreshed(&model, &VariableModel::modelRefreshed);
        // With no expressions there is nothing to ask, yet the refresh still reports its end.
        model.refresh();
        QVERIFY(refreshed.wait(5000));
        QVERIFY(sentCommands(session, "evaluate expression list").isEmpty());

        model.appendExpression(QStringLiteral("a"));
        model.appendExpression(QStringLiteral("b"));
        // View mode 1 turns into the prefix /x in the command, for this row alone: "a" is sent as
        // "/x a" while "b" stays as it is.
        model.setViewMode(model.index(0, 0), 1);
        session.far->answer(QStringLiteral("evaluate expression list"), QStringLiteral("variables-evaluate-tagged.xml"));
        model.refresh();
        QVERIFY(refreshed.wait(5000));
        // Expressions and tags are parallel lists: tag 1 belongs to a and tag 2 to b.
        QCOMPARE(sentCommands(session, "evaluate expression list").value(0),
                 QStringLiteral("evaluate expression list debugger 0 yes: expressions=/x a,b; limit=1000; tags=1,2"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("2.5"));
        // Row a shows an empty value but keeps its place: the rows are the user's expressions and
        // don't depend on what the answer holds.
        QCOMPARE(model.data(model.index(0, 1)).toString(), QString());
        QCOMPARE(topLevelNames(model), QStringList({"a", "b"}));
    }

    // Nothing can be sent here, so no answer would ever close the fetch. It has to end within the
    // call itself, which is why the count is checked without waiting.
    void aFetchWithoutAPausedProcessEndsAtOnce()
    {
        ModelSession session(1, false);
        VariableModel model;
        KyrLocalsActor actor(&model, nullptr);
        model.setActor(&actor);
        model.setChildren(makeReply({elidedSpec("s")}), QModelIndex());
        model.fetchMore(model.index(0, 0));
        QCOMPARE(model.outstandingFetches(), 0);
        QVERIFY(session.far->sent.isEmpty());
    }

    void registersRefetchAggregatesWithTheirOwnType()
    {
        ModelSession session(1, true);
        VariableModel model;
        // The prefix goes into the expression sent, not into the row's path: the row is found as
        // xmm0 but evaluated as $xmm0.
        model.setExpressionPrefix(QStringLiteral("$"));
        KyrRegistersActor actor(&model, nullptr);
        model.setActor(&actor);
        session.far->answer(QStringLiteral("get registers"), QStringLiteral("variables-registers.xml"));
        model.refresh();
        QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 2, 5000);
        QCOMPARE(sentCommands(session, "get registers").value(0), QStringLiteral("get registers debugger 0 yes: "));
        const QStringList fetches = sentCommands(session, "evaluate expression");
        // Comparing the whole list shows that xmm0 is fetched exactly once and pc not at all.
        QCOMPARE(fetches, QStringList{QStringLiteral("evaluate expression debugger 0 yes: expression=$xmm0; limit=1000")});
        const VariableItem xmm0 = model.item(model.findByPath("xmm0"));
        // The register's own type and language are kept as its override, while the plain register
        // pc gets none.
        QCOMPARE(xmm0.overrideType(), QStringLiteral("vec128"));
        QCOMPARE(xmm0.overrideLanguage(), 1);
        QVERIFY(model.item(model.findByPath("pc")).overrideType().isNull());
    }

    void typesReachTheModel()
    {
        ModelSession session(1, true);
        VariableModel model;
        KyrEvaluateActor actor(&model, nullptr);
        model.setActor(&actor);
        model.appendExpression(QStringLiteral("v"));
        session.far->answer(QStringLiteral("get type"), QStringLiteral("whatis-vector.xml"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Asked for through column 1 but read back below from column 0: the type belongs to the
        // row's item, not to a cell.
        model.requestType(model.index(0, 1));
        QVERIFY(changed.wait(5000));
        QCOMPARE(sentCommands(session, "get type").value(0), QStringLiteral("get type debugger 0 yes: var=v"));
        QCOMPARE(model.item(model.index(0, 0)).type(), QStringLiteral("std::vector<int>"));
    }

    void sparklinesAcrossTheGroupOrTheThreads()
    {
        ModelSession session(2, true);
        VariableModel model;
        KyrLocalsActor actor(&model, nullptr);
        model.setActor(&actor);
        QSignalSpy refreshed(&model, &VariableModel::modelRefreshed);
        session.far->answer(QStringLiteral("get variables"), QStringLiteral("variables-struct-elided.xml"));
        model.refresh();
        QVERIFY(refreshed.wait(5000));
        QCOMPARE(model.item(model.findByPath("count")).tag(), 3); // the tag the statistics fixture names

        QSignalSpy statistics(&model, &VariableModel::statisticsResponseReceived);
        // Scripted only now, after the refresh has ended, in time for the request that follows by
        // itself.
        session.far->answer(QStringLiteral("evaluate expression list"),
                            QStringLiteral("variables-sparkline-statistics.xml"));
        // One second after the refresh ended.
        QVERIFY(statistics.wait(5000));
        // Group focus asks both processes, 0-1, and only about count; the other top-level row, s,
        // is left out. Tag 3 ties the statistics to the row checked above.
        QCOMPARE(sentCommands(session, "evaluate expression list").value(0),
                 QStringLiteral("evaluate expression list debugger 0-1 yes: baselinevalues=10; disable functions=yes; "
                                "expressions=count; statistics=yes; tags=3; values=no"));
        const VariableItem count = model.item(model.findByPath("count"));
        QVERIFY(count.processesDiffer());
        // Takes the last but one field between line breaks. For a tooltip ending in a line break
        // the last field is empty, so this is the last visible line.
        QCOMPARE(count.toolTip().section('\n', -2, -2), QStringLiteral("1/2 processes equal"));

        // Thread focus: across the threads of the current process, unless
        // switched off.
        Morphable::setFocusMode(Morphable::ThreadFocus);
        qputenv("KYR_DISABLE_THREAD_SPARKLINES", "1");
        model.requestSparklines();
        // Nothing may be sent within the call; the count of exactly 1 further down would also show
        // a request that slipped through.
        QVERIFY(sentCommands(session, "evaluate expression list across threads").isEmpty());
        // The value counts, not the mere presence of the variable: "0" leaves the sparklines on.
        qputenv("KYR_DISABLE_THREAD_SPARKLINES", "0");
        model.requestSparklines();
        QCOMPARE(sentCommands(session, "evaluate expression list across threads").size(), 1);
        // The target is process 0 alone, where group focus named 0-1, since the comparison now
        // runs over the threads of one process.
        QVERIFY(sentCommands(session, "evaluate expression list across threads").first().startsWith("evaluate expression list across threads debugger 0 yes: "));
    }
};

CORVETH_TEST_MAIN(TestVariableActors)
#include "tst_variableactors.moc"
