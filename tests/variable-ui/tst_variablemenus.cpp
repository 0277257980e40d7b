// The variable views' context menus: their order in each view, what each
// entry is enabled and checked for, Get Address and Dereference Pointer,
// and the debugger's entries that follow the session and the configuration.

#include "variabletesting.h"
#include "viewtesting.h"

#include "debugger/gui/variables/evaluatecontextmenu.h"
#include "debugger/gui/variables/kyrcurrentlineview.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/kyrregistersview.h"
#include "debugger/gui/variables/kyrvariableui.h"
#include "gui/morphable.h"
#include "testmain.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QtTest>

namespace {

// Lists the top level only: a submenu appears as its title, here "&View As", without its entries.
// Ampersands are kept, so a moved mnemonic counts as a difference.
QStringList menuTexts(const QWidget *view)
{
    QStringList texts;
    for (const QAction *action : view->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Searches in menu order and one submenu level deep, looking into a submenu before going on to the
// next entry; the first match wins. The text must match exactly, ampersands included, and null is
// returned if nothing does.
QAction *menuAction(const QWidget *view, const QString &text)
{
    for (QAction *action : view->actions()) {
        if (action->text() == text)
            return action;
        if (QMenu *submenu = action->menu()) {
            for (QAction *inner : submenu->actions()) {
                if (inner->text() == text)
                    return inner;
            }
        }
    }
    return nullptr;
}

// Sets the current index and replaces the selection with the whole row. Choosing the row that is
// already current and selected brings no change for the menus to react to, so tests that need an
// update move to another row or clear the selection first.
void selectRow(QAbstractItemView *view, const QModelIndex &index)
{
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The number sets the language of this one record, which is what the language-dependent menu
// entries go by. These tests use 1 for C and 5 for Python.
VarSpec languageSpec(const QString &name, int language)
{
    VarSpec spec = leafSpec(name);
    spec.language = language;
    return spec;
}

} // namespace

class TestVariableMenus : public QObject
{
    Q_OBJECT

private slots:
    // Builds the expected menus from shared pieces, so an entry added to all views is changed in
    // one place. The registers view has the shared entries alone, and the evaluate view puts its
    // own entries both before and after them.
    void eachViewListsItsEntriesInOrder()
    {
        TestConfig config;
        const QStringList shared{QStringLiteral("Edit Va&lue..."), QStringLiteral("&Edit Type / Language..."),
                                 QStringLiteral("Copy Expressio&n"), QStringLiteral("Cop&y Value"),
                                 QStringLiteral("&View As")};
        const QStringList debuggerTail{QStringLiteral("View A&rray"), QStringLiteral("Compare Across &Processes"),
                                       QStringLiteral("Compare Across &Threads"),
                                       QStringLiteral("View Pointer &Details"),
                                       QStringLiteral("&Find Variable in Files"), QStringLiteral("-")};
        const QStringList localsHead{QStringLiteral("&Add to Evaluations"), QStringLiteral("Add &Watchpoint"),
                                     QStringLiteral("-")};
        const QString sort = QStringLiteral("Sort &Members Alphabetically");

        KyrLocalsView locals(nullptr);
        QCOMPARE(menuTexts(&locals), localsHead + shared + debuggerTail + QStringList{sort});
        KyrCurrentLineView line(nullptr);
        const QStringList lineTail{sort, QStringLiteral("&Show variables from control statements")};
        QCOMPARE(menuTexts(&line), localsHead + shared + debuggerTail + lineTail);
        KyrRegistersView registers(nullptr);
        QCOMPARE(menuTexts(&registers), shared);
        KyrEvaluateView evaluate(nullptr);
        const QStringList evaluateHead{QStringLiteral("Add &Watchpoint"), QStringLiteral("-"),
                                       QStringLiteral("&Add Expression..."), QStringLiteral("Edit E&xpression...")};
        const QStringList evaluateMiddle{QStringLiteral("&Get Address"), QStringLiteral("Dere&ference Pointer"),
                                         QStringLiteral("&Delete"), QStringLiteral("Delete All")};
        const QStringList evaluateTail{QStringLiteral("L&oad Evaluations..."), QStringLiteral("&Save Evaluations..."),
                                       QStringLiteral("-"), sort};
        QCOMPARE(menuTexts(&evaluate), evaluateHead + shared + evaluateMiddle + debuggerTail + evaluateTail);
        // With this policy Qt shows the widget's own action list as the context menu, which is why
        // the helpers above can read the menu from actions().
        QCOMPARE(locals.contextMenuPolicy(), Qt::ActionsContextMenu);
    }

    void entriesFollowTheCurrentItem()
    {
        TestConfig config;
        KyrEvaluateView view(nullptr);
        VariableModel *model = view.variableModel();
        QAction *addExpression = menuAction(&view, QStringLiteral("&Add Expression..."));
        QAction *deleteAll = menuAction(&view, QStringLiteral("Delete All"));
        const QStringList modelActions{QStringLiteral("Edit Va&lue..."), QStringLiteral("&Edit Type / Language..."),
                                       QStringLiteral("Copy Expressio&n"), QStringLiteral("&View As"),
                                       QStringLiteral("&Delete"), QStringLiteral("Edit E&xpression...")};
        // Without a row these entries have nothing to work on. Adding an expression needs no item
        // and stays enabled.
        for (const QString &text : modelActions)
            QVERIFY2(!menuAction(&view, text)->isEnabled(), qPrintable(text));
        QVERIFY(addExpression->isEnabled());
        QVERIFY(!deleteAll->isEnabled());
        // With no current item the view mode shown is Default.
        QVERIFY(menuAction(&view, QStringLiteral("&Default"))->isChecked());

        model->setChildren(makeReply({languageSpec(QStringLiteral("c"), 1),
                                      languageSpec(QStringLiteral("py"), 5), languageSpec(QStringLiteral("f"), 3)}),
                           QModelIndex());
        // Delete All depends on the model having rows, not on a selection: nothing has been
        // selected yet.
        QVERIFY(deleteAll->isEnabled());
        // The actions are looked up once and stay valid, as the view updates the same objects when
        // the current item changes.
        QAction *vector = menuAction(&view, QStringLiteral("&Vector (C/C++ only)"));
        QAction *viewAs = menuAction(&view, QStringLiteral("&View As"));
        QAction *hex = menuAction(&view, QStringLiteral("&Hexadecimal"));
        // Expected state per row. The C row has vector and view modes, the Python row neither, and
        // the row "f" has the modes but no vector.
        const struct
        {
            int row;
            bool vector;
            bool modes;
        } cases[] = {{0, true, true}, {1, false, false}, {2, false, true}};
        for (const auto &entry : cases) {
            selectRow(&view, model->index(entry.row, 0));
            QCOMPARE(vector->isEnabled(), entry.vector);
            QCOMPARE(hex->isEnabled(), entry.modes);
            // The submenu is enabled as soon as something in it is. For row 2 vector is off and
            // the modes are on, so it stays open to use; for row 1 both are off and so is the
            // submenu.
            QCOMPARE(viewAs->isEnabled(), entry.vector || entry.modes);
            QVERIFY(menuAction(&view, QStringLiteral("&Delete"))->isEnabled());
            QVERIFY(menuAction(&view, QStringLiteral("Edit E&xpression..."))->isEnabled());
        }

        // A row still being fetched has no value: only type and copies.
        model->appendExpression(QStringLiteral("pending"));
        // Row 3 is the appended expression, after the three rows of the reply.
        selectRow(&view, model->index(3, 0));
        QVERIFY(!menuAction(&view, QStringLiteral("Edit Va&lue..."))->isEnabled());
        QVERIFY(!viewAs->isEnabled());
        QVERIFY(menuAction(&view, QStringLiteral("&Edit Type / Language..."))->isEnabled());
        QVERIFY(menuAction(&view, QStringLiteral("Cop&y Value"))->isEnabled());

        selectRow(&view, model->index(0, 0));
        menuAction(&view, QStringLiteral("Copy Expressio&n"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("c"));
        hex->trigger();
        // The trigger acts on the current item and stores the mode in the model, where hexadecimal
        // is 1.
        QCOMPARE(model->item(model->index(0, 0)).viewMode(), 1);
        // Going to another row and back makes the menu read the mode again from the item, so the
        // check mark shows stored state and not just the click.
        selectRow(&view, model->index(2, 0));
        selectRow(&view, model->index(0, 0));
        QVERIFY(hex->isChecked());

        menuAction(&view, QStringLiteral("Delete All"))->trigger();
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(!deleteAll->isEnabled());
    }

    // Choosing Raw needs no new values, but going back to Default asks the actor for a refresh,
    // exactly once.
    void registersRefreshWhenBackToDefault()
    {
        TestConfig config;
        KyrRegistersView view(nullptr);
        RecordingActor actor;
        view.variableModel()->setActor(&actor);
        view.variableModel()->setChildren(makeReply({leafSpec(QStringLiteral("rax"))}), QModelIndex());
        selectRow(&view, view.variableModel()->index(0, 0));
        menuAction(&view, QStringLiteral("&Raw"))->trigger();
        QCOMPARE(actor.refreshes, 0);
        menuAction(&view, QStringLiteral("&Default"))->trigger();
        QCOMPARE(actor.refreshes, 1);
        // The row is named "rax", while its expression carries the leading "$".
        QCOMPARE(view.variableModel()->item(view.variableModel()->index(0, 0)).expression(5), QStringLiteral("$rax"));
    }

    void addressAndDereference_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("dereferenced");
        // Taking the address of a dereference drops the star: "*p" gives "p". Dereferencing always
        // wraps what it cannot shorten, giving "*(*p)".
        QTest::newRow("pointer") << "*p" << "p" << "*(*p)";
        QTest::newRow("plain") << "x" << "&x" << "*(x)";
        // The "%" of a member access brings parentheses into the address, where the plain "x" gets
        // none.
        QTest::newRow("fortran member") << "a%b" << "&(a%b)" << "*(a%b)";
        // The mirror image of the first row: the address of "&x" stays as it is, and dereferencing
        // it takes the ampersand away, leaving "x".
        QTest::newRow("address") << "&x" << "&x" << "x";
        // The enclosing pair is dropped for the address but kept for the dereference, which adds a
        // pair of its own.
        QTest::newRow("parenthesised") << "(arr)" << "&arr" << "*((arr))";
        QTest::newRow("two groups") << "(a)+(b)" << "&(a)+(b)" << "*((a)+(b))";
        QTest::newRow("nested") << "((a+b))" << "&a+b" << "*(((a+b)))";
    }

    void addressAndDereference()
    {
        QFETCH(QString, expression);
        QFETCH(QString, address);
        QFETCH(QString, dereferenced);
        QCOMPARE(addressOfExpression(expression), address);
        QCOMPARE(dereferencedExpression(expression), dereferenced);
    }

    // A top-level expression can be replaced in its own row. A member belongs to the tree of its
    // parent, so the result becomes a new top-level row and the parent stays.
    void addressReplacesTopLevelAndAppendsForMembers()
    {
        TestConfig config;
        KyrEvaluateView view(nullptr);
        VariableModel *model = view.variableModel();
        model->setChildren(makeReply({nodeSpec(QStringLiteral("s"), {leafSpec(QStringLiteral("x"))})}),
                           QModelIndex());
        selectRow(&view, model->index(0, 0));
        menuAction(&view, QStringLiteral("&Get Address"))->trigger();
        QCOMPARE(topLevelNames(*model), QStringList{QStringLiteral("&s")});

        // The first part turned "s" into "&s", so the tree is set up again. It takes a new reply,
        // since the earlier one belongs to the model.
        model->setChildren(makeReply({nodeSpec(QStringLiteral("s"), {leafSpec(QStringLiteral("x"))})}),
                           QModelIndex());
        // Fetched after the new reply was set, because plain model indexes do not survive a change
        // of the model.
        const QModelIndex member = model->index(0, 0, model->index(0, 0));
        selectRow(&view, member);
        menuAction(&view, QStringLiteral("Dere&ference Pointer"))->trigger();
        // The member's full expression, "s.x", is used and not just its name "x".
        QCOMPARE(topLevelNames(*model), (QStringList{QStringLiteral("s"), QStringLiteral("*(s.x)")}));
    }

    void debuggerEntriesFollowSessionAndConfiguration()
    {
        TestConfig config;
        // These are static settings shared by the whole process, so the test sets both to a known
        // state first and does not rely on what ran before.
        Morphable::setSingleProcessMode(false);
        Morphable::setMultiProcess(false);
        KyrLocalsView view(nullptr);
        view.variableModel()->setChildren(makeReply({leafSpec(QStringLiteral("p"))}), QModelIndex());
        QAction *processes = menuAction(&view, QStringLiteral("Compare Across &Processes"));
        QAction *threads = menuAction(&view, QStringLiteral("Compare Across &Threads"));
        QAction *pointer = menuAction(&view, QStringLiteral("View Pointer &Details"));
        selectRow(&view, view.variableModel()->index(0, 0));
        QVERIFY(!processes->isEnabled());
        QVERIFY(threads->isEnabled());
        QVERIFY(!pointer->isEnabled());

        Morphable::setMultiProcess(true);
        // The flag alone is not expected to update the entry. Clearing the selection and choosing
        // the row again makes the menu work out its state anew.
        view.selectionModel()->clearSelection();
        selectRow(&view, view.variableModel()->index(0, 0));
        QVERIFY(processes->isEnabled());
        Morphable::setMultiProcess(false);

        // Memory debugging switched on for now: enabled without a new
        // selection.
        config->setMemoryDebuggingTemporarilyEnabled(true);
        // Unlike the process flag, the configuration reaches the entry without a selection change,
        // but through the event loop, so the test waits.
        QTRY_VERIFY(pointer->isEnabled());
        config->setMemoryDebuggingTemporarilyEnabled(false);

        // The UI hands on the item's expression.
        QSignalSpy watches(view.actions(), &KyrVariableUi::addToWatches);
        QSignalSpy evaluations(view.actions(), &KyrCurrentLineLocalsUi::addToEvaluate);
        menuAction(&view, QStringLiteral("Add &Watchpoint"))->trigger();
        menuAction(&view, QStringLiteral("&Add to Evaluations"))->trigger();
        // First emission, first argument. value() gives an empty result if the signal never came,
        // so the comparison fails cleanly and does not read past the end.
        QCOMPARE(watches.value(0).value(0).toString(), QStringLiteral("p"));
        QCOMPARE(evaluations.value(0).value(0).toString(), QStringLiteral("p"));
    }

    // The state must come from the record the model holds now, not from what was seen when the row
    // was first chosen: row 1 keeps its name and position while its language goes from 1 to 5.
    void viewArrayFollowsLanguageAndRefreshes()
    {
        TestConfig config;
        KyrLocalsView view(nullptr);
        VariableModel *model = view.variableModel();
        model->setChildren(makeReply({languageSpec(QStringLiteral("py"), 5), languageSpec(QStringLiteral("c"), 1)}),
                           QModelIndex());
        QAction *array = menuAction(&view, QStringLiteral("View A&rray"));
        selectRow(&view, model->index(0, 0));
        QVERIFY(!array->isEnabled());
        selectRow(&view, model->index(1, 0));
        QVERIFY(array->isEnabled());
        // The same row answers as Python after a refresh.
        model->setChildren(makeReply({languageSpec(QStringLiteral("py"), 5), languageSpec(QStringLiteral("c"), 5)}),
                           QModelIndex());
        selectRow(&view, model->index(1, 0));
        QVERIFY(!array->isEnabled());
    }

    // The two views know nothing of each other. Triggering the entry in one writes the
    // configuration at once, and the other picks the change up from there a little later, hence
    // the direct check first and the waiting one after it.
    void sortingIsSharedThroughTheConfiguration()
    {
        TestConfig config;
        KyrLocalsView locals(nullptr);
        KyrEvaluateView evaluate(nullptr);
        QAction *localsSort = menuAction(&locals, QStringLiteral("Sort &Members Alphabetically"));
        QAction *evaluateSort = menuAction(&evaluate, QStringLiteral("Sort &Members Alphabetically"));
        QVERIFY(!localsSort->isChecked());
        localsSort->trigger();
        QVERIFY(config->sortMembersAlphabetically());
        QTRY_VERIFY(evaluateSort->isChecked());
    }
};

CORVETH_TEST_MAIN(TestVariableMenus)
#include "tst_variablemenus.moc"
