// GPU thread coordinates and ranges: defaults, linear places in 64 bits,
// grids with empty or negative dimensions, the three attribute readers and
// containment.

#include "protocol/replies/gputhreadidx.h"
#include "protocol/replies/gputhreadrange.h"
#include "protocol/replies/stackresponse.h"
#include "saxattributesfixture.h"
#include "testmain.h"

#include <QDomDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QTest>

#include <limits>

namespace {

// Arguments run block x, y, z and then thread x, y, z, the order in which toString prints them, so
// a row can be compared with its expected text by eye.
GpuThreadIdx idx(int bx, int by, int bz, int tx, int ty, int tz)
{
    return GpuThreadIdx(bx, by, bz, tx, ty, tz);
}

SaxAttributes sixAttributes(int bx, int by, int bz, int tx, int ty, int tz)
{
    return saxAttributes({{"bx", QString::number(bx)}, {"by", QString::number(by)}, {"bz", QString::number(bz)},
                       {"tx", QString::number(tx)}, {"ty", QString::number(ty)}, {"tz", QString::number(tz)}});
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which Qt Test runs once per
// row; QFETCH names and types must match the addColumn calls there. Indexes are compared through
// toString so that a failure shows all six coordinates.
class tst_GpuThreadIdx : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void saxReading();
    void linearPlaces_data();
    void linearPlaces();
    void badDimensions_data();
    void badDimensions();
    void nextIndex();
    void linearOverflow();
    void scaleToRange_data();
    void scaleToRange();
    void arithmetic();
    void streamAndDomForms();

    void rangeContainment_data();
    void rangeContainment();
    void rangeSaxParts();
    void rangeSharesStack();
};

// A default index has block z at 0 and the other components at -1. A single negative component
// makes an index invalid, as thread y = -1 shows.
void tst_GpuThreadIdx::defaults()
{
    const GpuThreadIdx index;
    QCOMPARE(index.toString(), QStringLiteral("<<<(-1,-1,0),(-1,-1,-1)>>>"));
    QVERIFY(!index.isValid());
    QVERIFY(idx(0, 0, 0, 0, 0, 0).isValid());
    QVERIFY(!idx(0, 0, 0, 0, -1, 0).isValid());
}

void tst_GpuThreadIdx::saxReading()
{
    // "low" without attributes reads as all zeros: a valid index.
    GpuThreadIdx low;
    low.readAttributes(QStringLiteral("low"), SaxAttributes());
    QCOMPARE(low.toString(), QStringLiteral("<<<(0,0,0),(0,0,0)>>>"));
    QVERIFY(low.isValid());

    // Each accepted name reads the six attributes; malformed numbers read 0.
    for (const char *name : {"current", "dimensions", "high", "low"}) {
        GpuThreadIdx index;
        index.readAttributes(QLatin1String(name), sixAttributes(1, 2, 3, 4, 5, 6));
        QCOMPARE(index.toString(), QStringLiteral("<<<(1,2,3),(4,5,6)>>>"));
    }
    GpuThreadIdx malformed;
    // "x1" and the empty text don't convert, and bz, ty and tz are missing; all of them read as 0
    // and not as the default's -1.
    malformed.readAttributes(QStringLiteral("current"), saxAttributes({{"bx", "x1"}, {"by", "7"}, {"tx", ""}}));
    QCOMPARE(malformed.toString(), QStringLiteral("<<<(0,7,0),(0,0,0)>>>"));

    // Any other element name is refused with a warning.
    GpuThreadIdx range = idx(1, 1, 1, 1, 1, 1);
    // Qt Test has to be told of the message before the call that emits it, and fails the test if
    // it never arrives.
    QTest::ignoreMessage(QtWarningMsg, "GpuThreadIdx: Can't read attributes for \"range\"");
    range.readAttributes(QStringLiteral("range"), sixAttributes(9, 9, 9, 9, 9, 9));
    QCOMPARE(range.toString(), QStringLiteral("<<<(1,1,1),(1,1,1)>>>"));
}

// The rows expect the place ((((bz * DY + by) * DX + bx) * TZ + tz) * TY + ty) * TX + tx, where
// the capital letters stand for the dimensions.
void tst_GpuThreadIdx::linearPlaces_data()
{
    QTest::addColumn<GpuThreadIdx>("dimensions");
    QTest::addColumn<GpuThreadIdx>("index");
    QTest::addColumn<qint64>("linear");

    const GpuThreadIdx small = idx(2, 1, 1, 32, 1, 1);
    QTest::newRow("first") << small << idx(0, 0, 0, 0, 0, 0) << qint64(0);
    QTest::newRow("last of block 0") << small << idx(0, 0, 0, 31, 0, 0) << qint64(31);
    QTest::newRow("last") << small << idx(1, 0, 0, 31, 0, 0) << qint64(63);

    // Block z slowest, thread x fastest.
    const GpuThreadIdx cube = idx(3, 4, 5, 2, 3, 4);
    QTest::newRow("thread y") << cube << idx(0, 0, 0, 0, 1, 0) << qint64(2);
    QTest::newRow("thread z") << cube << idx(0, 0, 0, 0, 0, 1) << qint64(6);
    QTest::newRow("block x") << cube << idx(1, 0, 0, 0, 0, 0) << qint64(24);
    QTest::newRow("block y") << cube << idx(0, 1, 0, 0, 0, 0) << qint64(72);
    QTest::newRow("block z") << cube << idx(0, 0, 1, 0, 0, 0) << qint64(288);
    QTest::newRow("mixed") << cube << idx(2, 3, 4, 1, 2, 3) << qint64(1439);

    // Places beyond 32 bits.
    const GpuThreadIdx large = idx(65535, 65535, 64, 1024, 1, 1);
    // 65535 * 65535 * 64 blocks of 1024 threads make 281466386841600 places, and the last place is
    // one less. An int would overflow long before this.
    QTest::newRow("large last") << large << idx(65534, 65534, 63, 1023, 0, 0) << Q_INT64_C(281466386841599);
    QTest::newRow("large middle") << large << idx(7, 40000, 2, 5, 0, 0) << Q_INT64_C(11480138195973);
}

void tst_GpuThreadIdx::linearPlaces()
{
    QFETCH(GpuThreadIdx, dimensions);
    QFETCH(GpuThreadIdx, index);
    QFETCH(qint64, linear);

    // Both directions share one row, so a change of order made in only one of the two functions
    // fails here.
    QCOMPARE(index.linearIndex(dimensions), linear);
    QCOMPARE(GpuThreadIdx::fromLinearIndex(linear, dimensions).toString(), index.toString());
}

void tst_GpuThreadIdx::badDimensions_data()
{
    QTest::addColumn<GpuThreadIdx>("dimensions");

    QTest::newRow("default dimensions") << GpuThreadIdx();
    QTest::newRow("thread x 0") << idx(2, 1, 1, 0, 1, 1);
    QTest::newRow("thread y 0") << idx(2, 1, 1, 32, 0, 1);
    QTest::newRow("thread z 0") << idx(2, 1, 1, 32, 1, 0);
    QTest::newRow("block x 0") << idx(0, 1, 1, 32, 1, 1);
    QTest::newRow("block y 0") << idx(2, 0, 1, 32, 1, 1);
    QTest::newRow("block z 0") << idx(2, 1, 0, 32, 1, 1);
    QTest::newRow("negative thread x") << idx(2, 1, 1, -32, 1, 1);
    QTest::newRow("negative block y") << idx(2, -1, 1, 32, 1, 1);
}

// Dimensions come from the backend: a grid without places yields the
// invalid index and the start of the span, never a division by zero.
void tst_GpuThreadIdx::badDimensions()
{
    QFETCH(GpuThreadIdx, dimensions);

    for (qint64 linear : {qint64(0), qint64(5), qint64(40), Q_INT64_C(10000000000)}) {
        const GpuThreadIdx index = GpuThreadIdx::fromLinearIndex(linear, dimensions);
        QVERIFY(!index.isValid());
        QCOMPARE(index.toString(), GpuThreadIdx().toString());
    }
    // This index is valid in itself, so the outcome comes from the dimensions alone; scaling falls
    // back to the start of the span, 10.
    QVERIFY(!idx(0, 0, 0, 1, 0, 0).next(dimensions).isValid());
    QCOMPARE(idx(0, 0, 0, 1, 0, 0).scaleToRange(dimensions, 10, 20), 10);
}

void tst_GpuThreadIdx::nextIndex()
{
    const GpuThreadIdx dimensions = idx(2, 1, 1, 32, 1, 1);
    QCOMPARE(idx(0, 0, 0, 31, 0, 0).next(dimensions).toString(), QStringLiteral("<<<(1,0,0),(0,0,0)>>>"));
    QCOMPARE(idx(1, 0, 0, 5, 0, 0).next(dimensions).toString(), QStringLiteral("<<<(1,0,0),(6,0,0)>>>"));
    // One past the last thread is the first of a block plane beyond the grid.
    QCOMPARE(idx(1, 0, 0, 31, 0, 0).next(dimensions).toString(), QStringLiteral("<<<(0,0,1),(0,0,0)>>>"));
    // A negative place names no thread.
    QVERIFY(!GpuThreadIdx::fromLinearIndex(-1, dimensions).isValid());
    QVERIFY(!GpuThreadIdx().next(dimensions).isValid());
}

void tst_GpuThreadIdx::linearOverflow()
{
    const int big = std::numeric_limits<int>::max();
    const GpuThreadIdx huge = idx(big, big, big, big, big, big);
    // Six factors of 2147483647 come to about 2^186, which no qint64 can hold, and -1 reports
    // that. A caller has to check for it before using the result as a position.
    QCOMPARE(idx(big - 1, big - 1, big - 1, big - 1, big - 1, big - 1).linearIndex(huge), qint64(-1));
    // A block too large for 64 bits: every place lies in the first block.
    const GpuThreadIdx index = GpuThreadIdx::fromLinearIndex(Q_INT64_C(5000000000), huge);
    QVERIFY(index.isValid());
    QCOMPARE(index.toString(), QStringLiteral("<<<(0,0,0),(705032706,2,0)>>>"));
    QCOMPARE(index.scaleToRange(huge, 0, 100), 0);
}

void tst_GpuThreadIdx::scaleToRange_data()
{
    QTest::addColumn<GpuThreadIdx>("dimensions");
    QTest::addColumn<GpuThreadIdx>("index");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("place");

    // The expected place is from + linear * (to - from) / total, with a total of 64 here. Block 1,
    // thread 0 is linear place 32: 32 * 640 / 64 = 320, and in the span 10 to 20 it is 10 + 5 =
    // 15.
    const GpuThreadIdx small = idx(2, 1, 1, 32, 1, 1);
    QTest::newRow("first") << small << idx(0, 0, 0, 0, 0, 0) << 0 << 640 << 0;
    QTest::newRow("half") << small << idx(1, 0, 0, 0, 0, 0) << 0 << 640 << 320;
    QTest::newRow("offset span") << small << idx(1, 0, 0, 0, 0, 0) << 10 << 20 << 15;
    // 63 * 100 / 64 is about 98.4. The fraction is dropped, so even the last thread stays short of
    // the span's end.
    QTest::newRow("truncated") << small << idx(1, 0, 0, 31, 0, 0) << 0 << 100 << 98;
    QTest::newRow("reversed span") << small << idx(1, 0, 0, 0, 0, 0) << 100 << 0 << 50;
    const GpuThreadIdx large = idx(65535, 65535, 64, 1024, 1, 1);
    QTest::newRow("large grid") << large << idx(0, 0, 32, 0, 0, 0) << 0 << 1000 << 500;
    QTest::newRow("empty grid") << idx(2, 1, 1, 0, 1, 1) << idx(1, 0, 0, 0, 0, 0) << 7 << 100 << 7;
}

void tst_GpuThreadIdx::scaleToRange()
{
    QFETCH(GpuThreadIdx, dimensions);
    QFETCH(GpuThreadIdx, index);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, place);
    QCOMPARE(index.scaleToRange(dimensions, from, to), place);
}

