// GPU device replies: recorded answers of two processes read and merged into
// one list of distinct devices, written back; device ids combined; the
// value summary's texts.

#include "datafixtures.h"
#include "protocol/replies/gpudeviceresponse.h"
#include "protocol/replies/valuesummary.h"
#include "testmain.h"

#include <QDataStream>
#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace DataFixtures;

namespace GpuDeviceTest {

typedef QExplicitlySharedDataPointer<GpuDeviceResponse> DevicesPtr;

// ranks/ids/name of each device.
QStringList listing(const GpuDeviceResponse &reply)
{
    QStringList list;
    // A device without ids leaves the middle part empty, as in "0//kyr-no-device".
    for (int i = 0; i < reply.deviceCount(); ++i)
        list << reply.deviceRanks(i).toString() + QLatin1Char('/') + reply.deviceIds(i).toString() + QLatin1Char('/')
                    + reply.attribute(i, QStringLiteral("name"));
    return list;
}

// Builds a summary by way of its XML form: a ranges element is written with both texts and an
// empty data attribute, then read back. The reader is handed over before its first token, so
// readXml has to move to the element itself.
ValueSummary summary(const QString &minText, const QString &maxText)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeEmptyElement(QStringLiteral("ranges"));
    writer.writeAttribute(QStringLiteral("min"), minText);
    writer.writeAttribute(QStringLiteral("max"), maxText);
    writer.writeAttribute(QStringLiteral("data"), QString());
    // Closes the element still left open for attributes; before this call the text is not complete
    // XML.
    writer.writeEndDocument();
    QXmlStreamReader reader(text);
    ValueSummary value;
    value.readXml(reader);
    return value;
}

} // namespace GpuDeviceTest

using namespace GpuDeviceTest;

// The first two tests work on recorded replies, the others on replies and summaries built in
// place. No state is kept between the slots, so each can run alone. The summary tests make their
// input with summary(), except where range data is needed, which summaryRanges writes itself.
class TestGpuDeviceResponse : public QObject
{
    Q_OBJECT

private slots:
    void mergeTwoProcesses();
    void roundTrip();
    void combineIds();
    void summaryTexts_data();
    void summaryTexts();
    void summaryRanges();
};

void TestGpuDeviceResponse::mergeTwoProcesses()
{
    DevicesPtr rank4 = fromFixture<GpuDeviceResponse>("gpu_devices_rank4.xml");
    DevicesPtr rank0 = fromFixture<GpuDeviceResponse>("gpu_devices_rank0.xml");
    QVERIFY(rank4 && rank0);
    QCOMPARE(rank0->deviceCount(), 2);
    // The process without a device is still listed, as an entry of its own with empty ids, so
    // deviceCount() is 2 here.
    QVERIFY(rank0->isNoDevice(1));
    QVERIFY(!rank0->isNoDevice(0));
    QVERIFY(rank0->deviceIds(1).isEmpty());
    QCOMPARE(rank0->attribute(0, QStringLiteral("sms")), QStringLiteral("108"));
    QVERIFY(rank0->attribute(0, QStringLiteral("absent")).isEmpty());
    // Ranks are left out of this set because they differ between processes that see the same
    // device.
    QVERIFY(!rank0->attributesWithoutRanks(0).contains(QStringLiteral("ranks")));

    // Into an empty reply: ordered by lowest rank, then lowest device id;
    // the same device seen by two processes is listed once.
    GpuDeviceResponse merged;
    // Rank 4 goes in before rank 0, so the order expected below can't come from appending alone.
    QVERIFY(merged.merge(nullptr, rank4.data()));
    QVERIFY(merged.merge(nullptr, rank0.data()));
    // Device 0 was reported by both processes and becomes one entry with ranks 0,4. It shares the
    // lowest rank 0 with the entry without a device, which has no ids and comes second; the device
    // seen by rank 4 alone is last.
    QCOMPARE(listing(merged), (QStringList{ QStringLiteral("0,4/0/Tavik A100"), QStringLiteral("0//kyr-no-device"),
                                            QStringLiteral("4/1/Tavik A100") }));
    QCOMPARE(merged.processes().toString(), QStringLiteral("0,4"));
}

void TestGpuDeviceResponse::roundTrip()
{
    DevicesPtr rank0 = fromFixture<GpuDeviceResponse>("gpu_devices_rank0.xml");
    const QString text = rank0->toString();
    // Attributes in name order.
    QVERIFY2(text.contains(QStringLiteral("<device ids=\"0\" name=\"Tavik A100\" ranks=\"0\" sm_type=\"sm_80\" sms=\"108\"/>")),
             qPrintable(text));
    // The namespace must be spelled out, since inside this class the plain name finds the test
    // slot.
    DevicesPtr back = DataFixtures::roundTrip(*rank0);
    QVERIFY(back && !back->isEmpty());
    QCOMPARE(back->devices(), rank0->devices());
    QCOMPARE(back->uid(), 95);
}

