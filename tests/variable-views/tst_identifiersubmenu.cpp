// The source view's submenu for an identifier: the questions it asks the
// current process when shown, how the type, value and function answers
// fill in its entries, and answers that come after the menu has gone.

#include "modelsession.h"
#include "varviewtesting.h"

#include "debugger/gui/variables/identifiersubmenu.h"
#include "gui/morphable.h"
#include "testmain.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace VarViewTesting;

namespace {

// The type is escaped because it travels as XML text: "int &" is sent as "int &amp;", and a bare
// ampersand would make the reply malformed. The uid has to be that of the request being answered,
// so callers read it from what the session has sent.
QString typeAnswer(int uid, const QString &type)
{
    return QStringLiteral("<response name=\"whatis\" command=\"get type\" uid=\"%1\" nodes=\"0\">"
                          "<parameter name=\"type\" type=\"QString\">%2</parameter></response>")
        .arg(uid)
        .arg(type.toHtmlEscaped());
}

// Works only for a menu on the identifier a, since the name, the type int and the scalar 10 are
// fixed; typeAndValue() looks for this 10 in the text "Value is: 10".
QString valueAnswer(int uid)
{
    return QStringLiteral("<response name=\"variables\" command=\"evaluate expression\" uid=\"%1\" nodes=\"0\">"
                          "<variable><name>a</name><value ranks=\"0\"><type>int</type><scalar>10</scalar></value>"
                          "</variable></response>")
        .arg(uid);
}

QString positionAnswer(int uid, const QString &file)
{
    return QStringLiteral("<response name=\"position\" command=\"findfunction\" uid=\"%1\" nodes=\"0\" file=\"%2\" "
                          "line=\"5\" function=\"work\" is_function=\"1\"/>")
        .arg(uid)
        .arg(file);
}

} // namespace

class TestIdentifierSubmenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void title();
    void typeAndValue_data();
    void typeAndValue();
    void functionAnswer_data();
    void functionAnswer();
    void withoutAProcess();
    void answersAfterTheMenuHasGone();

private:
    // Emits the signal by name through the meta-object, so nothing pops up on screen and no menu
    // loop starts. Menu and test share a thread, so the call is direct and slots connected
    // directly have run when it returns; the tests look at the sent requests straight afterwards.
    void show(IdentifierSubmenu &menu) { QMetaObject::invokeMethod(&menu, "aboutToShow"); }
};

// Runs before each test function and each data row. The three settings are static and outlive a
// test, and withoutAProcess() switches watches off, which would otherwise leave later menus
// without their watchpoint entry.
void TestIdentifierSubmenu::init()
{
    Morphable::setWatchesSupported(true);
    Morphable::setCoreMode(false);
    Morphable::setSingleProcessMode(false);
}

void TestIdentifierSubmenu::title()
{
    QMenu parent;
    // One character over the limit: the first 80 are kept and three dots follow, so the title is
    // 83 long. The next check, with exactly 80, shows that a name at the limit is left whole.
    const QString longName(81, QLatin1Char('x'));
    QCOMPARE(IdentifierSubmenu(&parent, longName, QString()).title(), QString(80, QLatin1Char('x')) + QStringLiteral("..."));
    QCOMPARE(IdentifierSubmenu(&parent, longName.left(80), QString()).title(), longName.left(80));
}

void TestIdentifierSubmenu::typeAndValue_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("valueAsked");
    QTest::newRow("scalar") << "int" << "Type is: int" << true;
    // A single ampersand in a menu text marks the shortcut letter and is not drawn, so the entry
    // has to double it for the user to read "int &".
    QTest::newRow("reference") << "int &" << "Type is: int &&" << true;
    // For function and array types the type entry is filled in, but no request for the value may
    // follow.
    QTest::newRow("function") << "int (int)" << "Type is: int (int)" << false;
    QTest::newRow("array") << "char [10]" << "Type is: char [10]" << false;
}

