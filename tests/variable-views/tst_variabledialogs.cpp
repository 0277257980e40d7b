// The edit value and edit type dialogs: the value text made editable, what
// OK sends to which processes, and the type and language a user gives an
// item, in plain and in declaration style.

#include "modalanswers.h"
#include "modelsession.h"

#include "common/errors/gui/parallelmessagebox.h"
#include "debugger/gui/variables/edittypedialog.h"
#include "debugger/gui/variables/editvaluedialog.h"
#include "gui/morphable.h"
#include "gui/processspinbox.h"
#include "testmain.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace TestSupport;

namespace {

// Finds a child widget by object name and by class together, so the dialog's form must hold that
// very name on a widget of type T. A misspelt name stops a debug build at the assertion, before a
// test uses the null pointer.
template <typename T>
T *part(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    Q_ASSERT(widget);
    return widget;
}

} // namespace

// Qt Test runs the private slots in the order they are declared; a slot with a _data partner runs
// once for each row of it. The tests build their own dialogs, so what passes from one to the next
// is Morphable's static state, which init() sets anew. A new test needs a declaration here, or Qt
// Test does not see it.
class TestVariableDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void editableValue_data();
    void editableValue();
    void assignment_data();
    void assignment();
    void okWithoutValueKeepsTheDialogOpen();
    void refusedPauseSendsNothing();
    void singleProcessSessionHidesTheGroups();
    void declarations_data();
    void declarations();
    void typeOverride();
    void plainTypeOverride();
    void languages();
    void originalTypeArrivesWhileOpen();
    void helpPages();
};

// Qt Test calls this before each test function and again before each data row. It undoes what
// assignment() and singleProcessSessionHidesTheGroups() change, so that the tests do not depend on
// their order.
void TestVariableDialogs::init()
{
    Morphable::setMultiProcess(true);
    Morphable::setFocusMode(Morphable::GroupFocus);
}

// The rows fix where the shown text is cut: before a blank followed by a character, a string or a
// symbol, so that what remains can be sent back as a value.
void TestVariableDialogs::editableValue_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("editable");
    QTest::newRow("character") << "65 'A'" << "65";
    QTest::newRow("string pointer") << "0x601040 \"hello\"" << "0x601040";
    // The apostrophe counts before the double quote: the cut falls at the blank before 'b', so the
    // opening quote and the a stay in the field.
    QTest::newRow("apostrophe first") << "0x601040 \"a 'b'\"" << "0x601040 \"a";
    QTest::newRow("symbol") << "0x400a3c <main+12>" << "0x400a3c";
    // The double quote counts before the angle bracket; a cut at the bracket first would have left
    // 0x10 "a in the field.
    QTest::newRow("quote before symbol") << "0x10 \"a <b>\"" << "0x10";
    // Text that begins with a bracket leaves nothing to edit. okWithoutValueKeepsTheDialogOpen()
    // relies on this to get an empty value.
    QTest::newRow("marker") << "<optimised out>" << "";
    QTest::newRow("plain") << "3.5" << "3.5";
}

void TestVariableDialogs::editableValue()
{
    QFETCH(QString, shown);
    QFETCH(QString, editable);
    EditValueDialog dialog;
    dialog.setValue(shown);
    QLineEdit *field = dialog.findChild<QLineEdit *>(QStringLiteral("newValue"));
    QCOMPARE(field->text(), editable);
    // The whole text is selected, so the first key typed replaces the old value.
    QCOMPARE(field->selectedText(), editable);
}

// The focus column is 0 for the group and 1 for a single process. The sent column is written as
// describeLast() words a command: name, processes, then the arguments with the value ahead of the
// variable.
void TestVariableDialogs::assignment_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sent");
    // The placeholders are numbered by the order of the arguments to arg(), expression first,
    // although the value is printed first. The two-argument arg() fills both in one pass, so a
    // percent sign in a value would not be taken for a placeholder.
    const QString group = QStringLiteral("set variable debugger 0-3 yes: value=%2; variable=%1");
    const QString one = QStringLiteral("set variable debugger 2 yes: value=%2; variable=%1");
    QTest::newRow("group") << 0 << "a.b" << "7" << group.arg("a.b", "7");
    QTest::newRow("group, trailing backslash spaced") << 0 << "s" << "c:\\" << group.arg("s", "c:\\ ");
    // A language tag is taken off when a dollar sign follows it, so [C]$rax is sent as $rax. The
    // next two rows show the same for the C++ and Fortran tags.
    QTest::newRow("group, C register") << 0 << "[C]$rax" << "1" << group.arg("$rax", "1");
    QTest::newRow("process, C++ register") << 1 << "[C++]$pc" << "0x10" << one.arg("$pc", "0x10");
    QTest::newRow("process, Fortran variable") << 1 << "[Fortran]$x" << "2" << one.arg("$x", "2");
    // Without the dollar sign the tag belongs to the expression and is sent unchanged.
    QTest::newRow("process, tag without dollar") << 1 << "[C]count" << "3" << one.arg("[C]count", "3");
}

