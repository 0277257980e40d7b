// Variables replies: recorded answers of two processes read, merged into one
// tree and written back; languages, tags and the tree operations the views
// use; values and pointer values with their locations.

#include "datafixtures.h"
#include "protocol/replies/pointervalue.h"
#include "protocol/replies/statisticsresponse.h"
#include "protocol/replies/value.h"
#include "protocol/replies/variable.h"
#include "protocol/replies/variablesresponse.h"
#include "testmain.h"

#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace DataFixtures;

namespace VariablesTest {

// Compares trees of variables by flattening each reply into one line of text and checking it
// against an expected line. Two signature functions call each other, so nested aggregates end up
// in that same line, while small helpers build a reply, read a single value from XML or write one
// out. Replies come from recorded files, from literal XML or from direct addVariable() calls, are
// changed by merge() or the tree calls, and are then compared, sometimes after a round trip. The
// slots share no state, so each can run alone.
typedef QExplicitlySharedDataPointer<VariablesResponse> VariablesPtr;

// Declared ahead because the recursion runs both ways: a value with children prints them as a
// tree, and a tree prints its values.
QString valueSignature(const Value &value);

// name[tag]: values by text, then aggregates, recursively.
QString treeSignature(const VariablesResponse &reply)
{
    QStringList parts;
    for (const Variable *variable : reply.values()) {
        QStringList values;
        for (const Value *value : variable->allValues())
            values << valueSignature(*value);
        // The number in brackets is the variable's tag. A variable count with tag 0, holding 9
        // from rank 1 and 10 from rank 0, gives count[0]{9@1;10@0}; one without values gives empty
        // braces.
        parts << QStringLiteral("%1[%2]{%3}").arg(variable->name()).arg(variable->tag()).arg(values.join(QLatin1Char(';')));
    }
    return parts.join(QLatin1Char(' '));
}

QString valueSignature(const Value &value)
{
    // The member set follows the @ and is empty for values built without ranks, so a hand-made 1
    // prints as 1@ and the same value held by rank 0 as 1@0.
    QString text = value.text() + QLatin1Char('@') + value.members().toString();
    if (value.pointerLocation() != PointerNotPointer)
        text += QLatin1Char('/') + pointerLocationName(value.pointerLocation());
    // children() is dereferenced here, so hasChildren() has to be asked first. A struct on rank 0
    // comes out as {...}@0(x[0]{1.5@0} y[0]{2.5@0}).
    if (value.hasChildren())
        text += QLatin1Char('(') + treeSignature(*value.children()) + QLatin1Char(')');
    return text;
}

// Sets the language by number, past the parsing of language words, and optionally adds one
// variable, because the outcome of a merge depends on both.
VariablesPtr withLanguage(int language, bool withVariable)
{
    VariablesPtr reply(new VariablesResponse);
    reply->setLanguage(language);
    if (withVariable)
        reply->addVariable(QStringLiteral("v"), nullptr, QStringLiteral("1"), QString(), QString(), 0, 0, PointerNotPointer);
    return reply;
}

// One value read from its XML text.
template <typename T>
std::unique_ptr<T> readValue(const QString &text, bool *ok = nullptr, QString *error = nullptr)
{
    QXmlStreamReader reader(text);
    // A new reader stands before the root element; it has to be moved onto the start tag before
    // readXml() takes over.
    reader.readNextStartElement();
    auto value = std::make_unique<T>();
    const bool result = value->readXml(reader, error);
    if (ok)
        *ok = result;
    // The object is returned even when reading failed, so a caller learns of a failure from ok and
    // error, not from a null pointer.
    return value;
}

// Writes a bare fragment without an XML declaration; callers search it with contains() rather than
// parse it.
QString writtenValue(const Value &value)
{
    QString text;
    QXmlStreamWriter writer(&text);
    value.writeXml(writer);
    return text;
}

} // namespace VariablesTest

