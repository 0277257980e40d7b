// Breakpoint, tracepoint, condition and watchpoint replies: read through
// the reply factory, the answers of several processes merged, written back
// and read again.

#include "debugfixtures.h"
#include "protocol/replies/breakpointaddedresponse.h"
#include "protocol/replies/conditionaddedresponse.h"
#include "protocol/replies/tracepointaddedresponse.h"
#include "protocol/replies/watchaddedresponse.h"
#include "testmain.h"

#include <QDomDocument>
#include <QTest>

using namespace DebugFixtures;

namespace BreakpointRepliesTest {

// Reads breakpoint, tracepoint, condition and watchpoint replies from recorded files or from XML
// put together here, then merges them or writes them out and reads them again. One helper makes a
// single parameter, a second wraps parameters into a response, and a third looks up a parameter in
// written text. A message that lacks required fields still yields an object, but an empty one, so
// the slots check isEmpty() as well as the pointer. Each slot builds its own replies and leaves
// nothing behind for the next.
typedef QExplicitlySharedDataPointer<BreakpointAddedResponse> BreakpointPtr;

// The process is fixed at node 0, and the name can be changed to build a message meant for another
// class.
QString breakpointText(const QString &parameters, const char *name = "breakpoint added")
{
    // Both texts go into one arg() call, which replaces them in a single pass, so a percent sign
    // inside the parameters is not taken for a placeholder.
    return QStringLiteral("<response name=\"%1\" nodes=\"0\">%2</response>").arg(QLatin1String(name), parameters);
}

// The value is inserted as it stands, without escaping, so it has to be valid XML text already.
QString parameter(const char *name, const char *type, const char *value)
{
    return QStringLiteral("<parameter name=\"%1\" type=\"%2\">%3</parameter>")
        .arg(QLatin1String(name), QLatin1String(type), QLatin1String(value));
}

// The text of the written parameter `name`, null when it was not written.
QString writtenParameter(const QString &text, const QString &name)
{
    QDomDocument document;
    // Returns a marker instead of null, since null would read as a parameter that was not written
    // and could let a check pass on broken XML.
    if (!document.setContent(text))
        return QStringLiteral("<not well formed>");
    for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("parameter")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("parameter"))) {
        // A parameter that is present but empty must not come back as null, so a null text is
        // turned into an empty string that is not null.
        if (e.attribute(QStringLiteral("name")) == name)
            return e.text().isNull() ? QString(QLatin1String("")) : e.text();
    }
    return QString();
}

} // namespace BreakpointRepliesTest

using namespace BreakpointRepliesTest;

class TestBreakpointReplies : public QObject
{
    Q_OBJECT

private slots:
    void readBreakpoint();
    // Supplies the rows for invalidBreakpoints(), which Qt Test runs once per row.
    void invalidBreakpoints_data();
    void invalidBreakpoints();
    void replyNameMustMatch();
    void mergeBreakpoints();
    void mergeRefused();
    void writeBreakpoint();
    void tracepointAndCondition();
    void watchMergeAndWrite();
};

void TestBreakpointReplies::readBreakpoint()
{
    BreakpointPtr reply = fromDebugFixture<BreakpointAddedResponse>("breakpoint_added_rank0.xml");
    QVERIFY(reply);
    QVERIFY(!reply->isEmpty());
    // The pointer type alone would not rule out a derived object, so the cast checks that no
    // tracepoint reply is behind it.
    QVERIFY(!dynamic_cast<TracepointAddedResponse *>(reply.data()));
    QCOMPARE(reply->replyName(), QStringLiteral("breakpoint added"));
    QCOMPARE(reply->id(), 7);
    QVERIFY(reply->success());
    QVERIFY(!reply->undefined());
    QCOMPARE(reply->fileName(), QStringLiteral("hello.c"));
    QCOMPARE(reply->line(), 42);
    QCOMPARE(reply->function(), QStringLiteral("main"));
    QVERIFY(reply->error().isEmpty());
    QCOMPARE(reply->uid(), 12);
    QCOMPARE(reply->processes().toString(), QStringLiteral("0"));
    // The condition is a reply object of its own inside the breakpoint reply, with its own
    // isEmpty(); its old breakpoint is the same 7 as the id above.
    QVERIFY(reply->condition());
    QVERIFY(!reply->condition()->isEmpty());
    QCOMPARE(reply->condition()->oldBreakpoint(), 7);
    QVERIFY(reply->condition()->conditionSuccess());
}