void TestVariableDialogs::assignment()
{
    QFETCH(int, focus);
    QFETCH(QString, expression);
    QFETCH(QString, value);
    QFETCH(QString, sent);
    ModelSession session(4, true);
    // The current process and the focus are set before the dialog is built, because the spin box
    // is checked straight after construction. Process 2 is neither the first nor the last of the
    // four, so a wrong default would show in the sent command.
    VProcessGroup::current()->setCurrentProcessByIndex(2);
    Morphable::setFocusMode(focus);
    EditValueDialog dialog;
    auto *spin = dialog.findChild<ProcessSpinBox *>(QStringLiteral("processSpinBox"));
    // With group focus the dialog starts on all processes, which the group rows see as 0-3;
    // otherwise it starts on the current process.
    QCOMPARE(spin->isAll(), focus == Morphable::GroupFocus);
    if (focus != Morphable::GroupFocus)
        QCOMPARE(spin->value(), 2);
    dialog.setExpression(expression);
    dialog.setValue(value);
    dialog.okClicked();
    // Both are checked because they say different things: result() tells that the dialog was
    // closed with OK, applied() that the value was sent. refusedPauseSendsNothing() has the first
    // without the second.
    QVERIFY(dialog.applied());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(session.describeLast(), sent);
}

// Tries the two ways in which OK has nothing to send: first an expression with an empty value, as
// "<error>" is cut to nothing, then a value with no expression.
void TestVariableDialogs::okWithoutValueKeepsTheDialogOpen()
{
    ModelSession session(2, true);
    EditValueDialog dialog;
    // The dialog has to be shown first, since isVisible() at the end would be false for a dialog
    // that was never opened, whatever OK did.
    dialog.show();
    dialog.setExpression(QStringLiteral("x"));
    dialog.setValue(QStringLiteral("<error>"));
    dialog.okClicked();
    dialog.setExpression(QString());
    dialog.setValue(QStringLiteral("5"));
    dialog.okClicked();
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.applied());
    QVERIFY(!session.sentNames().contains(QStringLiteral("set variable")));
}

void TestVariableDialogs::refusedPauseSendsNothing()
{
    ModelSession session(2, true);
    // OK on running processes raises a question first, which the test answers with Cancel.
    VProcess::setProcessesRunning(VProcess::allProcesses(), true);
    EditValueDialog dialog;
    dialog.setExpression(QStringLiteral("x"));
    dialog.setValue(QStringLiteral("5"));
    bool asked = false;
    // The answer is arranged before okClicked(), because a modal box holds that call until
    // somebody presses a button. The flag proves that the box did come up; without it the test
    // could pass with no question asked.
    whenModal<ParallelMessageBox>([&asked](ParallelMessageBox *box) {
        asked = true;
        pressButton(box, QMessageBox::Cancel);
    });
    dialog.okClicked();
    QVERIFY(asked);
    // Cancel in the box still closes the dialog as accepted, so a caller has to ask applied() to
    // learn whether the value went out.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.applied());
    QVERIFY(!session.sentNames().contains(QStringLiteral("set variable")));
    QVERIFY(!session.sentNames().contains(QStringLiteral("pause")));
}

