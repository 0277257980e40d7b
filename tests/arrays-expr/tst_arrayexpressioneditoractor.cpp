// The array expression checker over the scripted launch side: a typed
// opening bracket asks the current process for the array's definition and
// the answer writes subscripts and rows (C and Fortran), the time-out
// gives empty bounds once and cancels, a late answer or one of another
// kind changes nothing, a running process is not asked, the dimension
// timer coalesces edits, rows of distributed dimensions share the
// processes, hidden rows keep their ranges, and a definition of more than
// 30 dimensions is read only as far as its 30 slots.

#include "modelsession.h"

#include "debugger/gui/arrays/arrayexpressioneditor.h"
#include "debugger/gui/arrays/arrayexpressioneditoractor.h"
#include "debugger/gui/arrays/dimensionwidget.h"
#include "debugger/gui/arrays/fillmdabounds.h"
#include "protocol/replies/arraydefinition.h"
#include "testmain.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Types the text one character at a time, as a user would.
void typeExpression(ArrayExpressionEditor &editor, const QString &text)
{
    // The starting text is read once and each call passes it plus a longer prefix, so the editor
    // receives whole texts and not appended characters. Typing "arr[" into an empty editor makes
    // four calls: "a", "ar", "arr" and "arr[". Text the checker writes in between would be
    // replaced by the next prefix.
    const QString start = editor.expression();
    for (int n = 1; n <= text.size(); ++n)
        editor.setExpression(start + text.left(n));
}

// An "array definition" reply to the command, with "lb:ub[:d]" per dimension.
QString definitionReplyTo(const SentText &command, const QString &type, const QStringList &dimensions,
                          int count = -1, bool valid = true)
{
    QString body;
    for (const QString &dimension : dimensions) {
        // An entry may have two parts, because value() gives an empty string past the end of the
        // list. "0:*:d" becomes lb 0, ub * and the distributed attribute, while "0:9" has no third
        // part and gets no attribute.
        const QStringList parts = dimension.split(QLatin1Char(':'));
        body += QStringLiteral("<dimension lb=\"%1\" ub=\"%2\"%3/>")
                    .arg(parts.value(0), parts.value(1),
                         parts.value(2) == QLatin1String("d") ? QStringLiteral(" distributed=\"yes\"") : QString());
    }
    // The uid is copied from the command, which ties the reply to its request. A count of -1
    // writes the number of entries; a count from 0 up is written as given, so it can disagree with
    // the elements that follow, such as 1000 with 40 elements.
    return QStringLiteral("<response name=\"array definition\" command=\"get array definition\" uid=\"%1\" "
                          "nodes=\"%2\" dimensions=\"%3\" depth=\"0\" base_type=\"int\" array_type=\"%4\" "
                          "valid=\"%5\"><dimensions>%6</dimensions></response>")
        .arg(command.uid)
        .arg(command.nodes.isEmpty() ? QStringLiteral("0") : command.nodes)
        .arg(count >= 0 ? count : dimensions.size())
        .arg(type)
        .arg(valid ? 1 : 0)
        .arg(body);
}

// Filters the log of sent commands by name and keeps their order, so a test can count definition
// requests without being disturbed by other commands, such as a cancel. The entries are copied and
// stay usable when the log grows.
QList<SentText> definitionRequests(const ModelSession &session)
{
    QList<SentText> found;
    for (const SentText &entry : session.far->sent) {
        if (entry.name == QLatin1String("get array definition"))
            found << entry;
    }
    return found;
}

// "name:from..to:display", "*" marking distributed rows, "(hidden)" hidden ones.
QString describeRows(const ArrayExpressionEditor &editor)
{
    QStringList rows;
    // Hidden rows are listed too, so an expected string also checks rows that have left the view.
    // Display 1 is written as Columns and any other value as Rows.
    for (const DimensionWidget *d : editor.dimensionWidgets()) {
        rows << QStringLiteral("%1%2:%3..%4:%5%6")
                    .arg(d->isDistributed() ? QStringLiteral("*") : QString(), d->name())
                    .arg(d->from())
                    .arg(d->to())
                    .arg(d->display() == 1 ? QStringLiteral("Columns") : QStringLiteral("Rows"))
                    .arg(d->isShown() ? QString() : QStringLiteral("(hidden)"));
    }
    return rows.join(QLatin1Char(' '));
}