void TestIdentifierSubmenu::typeAndValue()
{
    QFETCH(QString, type);
    QFETCH(QString, shown);
    QFETCH(bool, valueAsked);
    ModelSession session(2, true);
    QMenu parent;
    IdentifierSubmenu menu(&parent, QStringLiteral("a"), QStringLiteral("main.c"));
    show(menu);
    // Both questions go out as soon as the menu is shown, the type first. The two checks by
    // position below rely on that order.
    QCOMPARE(session.sentNames(), (QStringList{QStringLiteral("get type"), QStringLiteral("findfunction")}));
    QCOMPARE(ModelSession::describe(session.far->sent.at(0).text), QStringLiteral("get type debugger 0 yes: var=a"));
    QCOMPARE(ModelSession::describe(session.far->sent.at(1).text), QStringLiteral("findfunction debugger 0 yes: function=a"));
    // The placeholder must exist but stay hidden; entry() is dereferenced here, so a missing one
    // would crash the test rather than fail it.
    QVERIFY(!entry(&menu, QStringLiteral("Waiting for type info"))->isVisible());

    // The answer carries the uid of the request just sent, which ties it to this menu's question.
    session.far->playText(typeAnswer(lastUid(session, QStringLiteral("get type")), type));
    QTRY_VERIFY(entry(&menu, shown));
    QVERIFY(entry(&menu, shown)->isVisible());
    QVERIFY(entry(&menu, shown)->isEnabled());
    // Gives a follow-up request the chance to go out before its absence is judged. Without this
    // the function and array rows could pass merely because the request had not been sent yet.
    ModelSession::settle();
    const int evaluate = lastUid(session, QStringLiteral("evaluate expression"));
    QCOMPARE(evaluate != -1, valueAsked);
    if (!valueAsked)
        return;
    QCOMPARE(session.describeLast(), QStringLiteral("evaluate expression debugger 0 yes: expression=a"));
    session.far->playText(valueAnswer(evaluate));
    QTRY_VERIFY(entry(&menu, QStringLiteral("Value is: 10")));
    QVERIFY(entry(&menu, QStringLiteral("Value is: 10"))->isVisible());
}

void TestIdentifierSubmenu::functionAnswer_data()
{
    QTest::addColumn<QString>("shownFile");
    QTest::addColumn<bool>("arraysAndWatches");
    QTest::newRow("C source") << "main.c" << true;
    // The answer played is the same in both rows; only the file the identifier is shown in
    // differs, and a Python file disables the array and watchpoint entries.
    QTest::newRow("Python source") << "main.py" << false;
}