using namespace VariablesTest;

class TestVariablesResponse : public QObject
{
    Q_OBJECT

private slots:
    void backendReply();
    void mergeTwoProcessesAndRoundTrip();
    // Qt Test finds this slot by its name, calls it first and then runs languageWords() once for
    // each row it adds.
    void languageWords_data();
    void languageWords();
    void languageOfMerges();
    void tagsKeepVariablesApart();
    void copyCarriesLanguageIntoValues();
    void treeOperations();
    void statisticsAndDifferences();
    void unreadableValueFailsTheReply();
    void cancelIsSilent();
    void pointerValues();
    void valueTextsAndTypes();
};

void TestVariablesResponse::backendReply()
{
    VariablesPtr reply = fromFixture<VariablesResponse>("variables_rank0.xml");
    // QVERIFY leaves the slot on failure, so the lines below may dereference the pointer.
    QVERIFY(reply);
    QVERIFY(!reply->isEmpty());
    QCOMPARE(reply->uid(), 40);
    QCOMPARE(reply->language(), 1);
    QCOMPARE(reply->variableCount(), 3);
    QCOMPARE(treeSignature(*reply),
             QStringLiteral("count[0]{10@0} p[0]{0x602010@0/heap} point[0]{{...}@0(x[0]{1.5@0} y[0]{2.5@0})}"));
    const Variable *count = reply->findVariable(QStringLiteral("count"));
    QVERIFY(count && count->isChanged());
    // The summary can be used straight after reading, without computeStatistics(). With a single
    // value its lowest text is that value.
    QCOMPARE(count->summary().minText(), QStringLiteral("10"));
    // values() yields pairs with the value in second. Aggregates are not among them and are
    // reached through aggregates().
    QCOMPARE(count->values().begin()->second->type(), QStringLiteral("int"));
    // The aggregate's text {...} does not count as cut, because it ends in a brace and not in the
    // dots.
    QVERIFY(!reply->isTruncated());
    QVERIFY(reply->isComplete());
}

void TestVariablesResponse::mergeTwoProcessesAndRoundTrip()
{
    VariablesPtr merged = fromFixture<VariablesResponse>("variables_rank0.xml");
    VariablesPtr other = fromFixture<VariablesResponse>("variables_rank1.xml");
    QVERIFY(merged && other);
    // The receiver is changed in place and takes in the ranks, values and variables of the
    // argument.
    QVERIFY(merged->merge(nullptr, other.data()));
    QCOMPARE(merged->processes().toString(), QStringLiteral("0-1"));
    QCOMPARE(merged->language(), 1);
    // Values of one text join; texts sort naturally (9 before 10);
    // aggregates stay side by side; a new variable is appended.
    QCOMPARE(treeSignature(*merged),
             QStringLiteral("count[0]{9@1;10@0} p[0]{0x602010@0-1/heap} "
                            "point[0]{{...}@0(x[0]{1.5@0} y[0]{2.5@0});{...}@1(x[0]{1.5@1} y[0]{3.5@1})} "
                            "extra[7]{\"abc\"...@1}"));
    // 9 came from the second reply and still stands first: the order follows the texts, not the
    // order of merging.
    QCOMPARE(merged->valueTextAt(0), QStringLiteral("9"));
    // The reply of rank 0 alone was not truncated. The one cut text brought in by extra is enough
    // to mark the whole merged reply.
    QVERIFY(merged->isTruncated());

    // The pointer value knows where each process's pointer points.
    Value *pointer = merged->findVariable(QStringLiteral("p"))->values().begin()->second.get();
    // The signature shows a single location, heap, for the joined value of both ranks. Where each
    // rank points has to be asked per location: rank 0 is on the heap, rank 1 in freed memory.
    QCOMPARE(pointer->ranksForLocation(PointerHeap).toString(), QStringLiteral("0"));
    QCOMPARE(pointer->ranksForLocation(PointerFreedHeap).toString(), QStringLiteral("1"));
    QVERIFY(pointer->ranksForLocation(PointerNotPointer).isEmpty());
    QVERIFY(pointer->isPointerAnywhere());

    // Written and read again, the tree and the locations stay.
    VariablesPtr back = roundTrip(*merged);
    QVERIFY(back);
    QCOMPARE(treeSignature(*back), treeSignature(*merged));
    QCOMPARE(back->language(), 1);
    QCOMPARE(back->processes().toString(), QStringLiteral("0-1"));
    // Locations per rank and the summary do not appear in the signature, so equal signatures say
    // nothing about them and they are compared on their own.
    Value *pointerBack = back->findVariable(QStringLiteral("p"))->values().begin()->second.get();
    QCOMPARE(pointerBack->ranksForLocation(PointerFreedHeap).toString(), QStringLiteral("1"));
    QCOMPARE(back->findVariable(QStringLiteral("count"))->summary(), merged->findVariable(QStringLiteral("count"))->summary());

    // Merging nothing is refused with a warning.
    QTest::ignoreMessage(QtWarningMsg, "Tried to merge NULL response");
    // The expected warning has to be announced before the call that causes it, and the test also
    // fails if the warning does not come.
    QVERIFY(!merged->merge(nullptr, nullptr));
}