void tst_GpuThreadIdx::arithmetic()
{
    QCOMPARE((idx(5, 6, 7, 8, 9, 10) - idx(1, 2, 3, 4, 5, 6)).toString(), QStringLiteral("<<<(4,4,4),(4,4,4)>>>"));
    // The two operands take turns at holding the larger component, so a function that returned
    // either operand whole would fail.
    QCOMPARE(GpuThreadIdx::componentMax(idx(1, 9, 2, 8, 3, 7), idx(9, 1, 8, 2, 7, 3)).toString(),
             QStringLiteral("<<<(9,9,8),(8,7,7)>>>"));
}

void tst_GpuThreadIdx::streamAndDomForms()
{
    const GpuThreadIdx original = idx(1, -2, 3, 40, 5, 60);
    QString text;
    {
        QXmlStreamWriter writer(&text);
        writer.writeStartElement(QStringLiteral("current"));
        original.writeAttributes(writer);
        writer.writeEndElement();
    }
    QCOMPARE(text, QStringLiteral("<current bx=\"1\" by=\"-2\" bz=\"3\" tx=\"40\" ty=\"5\" tz=\"60\"/>"));

    QXmlStreamReader reader(text);
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(GpuThreadIdx::fromXmlAttributes(reader.attributes()).toString(), original.toString());
    GpuThreadIdx overwritten = idx(9, 9, 9, 9, 9, 9);
    overwritten.readXmlAttributes(reader.attributes());
    QCOMPARE(overwritten.toString(), original.toString());

    QDomDocument document;
    QVERIFY(document.setContent(text));
    QCOMPARE(GpuThreadIdx::fromDomElement(document.documentElement()).toString(), original.toString());

    // Missing and malformed attributes read as 0 in every reader.
    const QString partial = QStringLiteral("<low bx=\"4\" ty=\"zz\"/>");
    QXmlStreamReader partialReader(partial);
    QVERIFY(partialReader.readNextStartElement());
    QCOMPARE(GpuThreadIdx::fromXmlAttributes(partialReader.attributes()).toString(),
             QStringLiteral("<<<(4,0,0),(0,0,0)>>>"));
    QVERIFY(document.setContent(partial));
    QCOMPARE(GpuThreadIdx::fromDomElement(document.documentElement()).toString(),
             QStringLiteral("<<<(4,0,0),(0,0,0)>>>"));
}

