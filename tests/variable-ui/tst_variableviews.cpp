// The variable view and its container, and the assembled views: refreshes
// put off while hidden, double-clicks that open dialogs, the header that
// toggles member sorting, the type line, and the Evaluate view's drops,
// Delete key and double-click on empty space.

#include "variabletesting.h"
#include "viewtesting.h"

#include "debugger/gui/variables/kyrcurrentlineview.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/kyrvariableactor.h"
#include "debugger/gui/variables/variableviewcontainer.h"
#include "testmain.h"

#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QtTest>

namespace {

// Texts are compared exactly, mnemonic ampersand included, so callers pass "&Show..." and not the
// text as displayed. The result is null when no action matches, and callers check it before use.
QAction *viewAction(const QWidget *view, const QString &text)
{
    for (QAction *action : view->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Going through the selection model sets the current index and selects its whole row in one step,
// so whatever listens for a change of row reacts as it would to a user's choice.
void setCurrentRow(QAbstractItemView *view, const QModelIndex &index)
{
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// A valid index is clicked at the centre of its cell. An invalid one means empty space: 5 pixels
// from the left and 5 above the bottom, so y is 195 in a viewport 200 high. That only misses the
// rows while they do not reach so far down, and the view must be shown for the positions to be
// real.
void doubleClick(QAbstractItemView *view, const QModelIndex &index)
{
    const QPoint point = index.isValid() ? view->visualRect(index).center() : QPoint(5, view->viewport()->height() - 5);
    // The first click of a double-click comes on its own.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

} // namespace

// Most tests here put a RecordingActor on the model, which counts the refreshes asked for. Its
// counts run on through a test, and where two views share one actor they add up, so each expected
// number includes the earlier ones.
class TestVariableViews : public QObject
{
    Q_OBJECT

private slots:
    void hiddenViewsRefreshWhenShown()
    {
        TestConfig config;
        KyrLocalsView view(nullptr);
        RecordingActor actor;
        view.variableModel()->setActor(&actor);
        // A new view already counts as out of date, before anyone has called refresh on it.
        QVERIFY(view.isRefreshNeeded());
        view.refresh();
        view.refresh();
        QCOMPARE(actor.refreshes, 0);
        view.show();
        // Showing the view does not refresh it on the spot. The request comes once the event loop
        // runs, and the two refreshes missed while hidden are made up for by a single one.
        QCOMPARE(actor.refreshes, 0);
        QTRY_COMPARE(actor.refreshes, 1);
        // One more turn of the event loop gives a surplus refresh the chance to arrive before the
        // count is compared again.
        QCoreApplication::processEvents();
        QCOMPARE(actor.refreshes, 1);

        // A view that missed a refresh makes a full one from refreshBusy.
        view.hide();
        view.refresh();
        QVERIFY(view.isRefreshNeeded());
        view.setVisible(true);
        // The event loop has not run since the view was shown, so the deferred refresh is still
        // outstanding. The call makes it at once, taking the count from 1 to 2, and clears the
        // mark.
        view.refreshBusy();
        QCOMPARE(actor.refreshes, 2);
        QVERIFY(!view.isRefreshNeeded());
    }

    void doubleClicksOpenTheCellsDialog()
    {
        TestConfig config;
        AnsweringPrompts prompts;
        // Refreshes that ask nobody leave the rows as they are.
        RecordingActor actor;
        KyrLocalsView locals(nullptr);
        locals.variableModel()->setActor(&actor);
        locals.resize(500, 300);
        locals.show();
        QVERIFY(QTest::qWaitForWindowExposed(&locals));
        // The first showing refreshes; the answer comes after it.
        QTRY_COMPARE(actor.refreshes, 1);
        locals.variableModel()->setChildren(makeReply({leafSpec(QStringLiteral("n"), QStringLiteral("7")),
                                                       leafSpec(QStringLiteral("p"), QStringLiteral("0x10 <x>"))}),
                                            QModelIndex());
        doubleClick(&locals, locals.variableModel()->index(0, 1));
        QCOMPARE(prompts.asked, QStringList{QStringLiteral("edit value n = 7")});
        // Neither a Locals name nor a value that cannot be edited opens
        // anything.
        doubleClick(&locals, locals.variableModel()->index(0, 0));
        doubleClick(&locals, locals.variableModel()->index(1, 1));
        QCOMPARE(prompts.asked.size(), 1);

        KyrEvaluateView view(nullptr);
        view.variableModel()->setActor(&actor);
        view.resize(500, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The actor is shared with the Locals view, whose first showing gave the count of 1, so
        // this view's own first refresh makes it 2. The expression is added only after that.
        QTRY_COMPARE(actor.refreshes, 2);
        view.evaluateController()->addExpression(QStringLiteral("n"));
        // No answerDialog is set, so exec records the title and returns the dialog's result
        // without accepting it. The expression therefore stays in place for the click below it.
        doubleClick(&view, view.variableModel()->index(0, 0));
        QCOMPARE(prompts.asked.value(1), QStringLiteral("Edit Evaluate"));
        // Below the last expression: the add dialog.
        doubleClick(&view, QModelIndex());
        QCOMPARE(prompts.asked.value(2), QStringLiteral("Add Evaluate"));
        QCOMPARE(prompts.asked.size(), 3);
    }

    void headerAndNameColumn()
    {
        TestConfig config;
        KyrLocalsView view(nullptr);
        view.resize(500, 200);
        QVERIFY(view.header()->sectionsClickable());
        QVERIFY(!view.header()->isSortIndicatorShown());
        // Only column 0 carries the toggle. A click on the value column leaves the setting off,
        // and two clicks on the name column switch it on and off again.
        view.headerClicked(1);
        QVERIFY(!config->sortMembersAlphabetically());
        view.headerClicked(0);
        QVERIFY(config->sortMembersAlphabetically());
        QTRY_VERIFY(view.sortAction()->isChecked());
        view.headerClicked(0);
        QVERIFY(!config->sortMembersAlphabetically());

        // A negative width is not applied as given: -1 yields 300 in this view, while 120 is taken
        // as it is.
        view.setNameColumnWidth(-1);
        QCOMPARE(view.nameColumnWidth(), 300);
        view.setNameColumnWidth(120);
        QCOMPARE(view.nameColumnWidth(), 120);
    }

    void typeLineShowsTypesAsPlainText()
    {
        TestConfig config;
        VariableViewContainer container;
        // The container is the view's parent and deletes it, so the raw pointer needs no delete of
        // its own.
        auto *view = new KyrLocalsView(&container);
        container.setView(view);
        RecordingActor actor;
        VariableModel *model = view->variableModel();
        model->setActor(&actor);
        model->setChildren(makeReply({leafSpec(QStringLiteral("v"), QStringLiteral("{...}"),
                                               QStringLiteral("std::vector<int>")),
                                      leafSpec(QStringLiteral("o"), QStringLiteral("<optimized out>")),
                                      leafSpec(QStringLiteral("u"), QStringLiteral("3"), QString())}),
                           QModelIndex());
        QLabel *label = container.typeLabel();
        // With automatic format detection a label could read "<int>" as a tag and swallow it.
        // Plain text keeps template arguments visible.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        setCurrentRow(view, model->index(0, 0));
        QCOMPARE(label->text(), QStringLiteral("Type: std::vector<int>"));
        setCurrentRow(view, model->index(1, 0));
        QVERIFY(label->text().isEmpty());

        // No type known: it is asked for once and shown when it comes.
        setCurrentRow(view, model->index(2, 0));
        QCOMPARE(actor.types, QStringList{QStringLiteral("u")});
        // An empty answer must not lead to another question, or a type that cannot be found would
        // be asked for over and over. The list of requests stays at one.
        model->setValueType(model->index(2, 0), QString());
        QCOMPARE(actor.types.size(), 1);
        // The current row has not changed since the question was put, so the label has to follow
        // the model's data and not only the selection.
        model->setValueType(model->index(2, 0), QStringLiteral("unsigned"));
        QCOMPARE(label->text(), QStringLiteral("Type: unsigned"));

        model->setChildren(makeReply({}), QModelIndex());
        QVERIFY(label->text().isEmpty());
    }

    void evaluateTakesTextDropsAndTheDeleteKey()
    {
        TestConfig config;
        KyrEvaluateView view(nullptr);
        RecordingActor actor;
        VariableModel *model = view.variableModel();
        model->setActor(&actor);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QMimeData text;
        text.setText(QStringLiteral("total"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(topLevelNames(*model), QStringList{QStringLiteral("total")});
        // The first showing may ask for a refresh of its own besides the one for the drop, so only
        // a lower bound can be checked.
        QVERIFY(actor.refreshes >= 1);

        QMimeData urls;
        urls.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x"))});
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &urls, Qt::LeftButton, Qt::NoModifier);
        // The event starts out as not accepted, so the check after it fails only if the view
        // itself accepts a drag of files.
        refused.setAccepted(false);
        QCoreApplication::sendEvent(view.viewport(), &refused);
        QVERIFY(!refused.isAccepted());

        model->setChildren(makeReply({nodeSpec(QStringLiteral("s"), {leafSpec(QStringLiteral("x"))})}),
                           QModelIndex());
        view.expand(model->index(0, 0));
        // With a member of "s" as the current row, Delete changes nothing. Only the second press,
        // with the expression itself current, removes a row.
        setCurrentRow(&view, model->index(0, 0, model->index(0, 0)));
        QTest::keyClick(&view, Qt::Key_Delete);
        QCOMPARE(model->rowCount(), 1);
        setCurrentRow(&view, model->index(0, 0));
        QTest::keyClick(&view, Qt::Key_Delete);
        QCOMPARE(model->rowCount(), 0);
    }

    void currentLineChoiceFollowsConfigurationAndSource()
    {
        TestConfig config;
        KyrCurrentLineView view(nullptr);
        RecordingActor actor;
        view.variableModel()->setActor(&actor);
        QAction *choice = viewAction(&view, QStringLiteral("&Show variables from control statements"));
        QVERIFY(choice && choice->isCheckable());
        QCOMPARE(choice->isChecked(), config->showControlFlowStatementVariables());
        // One trigger turns the setting on. The refresh and the check mark are waited for, as they
        // may follow the configuration only after the event loop has run.
        choice->trigger();
        QVERIFY(config->showControlFlowStatementVariables());
        QTRY_COMPARE(actor.refreshes, 1);
        QTRY_VERIFY(choice->isChecked());

        // The signals are emitted by hand in place of a change of source. They govern whether the
        // choice can be used, separately from whether it is checked.
        emit view.actor()->enableVarsFromControlFlowStmt(false);
        QVERIFY(!choice->isEnabled());
        emit view.actor()->enableVarsFromControlFlowStmt(true);
        QVERIFY(choice->isEnabled());
    }
};

CORVETH_TEST_MAIN(TestVariableViews)
#include "tst_variableviews.moc"
