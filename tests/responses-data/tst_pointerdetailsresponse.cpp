// Pointer details replies: a recorded reply with its allocation stack, the
// document written and read back, and the reader's refusals.

#include "datafixtures.h"
#include "protocol/replies/pointerdetailsresponse.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"
#include "testmain.h"

#include <QRegularExpression>
#include <limits>
#include <QTest>

using namespace DataFixtures;

namespace PointerDetailsTest {

typedef QExplicitlySharedDataPointer<PointerDetailsResponse> DetailsPtr;

// The text is inserted without escaping, so it must already be valid XML content.
QString parameter(const char *name, const char *type, const QString &text)
{
    return QStringLiteral("<parameter name=\"%1\" type=\"%2\">%3</parameter>")
        .arg(QLatin1String(name), QLatin1String(type), text);
}

// A reply of the four required parameters and `more`.
QString reply(const QString &size, const QString &location, const QString &more = QString())
{
    // Pointer text and memory kind are fixed here; the tests vary size, location and whatever is
    // put in before the closing tag.
    return QStringLiteral("<response name=\"pointer details\" nodes=\"1\">") + parameter("size", "unsigned int", size)
        + parameter("pointer", "QString", QStringLiteral("0x10")) + parameter("location", "QString", location)
        + parameter("memkind", "QString", QStringLiteral("default")) + more + QStringLiteral("</response>");
}

// Nests a complete stack reply of one frame inside a parameter. The function name fills both
// places marked %2, the line text and the position, so a test can tell stacks apart by it.
QString stackParameter(const char *name, const char *function)
{
    return QStringLiteral("<parameter name=\"%1\" type=\"stack\"><response name=\"stack\" frame=\"0\">"
                          "<parameter name=\"lines\" type=\"QStringList\"><item>%2</item></parameter>"
                          "<response name=\"position\" file=\"f.c\" line=\"1\" function=\"%2\" is_function=\"1\"/></response></parameter>")
        .arg(QLatin1String(name), QLatin1String(function));
}

} // namespace PointerDetailsTest

using namespace PointerDetailsTest;

// The recorded reply covers the full set of values, while the other tests assemble small documents
// from the helpers above to vary one thing at a time. refusals runs once for each row of
// refusals_data.
class TestPointerDetailsResponse : public QObject
{
    Q_OBJECT

private slots:
    void backendReplyAndRoundTrip();
    void withoutStacks();
    void refusals_data();
    void refusals();
    void largestSizeAndSecondStack();
};

void TestPointerDetailsResponse::backendReplyAndRoundTrip()
{
    DetailsPtr details = fromFixture<PointerDetailsResponse>("pointer_details.xml");
    QVERIFY(details);
    QVERIFY(!details->isEmpty());
    QCOMPARE(details->uid(), 71);
    QCOMPARE(details->processes().toString(), QStringLiteral("3"));
    QCOMPARE(details->size(), quint64(24));
    QCOMPARE(details->pointer(), QStringLiteral("0x602010"));
    QCOMPARE(details->location(), PointerHeap);
    // The same number as the pointer text 0x602010: the pointer is kept as text, the address as a
    // number.
    QCOMPARE(details->address(), quint64(6299664));
    QCOMPARE(details->memoryKind(), QStringLiteral("default"));
    // Checked first because the stack is optional and null when absent; the lines below
    // dereference it.
    QVERIFY(details->allocatedStack());
    QCOMPARE(details->allocatedStack()->frameVector().size(), 2);
    QCOMPARE(details->allocatedStack()->frameVector().at(1)->function(), QStringLiteral("main"));
    QVERIFY(!details->deallocatedStack());
    // Replies of this kind are never merged.
    DetailsPtr other = fromFixture<PointerDetailsResponse>("pointer_details.xml");
    QVERIFY(!details->merge(nullptr, other.data()));

    DetailsPtr back = roundTrip(*details);
    QVERIFY(back && !back->isEmpty());
    QCOMPARE(back->size(), details->size());
    QCOMPARE(back->pointer(), details->pointer());
    QCOMPARE(back->location(), details->location());
    QCOMPARE(back->address(), details->address());
    QCOMPARE(back->memoryKind(), details->memoryKind());
    QVERIFY(back->allocatedStack());
    // The stack is a reply nested in a reply, so its lines and frames have to survive the round
    // trip as well.
    QCOMPARE(back->allocatedStack()->lines(), details->allocatedStack()->lines());
    QCOMPARE(back->allocatedStack()->frameVector().at(0)->function(), QStringLiteral("malloc"));
    QCOMPARE(back->allocatedStack()->frameVector().at(0)->address(), qint64(0x7f0010));
    // A missing stack must come back as null and not as an empty stack.
    QVERIFY(!back->deallocatedStack());
}