void TestIdentifierSubmenu::functionAnswer()
{
    QFETCH(QString, shownFile);
    QFETCH(bool, arraysAndWatches);
    QTemporaryDir dir;
    // The answer names a file that exists, created empty here. The directory is declared before
    // the menu, so it is still there for as long as the menu lives.
    const QString source = dir.filePath(QStringLiteral("work.c"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ModelSession session(2, true);
    QMenu parent;
    IdentifierSubmenu menu(&parent, QStringLiteral("work"), shownFile);
    show(menu);
    QSignalSpy jumps(&menu, qOverload<const QString &, int>(&IdentifierSubmenu::jumpTo));
    QSignalSpy breaks(&menu, &IdentifierSubmenu::breakAtFunction);
    session.far->playText(positionAnswer(lastUid(session, QStringLiteral("findfunction")), source));
    // Waits until the answer has been taken in, so that the entries below are examined in their
    // final state and not in the one they had when the menu was shown.
    QTRY_COMPARE(menu.functionPosition().line, 5);

    QAction *viewSource = entry(&menu, QStringLiteral("View source for \"work\""));
    QAction *addBreakpoint = entry(&menu, QStringLiteral("Add breakpoint in \"work\""));
    QVERIFY(viewSource && viewSource->isVisible() && viewSource->isEnabled());
    QVERIFY(addBreakpoint && addBreakpoint->isVisible() && addBreakpoint->isEnabled());
    // Once the name is known to be a function, the entries that work on a value are disabled but
    // stay in the menu, while searching in files remains possible.
    QVERIFY(!entry(&menu, QStringLiteral("Add to &Evaluations"))->isEnabled());
    QVERIFY(!entry(&menu, QStringLiteral("Compare Across &Threads"))->isEnabled());
    QVERIFY(!entry(&menu, QStringLiteral("Compare Across &Processes"))->isEnabled());
    QCOMPARE(entry(&menu, QStringLiteral("View &Array"))->isEnabled(), arraysAndWatches);
    QCOMPARE(entry(&menu, QStringLiteral("Add &Watchpoint"))->isEnabled(), arraysAndWatches);
    QVERIFY(entry(&menu, QStringLiteral("&Find In Files..."))->isEnabled());

    viewSource->trigger();
    addBreakpoint->trigger();
    // value(0) gives an empty list when the signal never came, so the comparison fails cleanly
    // where at(0) would go out of range.
    QCOMPARE(jumps.value(0), (QVariantList{source, 5}));
    QCOMPARE(breaks.value(0), (QVariantList{QStringLiteral("work"), 5, source}));
}

void TestIdentifierSubmenu::withoutAProcess()
{
    ModelSession session(2, true);
    // Has to be set before the menu is built: without watch support the entry is left out
    // altogether, so entry() finds nothing, unlike the Python case where it is present but
    // disabled.
    Morphable::setWatchesSupported(false);
    QMenu parent;
    {
        // A process that plays is not asked; the entries wait hidden.
        VProcess::setProcessesRunning(VProcess::allProcesses(), true);
        IdentifierSubmenu menu(&parent, QStringLiteral("a"), QStringLiteral("a.c"));
        show(menu);
        QVERIFY(session.far->sent.isEmpty());
        QVERIFY(!entry(&menu, QStringLiteral("Add &Watchpoint")));
        QVERIFY(!entry(&menu, QStringLiteral("Waiting for type info"))->isVisible());
        ModelSession::settle();
    }
    // Index -1 leaves no process current. The menu then holds one disabled entry saying so, and
    // again nothing is sent.
    VProcessGroup::current()->setCurrentProcessByIndex(-1);
    IdentifierSubmenu menu(&parent, QStringLiteral("a"), QStringLiteral("a.c"));
    show(menu);
    QCOMPARE(menu.actions().size(), 1);
    QCOMPARE(menu.actions().first()->text(), QStringLiteral("No Process Selected"));
    QVERIFY(!menu.actions().first()->isEnabled());
    QVERIFY(session.far->sent.isEmpty());
}

void TestIdentifierSubmenu::answersAfterTheMenuHasGone()
{
    ModelSession session(1, true);
    auto parent = std::make_unique<QMenu>();
    auto *menu = new IdentifierSubmenu(parent.get(), QStringLiteral("a"), QStringLiteral("a.c"));
    show(*menu);
    const int type = lastUid(session, QStringLiteral("get type"));
    const int function = lastUid(session, QStringLiteral("findfunction"));
    // The submenu is a child of this parent and is deleted with it, so from here on the raw menu
    // pointer dangles and must not be used.
    parent.reset();
    session.far->playText(typeAnswer(type, QStringLiteral("int")));
    session.far->playText(positionAnswer(function, QStringLiteral("/nowhere/a.c")));
    ModelSession::settle();
    // A living menu follows the type int with a request for the value, as the scalar row of
    // typeAndValue() shows. That none goes out here means the late answer was not acted on.
    QVERIFY(!session.sentNames().contains(QStringLiteral("evaluate expression")));
}

CORVETH_TEST_MAIN(TestIdentifierSubmenu)
#include "tst_identifiersubmenu.moc"