void TestVariablesResponse::languageWords_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("written");
    // Case is ignored on reading and lost on writing: Fortran is read as 3 and written as fortran.
    QTest::newRow("capitals") << QStringLiteral(" language=\"Fortran\"") << 3 << QStringLiteral("language=\"fortran\"");
    // An empty attribute and an absent one both give 0, and for 0 no attribute is written. The
    // null third column stands for that.
    QTest::newRow("empty") << QStringLiteral(" language=\"\"") << 0 << QString();
    QTest::newRow("absent") << QString() << 0 << QString();
    // The word itself is not kept: ada becomes 6, and 6 is written as unknown.
    QTest::newRow("unknown word") << QStringLiteral(" language=\"ada\"") << 6 << QStringLiteral("language=\"unknown\"");
}

void TestVariablesResponse::languageWords()
{
    QFETCH(QString, attribute);
    QFETCH(int, language);
    QFETCH(QString, written);
    // The row's text lands directly behind the name attribute, which is why the rows bring their
    // own leading space.
    VariablesPtr reply = fromText<VariablesResponse>(QStringLiteral("<response name=\"variables\"%1/>").arg(attribute));
    QVERIFY(reply);
    QCOMPARE(reply->language(), language);
    const QString text = reply->toString();
    // Null means that no attribute is expected. It needs its own branch, since contains() with an
    // empty string is true for any text and would check nothing.
    if (written.isNull())
        QVERIFY(!text.contains(QStringLiteral("language=")));
    else
        QVERIFY2(text.contains(written), qPrintable(text));
}

void TestVariablesResponse::languageOfMerges()
{
    VariablesPtr c = withLanguage(1, true);
    QVERIFY(c->merge(nullptr, withLanguage(2, true).data()));
    // Two languages cannot both be kept, so 1 and 2 give 6, the number that an unknown word is
    // read as.
    QCOMPARE(c->language(), 6);

    VariablesPtr empty = withLanguage(0, false);
    QVERIFY(empty->merge(nullptr, withLanguage(2, true).data()));
    // A receiver with neither a language nor variables takes over the other's 2.
    QCOMPARE(empty->language(), 2);

    VariablesPtr noVariables = withLanguage(1, false);
    QVERIFY(noVariables->merge(nullptr, withLanguage(2, true).data()));
    // With a language but no variables the receiver keeps its 1, where the same pair of languages
    // gave 6 above.
    QCOMPARE(noVariables->language(), 1);
}