// A session of `processes` paused processes with the group of all of
// them current, and an editor whose checker waits only briefly.
struct CheckerWorld
{
    explicit CheckerWorld(int processes, int language = 1) : session(processes, true)
    {
        // The setting is static, so it belongs to the program and not to this one world; the
        // session and the editor already exist when it is made. The tests pass 1 for C texts and 3
        // for Fortran ones.
        VProcess::setLanguage(language);
        checker = editor.actor();
        // The short interval lets the rows follow an edit quickly. The long time-out keeps a
        // request from expiring before the scripted answer is played; the time-out test lowers it
        // for itself.
        checker->setDimensionTimerInterval(10);
        checker->setDefinitionTimeout(60000);
    }

    // Members are destroyed in reverse order, so the editor goes before the session it sends its
    // commands through. Swapping the two would leave the editor alive without a session. The
    // checker pointer is obtained from the editor and is not deleted here.
    ModelSession session;
    ArrayExpressionEditor editor;
    ArrayExpressionEditorActor *checker = nullptr;
};

} // namespace

// The tests work from both ends: an edit puts a command in the sent log, playText feeds back a
// reply with that command's uid, and a signal spy or a polling check waits for the effect. Each
// test builds its own CheckerWorld, so rows and requests do not carry over.
class TestArrayExpressionEditorActor : public QObject
{
    Q_OBJECT

private slots:
    void typedBracketFillsTheRows_data();
    void typedBracketFillsTheRows();
    void bracketNotAtTheEndOnlyRestartsTheTimer();
    void timeOutGivesEmptyBoundsOnceAndCancels();
    void answerBeforeTheTimeOutEndsTheRequest();
    void unexpectedAnswerEndsBusy();
    void runningProcessIsNotAsked();
    void timerCoalescesEdits();
    void distributedRowsShareTheProcesses();
    void hiddenRowsKeepTheirRanges();
    void repeatedAndDistributedPlaceholders();
    void restoringAnIncompleteRequestAsks();
    void moreThanThirtyDimensionsAreClamped();
};

// The text and rows columns hold what the editor shows after the reply. Qt Test matches values to
// columns by position and type, so the values of a row have to follow the order of the addColumn
// calls.
void TestArrayExpressionEditorActor::typedBracketFillsTheRows_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("dimensions");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("columnMajor");
    // Two dimensions give two subscripts, named i and j. The last local dimension is displayed as
    // Columns and the one before it as Rows, a pattern the next two data rows share.
    QTest::newRow("C") << 1 << "arr[" << "C" << QStringList{"0:9", "0:4"} << "arr[$i][$j]"
                       << "i:0..9:Rows j:0..4:Columns" << false;
    QTest::newRow("Fortran") << 3 << "arr(" << "Fortran" << QStringList{"1:10", "1:20"} << "arr($i, $j)"
                             << "i:1..10:Rows j:1..20:Columns" << true;
    // An unbounded distributed dimension takes the job's 4 processes; the
    // local one past it keeps its place in the text.
    QTest::newRow("distributed first") << 1 << "grid[" << "C" << QStringList{"0:*:d", "0:2"} << "grid[$i]"
                                       << "*p:0..3:Rows i:0..2:Columns" << false;
    // No usable definition: the text comes back as typed.
    QTest::newRow("invalid") << 1 << "arr[" << "C" << QStringList{} << "arr[" << "" << false;
}

