// The Fortran modules pane: module lists by generation, the procedures and
// variables of a module read from the backend's entries, values matched
// to their variables, the requests to the current process, clicks and the
// context menu.

#include "modelsession.h"
#include "varviewtesting.h"

#include "debugger/gui/variables/fortranmodulespane.h"
#include "gui/morphable.h"
#include "testmain.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace VarViewTesting;

namespace {

// Modules are looked for only below the first top-level item, by exact name. The result is null
// when the tree is empty, when no name fits or when the item found is not a FortranModule, so a
// test can also use it to show that a module is absent.
FortranModule *module(FortranModulesPane &pane, const QString &name)
{
    QTreeWidgetItem *top = pane.tree()->topLevelItem(0);
    for (int i = 0; top && i < top->childCount(); ++i) {
        if (top->child(i)->text(0) == name)
            return dynamic_cast<FortranModule *>(top->child(i));
    }
    return nullptr;
}

// "name=qualified:type:value" of each variable, in tree order.
QStringList variables(FortranModule *module)
{
    QStringList rows;
    for (int i = 0; i < module->variablesGroup()->childCount(); ++i) {
        auto *variable = dynamic_cast<FortranModuleVariable *>(module->variablesGroup()->child(i));
        // All four texts go into a single arg call. Chained calls would look for place markers
        // again in what was already inserted, and a value containing "%1" would be garbled.
        rows << QStringLiteral("%1=%2:%3:%4")
                    .arg(variable->text(0), variable->qualifiedName(), variable->type(), variable->text(1));
    }
    return rows;
}

} // namespace

class TestFortranModulesPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void moduleListsByGeneration();
    void moduleContents();
    void valuesFindTheirVariables();
    void requestsToTheCurrentProcess();
    void clicks();
    void contextMenu();
};

// QtTest calls this before each test function. The Morphable modes are shared by the whole process
// and contextMenu leaves single-process mode switched on, so without the reset the outcome would
// depend on the order of the tests.
void TestFortranModulesPane::init()
{
    Morphable::setSingleProcessMode(false);
    Morphable::setMultiProcess(true);
}