void TestVariablesResponse::tagsKeepVariablesApart()
{
    VariablesPtr a(new VariablesResponse);
    // The last argument but one is the variable's tag, here 1, and 2 in the other reply.
    a->addVariable(QStringLiteral("x"), nullptr, QStringLiteral("1"), QString(), QString(), 0, 1, PointerNotPointer);
    VariablesPtr b(new VariablesResponse);
    b->addVariable(QStringLiteral("x"), nullptr, QStringLiteral("2"), QString(), QString(), 0, 2, PointerNotPointer);
    b->setCommand(QStringLiteral("evaluate"));
    QVERIFY(a->merge(nullptr, b.data()));
    // Name and tag together identify a variable. With equal tags the two would have become one
    // variable with two values, as count does in the fixture merge.
    QCOMPARE(treeSignature(*a), QStringLiteral("x[1]{1@} x[2]{2@}"));

    // Replies of other tags do not merge, but an empty command is filled.
    VariablesPtr tagged(new VariablesResponse);
    // This is the tag of the reply as a whole, not that of a variable.
    tagged->setTag(5);
    QVERIFY(!tagged->merge(nullptr, b.data()));
    // A refused merge may still change the receiver: the command has come over although the
    // variables have not.
    QCOMPARE(tagged->command(), QStringLiteral("evaluate"));
    QCOMPARE(tagged->variableCount(), 0);
}

void TestVariablesResponse::copyCarriesLanguageIntoValues()
{
    VariablesPtr source = fromFixture<VariablesResponse>("variables_rank0.xml");
    // Gives one value a language other than its reply's 1, so that a copy which stamped 1 on every
    // value would be noticed below.
    source->findVariable(QStringLiteral("count"))->values().begin()->second->setLanguage(2);
    VariablesResponse copy(*source);
    // The copy's own language is 0 and the information sits on the values instead: count keeps the
    // 2 set above, p has the 1 of the source reply.
    QCOMPARE(copy.language(), 0);
    QCOMPARE(copy.uid(), 40);
    QCOMPARE(treeSignature(copy), treeSignature(*source));
    QCOMPARE(copy.findVariable(QStringLiteral("count"))->values().begin()->second->language(), 2);
    QCOMPARE(copy.findVariable(QStringLiteral("p"))->values().begin()->second->language(), 1);
    // The children are the copy's own.
    Value *aggregate = copy.findVariable(QStringLiteral("point"))->aggregates().front().get();
    // If the children were shared with the source, this removal would leave the source with one
    // child and the next check would fail.
    aggregate->children()->removeVariable(0);
    QCOMPARE(source->findVariable(QStringLiteral("point"))->aggregates().front()->children()->variableCount(), 2);
}