void TestArrayExpressionEditorActor::typedBracketFillsTheRows()
{
    QFETCH(int, language);
    QFETCH(QString, typed);
    QFETCH(QString, type);
    QFETCH(QStringList, dimensions);
    QFETCH(QString, text);
    QFETCH(QString, rows);
    QFETCH(bool, columnMajor);
    CheckerWorld world(4, language);
    QSignalSpy filled(world.checker, &ArrayExpressionEditorActor::boundsChanged);
    typeExpression(world.editor, typed);

    // One request, for the text before the bracket; the editor waits.
    const QList<SentText> requests = definitionRequests(world.session);
    QCOMPARE(requests.size(), 1);
    // The var parameter is read back out of the command text. Dropping the last character turns
    // both "arr[" and "arr(" into "arr", so one comparison serves both languages.
    QCOMPARE(ScriptedLSystem2Impl::parametersOf(requests.first().text).value(QStringLiteral("var")), typed.chopped(1));
    QVERIFY(!world.editor.isEnabled());
    QVERIFY(world.checker->isBusy());
    QCOMPARE(world.editor.expression(), typed);

    world.session.far->playText(definitionReplyTo(requests.first(), type, dimensions));
    // wait() notices emissions made while it runs, so this passes when the reply is handled from
    // the event loop and not inside playText. The spy was connected before typing, so an early
    // emission would still upset the count below.
    QVERIFY(filled.wait(5000));
    QCOMPARE(filled.count(), 1);
    QCOMPARE(world.editor.expression(), text);
    QCOMPARE(describeRows(world.editor), rows);
    QVERIFY(world.editor.isEnabled());
    QVERIFY(!world.checker->isBusy());
    QVERIFY(!world.checker->isAutoFillPending());
    QCOMPARE(world.checker->isColumnMajor(), columnMajor);
    QCOMPARE(world.editor.arrayExpression().zColumnMajor(), columnMajor);
    // An empty rows column marks the data row without a usable definition: the request built from
    // the editor is then invalid and the row list stays hidden.
    QCOMPARE(world.editor.arrayExpression().isValid(), !rows.isEmpty());
    QCOMPARE(world.editor.listWidget()->isHidden(), rows.isEmpty());
}

void TestArrayExpressionEditorActor::bracketNotAtTheEndOnlyRestartsTheTimer()
{
    CheckerWorld world(1);
    // With this interval the timer does not fire while events are processed further down.
    world.checker->setDimensionTimerInterval(60000);
    typeExpression(world.editor, QStringLiteral("a[1]+b["));
    // The first bracket is the one after "a", typed at the end: that asked.
    QCOMPARE(definitionRequests(world.session).size(), 1);
    world.checker->cancel();
    ModelSession::settle();
    QTRY_VERIFY(!world.checker->isBusy());
    // Counted after the cancel has settled, so commands sent by the cancel are not taken for a
    // reaction to the next edit. The comparison covers the whole log, not just definition
    // requests.
    const int before = world.session.far->sent.size();
    // This text ends in a bracket too, but its first opening bracket is the second of its twelve
    // characters, so nothing is asked.
    world.editor.setExpression(QStringLiteral("a[1]+b[2]+c["));
    QCOMPARE(world.session.far->sent.size(), before);
    QVERIFY(world.checker->dimensionTimer().isActive());
}

void TestArrayExpressionEditorActor::timeOutGivesEmptyBoundsOnceAndCancels()
{
    CheckerWorld world(2);
    // Lowered before typing, so that it is in force when the bracket creates the request.
    world.checker->setDefinitionTimeout(30);
    QSignalSpy filled(world.checker, &ArrayExpressionEditorActor::boundsChanged);
    typeExpression(world.editor, QStringLiteral("arr["));
    // value(0) gives a default-constructed entry when nothing was sent, where first() would
    // assert. The uid is kept for the late answer below.
    const SentText request = definitionRequests(world.session).value(0);
    QVERIFY(request.uid >= 0);
    // boundsChanged is emitted for a time-out as well, so the signal alone does not mean that
    // bounds were found.
    QVERIFY(filled.wait(5000));
    // The text as typed, the request cancelled, the editor free again.
    QCOMPARE(world.editor.expression(), QStringLiteral("arr["));
    QVERIFY(world.session.sentNames().contains(QStringLiteral("cancel")));
    QVERIFY(world.editor.isEnabled());
    QVERIFY(!world.checker->hasRunningActions(true));

    // A late answer changes nothing.
    world.session.far->playText(definitionReplyTo(request, QStringLiteral("C"), {"0:9"}));
    // Gives the late reply its chance to be handled. Without this step the checks below would hold
    // simply because nothing had been processed yet.
    ModelSession::settle();
    QCOMPARE(filled.count(), 1);
    QCOMPARE(world.editor.expression(), QStringLiteral("arr["));
    QVERIFY(world.editor.dimensionWidgets().isEmpty());
}