void TestBreakpointReplies::invalidBreakpoints_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("line");
    const QString id = parameter("id", "int", "3");
    const QString success = parameter("success", "bool", "yes");
    // Only success is absent, so the reply is invalid although its line was read; the row
    // therefore expects 4 and not 0.
    QTest::newRow("no success") << id + parameter("line", "int", "4") + parameter("filename", "QString", "a.c") << 4;
    QTest::newRow("no id") << success << 0;
    // A number has to be valid as a whole: 4x is not read as 4 but leaves the line at 0.
    QTest::newRow("line not a number") << id + success + parameter("line", "int", "4x") << 0;
    QTest::newRow("id not a number") << parameter("id", "int", "") + success << 0;
}

void TestBreakpointReplies::invalidBreakpoints()
{
    QFETCH(QString, body);
    QFETCH(int, line);
    // Has to be set up before the message is read, and makes the test fail if the warning does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    BreakpointPtr reply = fromText<BreakpointAddedResponse>(breakpointText(body));
    QVERIFY(reply);
    QVERIFY(reply->isEmpty());
    QCOMPARE(reply->line(), line); // what was read before the failure stays
}

void TestBreakpointReplies::replyNameMustMatch()
{
    // "true" is no "yes", and a line typed otherwise is passed over.
    const QString body = parameter("id", "int", "3") + parameter("success", "bool", "true")
        + parameter("line", "QString", "9");
    BreakpointPtr reply = fromText<BreakpointAddedResponse>(breakpointText(body));
    // Neither oddity makes the reply invalid: the success field is there but counts as no, and the
    // line keeps its default 0.
    QVERIFY(!reply->isEmpty());
    QVERIFY(!reply->success());
    QCOMPARE(reply->line(), 0);
    // Null means that no function was sent, which other tests here tell apart from an empty one.
    QVERIFY(reply->function().isNull());

    // Each class checks its own reply name.
    const QString valid = parameter("id", "int", "3") + parameter("success", "bool", "yes");
    QDomDocument document;
    QVERIFY(document.setContent(breakpointText(valid)));
    TracepointAddedResponse tracepoint;
    // fromDocument() is called directly, because reading through the factory would not let a
    // message reach the class of another name.
    QVERIFY(!tracepoint.fromDocument(document.documentElement()));
    // setContent() replaces the whole document, so the root element is fetched anew for each call
    // below.
    QVERIFY(document.setContent(breakpointText(valid, "tracepoint added")));
    BreakpointAddedResponse breakpoint(QStringLiteral("breakpoint added"));
    QVERIFY(!breakpoint.fromDocument(document.documentElement()));
    // The object that refused the first message accepts this one, so a failed attempt does not
    // spoil it for later use.
    QVERIFY(tracepoint.fromDocument(document.documentElement()));
}

void TestBreakpointReplies::mergeBreakpoints()
{
    // File names and errors differ; the first reply keeps its own.
    BreakpointPtr first = fromDebugFixture<BreakpointAddedResponse>("breakpoint_added_rank0.xml");
    BreakpointPtr second = fromDebugFixture<BreakpointAddedResponse>("breakpoint_added_rank1.xml");
    QVERIFY(first->merge(nullptr, second.data()));
    QCOMPARE(first->processes().toString(), QStringLiteral("0-1"));
    QCOMPARE(first->fileName(), QStringLiteral("hello.c"));
    QVERIFY(first->error().isEmpty());
    // The nested conditions are merged along with the breakpoints, so their process sets grow
    // together.
    QCOMPARE(first->condition()->processes().toString(), QStringLiteral("0-1"));
}