void TestVariablesResponse::treeOperations()
{
    VariablesResponse reply;
    reply.addVariable(QStringLiteral("a"), nullptr, QStringLiteral("10"), QString(), QString(), 0, 0, PointerNotPointer);
    reply.addVariable(QStringLiteral("b"), nullptr, QStringLiteral("2"), QString(), QString(), 0, 0, PointerNotPointer);
    // Two variables give no first value text, whereas the nested reply with a single variable
    // further down returns its 1.
    QVERIFY(reply.firstValueText().isEmpty());
    // The overload with a leading index inserts at that place, so the new variable comes before a
    // and b instead of after them.
    reply.addVariable(0, QStringLiteral("new"), nullptr, QStringLiteral("n"), QString(), QString(), 0, 0, PointerNotPointer);
    QCOMPARE(treeSignature(reply), QStringLiteral("new[0]{n@} a[0]{10@} b[0]{2@}"));
    // Indexes outside the tree are ignored. With three variables the valid ones are 0 to 2, so -1
    // and 3, one past the end, remove nothing.
    reply.removeVariable(-1);
    reply.removeVariable(3);
    QCOMPARE(reply.variableCount(), 3);
    QVERIFY(reply.valueTextAt(3).isEmpty());

    // Three values in one variable: the lowest in natural order comes first.
    Variable *a = reply.findVariable(QStringLiteral("a"));
    // The variable takes ownership of each added value through the unique_ptr.
    a->addValue(std::make_unique<Value>(QStringLiteral("9"), nullptr, QString(), QString(), 0));
    a->addValue(std::make_unique<Value>(QStringLiteral("100"), nullptr, QString(), QString(), 0));
    // Index 1 is a, because new was inserted in front of it. Compared character by character, 10
    // would come before 9; natural order compares the numbers, so 9 leads 10 and 100.
    QCOMPARE(reply.valueTextAt(1), QStringLiteral("9"));

    // A chain of single nested values.
    VariablesResponse leaf;
    leaf.addVariable(QStringLiteral("inner"), nullptr, QStringLiteral("1"), QString(), QString(), 0, 0, PointerNotPointer);
    VariablesResponse chain;
    chain.addVariable(QStringLiteral("outer"), &leaf, QStringLiteral("{...}"), QString(), QString(), 0, 0, PointerNotPointer);
    // Depth 0 is the reply itself, and each further step goes down into the children of a nested
    // value.
    QCOMPARE(chain.childResponseAtDepth(0), &chain);
    VariablesResponse *down = chain.childResponseAtDepth(1);
    // The chain holds children of its own, not the local object whose address was passed in.
    QVERIFY(down && down != &leaf);
    QCOMPARE(down->firstValueText(), QStringLiteral("1"));
    // inner has no children, so the chain ends after one step and the result is null.
    QCOMPARE(chain.childResponseAtDepth(2), nullptr);
    QCOMPARE(reply.childResponseAtDepth(1), nullptr);

    // Numbering gives untagged variables the next numbers, children too.
    chain.addVariable(QStringLiteral("tagged"), nullptr, QStringLiteral("3"), QString(), QString(), 0, 42, PointerNotPointer);
    int counter = 1;
    // The counter is passed by reference and comes back as the next free number: outer takes 1,
    // inner takes 2, tagged keeps 42 without using one up, which leaves 3.
    chain.numberVariables(counter);
    QCOMPARE(counter, 3);
    QCOMPARE(treeSignature(chain), QStringLiteral("outer[1]{{...}@(inner[2]{1@})} tagged[42]{3@}"));
}

void TestVariablesResponse::statisticsAndDifferences()
{
    VariablesPtr merged = fromFixture<VariablesResponse>("variables_rank0.xml");
    // The temporary reply lives until the end of the statement, so its raw pointer stays valid for
    // the whole merge.
    merged->merge(nullptr, fromFixture<VariablesResponse>("variables_rank1.xml").data());
    merged->addVariable(QStringLiteral("none"), nullptr, QString(), QString(), QString(), 0, 0, PointerNotPointer);
    // Adding a variable always gives it a value here, even with a null text; deleting it leaves a
    // variable with no values at all.
    merged->findVariable(QStringLiteral("none"))->deleteValues();
    // The listed texts are the baseline for every variable: 9 matches one value of count, 0x602010
    // matches the value of p.
    merged->computeStatistics({ QStringLiteral("9"), QStringLiteral("0x602010") });
    const StatisticsResponse *count = merged->findVariable(QStringLiteral("count"))->statistics();
    QVERIFY(count);
    QCOMPARE(count->count(), 2);
    QCOMPARE(count->numerical(), 2);
    QCOMPARE(count->equalBaseline(), 1);
    QCOMPARE(count->min(), 9.0);
    const StatisticsResponse *pointer = merged->findVariable(QStringLiteral("p"))->statistics();
    QCOMPARE(pointer->count(), 2);  // one value standing for two ranks
    // Matches are counted per rank as well, so the one text shared by ranks 0 and 1 counts twice.
    QCOMPARE(pointer->equalBaseline(), 2);
    QCOMPARE(merged->findVariable(QStringLiteral("point"))->statistics()->aggregate(), 2);
    const StatisticsResponse *none = merged->findVariable(QStringLiteral("none"))->statistics();
    QCOMPARE(none->count(), 1);
    // A variable without values still counts as one entry, and that entry is reported as filtered.
    QCOMPARE(none->filtered(), 1);

    // Differences against another reply, by first value text.
    VariablesPtr rank0 = fromFixture<VariablesResponse>("variables_rank0.xml");
    VariablesPtr rank1 = fromFixture<VariablesResponse>("variables_rank1.xml");
    // The merge joins both p values, so their texts are equal and do not set the mark. It reaches
    // rank0 through this flag on the other reply.
    rank1->findVariable(QStringLiteral("p"))->setNotEqual(true);
    rank0->markNotEqualTo(*rank1);
    QVERIFY(rank0->findVariable(QStringLiteral("count"))->isNotEqual());
    QVERIFY(rank0->findVariable(QStringLiteral("p"))->isNotEqual());
    QVERIFY(!rank0->findVariable(QStringLiteral("point"))->isNotEqual());  // no values by text on either side
    QVERIFY(rank0->findVariable(QStringLiteral("count"))->isChanged());
}