void TestArrayExpressionEditorActor::answerBeforeTheTimeOutEndsTheRequest()
{
    CheckerWorld world(1);
    QSignalSpy filled(world.checker, &ArrayExpressionEditorActor::boundsChanged);
    typeExpression(world.editor, QStringLiteral("v["));
    QCOMPARE(world.checker->actions().size(), 1);
    // A QPointer turns null when its object is deleted, which lets the end of the test observe the
    // action's removal without touching freed memory.
    QPointer<ActorAction> request = world.checker->actions().first();
    auto *fill = qobject_cast<FillMDABounds *>(request.data());
    QVERIFY(fill);
    QCOMPARE(fill->boundsExpression(), QStringLiteral("v"));
    QVERIFY(fill->isWaiting());
    QCOMPARE(fill->timeoutInterval(), world.checker->definitionTimeout());
    world.session.far->playText(definitionReplyTo(definitionRequests(world.session).value(0), QStringLiteral("STL Vector"),
                                                  {"0:6"}));
    QVERIFY(filled.wait(5000));
    QCOMPARE(world.editor.expression(), QStringLiteral("v[$i]"));
    // The answered action has gone with its timer: no time-out can follow.
    QTRY_VERIFY(request.isNull());
    QVERIFY(world.checker->actions().isEmpty());
}

void TestArrayExpressionEditorActor::unexpectedAnswerEndsBusy()
{
    CheckerWorld world(1);
    QSignalSpy filled(world.checker, &ArrayExpressionEditorActor::boundsChanged);
    typeExpression(world.editor, QStringLiteral("arr["));
    const SentText request = definitionRequests(world.session).value(0);
    // The expected warning has to be registered before it is printed, and Qt Test fails the test
    // if it does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^FillMDABounds::execute : unrecognised response ")));
    // The uid is that of the definition request but the reply is a whatis, so it reaches the
    // waiting action and is turned down there for its kind.
    world.session.far->playText(
        QStringLiteral("<response name=\"whatis\" command=\"get type\" uid=\"%1\" nodes=\"0\"><parameter name=\"type\" "
                       "type=\"QString\">int</parameter></response>")
            .arg(request.uid));
    // This path emits no boundsChanged, so the end of the wait is found by polling the busy state.
    QTRY_VERIFY(!world.checker->isBusy());
    QVERIFY(world.editor.isEnabled());
    QVERIFY(!world.checker->isAutoFillPending());
    QCOMPARE(filled.count(), 0);
    QCOMPARE(world.editor.expression(), QStringLiteral("arr["));
}

void TestArrayExpressionEditorActor::runningProcessIsNotAsked()
{
    CheckerWorld world(2);
    VProcess::setProcessesRunning(VProcess::allProcesses(), true);
    QSignalSpy filled(world.checker, &ArrayExpressionEditorActor::boundsChanged);
    typeExpression(world.editor, QStringLiteral("arr["));
    // These checks run without a turn of the event loop, so the refusal has to be complete when
    // setExpression returns.
    QVERIFY(definitionRequests(world.session).isEmpty());
    QVERIFY(!world.checker->isBusy());
    QVERIFY(world.editor.isEnabled());
    QVERIFY(!world.checker->isAutoFillPending());
    QCOMPARE(filled.count(), 0);
    QCOMPARE(world.editor.expression(), QStringLiteral("arr["));
    // The running state is held by the program's processes and not by this world, so it is put
    // back for the tests that follow.
    VProcess::setProcessesRunning(VProcess::allProcesses(), false);
}

