// Memory types: the kind words, the command arguments, the element form,
// and the "memory devices" reply of two processes merged into one set.

#include "datafixtures.h"
#include "messagecapture.h"
#include "protocol/commands/command.h"
#include "protocol/replies/memorytype.h"
#include "protocol/replies/memorytypesresponse.h"
#include "testmain.h"

#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace DataFixtures;

namespace MemoryTypeTest {

QString written(const MemoryType &type)
{
    QString text;
    QXmlStreamWriter writer(&text);
    type.writeXml(writer);
    writer.writeEndDocument();
    // Ending the document adds a newline, which would spoil the comparison with the bare element.
    return text.trimmed();
}

MemoryType read(const QString &text)
{
    QXmlStreamReader reader(text);
    // Unlike the summary's reader, this one is moved onto the element before readXml is called.
    reader.readNextStartElement();
    // Starts with values that no test expects, so a field that readXml leaves untouched shows up
    // as 7.
    MemoryType type(7, 7);
    type.readXml(reader);
    return type;
}

} // namespace MemoryTypeTest

using namespace MemoryTypeTest;

// elementForm and kindWords check single values, commandArguments the form used in commands, and
// memoryDevicesReply whole sets of types. The helpers written() and read() are a pair: one's
// output is the other's input.
class TestMemoryType : public QObject
{
    Q_OBJECT

private slots:
    void elementForm();
    void kindWords();
    void commandArguments();
    void memoryDevicesReply();
};

void TestMemoryType::elementForm()
{
    const MemoryType gpu3(MemoryType::Gpu, 3);
    QCOMPARE(written(gpu3), QStringLiteral("<memtype kind=\"gpu\" device_id=\"3\"/>"));
    QCOMPARE(read(written(gpu3)), gpu3);
    // Without a device_id the device is 0, and so it is below, where the id is not a number;
    // neither case is an error.
    QCOMPARE(read(QStringLiteral("<memtype kind=\"pmem\"/>")), MemoryType(MemoryType::PersistentMemory, 0));
    QCOMPARE(read(QStringLiteral("<memtype kind=\"gpu\" device_id=\"two\"/>")), MemoryType(MemoryType::Gpu, 0));
    // An out-of-range kind is written as host memory.
    QCOMPARE(read(written(MemoryType(9, 1))), MemoryType(MemoryType::Host, 1));
    // The device counts in the comparison, not just the kind.
    QVERIFY(MemoryType(0, 0) != MemoryType(0, 1));
    QCOMPARE(MemoryType(), MemoryType(MemoryType::Host, 0));
}

void TestMemoryType::kindWords()
{
    QCOMPARE(MemoryType::kindFromName(QStringLiteral("gpu")), int(MemoryType::Gpu));
    QCOMPARE(MemoryType::kindName(2), QStringLiteral("pmem"));
    // An index outside the known kinds gives the host word, so a name is returned even for -1.
    QCOMPARE(MemoryType::kindName(-1), QStringLiteral("host"));
    // The words are exact; another word is taken as host memory, with a
    // warning, and never ends the program.
    DataMessageCapture capture;
    QCOMPARE(MemoryType::kindFromName(QStringLiteral("GPU")), int(MemoryType::Host));
    // One unknown word gives one warning.
    QCOMPARE(DataMessageCapture::messages().size(), 1);
}

void TestMemoryType::commandArguments()
{
    Command command(QStringLiteral("get memory usage"), QStringLiteral("debugger"));
    MemoryType(MemoryType::Gpu, 2).addToCommand(&command);
    QCOMPARE(command.argument(QStringLiteral("kind")), QVariant(QStringLiteral("gpu")));
    QCOMPARE(command.argument(QStringLiteral("device_id")).toUInt(), 2u);
    // toUInt() would also accept a number held as text, so the stored type is checked separately.
    QCOMPARE(command.argument(QStringLiteral("device_id")).userType(), int(QMetaType::UInt));
}

void TestMemoryType::memoryDevicesReply()
{
    QExplicitlySharedDataPointer<MemoryTypesResponse> reply = fromFixture<MemoryTypesResponse>("memory_devices.xml");
    QVERIFY(reply && !reply->isEmpty());
    // The same type listed twice is one value.
    QCOMPARE(reply->memoryTypes(), (QSet<MemoryType>{ MemoryType(0, 0), MemoryType(1, 1), MemoryType(2, 0) }));

    MemoryTypesResponse other;
    // This type is in the reply already and only the next one is new, so three types become four.
    other.addMemoryType(MemoryType(1, 1));
    other.addMemoryType(MemoryType(1, 2));
    other.setProcess(5);
    QVERIFY(reply->merge(nullptr, &other));
    QCOMPARE(reply->memoryTypes().size(), 4);
    // Process 5 joins 0 and 1; consecutive numbers are shortened to a range.
    QCOMPARE(reply->processes().toString(), QStringLiteral("0-1,5"));

    QExplicitlySharedDataPointer<MemoryTypesResponse> back = roundTrip(*reply);
    QVERIFY(back && !back->isEmpty());
    QCOMPARE(back->memoryTypes(), reply->memoryTypes());
    // Equal sets may still be iterated in different orders, so equal texts also require the writer
    // to put the types in a fixed order.
    QCOMPARE(back->toString(), reply->toString());
}

CORVETH_TEST_GUILESS_MAIN(TestMemoryType)
#include "tst_memorytype.moc"