void TestVariableDialogs::singleProcessSessionHidesTheGroups()
{
    ModelSession session(1, true);
    // Both settings must be in place before the dialog is constructed, and init() puts the
    // multi-process ones back for the next test.
    Morphable::setMultiProcess(false);
    Morphable::setFocusMode(Morphable::ProcessFocus);
    EditValueDialog dialog;
    // A child of a hidden dialog is never visible, so without show() the next check would pass
    // even if the group box had not been hidden.
    dialog.show();
    QVERIFY(!dialog.findChild<QGroupBox *>(QStringLiteral("groupBox"))->isVisible());
    // The combo box is hidden with its group but still holds "All", and the command below goes to
    // process 0, the only one of the session.
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("processGroupsComboBox"))->currentText(),
             QStringLiteral("All"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("processLabel"))->text(), QStringLiteral("&Process:"));
    dialog.setExpression(QStringLiteral("n"));
    dialog.setValue(QStringLiteral("1"));
    dialog.okClicked();
    QCOMPARE(session.describeLast(), QStringLiteral("set variable debugger 0 yes: value=1; variable=n"));
}

// In declaration style the name goes before the first parenthesis and a blank in front of that is
// absorbed: "real (10)" with x gives "real x(10)". A type without a parenthesis gets the name at
// its end.
void TestVariableDialogs::declarations_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("declaration");
    QTest::newRow("scalar") << "integer" << "n" << "integer n";
    QTest::newRow("array with blank") << "real (10)" << "x" << "real x(10)";
    QTest::newRow("array without blank") << "real(2,3)" << "a" << "real a(2,3)";
    // What the parenthesis means plays no part: a length is treated like array bounds, and the
    // name goes in front of it.
    QTest::newRow("parenthesis inside") << "character(len=4)" << "c" << "character c(len=4)";
}

void TestVariableDialogs::declarations()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, declaration);
    EditTypeDialog dialog;
    // Declaration style is off in a new dialog, and the type then comes back unchanged, so this
    // must run before the style is switched on.
    QCOMPARE(dialog.declarationFor(type, name), type);
    dialog.setDeclarationStyle(true);
    QCOMPARE(dialog.declarationFor(type, name), declaration);
    // The name comes out as a whole word only, the blanks around it stay.
    const QString back = dialog.typeFromDeclaration(declaration, name);
    // Blanks are left out of the comparison because the way back keeps them: taking a out of "real
    // a(2,3)" leaves "real (2,3)", while the type was "real(2,3)".
    QCOMPARE(QString(back).remove(QLatin1Char(' ')), QString(type).remove(QLatin1Char(' ')));
    QCOMPARE(dialog.typeFromDeclaration(QStringLiteral("integer nn"), QStringLiteral("n")), QStringLiteral("integer nn"));
}

void TestVariableDialogs::typeOverride()
{
    EditTypeDialog dialog;
    auto *reset = dialog.findChild<QPushButton *>(QStringLiteral("resetPushButton"));
    dialog.setDeclarationStyle(true);
    dialog.setVariableText(QStringLiteral("n"));
    // An empty new type means that there is no override. With the original type still unknown
    // there is nothing to show either, so the field stays empty.
    dialog.setNewType(QString());
    QVERIFY(part<QLineEdit>(dialog, "newTypeLineEdit")->text().isEmpty());
    QVERIFY(!reset->isEnabled());
    dialog.setOriginalType(QStringLiteral("integer"));
    QCOMPARE(part<QLineEdit>(dialog, "newTypeLineEdit")->text(), QStringLiteral("integer n"));
    QCOMPARE(part<QLabel>(dialog, "oldTypeTextLabel")->text(), QStringLiteral("integer n"));
    QVERIFY(reset->isEnabled());
    // The field shows "integer n", yet newType() is empty: text equal to the original declaration
    // counts as no override.
    QCOMPARE(dialog.newType(), QString());
    part<QLineEdit>(dialog, "newTypeLineEdit")->setText(QStringLiteral("real n"));
    // Only the name is taken out of "real n", so the blank before it remains in the type.
    QCOMPARE(dialog.newType(), QStringLiteral("real "));
    // The language is moved off 0 so that the click on reset is seen to bring back both the type
    // and the language.
    part<QComboBox>(dialog, "languageComboBox")->setCurrentIndex(2);
    QTest::mouseClick(reset, Qt::LeftButton);
    QCOMPARE(part<QLineEdit>(dialog, "newTypeLineEdit")->text(), QStringLiteral("integer n"));
    QCOMPARE(dialog.language(), 0);
    QCOMPARE(dialog.newType(), QString());
}