// The rows are checked in a grid of one block with 128 threads in x. Both bounds belong to the
// range, so 0 to 31 holds 31 but not 32.
void tst_GpuThreadIdx::rangeContainment_data()
{
    QTest::addColumn<GpuThreadIdx>("low");
    QTest::addColumn<GpuThreadIdx>("high");
    QTest::addColumn<GpuThreadIdx>("index");
    QTest::addColumn<bool>("contained");

    const GpuThreadIdx b0(0, 0, 0, 0, 0, 0);
    QTest::newRow("inside") << b0 << idx(0, 0, 0, 31, 0, 0) << idx(0, 0, 0, 5, 0, 0) << true;
    QTest::newRow("low bound") << b0 << idx(0, 0, 0, 31, 0, 0) << b0 << true;
    QTest::newRow("high bound") << b0 << idx(0, 0, 0, 31, 0, 0) << idx(0, 0, 0, 31, 0, 0) << true;
    QTest::newRow("above") << b0 << idx(0, 0, 0, 31, 0, 0) << idx(0, 0, 0, 32, 0, 0) << false;
    QTest::newRow("below") << idx(0, 0, 0, 32, 0, 0) << idx(0, 0, 0, 63, 0, 0) << idx(0, 0, 0, 31, 0, 0) << false;
    QTest::newRow("invalid index") << b0 << idx(0, 0, 0, 31, 0, 0) << GpuThreadIdx() << false;
    // By order alone block 2 lies between blocks 0 and 5, but the grid has just one block, so the
    // index isn't contained.
    QTest::newRow("block beyond grid") << b0 << idx(5, 0, 0, 0, 0, 0) << idx(2, 0, 0, 0, 0, 0) << false;
    // A component equal to the dimension passes; the linear place decides.
    QTest::newRow("thread x at dimension") << b0 << idx(0, 0, 0, 200, 0, 0) << idx(0, 0, 0, 128, 0, 0) << true;
    QTest::newRow("default range") << GpuThreadIdx() << GpuThreadIdx() << b0 << false;
}

