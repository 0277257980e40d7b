// Values and pointer values of variables replies: read through the reply
// factory, merged across processes with their pointer locations, written
// back and read again; the location table and its failures.

#include "protocol/replies/pointervalue.h"
#include "protocol/replies/value.h"
#include "protocol/replies/variable.h"
#include "protocol/replies/variablesresponse.h"
#include "testmain.h"
#include "valuesfixtures.h"

#include <QTest>

using namespace ValuesFixtures;

namespace {

// Checks how a value keeps its text, type, members and pointer locations through merging, writing,
// reading and copying. Replies from fixtures are merged or round-tripped as a whole, and this
// helper then picks out one value by variable name and text; other tests build Value and
// PointerValue objects directly. The merge tests turn on the map from locations to ranks: a fresh
// value has none, merging values with ranks creates it, and ranksForLocation() answers differently
// in the two cases.
const Value *valueOf(const VariablesResponse &reply, const char *name, const char *text)
{
    const Variable *variable = reply.findVariable(QLatin1String(name));
    if (!variable)
        return nullptr;
    // The first match wins. The pointer belongs to the reply, so callers have to keep that reply
    // alive while they use it.
    for (const Value *value : variable->allValues()) {
        if (value->text() == QLatin1String(text))
            return value;
    }
    return nullptr;
}

} // namespace

class TestValueTree : public QObject
{
    Q_OBJECT

private slots:
    void pointerMerge();
    void locationNames_data();
    void locationNames();
    void plainValuesMerge();
    void locationRanksRead();
    void locationRanksFailures_data();
    void locationRanksFailures();
    void notInScope();
    void truncated_data();
    void truncated();
    void types();
    void independentCopies();
};

void TestValueTree::pointerMerge()
{
    const auto merged = fromFixture<VariablesResponse>("variables_pointer_rank0.xml");
    const auto other = fromFixture<VariablesResponse>("variables_pointer_rank1.xml");
    QVERIFY(merged && other);
    QVERIFY(merged->merge(nullptr, other.data()));

    auto *p = const_cast<Value *>(valueOf(*merged, "p", "0x602010"));
    QVERIFY(p);
    // ProcessSet(0, 2) is half-open and holds 0 and 1, the union of the two single ranks.
    QCOMPARE(p->ranks(), ProcessSet(0, 2));
    QCOMPARE(p->count(), 2);
    // The value keeps its own location, heap, although rank 1 saw the same address as freed heap;
    // the differing view is held in the map alone.
    QCOMPARE(p->pointerLocation(), int(PointerHeap));
    QVERIFY(p->isPointerAnywhere());
    QCOMPARE(p->ranksForLocation(PointerHeap), ProcessSet(0));
    QCOMPARE(p->ranksForLocation(PointerFreedHeap), ProcessSet(1));
    // The map exists after the merge and has no entry for this location, so the answer is empty
    // and does not fall back to all members.
    QCOMPARE(p->ranksForLocation(PointerNotPointer), ProcessSet());

    // Written and read again: the gathered locations and the own one.
    const auto again = roundTrip(*merged);
    QVERIFY(again);
    auto *read = const_cast<Value *>(valueOf(*again, "p", "0x602010"));
    QVERIFY(read);
    QCOMPARE(read->elementName(), QStringLiteral("pointer_value"));
    // The own location and the map are written separately, so both have to be checked after
    // reading.
    QCOMPARE(read->pointerLocation(), int(PointerHeap));
    QCOMPARE(read->ranksForLocation(PointerFreedHeap), ProcessSet(1));
    QCOMPARE(read->ranks(), ProcessSet(0, 2));
}

void TestValueTree::locationNames_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("writesElement");
    // Locations 0 and 15 have names but are not written as an element; the last column marks this.
    QTest::newRow("invalid") << 0 << QStringLiteral("invalid") << false;
    QTest::newRow("heap") << 3 << QStringLiteral("heap") << true;
    QTest::newRow("bss") << 11 << QStringLiteral(".bss section") << true;
    QTest::newRow("not pointer") << 15 << QStringLiteral("not pointer") << false;
    QTest::newRow("pmem") << 18 << QStringLiteral("PMEM") << true;
}