void TestVariablesResponse::unreadableValueFailsTheReply()
{
    VariablesPtr reply = fromFixture<VariablesResponse>("variables_bad_location.xml");
    QVERIFY(reply);
    QVERIFY(reply->isEmpty());
    // One unreadable value empties the reply but does not make it null, and the uid can still be
    // read from it.
    QCOMPARE(reply->uid(), 41);

    QString error;
    // Starts as true, so the check after the first call shows that readValue() really set it to
    // false.
    bool ok = true;
    readValue<PointerValue>(QStringLiteral("<pointer_value><pointer_location_ranks><location_ranks>2</location_ranks>"
                                           "</pointer_location_ranks></pointer_value>"),
                            &ok, &error);
    QVERIFY(!ok);
    QCOMPARE(error, QStringLiteral("Missing 'location' attribute in 'location_ranks' element."));
    readValue<PointerValue>(QStringLiteral("<pointer_value><pointer_location_ranks><location_ranks location=\"heap\">x-"
                                           "</location_ranks></pointer_location_ranks></pointer_value>"),
                            &ok, &error);
    QVERIFY(!ok);
    // The whole message is compared, which also shows that the second error replaced the first
    // instead of being added to it.
    QCOMPARE(error, QStringLiteral("Failed to parse ProcessSet 'x-' in 'location_ranks' element"));
}

void TestVariablesResponse::cancelIsSilent()
{
    VariablesPtr reply = fromFixture<VariablesResponse>("variables_rank0.xml");
    // The recorded reply belongs to one process; a wider set is needed so that cancelling can cut
    // a gap into it.
    reply->setProcesses(ProcessSet(QStringLiteral("0-7")));
    reply->cancel(ProcessSet(QStringLiteral("2-3")));  // no "uncancellable" warning
    QCOMPARE(reply->processes().toString(), QStringLiteral("0-1,4-7"));
}