void TestArrayExpressionEditorActor::timerCoalescesEdits()
{
    CheckerWorld world(1);
    world.checker->setDimensionTimerInterval(50);
    QSignalSpy examples(world.checker, &ArrayExpressionEditorActor::dimensionExampleAvailable);
    world.editor.setExpression(QStringLiteral("b[$i]"));
    // No events are processed between the three edits, so the timer cannot fire on this half-typed
    // text and the rows are built from the last one.
    world.editor.setExpression(QStringLiteral("b[$i][$j"));
    world.editor.setExpression(QStringLiteral("b[$i][$j]"));
    QCOMPARE(examples.count(), 0);
    QVERIFY(examples.wait(5000));
    QCOMPARE(examples.count(), 1);
    QCOMPARE(examples.at(0).at(0).toString(), QStringLiteral("$i, $j"));
    // New C rows range from 0 to 0. The example numbers 1 and 2 lie past that upper bound, so both
    // give way to the lower bound 0.
    QCOMPARE(examples.at(0).at(1).toString(), QStringLiteral("0, 0"));
    QCOMPARE(describeRows(world.editor), QStringLiteral("i:0..0:Rows j:0..0:Columns"));
    QVERIFY(!world.checker->dimensionTimer().isActive());
    // Building the request while the timer runs updates the rows first.
    world.checker->setDimensionTimerInterval(60000);
    world.editor.setExpression(QStringLiteral("b[$i][$j][$k]"));
    // No wait is needed: asking for the request brings the rows up to date on the spot, which
    // emits the second example signal.
    QCOMPARE(world.editor.arrayExpression().replacees(), (QStringList{"i", "j", "k"}));
    QCOMPARE(examples.count(), 2);
}

void TestArrayExpressionEditorActor::distributedRowsShareTheProcesses()
{
    {
        CheckerWorld world(8);
        world.editor.setDistributedDimensionCount(2);
        world.checker->setExpression(QString());
        // The first distributed row takes the 8 processes as 0..7, which leaves a single one,
        // 0..0, for the second. Without a local row the last distributed one is Columns; once i
        // exists below, i takes that place and q becomes Rows.
        QCOMPARE(describeRows(world.editor), QStringLiteral("*p:0..7:Rows *q:0..0:Columns"));
        world.checker->setExpression(QStringLiteral("a[$i]"));
        QCOMPARE(describeRows(world.editor), QStringLiteral("*p:0..7:Rows *q:0..0:Rows i:0..0:Columns"));
        const ArrayExpression request = world.editor.arrayExpression();
        QCOMPARE(request.distributedDimensionCount(), 2);
        QCOMPARE(request.replacees(), (QStringList{"p", "q", "i"}));
        QVERIFY(world.checker->hasDistributedDimensions());
    }

    // Fortran layout puts them last (one session at a time: the model's
    // processes are the program's own).
    CheckerWorld fortran(8, 3);
    fortran.editor.setDistributedDimensionCount(1);
    fortran.checker->setExpression(QStringLiteral("a($i)"));
    // Fortran rows start at 1, hence 1..1. The local row stays Columns although it now comes
    // first, and the distributed dimension has index 1 in the request.
    QCOMPARE(describeRows(fortran.editor), QStringLiteral("i:1..1:Columns *p:0..7:Rows"));
    QVERIFY(fortran.editor.arrayExpression().isDistributedDimension(1));
}