void TestBreakpointReplies::mergeRefused()
{
    BreakpointPtr first = fromDebugFixture<BreakpointAddedResponse>("breakpoint_added_rank0.xml");
    // Same id, success, line and function as the recorded reply, so that the condition is the
    // difference that counts.
    const QString plain = parameter("id", "int", "7") + parameter("success", "bool", "yes")
        + parameter("line", "int", "42") + parameter("function", "QString", "main");
    // Only one of the two carries a condition.
    BreakpointPtr noCondition = fromText<BreakpointAddedResponse>(breakpointText(plain));
    QVERIFY(!first->merge(nullptr, noCondition.data()));
    // Tried in both directions, since the side without a condition may be the receiver or the
    // argument.
    QVERIFY(!noCondition->merge(nullptr, first.data()));
    // Another line.
    BreakpointPtr otherLine = fromText<BreakpointAddedResponse>(breakpointText(
        parameter("id", "int", "7") + parameter("success", "bool", "yes") + parameter("line", "int", "43")
        + parameter("function", "QString", "main")));
    // The receiver is the reply without a condition; the recorded one would be refused for its
    // condition whatever the line is.
    QVERIFY(!noCondition->merge(nullptr, otherLine.data()));
    // No function and an empty function differ.
    BreakpointPtr emptyFunction = fromText<BreakpointAddedResponse>(breakpointText(
        parameter("id", "int", "7") + parameter("success", "bool", "yes") + parameter("line", "int", "42")
        + parameter("function", "QString", "")));
    // isEmpty() is also true for a null string, so both checks are needed to establish an empty
    // function that was really sent.
    QVERIFY(emptyFunction->function().isEmpty() && !emptyFunction->function().isNull());
    QVERIFY(!noCondition->merge(nullptr, emptyFunction.data()));
    QCOMPARE(first->processes().toString(), QStringLiteral("0"));
}

void TestBreakpointReplies::writeBreakpoint()
{
    BreakpointPtr reply = fromDebugFixture<BreakpointAddedResponse>("breakpoint_added_rank0.xml");
    // The trip covers the fields of the base reply, such as uid and command, and the nested
    // condition too.
    BreakpointPtr again = roundTrip(*reply);
    QVERIFY(again && !again->isEmpty());
    QCOMPARE(again->id(), 7);
    QCOMPARE(again->fileName(), reply->fileName());
    QCOMPARE(again->line(), 42);
    QCOMPARE(again->function(), QStringLiteral("main"));
    QCOMPARE(again->uid(), 12);
    QCOMPARE(again->command(), QStringLiteral("add breakpoint"));
    QVERIFY(again->condition() && again->condition()->conditionSuccess());
    QCOMPARE(again->condition()->oldBreakpoint(), 7);

    // "filename" and "line" are always written, "function" only when set,
    // and an empty function survives the trip.
    BreakpointPtr bare = fromText<BreakpointAddedResponse>(
        breakpointText(parameter("id", "int", "1") + parameter("success", "bool", "no")));
    const QString text = bare->toString();
    QCOMPARE(writtenParameter(text, "filename"), QStringLiteral(""));
    // Not a repeat of the line above: QString compares a null string equal to an empty one, so
    // only isNull() shows that the parameter was written.
    QVERIFY(!writtenParameter(text, "filename").isNull());
    QCOMPARE(writtenParameter(text, "line"), QStringLiteral("0"));
    // Never set in the message, yet written out as no.
    QCOMPARE(writtenParameter(text, "undefined"), QStringLiteral("no"));
    QVERIFY(writtenParameter(text, "function").isNull());
    QVERIFY(writtenParameter(text, "error").isNull());
    BreakpointPtr emptyFunction = fromText<BreakpointAddedResponse>(breakpointText(
        parameter("id", "int", "1") + parameter("success", "bool", "no") + parameter("function", "QString", "")));
    BreakpointPtr back = roundTrip(*emptyFunction);
    // Had the empty function been dropped on writing, it would come back as null.
    QVERIFY(!back->function().isNull());
}