void TestPointerDetailsResponse::withoutStacks()
{
    // An unknown location word does not refuse the reply but is read as the null pointer location,
    // unlike a bad size, which does.
    DetailsPtr details = fromText<PointerDetailsResponse>(reply(QStringLiteral("8"), QStringLiteral("not a location")));
    QVERIFY(details && !details->isEmpty());
    QVERIFY(!details->allocatedStack() && !details->deallocatedStack());
    QCOMPARE(details->location(), PointerNull);
    // The address is optional and stays 0 if it is not sent.
    QCOMPARE(details->address(), quint64(0));
    const QString text = details->toString();
    // This searches the whole document, so it works only because the location is not the word
    // "stack" either.
    QVERIFY(!text.contains(QStringLiteral("stack")));
    QVERIFY(text.contains(QStringLiteral("null pointer")));
}

void TestPointerDetailsResponse::refusals_data()
{
    QTest::addColumn<QString>("text");
    // The number must be valid to its end: "12k" is refused and not read as 12.
    QTest::newRow("size not a number") << reply(QStringLiteral("12k"), QStringLiteral("heap"));
    QTest::newRow("negative size") << reply(QStringLiteral("-1"), QStringLiteral("heap"));
    // The address may be missing, but if present it must be decimal; the 0x prefix is accepted in
    // the pointer text only, which is not converted.
    QTest::newRow("address not a number")
        << reply(QStringLiteral("1"), QStringLiteral("heap"), parameter("address", "unsigned int", QStringLiteral("0x10")));
    // Leaves out one of the four required parameters; the other three are valid, so the missing
    // one is the reason for the refusal.
    QTest::newRow("no memkind") << QStringLiteral(
        "<response name=\"pointer details\"><parameter name=\"size\" type=\"unsigned int\">1</parameter>"
        "<parameter name=\"pointer\" type=\"QString\">p</parameter>"
        "<parameter name=\"location\" type=\"QString\">heap</parameter></response>");
    // The value 1 is fine, but the declared type must match too: "int" is not taken for "unsigned
    // int".
    QTest::newRow("size of another type") << QStringLiteral(
        "<response name=\"pointer details\"><parameter name=\"size\" type=\"int\">1</parameter>"
        "<parameter name=\"pointer\" type=\"QString\">p</parameter>"
        "<parameter name=\"location\" type=\"QString\">heap</parameter>"
        "<parameter name=\"memkind\" type=\"QString\">k</parameter></response>");
}

void TestPointerDetailsResponse::refusals()
{
    QFETCH(QString, text);
    // Announced before reading, since the warning is given while the text is read and the test
    // fails if it stays away.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message")));
    DetailsPtr details = fromText<PointerDetailsResponse>(text);
    QVERIFY(details);
    QVERIFY(details->isEmpty());
}

void TestPointerDetailsResponse::largestSizeAndSecondStack()
{
    // This is 2^64 - 1, which does not fit a signed 64-bit number, so both reading and writing
    // must be unsigned throughout.
    const QString largest = QStringLiteral("18446744073709551615");
    DetailsPtr details = fromText<PointerDetailsResponse>(reply(
        largest, QStringLiteral("stack"),
        stackParameter("allocated-stack", "first") + stackParameter("allocated-stack", "second")
            + stackParameter("other-stack", "ignored") + stackParameter("deallocated-stack", "free")));
    QVERIFY(details && !details->isEmpty());
    QCOMPARE(details->size(), std::numeric_limits<quint64>::max());
    // The later of two stacks with the same name replaces the earlier one, and the unknown
    // "other-stack" is passed over without refusing the reply.
    QCOMPARE(details->allocatedStack()->frameVector().at(0)->function(), QStringLiteral("second"));
    QCOMPARE(details->deallocatedStack()->frameVector().at(0)->function(), QStringLiteral("free"));
    QVERIFY(details->toString().contains(largest));
    QCOMPARE(roundTrip(*details)->size(), std::numeric_limits<quint64>::max());

    // Screenshot mode hands the details over whole.
    PointerDetailsResponse canned;
    auto stack = std::make_unique<StackResponse>();
    stack->addFrame(QStringLiteral("main"), new PositionResponse(QStringLiteral("m.c"), 3, QStringLiteral("main")));
    // Ownership of the stack moves into the details, so the local pointer is null afterwards. The
    // second stack is null because none was recorded, and 32 is the number written as 0x20 in the
    // pointer text.
    canned.setDetails(QStringLiteral("0x20"), PointerFreedHeap, 16, std::move(stack), nullptr, 32, QStringLiteral("hbw"));
    DetailsPtr back = roundTrip(canned);
    QCOMPARE(back->location(), PointerFreedHeap);
    // The file name was set only on the frame's position, so finding it here shows that nested
    // positions are written too.
    QCOMPARE(back->allocatedStack()->frameVector().at(0)->file(), QStringLiteral("m.c"));
    QCOMPARE(back->memoryKind(), QStringLiteral("hbw"));
}

CORVETH_TEST_GUILESS_MAIN(TestPointerDetailsResponse)
#include "tst_pointerdetailsresponse.moc"