void TestVariableDialogs::plainTypeOverride()
{
    EditTypeDialog dialog;
    dialog.setVariableText(QStringLiteral("p"));
    dialog.setOriginalType(QStringLiteral("int *"));
    dialog.setNewType(QStringLiteral("long *"));
    QCOMPARE(dialog.newType(), QStringLiteral("long *"));
    QVERIFY(!part<QPushButton>(dialog, "resetPushButton")->isEnabled());
    // Typing the original type by hand ends the override just as a reset does, and newType() is
    // empty again.
    part<QLineEdit>(dialog, "newTypeLineEdit")->setText(QStringLiteral("int *"));
    QCOMPARE(dialog.newType(), QString());
    QVERIFY(part<QPushButton>(dialog, "resetPushButton")->isEnabled());
}

void TestVariableDialogs::languages()
{
    EditTypeDialog dialog;
    QCOMPARE(part<QComboBox>(dialog, "languageComboBox")->count(), 4);
    QCOMPARE(part<QComboBox>(dialog, "languageComboBox")->itemData(3).toInt(), 3);
    dialog.setLanguage(3);
    QCOMPARE(dialog.language(), 3);
    // The combo box has four entries, so 4 is past the last index; it still has to select Fortran.
    // The number given to setLanguage() is therefore not simply an index.
    dialog.setLanguage(4);
    QCOMPARE(part<QComboBox>(dialog, "languageComboBox")->currentText(), QStringLiteral("Fortran"));
    QVERIFY(!part<QPushButton>(dialog, "resetPushButton")->isEnabled());
    // Disabling explains itself in a tool tip, and enabling has to clear that again, or the
    // explanation would stay on a working field.
    dialog.setLanguageEnabled(false);
    QVERIFY(!part<QComboBox>(dialog, "languageComboBox")->isEnabled());
    QCOMPARE(part<QLabel>(dialog, "textLabel1_2")->toolTip(), QStringLiteral("The language can only be set for top-level items in a view"));
    dialog.setLanguageEnabled(true);
    QVERIFY(part<QLabel>(dialog, "textLabel1_2")->isEnabled());
    QVERIFY(part<QComboBox>(dialog, "languageComboBox")->toolTip().isEmpty());
}

void TestVariableDialogs::originalTypeArrivesWhileOpen()
{
    ModelSession session(1, true);
    // The answer is registered before the request, so that it is ready when the command goes out.
    session.far->answer(QStringLiteral("get type"), QStringLiteral("whatis-integer.xml"));
    // The dialog lives on the heap so that the test can destroy it while a request is still open.
    auto dialog = std::make_unique<EditTypeDialog>();
    dialog->setVariableText(QStringLiteral("n"));
    dialog->requestOriginalType(VProcess::fromRank(0), QStringLiteral("n"));
    QCOMPARE(ModelSession::describe(session.lastSent().text), QStringLiteral("get type debugger 0 yes: var=n"));
    // The command is sent at once but its answer comes through the event loop, so this check
    // retries until the label changes or the time runs out.
    QTRY_COMPARE(part<QLabel>(*dialog, "oldTypeTextLabel")->text(), QStringLiteral("integer"));
    QCOMPARE(part<QLineEdit>(*dialog, "newTypeLineEdit")->text(), QStringLiteral("integer"));

    // An answer after the dialog has gone is dropped.
    dialog->requestOriginalType(VProcess::fromRank(0), QStringLiteral("n"));
    dialog.reset();
    ModelSession::settle();
}

void TestVariableDialogs::helpPages()
{
    EditValueDialog value;
    QSignalSpy valueHelp(&value, &EditValueDialog::launchAssistant);
    value.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Help)->click();
    // QList::value() gives an empty default when the signal was not emitted, so a missing signal
    // fails the comparison instead of reading past the end of the list.
    QCOMPARE(valueHelp.value(0).value(0).toString(),
             QStringLiteral("kyr/variables_and_data/change_data_values.html#change-data-values"));
    EditTypeDialog type;
    QSignalSpy typeHelp(&type, &EditTypeDialog::launchAssistant);
    part<QDialogButtonBox>(type, "buttonBox")->button(QDialogButtonBox::Help)->click();
    QCOMPARE(typeHelp.value(0).value(0).toString(),
             QStringLiteral("kyr/variables_and_data/viewing_array_data.html#view-array-data"));
}

CORVETH_TEST_MAIN(TestVariableDialogs)
#include "tst_variabledialogs.moc"