void TestArrayExpressionEditorActor::hiddenRowsKeepTheirRanges()
{
    CheckerWorld world(1);
    world.checker->setExpression(QStringLiteral("a[$i][$j]"));
    world.editor.dimensionWidget(1)->setRange(2, 5);
    // Dropping "$j" hides its row instead of deleting it, so 2..5 survives until the placeholder
    // returns. Meanwhile the request leaves the hidden row out.
    world.checker->setExpression(QStringLiteral("a[$i]"));
    QCOMPARE(describeRows(world.editor), QStringLiteral("i:0..0:Rows j:2..5:Columns(hidden)"));
    QCOMPARE(world.editor.arrayExpression().replacees(), QStringList{"i"});
    world.checker->setExpression(QStringLiteral("a[$i][$j]"));
    QCOMPARE(describeRows(world.editor), QStringLiteral("i:0..0:Rows j:2..5:Columns"));
    QCOMPARE(world.checker->knownDimensions().size(), 2);
    QCOMPARE(world.editor.arrayExpression().zMaxs(), (QVector<qint64>{0, 5}));
}

void TestArrayExpressionEditorActor::repeatedAndDistributedPlaceholders()
{
    CheckerWorld world(4);
    QSignalSpy examples(world.checker, &ArrayExpressionEditorActor::dimensionExampleAvailable);
    world.checker->setExpression(QStringLiteral("a[$i][$i]"));
    QCOMPARE(world.editor.dimensionWidgets().size(), 1);
    // The example names a placeholder once per occurrence, while the editor keeps one row per
    // name.
    QCOMPARE(examples.last().at(0).toString(), QStringLiteral("$i, $i"));

    // "$p" names the distributed dimension, not a local one.
    world.editor.setDistributedDimensionCount(1);
    world.checker->setExpression(QStringLiteral("a[$p][$i]"));
    QCOMPARE(describeRows(world.editor), QStringLiteral("*p:0..3:Rows i:0..0:Columns"));
}

void TestArrayExpressionEditorActor::restoringAnIncompleteRequestAsks()
{
    CheckerWorld world(1);
    QSignalSpy filled(world.checker, &ArrayExpressionEditorActor::boundsChanged);
    // The restored request has a text but no dimensions, so it is completed like a typed bracket:
    // the whole text is sent as var and the answer adds the subscripts.
    world.editor.setArrayExpression(ArrayExpression(QStringLiteral("matrix")));
    const QList<SentText> requests = definitionRequests(world.session);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(ScriptedLSystem2Impl::parametersOf(requests.first().text).value(QStringLiteral("var")),
             QStringLiteral("matrix"));
    world.session.far->playText(definitionReplyTo(requests.first(), QStringLiteral("C Pointer"), {"0:3", "0:3"}));
    QVERIFY(filled.wait(5000));
    QCOMPARE(world.editor.expression(), QStringLiteral("matrix[$i][$j]"));
    QCOMPARE(describeRows(world.editor), QStringLiteral("i:0..3:Rows j:0..3:Columns"));
}

void TestArrayExpressionEditorActor::moreThanThirtyDimensionsAreClamped()
{
    CheckerWorld world(1);
    QSignalSpy filled(world.checker, &ArrayExpressionEditorActor::boundsChanged);
    typeExpression(world.editor, QStringLiteral("big["));
    QStringList dimensions;
    for (int k = 0; k < 40; ++k)
        dimensions << QStringLiteral("0:%1").arg(k);
    // Both the 40 elements and the stated count of 1000 exceed the slots, so neither may be used
    // as a loop limit by itself.
    world.session.far->playText(
        definitionReplyTo(definitionRequests(world.session).value(0), QStringLiteral("C"), dimensions, 1000));
    QVERIFY(filled.wait(5000));
    const ArrayExpression request = world.editor.arrayExpression();
    QCOMPARE(request.dimensionCount(), ArrayDefinition::MaxDimensions);
    // Dimension k has upper bound k, so the last maximum tells which slot was read last: 29. Its
    // name is dim29 because the single letters end at index 25.
    QCOMPARE(request.zMaxs().last(), qint64(ArrayDefinition::MaxDimensions - 1));
    QCOMPARE(request.replacees().last(), QStringLiteral("dim29"));
    QVERIFY(world.editor.expression().endsWith(QLatin1String("[$dim29]")));
}

CORVETH_TEST_MAIN(TestArrayExpressionEditorActor)
#include "tst_arrayexpressioneditoractor.moc"