void TestFortranModulesPane::moduleListsByGeneration()
{
    ModelSession session(1, true);
    FortranModulesPane pane(nullptr, nullptr);
    QCOMPARE(pane.windowTitle(), QStringLiteral("Fortran Modules"));
    QVERIFY(!pane.tree()->canRescan());
    // A new pane is at generation 0, so a list marked 0 is accepted. The names arrive unsorted and
    // are shown in order, which puts "alpha" first.
    pane.populateModules({QStringLiteral("zeta"), QStringLiteral("alpha")}, 0);
    QCOMPARE(pane.tree()->topLevelItem(0)->text(0), QStringLiteral("Fortran Modules"));
    QCOMPARE(pane.tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("alpha"));
    QCOMPARE(pane.moduleCount(), 2);
    QVERIFY(pane.tree()->canRescan());
    QCOMPARE(pane.typeText(), QStringLiteral("Type: none selected"));

    // Two re-scans in a row: only the list of the second counts.
    pane.rescanModules();
    QCOMPARE(pane.moduleCount(), 0);
    QVERIFY(!pane.tree()->canRescan());
    // A re-scan empties the pane, raises the generation and sends a request even while an earlier
    // one is unanswered. Two in a row lead from 0 to 2, so the list marked 1 is late and is
    // dropped, while the one marked 2 fills the pane.
    pane.rescanModules();
    QCOMPARE(pane.generation(), 2);
    QCOMPARE(session.sentNames().count(QStringLiteral("get modules")), 2);
    pane.populateModules({QStringLiteral("stale")}, 1);
    QCOMPARE(pane.moduleCount(), 0);
    pane.populateModules({QStringLiteral("fresh")}, 2);
    QCOMPARE(pane.moduleCount(), 1);
    QVERIFY(module(pane, QStringLiteral("fresh")));
    QVERIFY(!module(pane, QStringLiteral("fresh"))->isExpanded());
    // The indicator has to be forced, since a module's contents are asked for only when it is
    // expanded, and the user needs something to expand.
    QCOMPARE(module(pane, QStringLiteral("fresh"))->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
}

void TestFortranModulesPane::moduleContents()
{
    FortranModulesPane pane(nullptr, nullptr);
    pane.populateModules({QStringLiteral("mymod")}, 0);
    // Procedure entries read declaration;file;line. "f" is dropped because its line is "x" and not
    // a number, which leaves two. The module prefix is removed from MYMOD::init although its case
    // differs. Of the variables, "z" is dropped for having two fields where the others have three,
    // "a(10)" moves its bounds to the type as integer(10), and "w" keeps the prefix of the other
    // module.
    pane.fillModule(QStringLiteral("mymod"),
                    {QStringLiteral("subroutine MYMOD::init;/src/m.f90;12;"), QStringLiteral("function f;/src/m.f90;x;"),
                     QStringLiteral("function area;/src/a.f90;30;")},
                    {QStringLiteral("integer, dimension(3) mymod::v;second;x"), QStringLiteral("integer, dimension(3) u;s;"),
                     QStringLiteral("integer a(10);s;"), QStringLiteral("real other::w;s;"), QStringLiteral("real z;only")},
                    0);
    FortranModule *item = module(pane, QStringLiteral("mymod"));
    QTreeWidgetItem *procedures = item->proceduresGroup();
    QCOMPARE(procedures->childCount(), 2);
    QVERIFY(procedures->isExpanded());
    auto *area = dynamic_cast<FortranModuleProcedure *>(procedures->child(0));
    auto *init = dynamic_cast<FortranModuleProcedure *>(procedures->child(1));
    QCOMPARE(area->text(0), QStringLiteral("area"));
    QCOMPARE(init->text(0), QStringLiteral("init"));
    // The type is what remains of the declaration once the name is taken out, with empty
    // parentheses in its place.
    QCOMPARE(init->type(), QStringLiteral("subroutine ()"));
    QCOMPARE(init->file(), QStringLiteral("/src/m.f90"));
    QCOMPARE(init->line(), 12);
    QCOMPARE(variables(item),
             (QStringList{QStringLiteral("a=mymod::a:integer(10):unknown"), QStringLiteral("other::w=other::w:real:unknown"),
                          QStringLiteral("u=mymod::u:integer, dimension(3):unknown"),
                          QStringLiteral("v=mymod::v:integer, dimension(3):unknown")}));
    // Variables are sorted by the text shown, a, other::w, u, v, so index 3 is "v", the first
    // entry in the list passed in.
    QCOMPARE(dynamic_cast<FortranModuleVariable *>(item->variablesGroup()->child(3))->secondField(), QStringLiteral("second"));

    // An answer of another generation is dropped.
    pane.rescanModules();
    // The re-scan emptied the pane, so the module has to be listed again under generation 1. Only
    // then does the missing procedure show that the contents marked 0 were refused, and not that
    // there was no module to fill.
    pane.populateModules({QStringLiteral("mymod")}, 1);
    pane.fillModule(QStringLiteral("mymod"), {QStringLiteral("subroutine s;/f;1;")}, {}, 0);
    QCOMPARE(module(pane, QStringLiteral("mymod"))->proceduresGroup()->childCount(), 0);
}

void TestFortranModulesPane::valuesFindTheirVariables()
{
    FortranModulesPane pane(nullptr, nullptr);
    QSignalSpy updated(&pane, &FortranModulesPane::updatedFortranModules);
    pane.populateModules({QStringLiteral("alpha"), QStringLiteral("mod")}, 0);
    pane.fillModule(QStringLiteral("alpha"), {}, {QStringLiteral("integer a;;"), QStringLiteral("integer b;;")}, 0);
    pane.fillModule(QStringLiteral("mod"), {}, {QStringLiteral("integer MOD::x;;"), QStringLiteral("integer y;;")}, 0);
    FortranModuleValues values;
    // Names and values are paired by position. "plain" has no module and "mod::zz" no variable, so
    // both are passed over without shifting the rest: alpha::b still takes the third value, 3. The
    // empty fifth value is taken too and replaces "unknown" for y.
    values.names = QStringList{"alpha::a", "plain", "alpha::b", "MOD::x", "mod::y", "mod::zz"};
    values.values = QStringList{"1", "2", "3", "4", "", "6"};
    pane.setValue(values);
    // The signal is sent once for the whole batch, although two modules received values.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(variables(module(pane, QStringLiteral("alpha"))),
             (QStringList{QStringLiteral("a=alpha::a:integer:1"), QStringLiteral("b=alpha::b:integer:3")}));
    // The variable declared as MOD::x sits under "mod" but keeps its own spelling as its qualified
    // name, and the value arrives under that same spelling.
    QCOMPARE(variables(module(pane, QStringLiteral("mod"))),
             (QStringList{QStringLiteral("x=MOD::x:integer:4"), QStringLiteral("y=mod::y:integer:")}));

    // A module name differing in case does not make a qualified name match.
    values.names = QStringList{"ALPHA::a", "alpha::b"};
    values.values = QStringList{"7", "8"};
    pane.setValue(values);
    QCOMPARE(variables(module(pane, QStringLiteral("alpha"))),
             (QStringList{QStringLiteral("a=alpha::a:integer:1"), QStringLiteral("b=alpha::b:integer:3")}));
}

