// Message-queue replies: recorded answers read, the ones without queue data
// merged, the document written and read back, the pointer in both number
// forms, the texts of types and states, and messages from raw records.

#include "datafixtures.h"
#include "protocol/replies/messagesresponse.h"
#include "testmain.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QTest>

#include <cstring>
#include <memory>

using namespace DataFixtures;

typedef QExplicitlySharedDataPointer<MessagesResponse> MessagesPtr;

// Recorded replies serve the reading, merging and round-trip tests; messageTexts and rawRecord
// build single messages without a reply around them. refusals runs once for each row of
// refusals_data and expects a warning and an empty reply every time.
class TestMessagesResponse : public QObject
{
    Q_OBJECT

private slots:
    void queueReply();
    void mergeOnlyWithoutLibrary();
    void roundTripAndPointerForms();
    void messageTexts();
    void refusals_data();
    void refusals();
    void rawRecord();
};

void TestMessagesResponse::queueReply()
{
    MessagesPtr reply = fromFixture<MessagesResponse>("messages_rank2.xml");
    QVERIFY(reply && !reply->isEmpty());
    QVERIFY(reply->libraryLoaded());
    QCOMPARE(reply->communicatorNames(), (QStringList{ QStringLiteral("MPI_COMM_WORLD"), QStringLiteral("row") }));
    QCOMPARE(reply->communicatorSizes().value(QStringLiteral("row")), 2);
    QCOMPARE(reply->communicatorRanks().value(QStringLiteral("MPI_COMM_WORLD")).toString(), QStringLiteral("0-3"));
    // A communicator sent without ranks has a name and a size but no entry in the rank map, so
    // code that looks it up must allow for a missing key.
    QVERIFY(!reply->communicatorRanks().contains(QStringLiteral("row")));
    QCOMPARE(reply->messages().size(), 2);
    const QueuedMessage &send = reply->messages().at(0);
    QCOMPARE(send.type, int(QueuedMessage::Send));
    // The same number as 0x7fffffffdc00, the form in which roundTripAndPointerForms finds it
    // written.
    QCOMPARE(send.pointer, Q_UINT64_C(140737488346112));
    QCOMPARE(send.tag, 17);
    QCOMPARE(send.status, int(QueuedMessage::Matched));
    QCOMPARE(send.actualLength, 4096);
    // Not "Send" or "Receive" exactly: unexpected; absent numbers keep
    // their initial values.
    const QueuedMessage &other = reply->messages().at(1);
    QCOMPARE(other.type, int(QueuedMessage::Unexpected));
    QCOMPARE(other.pointer, Q_UINT64_C(0x7ffde000));
    QCOMPARE(other.fromLocalRank, -1);
    QCOMPARE(other.toGlobalRank, -1);
    QCOMPARE(other.tag, -1);
    QCOMPARE(other.length, 0);
}

void TestMessagesResponse::mergeOnlyWithoutLibrary()
{
    MessagesPtr a = fromFixture<MessagesResponse>("messages_no_library_rank0.xml");
    MessagesPtr b = fromFixture<MessagesResponse>("messages_no_library_rank1.xml");
    QVERIFY(a && b && !a->isEmpty());
    QVERIFY(!a->libraryLoaded());
    QVERIFY(a->messages().isEmpty());
    // With no queue data on either side, merging only has to join the process sets: 0 and 1 become
    // "0-1".
    QVERIFY(a->merge(nullptr, b.data()));
    QCOMPARE(a->processes().toString(), QStringLiteral("0-1"));

    MessagesPtr withQueues = fromFixture<MessagesResponse>("messages_rank2.xml");
    // Queue data on either side prevents a merge, so both directions are tried.
    QVERIFY(!a->merge(nullptr, withQueues.data()));
    QVERIFY(!withQueues->merge(nullptr, a.data()));
    // Even two equal replies stay separate if they hold queue data. The temporary reply lives
    // until the end of the full expression, so its raw pointer is valid throughout the merge.
    QVERIFY(!withQueues->merge(nullptr, fromFixture<MessagesResponse>("messages_rank2.xml").data()));
    // The refused merge must leave the target's processes as they were.
    QCOMPARE(a->processes().toString(), QStringLiteral("0-1"));
}