void TestGpuDeviceResponse::combineIds()
{
    GpuDeviceResponse reply;
    // With true, devices that agree in everything but ids and ranks are combined: 0 and 1, both
    // named G, become "0-1". The ranks value of the second is dropped, and the device named H
    // stays separate.
    reply.addDevice({ { QStringLiteral("ids"), QStringLiteral("0") }, { QStringLiteral("name"), QStringLiteral("G") } }, true);
    reply.addDevice({ { QStringLiteral("ids"), QStringLiteral("1") }, { QStringLiteral("name"), QStringLiteral("G") },
                      { QStringLiteral("ranks"), QStringLiteral("3") } },
                    true);
    reply.addDevice({ { QStringLiteral("ids"), QStringLiteral("2") }, { QStringLiteral("name"), QStringLiteral("H") } }, true);
    QCOMPARE(reply.deviceCount(), 2);
    QCOMPARE(reply.attribute(0, QStringLiteral("ids")), QStringLiteral("0-1"));
    QVERIFY(reply.attribute(0, QStringLiteral("ranks")).isEmpty());
    // With false the device gets its own entry, although another G is already listed.
    reply.addDevice({ { QStringLiteral("ids"), QStringLiteral("5") }, { QStringLiteral("name"), QStringLiteral("G") } }, false);
    QCOMPARE(reply.deviceCount(), 3);

    // Devices of other ids stay apart when replies merge.
    GpuDeviceResponse other;
    // The name H is listed already under id 2, but merging compares the ids as well and so adds a
    // fourth entry.
    other.addDevice({ { QStringLiteral("ids"), QStringLiteral("9") }, { QStringLiteral("name"), QStringLiteral("H") },
                      { QStringLiteral("ranks"), QStringLiteral("1") } },
                    false);
    QVERIFY(reply.merge(nullptr, &other));
    QCOMPARE(reply.deviceCount(), 4);
}

void TestGpuDeviceResponse::summaryTexts_data()
{
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortText");
    const QString range = QStringLiteral("from %1 to %2");
    // The bare literals are stored as QString, since QTest's stream operator for const char *
    // converts them to match the columns.
    QTest::newRow("integers") << "3" << "7" << range.arg("3", "7") << range.arg("3", "7");
    QTest::newRow("one value") << "5" << "5" << "5" << "5";
    // Decimals are shortened to one digit after the point in exponent form, whereas the integers
    // above stay as they are.
    QTest::newRow("decimals") << "1.5" << "2.5" << range.arg("1.5", "2.5") << range.arg("1.5e+00", "2.5e+00");
    // Both ends would shorten to 1.5e+00 and look equal, so the short text keeps the full ones.
    QTest::newRow("close decimals") << "1.5" << "1.5000001" << range.arg("1.5", "1.5000001")
                                    << range.arg("1.5", "1.5000001");
    // The mantissas both round to 1.2, but the exponents keep the ends apart, so shortening is
    // allowed.
    QTest::newRow("second digit") << "1.24" << "1.21e3" << range.arg("1.24", "1.21e3") << range.arg("1.2e+00", "1.2e+03");
    QTest::newRow("one decimal") << "3.14159" << "3.14159" << "3.14159" << "3.1e+00";
    QTest::newRow("not numbers") << "abc" << "abd" << range.arg("abc", "abd") << range.arg("abc", "abd");
}

void TestGpuDeviceResponse::summaryTexts()
{
    QFETCH(QString, minText);
    QFETCH(QString, maxText);
    QFETCH(QString, text);
    QFETCH(QString, shortText);
    const ValueSummary value = summary(minText, maxText);
    QCOMPARE(value.text(), text);
    QCOMPARE(value.shortText(), shortText);
    QCOMPARE(value.isRange(), minText != maxText);
}

void TestGpuDeviceResponse::summaryRanges()
{
    // No flags: no data text, and an empty data text gives 24 empty buckets.
    ValueSummary empty = summary(QStringLiteral("1"), QStringLiteral("1"));
    QCOMPARE(empty.buckets().size(), ValueSummary::BucketCount);
    QVERIFY(empty.dataText().isEmpty());
    QVERIFY(!empty.hasRangeData());

    // Texts from the numeric range, with 6 significant digits.
    ValueSummary a = summary(QStringLiteral("x"), QStringLiteral("y"));
    ValueSummary withData;
    {
        QString text;
        QXmlStreamWriter writer(&text);
        writer.writeEmptyElement(QStringLiteral("ranges"));
        writer.writeAttribute(QStringLiteral("min"), QStringLiteral("0.5"));
        writer.writeAttribute(QStringLiteral("max"), QStringLiteral("12345678"));
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // Each bucket is its index, two doubles and two flags; only buckets 3 and 20 are sent. The
        // qint8 casts matter: a plain int would be streamed as four bytes and shift all that
        // follows.
        stream << qint8(3) << 0.5 << 2.0 << true << false << qint8(20) << 7.0 << 12345678.0 << true << true;
        // The binary data has to be turned into base64 text to fit in an XML attribute.
        writer.writeAttribute(QStringLiteral("data"), QString::fromLatin1(bytes.toBase64()));
        writer.writeEndDocument();
        QXmlStreamReader reader(text);
        withData.readXml(reader);
    }
    QVERIFY(withData.hasRangeData());
    QVERIFY(withData.buckets().at(20).errors);
    a.merge(withData);
    QCOMPARE(a.minText(), QStringLiteral("0.5"));
    QCOMPARE(a.maxText(), QStringLiteral("12345678"));
    // The merge took over the text with all eight digits. This call makes the texts anew from the
    // numbers, so 12345678 is rounded to 1.23457e+07 while 0.5 stays short.
    a.updateTexts();
    QCOMPARE(a.minText(), QStringLiteral("0.5"));
    QCOMPARE(a.maxText(), QStringLiteral("1.23457e+07"));
}

CORVETH_TEST_GUILESS_MAIN(TestGpuDeviceResponse)
#include "tst_gpudeviceresponse.moc"