void TestFortranModulesPane::requestsToTheCurrentProcess()
{
    ModelSession session(2, true);
    FortranModulesPane pane(nullptr, nullptr);
    pane.populateModules({QStringLiteral("alpha"), QStringLiteral("beta")}, 0);
    // The contents are requested at the first expansion only. Closing and opening the module again
    // sends nothing more, although no answer has come yet.
    module(pane, QStringLiteral("alpha"))->setExpanded(true);
    module(pane, QStringLiteral("alpha"))->setExpanded(false);
    module(pane, QStringLiteral("alpha"))->setExpanded(true);
    QCOMPARE(session.sentNames(), QStringList{QStringLiteral("get module info")});
    QCOMPARE(session.describeLast(), QStringLiteral("get module info debugger 0 yes: module=alpha"));

    // Filling an expanded module immediately asks for the values of its variables, by qualified
    // name and in sorted order, so b and a are requested as alpha::a,alpha::b.
    pane.fillModule(QStringLiteral("alpha"), {}, {QStringLiteral("integer b;;"), QStringLiteral("integer a;;")}, 0);
    QCOMPARE(session.describeLast(), QStringLiteral("evaluate expression list debugger 0 yes: expressions=alpha::a,alpha::b"));
    // The reply carries the uid of the request just sent, which ties it to that request. It is
    // handled through the event loop, hence the waiting comparison below.
    session.far->playText(QStringLiteral("<response name=\"variables\" command=\"evaluate expression list\" uid=\"%1\" "
                                         "nodes=\"0\"><variable><name>alpha::a</name><value ranks=\"0\"><type>int</type>"
                                         "<scalar>5</scalar></value></variable><variable><name>alpha::b</name>"
                                         "<value ranks=\"0\"><type>int</type><scalar>6</scalar></value></variable>"
                                         "</response>")
                              .arg(lastUid(session, QStringLiteral("evaluate expression list"))));
    QTRY_COMPARE(variables(module(pane, QStringLiteral("alpha"))),
                 (QStringList{QStringLiteral("a=alpha::a:integer:5"), QStringLiteral("b=alpha::b:integer:6")}));

    // Only expanded modules are refreshed.
    pane.updateValueWatcher();
    QCOMPARE(session.describeLast(), QStringLiteral("evaluate expression list debugger 0 yes: expressions=alpha::a,alpha::b"));
    // One request came from filling the module and one from the watcher. Module "beta" is still
    // closed, and nothing of it appears in the expressions.
    QCOMPARE(session.sentNames().count(QStringLiteral("evaluate expression list")), 2);

    // A module expanded while the process plays is not asked again.
    VProcess::setProcessesRunning(VProcess::allProcesses(), true);
    module(pane, QStringLiteral("beta"))->setExpanded(true);
    VProcess::setProcessesRunning(VProcess::allProcesses(), false);
    module(pane, QStringLiteral("beta"))->setExpanded(false);
    module(pane, QStringLiteral("beta"))->setExpanded(true);
    // The single request counted here is the one for "alpha" above, so "beta" caused none, neither
    // while the process ran nor after it stopped.
    QCOMPARE(session.sentNames().count(QStringLiteral("get module info")), 1);
}