void tst_GpuThreadIdx::rangeContainment()
{
    QFETCH(GpuThreadIdx, low);
    QFETCH(GpuThreadIdx, high);
    QFETCH(GpuThreadIdx, index);
    QFETCH(bool, contained);

    const GpuThreadIdx dimensions = idx(1, 1, 1, 128, 1, 1);
    // The thread count of 32 plays no part in containment: the same rule is expected whether the
    // bounds span 32 threads or, as with 0 to 200, 201.
    const GpuThreadRange range(low, high, 32);
    QCOMPARE(range.contains(index, dimensions), contained);
    QCOMPARE(range.contains(GpuThreadRange(index, index, 1), dimensions), contained);
    QVERIFY(!GpuThreadRange().contains(index, dimensions));
}

void tst_GpuThreadIdx::rangeSaxParts()
{
    GpuThreadRange range;
    range.readAttributes(QStringLiteral("current_range"), saxAttributes({{"threadcount", "12"}}));
    QCOMPARE(range.threadCount(), 0);
    range.readAttributes(QStringLiteral("range"), saxAttributes({{"threadcount", "12"}}));
    QCOMPARE(range.threadCount(), 12);

    // The nested low and high elements are handled by the range's own members, so they are read in
    // place. The const_cast serves only to compare addresses, as the accessors give const access.
    QCOMPARE(range.getNestedStruct(QStringLiteral("low")), static_cast<SaxHandler *>(const_cast<GpuThreadIdx *>(&range.low())));
    QCOMPARE(range.getNestedStruct(QStringLiteral("high")), static_cast<SaxHandler *>(const_cast<GpuThreadIdx *>(&range.high())));
    QVERIFY(!range.getNestedStruct(QStringLiteral("range")));

    SaxHandler *first = range.getNestedStruct(QStringLiteral("stack"));
    QVERIFY(dynamic_cast<StackResponse *>(first));
    QCOMPARE(range.stack(), static_cast<StackResponse *>(first));
    // The stack element's attributes are not the reply's: its frame stays 0.
    first->readAttributes(QStringLiteral("stack"), saxAttributes({{"frame", "3"}}));
    QCOMPARE(range.stack()->currentFrame(), 0);

    // The next stack element gets a reply of its own, which takes the place of the first, so the
    // range ends up with the last stack it was asked for.
    SaxHandler *second = range.getNestedStruct(QStringLiteral("stack"));
    QVERIFY(second != first);
    QCOMPARE(range.stack(), static_cast<StackResponse *>(second));
}

void tst_GpuThreadIdx::rangeSharesStack()
{
    GpuThreadRange range(idx(0, 0, 0, 0, 0, 0), idx(0, 0, 0, 9, 0, 0), 10);
    QVERIFY(!range.stack());
    // The reference count lives in the reply itself and starts at 0. setStack takes the first
    // reference, so the range owns the reply and the test doesn't delete it.
    auto *stack = new StackResponse;
    range.setStack(stack);
    QCOMPARE(int(stack->ref.loadRelaxed()), 1);
    {
        // Copying and assigning share the reply and add one reference each, hence 2 and then 3.
        // Both objects end at the closing brace, which brings the count back to 1.
        const GpuThreadRange copy = range;
        QCOMPARE(copy.stack(), stack);
        QCOMPARE(int(stack->ref.loadRelaxed()), 2);
        GpuThreadRange assigned;
        assigned = copy;
        QCOMPARE(int(stack->ref.loadRelaxed()), 3);
    }
    QCOMPARE(int(stack->ref.loadRelaxed()), 1);
    range.setStack(nullptr);
    QVERIFY(!range.stack());
}

CORVETH_TEST_GUILESS_MAIN(tst_GpuThreadIdx)
#include "tst_gputhreadidx.moc"
