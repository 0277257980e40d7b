// The reply tables: every element-by-element name and every name of the
// debugger's table whose class this library holds creates that class
// through the factory; the success and connection replies that complete the
// element-by-element table; the acknowledgement and payload replies; the
// exception reply's copies and wrapping.

#include "datafixtures.h"
#include "messagecapture.h"
#include "protocol/replies/arraydefinitionresponse.h"
#include "protocol/replies/arrayresponse.h"
#include "protocol/replies/connectionestablishedresponse.h"
#include "protocol/replies/emptyresponse.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/gpudeviceresponse.h"
#include "protocol/replies/initstartedresponse.h"
#include "protocol/replies/memorytypesresponse.h"
#include "protocol/replies/messagesresponse.h"
#include "protocol/replies/pointerdetailsresponse.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/psvresponse.h"
#include "protocol/replies/rawoutputresponse.h"
#include "protocol/replies/signalresponse.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/statisticsresponse.h"
#include "protocol/replies/statusresponse.h"
#include "protocol/replies/stopresponse.h"
#include "protocol/replies/successresponse.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/threadsresponse.h"
#include "protocol/replies/udaserverremoteresponse.h"
#include "protocol/replies/variablesresponse.h"
#include "testmain.h"

#include <QTest>

#include <functional>
#include <iterator>
#include <memory>

using namespace DataFixtures;

namespace ReplyTablesTest {

typedef std::function<bool(Response *)> IsClass;

template <typename T>
IsClass isA()
{
    return [](Response *r) { return dynamic_cast<T *>(r) != nullptr; };
}

struct TableEntry
{
    const char *name;
    IsClass isClass;
};

typedef QExplicitlySharedDataPointer<ConnectionEstablishedResponse> ConnectionPtr;
typedef QExplicitlySharedDataPointer<SuccessResponse> SuccessPtr;

} // namespace ReplyTablesTest

using namespace ReplyTablesTest;

class TestReplyTables : public QObject
{
    Q_OBJECT

private slots:
    void elementByElementTable();
    void nameTable();
    void connectionReply();
    void connectionRepliesMerge();
    void successReply();
    void successMerge();
    void ackReplies();
    void payloadReply();
    void exceptionCopyAndWrapping();
};

void TestReplyTables::elementByElementTable()
{
    const TableEntry entries[] = {
        { "position", isA<PositionResponse>() },
        { "stack", isA<StackResponse>() },
        { "thread", isA<ThreadResponse>() },
        { "threads", isA<ThreadsResponse>() },
        { "stop", isA<StopResponse>() },
        { "signal", isA<SignalResponse>() },
        { "status", isA<StatusResponse>() },
        { "success", isA<SuccessResponse>() },
        { "connection established", isA<ConnectionEstablishedResponse>() },
        { "connection closed", isA<ConnectionClosedResponse>() },
        { "init started", isA<InitStartedResponse>() },
    };
    QCOMPARE(int(std::size(entries)), ResponseFactory::saxResponseNames().size());
    for (const TableEntry &entry : entries) {
        const QString name = QLatin1String(entry.name);
        QVERIFY2(ResponseFactory::saxResponseNames().contains(name), entry.name);
        // Through the whole road, in a namespace that no plug-in serves.
        std::unique_ptr<Response> reply(ResponseFactory::createResponse(
            QStringLiteral("<response name=\"%1\" rns=\"elsewhere\" uid=\"3\"/>").arg(name)));
        QVERIFY2(reply && entry.isClass(reply.get()), entry.name);
        QCOMPARE(reply->name(), name);
        QCOMPARE(reply->uid(), 3);
        QVERIFY(!reply->isEmpty());
        // Made for the name alone, as a nested reply is, it carries the
        // name too.
        std::unique_ptr<Response> made(ResponseFactory::createForSax(name));
        QVERIFY2(made && entry.isClass(made.get()), entry.name);
        QCOMPARE(made->name(), name);
    }
    // A closed connection is not taken for an established one.
    std::unique_ptr<Response> established(ResponseFactory::createForSax(QStringLiteral("connection established")));
    QVERIFY(!dynamic_cast<ConnectionClosedResponse *>(established.get()));
}