void TestFortranModulesPane::clicks()
{
    FortranModulesPane pane(nullptr, nullptr);
    pane.populateModules({QStringLiteral("m")}, 0);
    pane.fillModule(QStringLiteral("m"), {QStringLiteral("subroutine go;/src/m.f90;12;")}, {QStringLiteral("real x;;")}, 0);
    QSignalSpy files(&pane, &FortranModulesPane::moduleFileClicked);
    QSignalSpy lines(&pane, &FortranModulesPane::moduleJumpToLine);
    FortranModule *item = module(pane, QStringLiteral("m"));
    // The signal is emitted directly, so the pane needs no window. One click on a procedure has to
    // announce both its file and its line.
    emit pane.tree()->itemClicked(item->proceduresGroup()->child(0), 0);
    QCOMPARE(pane.typeText(), QStringLiteral("Type: subroutine ()"));
    QCOMPARE(files.value(0).value(0).toString(), QStringLiteral("/src/m.f90"));
    QCOMPARE(lines.value(0).value(0).toInt(), 12);
    // Changing the current item without a click, as the keyboard does, must update the type line
    // as well.
    pane.tree()->setCurrentItem(item->variablesGroup()->child(0));
    QCOMPARE(pane.typeText(), QStringLiteral("Type: real"));
    // The variable is still the current item at this point. A click on a group, which has no type,
    // resets the line all the same.
    emit pane.tree()->itemClicked(item->proceduresGroup(), 0);
    QCOMPARE(pane.typeText(), QStringLiteral("Type: none selected"));
}

void TestFortranModulesPane::contextMenu()
{
    ModelSession session(2, true);
    FortranModulesPane pane(nullptr, nullptr);
    pane.resize(400, 300);
    pane.show();
    pane.populateModules({QStringLiteral("m")}, 0);
    pane.fillModule(QStringLiteral("m"), {}, {QStringLiteral("real x;;")}, 0);
    FortranModule *item = module(pane, QStringLiteral("m"));
    item->setExpanded(true);
    QSignalSpy evaluate(&pane, &FortranModulesPane::addToEvaluate);
    QSignalSpy compare(&pane, &FortranModulesPane::viewInCPC);

    // Menus are chosen by position, so the pane was shown and the module expanded beforehand; a
    // row that is not laid out has no rectangle to aim at.
    const QPoint onVariable = pane.tree()->visualItemRect(item->variablesGroup()->child(0)).center();
    QMenu *menu = pane.tree()->prepareContextMenu(onVariable);
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    QCOMPARE(texts, (QStringList{"Add to Evaluations", "View &Array", "Compare Across &Processes",
                                 "Compare Across &Threads", "Re-scan Fortran Modules"}));
    for (QAction *action : menu->actions())
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
    entry(menu, QStringLiteral("Add to Evaluations"))->trigger();
    entry(menu, QStringLiteral("Compare Across &Processes"))->trigger();
    // The entries pass on the qualified name m::x, not the "x" shown in the tree, so the receiver
    // can tell apart variables of the same name in different modules.
    QCOMPARE(evaluate.value(0).value(0).toString(), QStringLiteral("m::x"));
    QCOMPARE(compare.value(0).value(0).toString(), QStringLiteral("m::x"));

    const QPoint onModule = pane.tree()->visualItemRect(item).center();
    menu = pane.tree()->prepareContextMenu(onModule);
    // On a module row the entry for arrays is still present but disabled, whereas single-process
    // mode below leaves the process comparison out of the menu altogether.
    QVERIFY(!entry(menu, QStringLiteral("View &Array"))->isEnabled());
    QVERIFY(entry(menu, QStringLiteral("Re-scan Fortran Modules"))->isEnabled());
    entry(menu, QStringLiteral("Re-scan Fortran Modules"))->trigger();
    QCOMPARE(pane.generation(), 1);
    QCOMPARE(session.describeLast(), QStringLiteral("get modules debugger 0 yes: "));

    Morphable::setSingleProcessMode(true);
    // The re-scan has emptied the pane, so the item taken earlier must not be used any more and a
    // fixed point is given instead. Re-scanning is disabled because the new list has not arrived
    // yet.
    menu = pane.tree()->prepareContextMenu(QPoint(1, 1));
    QVERIFY(!entry(menu, QStringLiteral("Compare Across &Processes")));
    QVERIFY(!entry(menu, QStringLiteral("Re-scan Fortran Modules"))->isEnabled());
}

CORVETH_TEST_MAIN(TestFortranModulesPane)
#include "tst_fortranmodulespane.moc"