void TestVariablesResponse::pointerValues()
{
    struct Case
    {
        int location;
        bool writesLocation;
    } cases[] = { { PointerInvalid, false }, { PointerNotPointer, false }, { PointerHeap, true } };
    // The location is the first constructor argument. Only the heap case among these three writes
    // a location element.
    for (const Case &c : cases) {
        PointerValue value(c.location, QStringLiteral("0x1"), nullptr, QString(), QString(), 0);
        QCOMPARE(writtenValue(value).contains(QStringLiteral("<location>")), c.writesLocation);
    }
    // The two directions fall back differently: an unknown word gives PointerNull, a number
    // without a name gives an empty text.
    QCOMPARE(pointerLocationFromName(QStringLiteral("somewhere")), PointerNull);
    QVERIFY(pointerLocationName(19).isEmpty());
    QCOMPARE(pointerLocationName(PointerPmem), QStringLiteral("PMEM"));

    // Two location elements of one kind unite.
    std::unique_ptr<PointerValue> read = readValue<PointerValue>(QStringLiteral(
        "<pointer_value ranks=\"0-1\"><pointer_location_ranks><location_ranks location=\"heap\">0</location_ranks>"
        "<location_ranks location=\"heap\">1</location_ranks></pointer_location_ranks></pointer_value>"));
    // The second element adds rank 1 to the set under heap; had it replaced the first, only 1
    // would be left.
    QCOMPARE(read->ranksForLocation(PointerHeap).toString(), QStringLiteral("0-1"));

    // Plain values merged leave an empty location map, which is written.
    Value a(QStringLiteral("1"), nullptr, QString(), QString(), 0);
    a.setRanks(ProcessSet(0));
    a.setCount(2);
    Value b(QStringLiteral("1"), nullptr, QString(), QString(), 0);
    b.setRanks(ProcessSet(1));
    b.setCount(3);
    a.merge(b);
    QCOMPARE(a.ranks().toString(), QStringLiteral("0-1"));
    // Ranks are united while counts are added up, 2 and 3 giving 5.
    QCOMPARE(a.count(), 5);
    // An empty element may be written in either form, so both are accepted; what matters is that
    // it is present.
    QVERIFY(writtenValue(a).contains(QStringLiteral("<pointer_location_ranks></pointer_location_ranks>"))
            || writtenValue(a).contains(QStringLiteral("<pointer_location_ranks/>")));
    QVERIFY(a.ranksForLocation(PointerNotPointer).isEmpty());
    QVERIFY(!a.isPointerAnywhere());

    // Without ranks the threads are united instead.
    Value threads(QStringLiteral("1"), nullptr, QString(), QString(), 0);
    threads.setThreads(ProcessSet(4));
    Value more(QStringLiteral("1"), nullptr, QString(), QString(), 0);
    more.setThreads(ProcessSet(5));
    threads.merge(more);
    // Neither value has ranks, so 4 and 5 are joined as threads and the ranks stay empty.
    QCOMPARE(threads.threads().toString(), QStringLiteral("4-5"));
    QVERIFY(threads.ranks().isEmpty());
}

void TestVariablesResponse::valueTextsAndTypes()
{
    // Three dots only at the end mark a cut value.
    QVERIFY(Value(QStringLiteral("\"abc\"..."), nullptr, QString(), QString(), 0).isTruncated());
    QVERIFY(!Value(QStringLiteral("a...b"), nullptr, QString(), QString(), 0).isTruncated());
    // An empty type that is not null is written; a null one is not.
    QVERIFY(writtenValue(Value(QStringLiteral("1"), nullptr, QLatin1String(""), QString(), 0)).contains(QStringLiteral("<type></type>")));
    // The search text has no closing bracket, so a self-closed type element would be found too.
    QVERIFY(!writtenValue(Value(QStringLiteral("1"), nullptr, QString(), QString(), 0)).contains(QStringLiteral("<type")));

    // Two values of one text in one variable: the second stays.
    VariablesPtr reply = fromText<VariablesResponse>(QStringLiteral(
        "<response name=\"variables\"><variable><name>v</name>"
        "<value ranks=\"0\"><scalar>1</scalar></value><value ranks=\"1\"><scalar>1</scalar></value>"
        "</variable></response>"));
    // Reading does not unite equal texts as merging does: the result is 1@1, not 1@0-1.
    QCOMPARE(treeSignature(*reply), QStringLiteral("v[0]{1@1}"));
}

// The generated moc file has to be included below, because a class with Q_OBJECT is defined in
// this source file and its meta-object code must be compiled with it.
CORVETH_TEST_GUILESS_MAIN(TestVariablesResponse)
#include "tst_variablesresponse.moc"