void TestBreakpointReplies::tracepointAndCondition()
{
    QExplicitlySharedDataPointer<TracepointAddedResponse> tracepoint =
        fromDebugFixture<TracepointAddedResponse>("tracepoint_added.xml");
    QVERIFY(tracepoint && !tracepoint->isEmpty());
    QCOMPARE(tracepoint->name(), QStringLiteral("tracepoint added"));
    QVERIFY(!tracepoint->success());
    QVERIFY(tracepoint->undefined());
    // The quotes belong to the error text itself and have to survive the round trip checked below.
    QCOMPARE(tracepoint->error(), QStringLiteral("No symbol \"foo\" in current context."));
    QExplicitlySharedDataPointer<TracepointAddedResponse> again = roundTrip(*tracepoint);
    QVERIFY(again && again->toString().contains("name=\"tracepoint added\""));
    QCOMPARE(again->error(), tracepoint->error());

    typedef QExplicitlySharedDataPointer<ConditionAddedResponse> ConditionPtr;
    ConditionPtr condition = fromDebugFixture<ConditionAddedResponse>("condition_added.xml");
    QVERIFY(condition && !condition->isEmpty());
    QCOMPARE(condition->oldBreakpoint(), 9);
    QVERIFY(!condition->conditionSuccess());
    ConditionPtr written = roundTrip(*condition);
    QCOMPARE(written->error(), condition->error());
    QCOMPARE(written->processes().toString(), QStringLiteral("4"));

    // The error is not compared; another verdict is.
    ConditionPtr other = fromText<ConditionAddedResponse>(QStringLiteral(
        "<response name=\"condition added\" nodes=\"5\"><parameter name=\"old breakpoint\" type=\"int\">9</parameter>"
        "<parameter name=\"condition success\" type=\"int\">0</parameter></response>"));
    // Both concern breakpoint 9 and both verdicts are failures, so they merge, and processes 4 and
    // 5 become 4-5.
    QVERIFY(condition->merge(nullptr, other.data()));
    QCOMPARE(condition->processes().toString(), QStringLiteral("4-5"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    ConditionPtr errorOnly = fromText<ConditionAddedResponse>(QStringLiteral(
        "<response name=\"condition added\"><parameter name=\"error\" type=\"QString\">x</parameter></response>"));
    // An error alone is not a valid condition reply: without the old breakpoint and the verdict it
    // is read as empty, with a warning.
    QVERIFY(errorOnly->isEmpty());
}

void TestBreakpointReplies::watchMergeAndWrite()
{
    typedef QExplicitlySharedDataPointer<WatchAddedResponse> WatchPtr;
    WatchPtr first = fromDebugFixture<WatchAddedResponse>("watch_added_rank0.xml");
    WatchPtr second = fromDebugFixture<WatchAddedResponse>("watch_added_rank1.xml");
    QVERIFY(first && second);
    QVERIFY(first->hardware());
    QCOMPARE(first->pinType(), QStringLiteral("int *"));
    QVERIFY(first->merge(nullptr, second.data()));
    // Differing addresses do not stop the merge; a fixed text takes their place, while the type,
    // equal on both sides, is kept.
    QCOMPARE(first->pinAddress(), QStringLiteral("<multiple addresses>"));
    QCOMPARE(first->pinType(), QStringLiteral("int *"));
    // A third reply with either address still merges and the text stays.
    WatchPtr third = fromDebugFixture<WatchAddedResponse>("watch_added_rank0.xml");
    // Read from the same file as the first reply, so it needs another process number for the
    // merged set to grow to 0-2.
    third->setProcess(2);
    QVERIFY(first->merge(nullptr, third.data()));
    // The receiver now holds the fixed text, which equals no real address, and must still accept
    // further replies.
    QCOMPARE(first->pinAddress(), QStringLiteral("<multiple addresses>"));
    QCOMPARE(first->processes().toString(), QStringLiteral("0-2"));

    WatchPtr software = fromText<WatchAddedResponse>(QStringLiteral(
        "<response name=\"watch added\" nodes=\"3\"><parameter name=\"id\" type=\"int\">5</parameter>"
        "<parameter name=\"success\" type=\"bool\">yes</parameter>"
        "<parameter name=\"pin type\" type=\"QString\">int</parameter></response>"));
    QVERIFY(!first->merge(nullptr, software.data())); // hardware differs
    // A pin type without a pin address writes neither.
    const QString text = software->toString();
    // Searches the whole text, so neither the address nor the type parameter can be there under
    // any name containing pin.
    QVERIFY(!text.contains("pin"));
    // The message did not mention hardware; it is read as false and written as no.
    QCOMPARE(writtenParameter(text, "hardware"), QStringLiteral("no"));
    // second was only the argument of the merge above, so it still has its own address, not the
    // fixed text.
    WatchPtr again = roundTrip(*second);
    QCOMPARE(again->pinAddress(), QStringLiteral("0x7ffd20"));
    QCOMPARE(again->pinType(), QStringLiteral("int *"));
    QCOMPARE(again->id(), 5);
}

// As the test class carries Q_OBJECT and is defined here, the moc file included next supplies the
// meta-object through which Qt Test finds the slots.
CORVETH_TEST_GUILESS_MAIN(TestBreakpointReplies)
#include "tst_breakpointreplies.moc"