void TestValueTree::locationNames()
{
    QFETCH(int, location);
    QFETCH(QString, name);
    QFETCH(bool, writesElement);
    QCOMPARE(pointerLocationName(location), name);
    // Name and number have to map both ways, because the XML carries the name and the reader turns
    // it back into the number.
    QCOMPARE(int(pointerLocationFromName(name)), location);
    const PointerValue value(location, QNaturalString(QStringLiteral("0x1")), nullptr, QString(), QString(), 0);
    QCOMPARE(written(value).contains(QLatin1String("<location>")), writesElement);
    PointerValue read;
    QVERIFY(readRecord(written(value), &read));
    // Where no element was written, the reader keeps the default 0. Location 15 therefore comes
    // back as 0 and not as 15.
    QCOMPARE(read.pointerLocation(), writesElement ? location : 0);

    // 18 is the last location with a name, so 19 gives an empty one. In the other direction names
    // are matched by case, and an unknown one such as "Heap" falls back to the null pointer
    // location.
    QCOMPARE(pointerLocationName(19), QString());
    QCOMPARE(int(pointerLocationFromName(QStringLiteral("Heap"))), int(PointerNull));
}

void TestValueTree::plainValuesMerge()
{
    Value one(QNaturalString(QStringLiteral("7")), nullptr, QStringLiteral("int"), QString(), 0);
    one.setRanks(ProcessSet(0));
    one.setCount(1);
    Value two(QNaturalString(QStringLiteral("7")), nullptr, QStringLiteral("int"), QString(), 0);
    two.setRanks(ProcessSet(1));
    two.setCount(2);
    QVERIFY(one.merge(two));
    // Ranks unite and counts add, 1 + 2 = 3, independently of each other: the count is not derived
    // from the two ranks.
    QCOMPARE(one.ranks(), ProcessSet(0, 2));
    QCOMPARE(one.count(), 3);
    // A map came into being, empty: written as an empty element, and even
    // "not pointer" answers from it.
    QVERIFY(one.locationRanks() && one.locationRanks()->isEmpty());
    QVERIFY(written(one).contains(QLatin1String("<pointer_location_ranks/>")));
    QCOMPARE(one.ranksForLocation(PointerNotPointer), ProcessSet());

    // Without ranks the threads unite instead.
    Value threads;
    threads.setThreads(ProcessSet(4));
    Value other;
    other.setThreads(ProcessSet(5));
    QVERIFY(threads.merge(other));
    // Threads 4 and 5 make the half-open range 4 to 6, and the ranks stay empty, so a merge does
    // not turn threads into ranks.
    QCOMPARE(threads.threads(), ProcessSet(4, 6));
    QVERIFY(threads.ranks().isEmpty());

    // A value that never merged answers with its members for "not pointer".
    Value fresh;
    fresh.setRanks(ProcessSet(3));
    // With no map yet, every member counts as "not pointer", and any other location gives an empty
    // set.
    QCOMPARE(fresh.ranksForLocation(PointerNotPointer), ProcessSet(3));
    QCOMPARE(fresh.ranksForLocation(PointerHeap), ProcessSet());
}

void TestValueTree::locationRanksRead()
{
    const auto reply = fromFixture<VariablesResponse>("variables_location_ranks.xml");
    QVERIFY(reply);
    auto *q = const_cast<Value *>(valueOf(*reply, "q", "0x0"));
    QVERIFY(q);
    // Two entries of one location unite; an unknown name is "null pointer".
    QCOMPARE(q->ranksForLocation(PointerHeap), ProcessSet(QStringLiteral("0-1,3")));
    QCOMPARE(q->ranksForLocation(PointerNull), ProcessSet(2));
    QVERIFY(q->isPointerAnywhere());
    const auto again = roundTrip(*reply);
    auto *read = const_cast<Value *>(valueOf(*again, "q", "0x0"));
    QVERIFY(read);
    // Compares the maps themselves, so an entry added or lost by writing would show, not only the
    // two locations asked for above.
    QCOMPARE(*read->locationRanks(), *q->locationRanks());
}

void TestValueTree::locationRanksFailures_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("error");
    QTest::newRow("no location") << QStringLiteral("variables_location_no_attribute.xml")
                                 << QStringLiteral("Missing 'location' attribute in 'location_ranks' element.");
    QTest::newRow("bad set") << QStringLiteral("variables_location_bad_set.xml")
                             << QStringLiteral("Failed to parse ProcessSet '0-x' in 'location_ranks' element");
}