void TestMessagesResponse::roundTripAndPointerForms()
{
    MessagesPtr reply = fromFixture<MessagesResponse>("messages_rank2.xml");
    const QString text = reply->toString();
    // The pointer is written in hexadecimal and read back as such.
    QVERIFY2(text.contains(QStringLiteral("<pointer>0x7fffffffdc00</pointer>")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("<pointer>0x7ffde000</pointer>")));
    // A communicator without ranks is written with empty ranks.
    QVERIFY(text.contains(QStringLiteral("name=\"row\"")));
    QVERIFY(text.contains(QStringLiteral("ranks=\"\"")));
    QVERIFY(text.contains(QStringLiteral("uid=\"101\"")));

    MessagesPtr back = roundTrip(*reply);
    QVERIFY(back && !back->isEmpty());
    QCOMPARE(back->messages().size(), 2);
    for (int i = 0; i < 2; ++i) {
        // The messages are compared field by field and in order, so the writer has to keep their
        // sequence.
        const QueuedMessage &a = reply->messages().at(i);
        const QueuedMessage &b = back->messages().at(i);
        QCOMPARE(b.pointer, a.pointer);
        QCOMPARE(b.type, a.type);
        QCOMPARE(b.communicator, a.communicator);
        QCOMPARE(b.text, a.text);
        QCOMPARE(b.tag, a.tag);
        QCOMPARE(b.actualTag, a.actualTag);
        QCOMPARE(b.fromLocalRank, a.fromLocalRank);
    }
    QCOMPARE(back->communicatorNames(), reply->communicatorNames());
    QCOMPARE(back->processes().toString(), QStringLiteral("2"));

    // A null pointer stays readable too.
    QueuedMessage zero;
    std::unique_ptr<QDomDocument> document(zero.toDocument());
    QCOMPARE(document->documentElement().firstChildElement(QStringLiteral("pointer")).text(), QStringLiteral("0x0"));
    QueuedMessage zeroBack;
    // Set to something other than 0, so the 0 expected below must have been read and is not just
    // the initial value.
    zeroBack.pointer = 5;
    QVERIFY(zeroBack.fromDocument(document->documentElement()));
    QCOMPARE(zeroBack.pointer, quint64(0));
}

void TestMessagesResponse::messageTexts()
{
    QueuedMessage message;
    const char *states[] = { "Pending", "Matched", "Complete", "Invalid status" };
    for (int status = 0; status < 4; ++status) {
        // The last turn uses 5, which is outside the known states 0 to 2, and expects the text for
        // an invalid one.
        message.status = status == 3 ? 5 : status;
        QCOMPARE(message.statusText(), QString::fromLatin1(states[status]));
    }
    QCOMPARE(QueuedMessage::typeName(1), QStringLiteral("Receive"));
    QCOMPARE(QueuedMessage::typeName(7), QStringLiteral("Unknown"));
    // A type without a name is still written, as "Unknown". That word is neither "Send" nor
    // "Receive", so the number 7 can't be recovered from the document.
    message.type = 7;
    std::unique_ptr<QDomDocument> document(message.toDocument());
    QCOMPARE(document->documentElement().firstChildElement(QStringLiteral("type")).text(), QStringLiteral("Unknown"));
    // One child for each written value; adding or dropping an element in the document changes this
    // number.
    QCOMPARE(document->documentElement().childNodes().count(), 16);
}

void TestMessagesResponse::refusals_data()
{
    QTest::addColumn<QString>("text");
    // The dll attribute is required: without it the reply can't say whether the library was
    // loaded.
    QTest::newRow("no dll") << QStringLiteral("<response name=\"messages\"/>");
    QTest::newRow("communicator without size")
        << QStringLiteral("<response name=\"messages\" dll=\"yes\"><communicators><communicator name=\"c\"/>"
                          "</communicators></response>");
    // One foreign element among the messages refuses the whole reply; it is not skipped.
    QTest::newRow("not a message")
        << QStringLiteral("<response name=\"messages\" dll=\"yes\"><messages><msg/></messages></response>");
}

void TestMessagesResponse::refusals()
{
    QFETCH(QString, text);
    // Must come before the text is read, as it announces the warning; QTest fails the test if the
    // warning does not arrive.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message")));
    MessagesPtr reply = fromText<MessagesResponse>(text);
    // A refusal still returns an object, so callers have to ask isEmpty() and can't rely on a null
    // pointer.
    QVERIFY(reply);
    QVERIFY(reply->isEmpty());
}

void TestMessagesResponse::rawRecord()
{
    PendingOperationRecord record;
    record.status = 0;
    record.toLocalRank = 1;
    record.toGlobalRank = 5;
    record.tag = 99;
    record.length = 8;
    record.systemBuffer = 1;
    record.bufferAddress = 0x1000;
    record.actualTag = 3;
    std::strcpy(record.lines[0], "first line");
    std::strcpy(record.lines[1], "second");
    // lines[2] is not filled, and the text ends at that first empty line, so this one must not
    // appear. The lines before it are joined with a blank.
    std::strcpy(record.lines[3], "after an empty line");
    // The sender's ranks, global 4 and local 2, come from the arguments, while the receiver's come
    // from the record.
    const QueuedMessage pending(record, QueuedMessage::Receive, QStringLiteral("world"), 4, 2);
    QCOMPARE(pending.type, int(QueuedMessage::Receive));
    QCOMPARE(pending.communicator, QStringLiteral("world"));
    QCOMPARE(pending.fromGlobalRank, 4);
    QCOMPARE(pending.fromLocalRank, 2);
    QCOMPARE(pending.toGlobalRank, 5);
    QCOMPARE(pending.pointer, quint64(0x1000));
    QCOMPARE(pending.actualTag, 0);  // only matched or complete operations carry them
    QCOMPARE(pending.text, QStringLiteral("first line second"));

    // The same record, now in the state "Complete", gives its actual tag 3, where the pending one
    // gave 0.
    record.status = 2;
    const QueuedMessage complete(record, QueuedMessage::Send, QString(), 0, 0);
    QCOMPARE(complete.actualTag, 3);
}

CORVETH_TEST_GUILESS_MAIN(TestMessagesResponse)
#include "tst_messagesresponse.moc"
