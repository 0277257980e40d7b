// The signal list, debugger version, progress, Fortran modules, module
// info and whatis replies: read through the reply factory, merged where
// they merge, written back and read again; and the release of a plain value
// table.

#include "debugfixtures.h"
#include "protocol/replies/moduleinforesponse.h"
#include "protocol/replies/modulesresponse.h"
#include "protocol/replies/progressresponse.h"
#include "protocol/replies/signalsresponse.h"
#include "protocol/replies/valuetable.h"
#include "protocol/replies/versionresponse.h"
#include "protocol/replies/whatisresponse.h"
#include "testmain.h"

#include <QDataStream>
#include <QTest>

#include <cstdlib>
#include <cstring>

using namespace DebugFixtures;

namespace SmallRepliesTest {

// Most slots here follow one path: a fixture or a literal wrapped by reply() goes through the
// factory, the typed result is checked, and roundTrip() writes it and reads it back for
// comparison. Malformed literals still give an object, but one whose isEmpty() is true, and the
// expected warning is announced before the parse. The last slot stands apart: it builds a C table
// by hand from malloc and calloc blocks and hands it to freeValueTable(). The slots share no
// state, so they can run in any order.
QString reply(const char *name, const QString &body)
{
    return QStringLiteral("<response name=\"%1\" nodes=\"0\">%2</response>").arg(QLatin1String(name), body);
}

// Returns a malloc block that the caller owns; valueTable() passes that ownership on to the table.
// The extra byte holds the terminating zero, so "inner" takes six bytes.
char *copiedText(const char *text)
{
    char *copy = static_cast<char *>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

} // namespace SmallRepliesTest

using namespace SmallRepliesTest;

class TestSmallReplies : public QObject
{
    Q_OBJECT

private slots:
    void signalList();
    void debuggerVersion();
    void progress();
    void modules();
    void moduleInfo();
    void whatis();
    void valueTable();
};

void TestSmallReplies::signalList()
{
    QExplicitlySharedDataPointer<SignalsResponse> list = fromDebugFixture<SignalsResponse>("signals.xml");
    QVERIFY(list && !list->isEmpty());
    QCOMPARE(list->signalList().size(), 2);
    QCOMPARE(list->signalList().at(0).description, QStringLiteral("Interrupt"));
    // Found at any depth; a missing attribute reads as an empty text.
    QCOMPARE(list->signalList().at(1).shortName, QStringLiteral("SIGUSR1"));
    QVERIFY(list->signalList().at(1).description.isEmpty());
    QExplicitlySharedDataPointer<SignalsResponse> again = roundTrip(*list);
    QCOMPARE(again->signalList(), list->signalList());
    // Signal lists do not combine: merge() answers false even for a reply with the same content.
    QVERIFY(!list->merge(nullptr, again.data()));

    QExplicitlySharedDataPointer<SignalsResponse> none = fromText<SignalsResponse>(reply("signals", QString()));
    // isEmpty() tells whether the reply was read, not whether it lists anything. A "signals" reply
    // without a body is therefore not empty, although its list is.
    QVERIFY(none && !none->isEmpty() && none->signalList().isEmpty());

    // The stream form the host description carries.
    QByteArray bytes;
    {
        // The writer lives in its own block, so it is gone before the reader opens the same bytes.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << list->signalList();
    }
    QDataStream in(bytes);
    QList<Signal> read;
    in >> read;
    QCOMPARE(read, list->signalList());
}

void TestSmallReplies::debuggerVersion()
{
    QExplicitlySharedDataPointer<VersionResponse> version = fromDebugFixture<VersionResponse>("debugger_version.xml");
    QVERIFY(version && !version->isEmpty());
    QCOMPARE(version->text(), QStringLiteral("gdb 7.2 is too old"));
    QVERIFY(version->isFatal());
    QExplicitlySharedDataPointer<VersionResponse> again = roundTrip(*version);
    QCOMPARE(again->text(), version->text());
    QVERIFY(again->isFatal());

    const QString text = QStringLiteral("<parameter name=\"text\" type=\"QString\"></parameter>");
    // An empty text together with a bool "true" reads as a complete reply, and still isFatal()
    // stays false.
    QExplicitlySharedDataPointer<VersionResponse> notFatal = fromText<VersionResponse>(
        reply("debugger version", text + QStringLiteral("<parameter name=\"fatal\" type=\"bool\">true</parameter>")));
    QVERIFY(!notFatal->isEmpty());
    QVERIFY(!notFatal->isFatal());
    // The expectation has to be set before the parse that logs the warning. Qt Test also fails the
    // slot if the message never comes, so the warning itself is being tested.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    // The text parameter is the one accepted just above, so the rejection comes from the "fatal"
    // parameter, which is declared as QString here.
    QExplicitlySharedDataPointer<VersionResponse> wrongType = fromText<VersionResponse>(
        reply("debugger version", text + QStringLiteral("<parameter name=\"fatal\" type=\"QString\">yes</parameter>")));
    QVERIFY(wrongType->isEmpty());
}

void TestSmallReplies::progress()
{
    typedef QExplicitlySharedDataPointer<ProgressResponse> ProgressPtr;
    ProgressPtr first = fromDebugFixture<ProgressResponse>("progress_rank0.xml");
    ProgressPtr second = fromDebugFixture<ProgressResponse>("progress_rank1.xml");
    QVERIFY(first && second && !first->isEmpty());
    QVERIFY(first->more()); // no "more" attribute: still partial
    QVERIFY(!second->more());
    // The merge changes the first reply in place: it now stands for ranks 0 and 1 and carries the
    // combined progress.
    QVERIFY(first->merge(nullptr, second.data()));
    QCOMPARE(first->progress(), 0.75f);
    QCOMPARE(first->processes().toString(), QStringLiteral("0-1"));
    QVERIFY(first->toString().contains(">0.75<"));
    ProgressResponse fine;
    // The number is written rounded to six digits, 0.1234567 as 0.123457, so a value with more
    // digits does not survive writing and reading exactly.
    fine.setProgress(0.1234567f);
    QVERIFY(fine.toString().contains(">0.123457<"));
    // Nothing set this flag: a new reply counts as partial, in line with how a missing attribute
    // is read.
    QVERIFY(fine.toString().contains("more=\"yes\""));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    // One parameter that does not convert spoils the whole reply, even though the text before it
    // is well formed.
    ProgressPtr notANumber = fromText<ProgressResponse>(reply(
        "progress", QStringLiteral("<parameter name=\"text\" type=\"QString\">x</parameter>"
                                   "<parameter name=\"progress\" type=\"float\">half</parameter>")));
    QVERIFY(notANumber->isEmpty());
}

void TestSmallReplies::modules()
{
    typedef QExplicitlySharedDataPointer<ModulesResponse> ModulesPtr;
    ModulesPtr list = fromDebugFixture<ModulesResponse>("modules.xml");
    QVERIFY(list && !list->isEmpty());
    // Index order, whatever the element order; a repeated index keeps the later text.
    QCOMPARE(list->modules(), QStringList({"alpha", "beta", "gamma"}));
    QCOMPARE(list->supportLevel(), 2);
    ModulesPtr again = roundTrip(*list);
    QCOMPARE(again->modules(), list->modules());
    QCOMPARE(again->supportLevel(), 2);

    const QString names = QStringLiteral(
        "<parameter name=\"modules\" type=\"QStringList\"><item index=\"0\" type=\"QString\">m</item></parameter>");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    ModulesPtr noLevel = fromText<ModulesResponse>(reply("modules", names));
    QVERIFY(noLevel->isEmpty());
    // What was read before the failure stays in the object. Code that looks at modules() without
    // asking isEmpty() first would take this partial list for a real one.
    QCOMPARE(noLevel->modules(), QStringList({"m"}));
    QCOMPARE(noLevel->supportLevel(), 1); // as the factory made it
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    // Declaring the type as int is not enough; the content must convert to a number too.
    ModulesPtr badLevel = fromText<ModulesResponse>(
        reply("modules", names + QStringLiteral("<parameter name=\"support level\" type=\"int\">full</parameter>")));
    QVERIFY(badLevel->isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    // The support level is valid this time, which leaves the item list as the reason for the
    // rejection.
    ModulesPtr badIndex = fromText<ModulesResponse>(reply(
        "modules", QStringLiteral("<parameter name=\"modules\" type=\"QStringList\"><item index=\"x\">m</item></parameter>"
                                  "<parameter name=\"support level\" type=\"int\">1</parameter>")));
    QVERIFY(badIndex->isEmpty());
}

void TestSmallReplies::moduleInfo()
{
    typedef QExplicitlySharedDataPointer<ModuleInfoResponse> InfoPtr;
    InfoPtr info = fromDebugFixture<ModuleInfoResponse>("module_info.xml");
    QVERIFY(info && !info->isEmpty());
    QCOMPARE(info->procedures(), QStringList({"init"}));
    QCOMPARE(info->variables(), QStringList({"n", "grid"}));
    InfoPtr again = roundTrip(*info);
    QCOMPARE(again->procedures(), info->procedures());
    QCOMPARE(again->variables(), info->variables());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    // A reply with the procedures alone is rejected; an incomplete module info does not pass as a
    // module without variables.
    InfoPtr procsOnly = fromText<ModuleInfoResponse>(reply(
        "module info",
        QStringLiteral("<parameter name=\"module procs\" type=\"QStringList\"><item index=\"0\">p</item></parameter>")));
    QVERIFY(procsOnly->isEmpty());
}

void TestSmallReplies::whatis()
{
    typedef QExplicitlySharedDataPointer<WhatisResponse> WhatisPtr;
    // A parameter of another type is passed over; the last match wins,
    // whatever its tag.
    WhatisPtr type = fromDebugFixture<WhatisResponse>("whatis.xml");
    QVERIFY(type && !type->isEmpty());
    QCOMPARE(type->type(), QStringLiteral("double *"));
    WhatisPtr again = roundTrip(*type);
    QCOMPARE(again->type(), type->type());

    // A type that was never set writes no parameter at all, and that short form must still read
    // back as a valid reply.
    WhatisResponse empty;
    QVERIFY(!empty.toString().contains("parameter"));
    QVERIFY(!roundTrip(empty)->isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    WhatisResponse other;
    // parse() returns true for a response of another name, because its result does not report the
    // mismatch. Only isEmpty() shows that nothing was accepted.
    QVERIFY(other.parse(QStringLiteral("<response name=\"whatever\"/>")));
    QVERIFY(other.isEmpty());
}

void TestSmallReplies::valueTable()
{
    // Two entries, one with a nested table, a null text in the middle of an
    // array; run under the leak checker, nothing stays behind.
    auto *nested = static_cast<ValueTable *>(std::calloc(1, sizeof(ValueTable)));
    // calloc leaves the other members zero, so the release meets null arrays in this nested table
    // and has to pass over them.
    nested->count = 1;
    nested->texts[0] = static_cast<char **>(std::calloc(2, sizeof(char *)));
    nested->texts[0][0] = copiedText("inner");
    auto *table = static_cast<ValueTable *>(std::calloc(1, sizeof(ValueTable)));
    table->count = 2;
    // Only the second entry has a child; the first slot stays null.
    table->children = static_cast<ValueTable **>(std::calloc(2, sizeof(ValueTable *)));
    table->children[1] = nested;
    // The loop variable is a reference to the pointer, so each new array lands in the table
    // itself. With a count of 2 the three slots hold null, "value" and null: a release that
    // stopped at the first null would leave "value" behind.
    for (char **&texts : table->texts) {
        texts = static_cast<char **>(std::calloc(3, sizeof(char *)));
        texts[1] = copiedText("value");
    }
    // This array alone has both of its counted slots filled.
    table->texts[2][0] = copiedText("first");
    for (int *&numbers : table->numbers)
        numbers = static_cast<int *>(std::calloc(2, sizeof(int)));
    // Releases the nested table and all the texts along with the outer one, so neither pointer may
    // be used or freed afterwards.
    freeValueTable(table);
    // A null table must be accepted and do nothing.
    freeValueTable(nullptr);
}

CORVETH_TEST_GUILESS_MAIN(TestSmallReplies)
#include "tst_smallreplies.moc"