void TestValueTree::locationRanksFailures()
{
    QFETCH(QString, fixture);
    QFETCH(QString, error);
    const QString xml = text(fixture.toLatin1().constData());
    QXmlStreamReader reader(xml);
    // readXml() is handed a reader that already stands on the value's start element. Each fixture
    // needs such an element, since finding one is the loop's only exit.
    while (!(reader.isStartElement() && reader.name() == QLatin1String("value")))
        reader.readNext();
    Value value;
    QString errorText;
    QVERIFY(!value.readXml(reader, &errorText));
    QCOMPARE(errorText, error);
    // Through the factory the reply is left empty.
    const auto reply = ReplyFixtures::fromText<VariablesResponse>(xml);
    // Either outcome is accepted, no reply or an empty one; what must not come out is a reply with
    // half-read values.
    QVERIFY(!reply || reply->isEmpty());
}

void TestValueTree::notInScope()
{
    Value value;
    value.setRanks(ProcessSet(0));
    PointerValue outOfScope(PointerNotInScope, QNaturalString(QStringLiteral("?")), nullptr, QString(), QString(), 0);
    outOfScope.setRanks(ProcessSet(1));
    value.merge(outOfScope);
    // Rank 1 reports only that the variable is out of scope there, which does not make the value a
    // pointer. The heap location of rank 2 then does.
    QVERIFY(!value.isPointerAnywhere());
    PointerValue onHeap(PointerHeap, QNaturalString(QStringLiteral("0x1")), nullptr, QString(), QString(), 0);
    onHeap.setRanks(ProcessSet(2));
    value.merge(onHeap);
    QVERIFY(value.isPointerAnywhere());
}

void TestValueTree::truncated_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("truncated");
    QTest::newRow("ends in dots") << QStringLiteral("\"abcdef\"...") << true;
    // Only dots at the very end mean a cut text; inside the braces they belong to the way an
    // aggregate is shown.
    QTest::newRow("dots inside") << QStringLiteral("{a = 1, ...}") << false;
    QTest::newRow("plain") << QStringLiteral("12") << false;
}

void TestValueTree::truncated()
{
    QFETCH(QString, text);
    QFETCH(bool, truncated);
    const Value value(QNaturalString(text), nullptr, QString(), QString(), 0);
    QCOMPARE(value.isTruncated(), truncated);
}

void TestValueTree::types()
{
    // An empty but non-null type is passed on purpose: it is written as an element, while a null
    // type, like the null RTTI type here, leaves its element out.
    const Value empty(QNaturalString(QStringLiteral("1")), nullptr, QString(QLatin1String("")), QString(), 0);
    QVERIFY(written(empty).contains(QLatin1String("<type></type>")));
    QVERIFY(!written(empty).contains(QLatin1String("rttiType")));
    Value read;
    QVERIFY(readRecord(written(empty), &read));
    // Read back, the empty type is still a type.
    QVERIFY(!read.type().isNull());
    const Value none(QNaturalString(QStringLiteral("1")), nullptr, QString(), QString(), 0);
    QVERIFY(!written(none).contains(QLatin1String("<type")));
}

void TestValueTree::independentCopies()
{
    const auto reply = fromFixture<VariablesResponse>("variables_pointer_rank0.xml");
    QVERIFY(reply);
    // A copy is handed to the aggregate, so the fixture reply stays apart from the tree that is
    // changed below.
    auto *children = new VariablesResponse(*reply);
    Value aggregate(QNaturalString(QStringLiteral("{...}")), children, QStringLiteral("struct s"), QString(), 0);
    std::unique_ptr<Value> copy(aggregate.clone());
    QVERIFY(copy->children() != aggregate.children());
    // Removing a child through the clone must leave the source at 2 variables. A clone sharing its
    // children would bring both down to 1.
    copy->children()->removeVariable(0);
    QCOMPARE(aggregate.children()->variableCount(), 2);
    QCOMPARE(copy->children()->variableCount(), 1);
}

CORVETH_TEST_GUILESS_MAIN(TestValueTree)
#include "tst_valuetree.moc"