void TestReplyTables::nameTable()
{
    DataMessageCapture quiet;  // empty bodies of the document replies are refused with a warning
    const TableEntry entries[] = {
        { "exception", isA<Exception>() },
        { "variables", isA<VariablesResponse>() },
        { "statistics", isA<StatisticsResponse>() },
        { "array definition", isA<ArrayDefinitionResponse>() },
        { "memory devices", isA<MemoryTypesResponse>() },
        { "pointer details", isA<PointerDetailsResponse>() },
        { "messages", isA<MessagesResponse>() },
        { "gpu devices", isA<GpuDeviceResponse>() },
        { "array", isA<ArrayResponse>() },
        { "parallel stack model", isA<PSVResponse>() },
        { "raw output", isA<RawOutputResponse>() },
        { "ack", isA<EmptyResponse>() },
        { "udaserver remote", isA<UdaServerRemoteResponse>() },
    };
    const QStringList &table = ResponseFactory::nameTableNames();
    QCOMPARE(table.size(), 48);
    QCOMPARE(table.first(), QStringLiteral("init succeeded"));
    QCOMPARE(table.last(), QStringLiteral("udaserver remote"));
    for (const TableEntry &entry : entries) {
        const QString name = QLatin1String(entry.name);
        QVERIFY2(table.contains(name), entry.name);
        std::unique_ptr<Response> made(ResponseFactory::createByName(name));
        QVERIFY2(made && entry.isClass(made.get()), entry.name);
        QVERIFY(made->isEmpty());
        // "kyr" is the debugger's namespace too.
        std::unique_ptr<Response> read(ResponseFactory::createResponse(
            QStringLiteral("<response name=\"%1\" rns=\"kyr\" uid=\"9\"/>").arg(name)));
        QVERIFY2(read && entry.isClass(read.get()), entry.name);
        QCOMPARE(read->uid(), 9);
    }
    // Every name of the table makes a reply of that name.
    for (const QString &name : table) {
        std::unique_ptr<Response> made(ResponseFactory::createByName(name));
        QVERIFY2(made, qPrintable(name));
        QCOMPARE(made->name(), name);
    }
}

void TestReplyTables::connectionReply()
{
    DataMessageCapture capture;
    ConnectionPtr reply = fromFixture<ConnectionEstablishedResponse>("connection_established.xml");
    QVERIFY(reply);
    // The parameter element is absorbed without an "Unrecognised entity".
    QVERIFY2(DataMessageCapture::messages().isEmpty(), qPrintable(DataMessageCapture::messages().join('\n')));
    QCOMPARE(reply->path(), QStringLiteral("0.1"));
    const QList<ConnectionHost> hosts = reply->hosts();
    QCOMPARE(hosts.size(), 2);
    QCOMPARE(hosts.at(0).path, QStringLiteral("0.1.0"));
    QCOMPARE(hosts.at(0).names, (QStringList{ QStringLiteral("node1"), QStringLiteral("node1.cluster") }));
    QCOMPARE(hosts.at(0).count, 4);
    QVERIFY(hosts.at(0).reason.isNull());
    QVERIFY(hosts.at(1).path.isNull());
    QCOMPARE(hosts.at(1).names, QStringList{ QString() });
    QCOMPARE(hosts.at(1).count, 1);

    // Written back: a host without attributes keeps only an empty "names";
    // a count of 1 is not written, 0 is.
    reply->addHost(QStringLiteral("0.2"), { QStringLiteral("n2") }, 0, QStringLiteral("lost"));
    const QString text = reply->toString();
    QVERIFY(text.contains(QStringLiteral("<host names=\"\"/>")));
    QVERIFY(text.contains(QStringLiteral("<host path=\"0.2\" names=\"n2\" reason=\"lost\" count=\"0\"/>")));
    QVERIFY(!text.contains(QStringLiteral("count=\"1\"")));
    ConnectionPtr back = roundTrip(*reply);
    QVERIFY(back);
    QCOMPARE(back->hosts(), reply->hosts());
}

void TestReplyTables::connectionRepliesMerge()
{
    ConnectionPtr a = fromText<ConnectionEstablishedResponse>(
        QStringLiteral("<response name=\"connection closed\" nodes=\"0\"><host path=\"0.1\" reason=\"ignore\"/></response>"));
    ConnectionPtr b = fromText<ConnectionEstablishedResponse>(
        QStringLiteral("<response name=\"connection closed\" nodes=\"1\"><host path=\"0.2\" reason=\"crashed\"/></response>"));
    QVERIFY(dynamic_cast<ConnectionClosedResponse *>(a.data()));
    QVERIFY(a->merge(nullptr, b.data()));
    QCOMPARE(a->hosts().size(), 2);
    QCOMPARE(a->hosts().at(0).reason, QStringLiteral("ignore"));
    QCOMPARE(a->hosts().at(1).path, QStringLiteral("0.2"));
    QCOMPARE(a->processes().toString(), QStringLiteral("0-1"));
    // Closed writes like established, under its own name.
    QVERIFY2(a->toString().trimmed().startsWith(QStringLiteral("<response name=\"connection closed\"")), qPrintable(a->toString()));
    QVERIFY(dynamic_cast<ConnectionClosedResponse *>(roundTrip(*a).data()));
}

void TestReplyTables::successReply()
{
    SuccessPtr failed = fromFixture<SuccessResponse>("success_failed.xml");
    QVERIFY(failed);
    QVERIFY(!failed->success());
    QCOMPARE(failed->error(), QStringLiteral("cannot assign"));
    QCOMPARE(failed->uid(), 130);

    SuccessPtr bare = fromText<SuccessResponse>(QStringLiteral("<response name=\"success\"/>"));
    QVERIFY(!bare->success());
    QVERIFY(bare->error().isNull());
    QVERIFY(bare->toString().contains(QStringLiteral("success=\"no\"")));
    QVERIFY(!bare->toString().contains(QStringLiteral("error=")));
    QVERIFY(!fromText<SuccessResponse>(QStringLiteral("<response name=\"success\" success=\"YES\"/>"))->success());
    SuccessPtr good = fromText<SuccessResponse>(QStringLiteral("<response name=\"success\" success=\"yes\"/>"));
    QVERIFY(good->success());
    QVERIFY(roundTrip(*good)->success());

    // The document road reads nothing: the reply stays empty.
    SuccessResponse viaDocument(false, QStringLiteral("success"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message")));
    viaDocument.parse(QStringLiteral("<response name=\"success\" success=\"yes\"/>"));
    QVERIFY(viaDocument.isEmpty());
    QVERIFY(!viaDocument.success());
}

void TestReplyTables::successMerge()
{
    auto make = [](const char *attributes, int rank) {
        return fromText<SuccessResponse>(
            QStringLiteral("<response name=\"success\" nodes=\"%1\" %2/>").arg(rank).arg(QLatin1String(attributes)));
    };
    SuccessPtr a = make("success=\"no\" error=\"first\"", 0);
    QVERIFY(a->merge(nullptr, make("success=\"no\" error=\"second\"", 1).data()));
    QCOMPARE(a->error(), QStringLiteral("first"));
    QCOMPARE(a->processes().toString(), QStringLiteral("0-1"));
    QVERIFY(!a->merge(nullptr, make("success=\"no\"", 2).data()));
    QVERIFY(!a->merge(nullptr, make("success=\"yes\" error=\"first\"", 3).data()));
    QCOMPARE(a->processes().toString(), QStringLiteral("0-1"));
}

void TestReplyTables::ackReplies()
{
    typedef QExplicitlySharedDataPointer<EmptyResponse> AckPtr;
    auto ack = [](const QString &attributes) {
        return fromText<EmptyResponse>(QStringLiteral("<response name=\"ack\" uid=\"4\" %1/>").arg(attributes));
    };
    AckPtr first = ack(QStringLiteral("nodes=\"0\""));
    QVERIFY(first && !first->isEmpty());
    QCOMPARE(first->uid(), 4);
    QVERIFY(first->merge(nullptr, ack(QStringLiteral("nodes=\"1\"")).data()));
    QCOMPARE(first->processes().toString(), QStringLiteral("0-1"));

    // Without processes on either side nothing merges.
    AckPtr bare = ack(QString());
    QVERIFY(!first->merge(nullptr, bare.data()));
    QVERIFY(!bare->merge(nullptr, first.data()));
    QCOMPARE(first->processes().toString(), QStringLiteral("0-1"));
    QVERIFY(bare->processes().isEmpty());

    // Written back: the header only.
    const QString text = first->toString();
    QVERIFY2(text.trimmed().startsWith(QStringLiteral("<response name=\"ack\"")), qPrintable(text));
    QVERIFY2(text.trimmed().endsWith(QStringLiteral("/>")), qPrintable(text));
    AckPtr back = roundTrip(*first);
    QVERIFY(back);
    QCOMPARE(back->processes().toString(), QStringLiteral("0-1"));
}

void TestReplyTables::payloadReply()
{
    typedef QExplicitlySharedDataPointer<UdaServerRemoteResponse> PayloadPtr;
    // Text and a CDATA section make one payload; a character outside
    // Latin-1 is not kept as itself.
    PayloadPtr mixed = fromText<UdaServerRemoteResponse>(QString::fromUtf8(
        "<response name=\"udaserver remote\" nodes=\"2\">a&lt;b<![CDATA[ <raw> & ]]>\xc3\xa9\xe2\x82\xac</response>"));
    QVERIFY(mixed);
    QCOMPARE(mixed->processes().toString(), QStringLiteral("2"));
    QCOMPARE(mixed->payload(), QByteArray("a<b <raw> & \xe9?"));

    UdaServerRemoteResponse made;
    made.setPayload(QByteArray("x]]y<z>\xff"));
    const QString text = made.toString();
    QVERIFY2(text.contains(QStringLiteral("<![CDATA[")), qPrintable(text));
    PayloadPtr back = roundTrip(made);
    QVERIFY(back);
    QCOMPARE(back->payload(), made.payload());
}

void TestReplyTables::exceptionCopyAndWrapping()
{
    Exception cause(5034, QStringLiteral("cause"), nullptr, "inner.cpp", 3);
    cause.setRunOutput(QStringLiteral("job output"));
    Exception wrapped(22001, QStringLiteral("M"), &cause, "F", 10);
    QCOMPARE(wrapped.codePath(), QStringLiteral("5034, 22001"));
    QCOMPARE(wrapped.messages(), (QStringList{ QStringLiteral("cause"), QStringLiteral("M") }));
    QCOMPARE(wrapped.locations(), QStringList{ QStringLiteral("F:10") });
    QVERIFY(wrapped.runOutput().isEmpty());

    wrapped.setUid(12);
    wrapped.setCommand(QStringLiteral("start"));
    wrapped.setProcesses(ProcessSet(QStringLiteral("2-5")));
    wrapped.setSource(QStringLiteral("zozaz"));
    wrapped.ref.ref();
    const Exception copy(wrapped);
    wrapped.ref.deref();
    QCOMPARE(int(copy.ref.loadRelaxed()), 0);
    QCOMPARE(copy.uid(), 12);
    QCOMPARE(copy.command(), QStringLiteral("start"));
    QCOMPARE(copy.processes().toString(), QStringLiteral("2-5"));
    QCOMPARE(static_cast<const ExceptionBase &>(copy), static_cast<const ExceptionBase &>(wrapped));
}

CORVETH_TEST_GUILESS_MAIN(TestReplyTables)
#include "tst_replytables.moc"
