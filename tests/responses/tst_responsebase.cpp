// The reply base: header reading in both forms, writing, merging, cancelling,
// and the factory's roads from a text to a reply.

#include "protocol/replies/exception.h"
#include "protocol/replies/kyrsaxhandler.h"
#include "protocol/replies/response.h"
#include "protocol/replies/responsefactory.h"
#include "recordingresponse.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QTest>

#include <limits>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Collects every message while it lives.
class MessageCapture
{
public:
    // The list is shared by every capture, so it is emptied here and holds just what arrives from
    // now on. While a capture lives its handler replaces the one QTest installed, so a message
    // expected through QTest::ignoreMessage would not be noticed. Keep the two apart in scope.
    MessageCapture() { previous = qInstallMessageHandler(&MessageCapture::handler); messages().clear(); }
    ~MessageCapture() { qInstallMessageHandler(previous); }
    // Static because the Qt message handler is a plain function without an object to write into.
    // The list outlives the capture, and its content stays until the next capture clears it.
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        // The kind goes in front of the text, so one string comparison checks both, as in "debug:
        // ResponseFactory: ...". Types other than debug and warning share the word "other".
        const char *kind = type == QtDebugMsg ? "debug" : type == QtWarningMsg ? "warning" : "other";
        messages() << QString::fromLatin1(kind) + QStringLiteral(": ") + text;
    }
    // The handler that was active before, put back by the destructor. Captures must therefore end
    // in the reverse order of their creation, which block scope ensures.
    QtMessageHandler previous = nullptr;
};

// Body read and written with stream readers: one <value> element.
class StreamReply : public Response
{
public:
    StreamReply() : Response(QStringLiteral("stream reply")) {}
    // True sends parse to readXml and writing to writeBody; DomReply leaves this alone and goes
    // through documents instead.
    bool usesStreamReader() const override { return true; }
    bool readXml(QXmlStreamReader &reader, QString *errorText) override
    {
        // Looks at direct children only. An unknown child is skipped whole, so for
        // <skip><value>no</value></skip><value>v1</value> the nested "no" is passed over and "v1"
        // is taken. The first value ends the reading; if the children run out, the body counts as
        // failed.
        while (xmlNextChildElement(reader)) {
            if (reader.name() == QLatin1String("value")) {
                value = reader.readElementText();
                return true;
            }
            xmlSkipToEndElement(reader);
        }
        // The error text is optional, so a null pointer has to be allowed for.
        if (errorText)
            *errorText = QStringLiteral("no value");
        return false;
    }
    // Writes the inside of the element only; the response element and its header attributes come
    // from the base.
    void writeBody(QXmlStreamWriter &writer) const override
    {
        writer.writeTextElement(QStringLiteral("value"), value);
    }
    QString value;
};

// Body read and written in the document form: one "v" parameter.
class DomReply : public Response
{
public:
    DomReply() : Response(QStringLiteral("dom reply")) {}
    // Hands out a document made with new and keeps no pointer to it, so freeing it falls to the
    // caller. Only "name" and the body are set here; path, count, more and the rest of the header
    // are added to the root by the base, as writeDocumentForm checks.
    QDomDocument *toDocument() const override
    {
        auto *document = new QDomDocument;
        QDomElement root = document->createElement(QStringLiteral("response"));
        root.setAttribute(QStringLiteral("name"), name());
        QDomElement parameter = document->createElement(QStringLiteral("parameter"));
        parameter.setAttribute(QStringLiteral("name"), QStringLiteral("v"));
        parameter.appendChild(document->createTextNode(value));
        root.appendChild(parameter);
        document->appendChild(root);
        return document;
    }
    bool fromDocument(QDomElement element) override
    {
        // Takes the first parameter whatever its "name" says. A root without any parameter makes
        // the body fail, which domParseFailedBody relies on.
        const QDomElement parameter = element.firstChildElement(QStringLiteral("parameter"));
        if (parameter.isNull())
            return false;
        value = parameter.text();
        return true;
    }
    QString value;
};

// Serves the namespace "orq" and knows one name in it, "progress". It records what it was asked,
// so a test can tell whether the factory went to the plug-ins or to its own name table.
class OrqPlugin : public ResponseFactoryPlugin
{
public:
    Response *createResponse(const QString &name) override
    {
        // Noted before the answer is chosen, so refused names show up in the list as well.
        asked << name;
        // A null answer is a refusal: the factory then reports the reply as unrecognised and
        // returns null itself.
        return name == QLatin1String("progress") ? new Response(QStringLiteral("orq"), name) : nullptr;
    }
    bool handlesNamespace(const QString &rns) override { return rns == QLatin1String("orq"); }
    void initialise() override { ++initialised; }
    QStringList asked;
    int initialised = 0;
};

// Set once in initTestCase and kept so that factoryRoads can clear and read the list of asked
// names.
OrqPlugin *orqPlugin = nullptr;

} // namespace

// QTest runs the private slots as tests. A slot ending in _data fills the rows for the slot of the
// same name, which then runs once per row.
class TestResponseBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void streamParseReadsHeader();
    void streamParseRejectsOtherRoots_data();
    void streamParseRejectsOtherRoots();
    void domParseReadsHeader();
    void domParseOfMalformedText();
    void domParseFailedBody();
    void headerThroughEveryRoad_data();
    void headerThroughEveryRoad();

    void writeStreamForm();
    void writeDocumentForm();
    void roundTrips();

    void mergeHeaders();
    void cancel();

    void factoryRoads();
    void factoryMessages_data();
    void factoryMessages();
    void damageIsNoted_data();
    void damageIsNoted();
    void factorySaysWhyNone_data();
    void factorySaysWhyNone();
    void copyKeepsHeader();
};

// Runs once before the other slots. The registrations are global to the process, so all tests
// below share them and depend on them: the factory can make "dom reply", "stream reply" and "stop"
// only after this.
void TestResponseBase::initTestCase()
{
    registerRecordingResponses();
    // The return type is written out so that the lambda yields Response * rather than DomReply *.
    ResponseFactory::registerResponse(QStringLiteral("dom reply"), []() -> Response * { return new DomReply; });
    ResponseFactory::registerResponse(QStringLiteral("stream reply"), []() -> Response * { return new StreamReply; });
    orqPlugin = new OrqPlugin;
    registerResponseFactoryPlugin(responseFactoryPlugins(), orqPlugin);
    // Registering must call initialise at once, and a single time.
    QCOMPARE(orqPlugin->initialised, 1);
}

void TestResponseBase::streamParseReadsHeader()
{
    StreamReply reply;
    QVERIFY(reply.isEmpty());
    // The text mixes cases on purpose: both "nodes" and "path", an empty but present "targetpath",
    // "yes" beside "Yes", and a decoy value inside an unknown element.
    QVERIFY(reply.parse(QStringLiteral(
        "<?xml version=\"1.0\"?><response name=\"stream reply\" rns=\"kyr\" command=\"c\" uid=\"12\" tag=\"2\" "
        "nodes=\"0-2,9\" path=\"1.3\" more=\"yes\" mergeAllRequired=\"Yes\" targetpath=\"\" target=\"t\" "
        "count=\"5\"><skip><value>no</value></skip><value>v1</value></response>")));
    QVERIFY(!reply.isEmpty());
    QCOMPARE(reply.value, QStringLiteral("v1"));
    QCOMPARE(reply.rns(), QStringLiteral("kyr"));
    QCOMPARE(reply.command(), QStringLiteral("c"));
    QCOMPARE(reply.uid(), 12);
    QCOMPARE(reply.tag(), 2);
    QCOMPARE(reply.processes().toString(), QStringLiteral("0-2,9"));
    QCOMPARE(reply.path(), QStringLiteral("1.3"));
    QVERIFY(reply.more());
    // The flag was given as "Yes". Only the lower-case "yes" switches a flag on.
    QVERIFY(!reply.mergeAllRequired());
    // Present but empty differs from absent: the attribute was there, so there is a target path,
    // and it is the empty string.
    QVERIFY(reply.hasTargetPath());
    QVERIFY(reply.targetPath().isEmpty());
    QVERIFY(!reply.isComplete());
    QCOMPARE(reply.target(), QStringLiteral("t"));
    QCOMPARE(reply.count(), 5);

    // A body that fails to read leaves the reply empty.
    StreamReply failed;
    QVERIFY(!failed.parse(QStringLiteral("<response name=\"stream reply\" uid=\"3\"><other/></response>")));
    QVERIFY(failed.isEmpty());
    // The header is read before the body, so the uid survives although parse answered false.
    QCOMPARE(failed.uid(), 3);
}

// Texts that the stream form must refuse outright: a wrong root, a missing name, and input that
// has no element at all.
void TestResponseBase::streamParseRejectsOtherRoots_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("other root") << QStringLiteral("<reply name=\"x\"><value>1</value></reply>");
    QTest::newRow("no name") << QStringLiteral("<response uid=\"4\"><value>1</value></response>");
    QTest::newRow("not xml") << QStringLiteral("just text");
    QTest::newRow("empty") << QString();
}

void TestResponseBase::streamParseRejectsOtherRoots()
{
    QFETCH(QString, text);
    StreamReply reply;
    MessageCapture capture;
    QVERIFY(!reply.parse(text));
    QVERIFY(reply.isEmpty());
    // -1 is the uid of a reply whose header was not read. The "no name" row does carry uid 4, so
    // this also shows that a root without a name is dropped before its other attributes are taken.
    QCOMPARE(reply.uid(), -1);
    // The refusal is silent here, unlike the document form, which warns.
    QVERIFY(MessageCapture::messages().isEmpty());
}

void TestResponseBase::domParseReadsHeader()
{
    // The document form checks neither the root's name nor "name"; with
    // both "nodes" and "path" the path stays empty; an absent rns is empty.
    DomReply reply;
    QVERIFY(reply.parse(QStringLiteral(
        "<reply command=\"c\" uid=\"8\" tag=\"1\" nodes=\"3\" path=\"9.9\" more=\"yes\" mergeAllRequired=\"yes\" "
        "target=\"debugger\"><parameter name=\"v\">text &amp; more</parameter></reply>")));
    QVERIFY(!reply.isEmpty());
    QCOMPARE(reply.value, QStringLiteral("text & more"));
    // The root carries no name, so the one given to the constructor stays.
    QCOMPARE(reply.name(), QStringLiteral("dom reply"));
    QCOMPARE(reply.uid(), 8);
    QCOMPARE(reply.processes().toString(), QStringLiteral("3"));
    QVERIFY(reply.path().isEmpty());
    QVERIFY(reply.more());
    QVERIFY(reply.mergeAllRequired());
    // Both checks are needed, because isEmpty is also true for a null string. The document reader
    // gives an empty, non-null namespace where the stream reader leaves it null.
    QVERIFY(!reply.rns().isNull());
    QVERIFY(reply.rns().isEmpty());
    QVERIFY(!reply.hasTargetPath());
}

void TestResponseBase::domParseOfMalformedText()
{
    DomReply reply;
    // The expectation has to be set before parse, and the test fails if the warning does not come.
    // The dot must match line breaks too, so that the parser's own error text may span several
    // lines.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Received invalid message: \n<response name=\"dom reply\"><parameter>\n, "
                                                           "ignoring\\.\n\nParse error:.+"),
                                            QRegularExpression::DotMatchesEverythingOption));
    QVERIFY(!reply.parse(QStringLiteral("<response name=\"dom reply\"><parameter>")));
    QVERIFY(reply.isEmpty());
}

void TestResponseBase::domParseFailedBody()
{
    // A body that fails warns and leaves the reply empty, yet the header is
    // read and parse answers true.
    DomReply reply;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message: \n<response")));
    // The stream form answers false for a failed body, the document form true. Code that handles
    // both has to ask isEmpty as well as look at the result of parse.
    QVERIFY(reply.parse(QStringLiteral("<response name=\"dom reply\" uid=\"6\"/>")));
    QVERIFY(reply.isEmpty());
    QCOMPARE(reply.uid(), 6);
}

void TestResponseBase::headerThroughEveryRoad_data()
{
    // One header, read by the stream reader, the document reader and the
    // element-by-element builder. Where the roads differ, the rows say so.
    QTest::addColumn<int>("road");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("header");

    const QString full = QStringLiteral(
        "rns=\"kyr\" command=\"c\" uid=\"12\" tag=\"2\" nodes=\"0-2,9\" path=\"1.3\" more=\"yes\" "
        "mergeAllRequired=\"yes\" targetpath=\"\" target=\"t\" count=\"5\"");
    // "Yes" with a capital does not count, so the bare rows expect "-" for more. The uid is the
    // only value that gets through.
    const QString bare = QStringLiteral("uid=\"4\" more=\"Yes\"");
    // The road travels through the data table as a plain int and is cast back to the enum in the
    // switch of the test.
    const int stream = int(Response::HeaderRoad::Stream);
    const int document = int(Response::HeaderRoad::Document);
    const int sax = int(Response::HeaderRoad::Sax);
    // The stream reader keeps every attribute, including the path beside the nodes.
    QTest::newRow("stream, full") << stream << full
                                  << "rns=kyr command=c uid=12 tag=2 nodes=0-2,9 path=1.3 more merge targetpath= target=t count=5";
    // The document reader drops the path as soon as "nodes" is there: path="1.3" comes out empty.
    QTest::newRow("document, full") << document << full
                                    << "rns=kyr command=c uid=12 tag=2 nodes=0-2,9 path= more merge targetpath= target=t count=5";
    // The element-by-element builder leaves the namespace null and the merge flag off, though the
    // text gives both.
    QTest::newRow("sax, full") << sax << full
                               << "rns=(null) command=c uid=12 tag=2 nodes=0-2,9 path=1.3 more - targetpath= target=t count=5";
    // Shows what absent attributes read as: tag and count become 0, and the strings stay null.
    QTest::newRow("stream, bare") << stream << bare
                                  << "rns=(null) command=(null) uid=4 tag=0 nodes= path= - - targetpath=(null) target=(null) count=0";
    // Differs from the stream row in one place: the absent namespace is empty instead of null.
    QTest::newRow("document, bare") << document << bare
                                    << "rns= command=(null) uid=4 tag=0 nodes= path= - - targetpath=(null) target=(null) count=0";
    QTest::newRow("sax, bare") << sax << bare
                               << "rns=(null) command=(null) uid=4 tag=0 nodes= path= - - targetpath=(null) target=(null) count=0";
}

void TestResponseBase::headerThroughEveryRoad()
{
    QFETCH(int, road);
    QFETCH(QString, attributes);
    QFETCH(QString, header);

    // Makes a null string visible, since QString compares null and empty as equal. The path does
    // not pass through here, so its rows cannot tell the two apart.
    auto shown = [](const QString &text) { return text.isNull() ? QStringLiteral("(null)") : text; };
    auto describe = [&](const Response &reply) {
        // The order of the arg calls matters, as each call fills the lowest placeholders still
        // left: %1 and %2, then %3, %4, the six strings for %5 to %10, and the count last.
        return QStringLiteral("rns=%1 command=%2 uid=%3 tag=%4 nodes=%5 path=%6 %7 %8 targetpath=%9 target=%10 count=%11")
            .arg(shown(reply.rns()), shown(reply.command()))
            .arg(reply.uid())
            .arg(reply.tag())
            .arg(reply.processes().toString(), reply.path(), reply.more() ? QStringLiteral("more") : QStringLiteral("-"),
                 reply.mergeAllRequired() ? QStringLiteral("merge") : QStringLiteral("-"),
                 shown(reply.targetPath()), shown(reply.target()))
            .arg(reply.count());
    };

    switch (Response::HeaderRoad(road)) {
    case Response::HeaderRoad::Stream: {
        StreamReply reply;
        QVERIFY(reply.parse(QStringLiteral("<response name=\"stream reply\" %1><value>v</value></response>").arg(attributes)));
        QCOMPARE(reply.name(), QStringLiteral("stream reply"));
        QCOMPARE(describe(reply), header);
        break;
    }
    case Response::HeaderRoad::Document: {
        DomReply reply;
        // The name is deliberately not "dom reply", to show that a name in the text replaces the
        // one from the constructor.
        QVERIFY(reply.parse(QStringLiteral("<response name=\"dom\" %1><parameter name=\"v\">v</parameter></response>").arg(attributes)));
        QCOMPARE(reply.name(), QStringLiteral("dom"));
        QCOMPARE(describe(reply), header);
        break;
    }
    case Response::HeaderRoad::Sax: {
        KyrSaxHandler builder;
        QVERIFY(builder.parse(QStringLiteral("<response name=\"status\" %1></response>").arg(attributes)));
        // The test takes over the reply. The smart pointer frees it even when a failing check
        // returns early.
        std::unique_ptr<Response> reply(builder.response());
        QVERIFY(reply);
        QCOMPARE(reply->name(), QStringLiteral("status"));
        QCOMPARE(describe(*reply), header);
        break;
    }
    }
}

void TestResponseBase::writeStreamForm()
{
    StreamReply reply;
    reply.value = QStringLiteral("a<b");
    // The formatting writer starts the element on a line of its own.
    QCOMPARE(reply.toString(), QStringLiteral("\n<response name=\"stream reply\">\n    <value>a&lt;b</value>\n</response>\n"));

    // Processes hide the path; a non-null empty target path is written.
    reply.setPath(QStringLiteral("1.2"));
    reply.setProcesses(ProcessSet(QStringLiteral("0-3,7")));
    // QLatin1String("") gives an empty string that is not null; a null one would count as no
    // target path and leave the attribute out.
    reply.setTargetPath(QLatin1String(""));
    // Zero is a real uid and has to be written. What matters is whether a value was set, not
    // whether it is nonzero or positive; the same goes for the tag of -1.
    reply.setUid(0);
    reply.setTag(-1);
    reply.setMergeAllRequired(true);
    const QString text = reply.toString();
    QVERIFY(text.contains(QStringLiteral(" nodes=\"0-3,7\"")));
    QVERIFY(!text.contains(QStringLiteral(" path=")));
    QVERIFY(text.contains(QStringLiteral(" targetpath=\"\"")));
    QVERIFY(text.contains(QStringLiteral(" uid=\"0\"")));
    QVERIFY(text.contains(QStringLiteral(" tag=\"-1\"")));
    QVERIFY(text.contains(QStringLiteral(" mergeAllRequired=\"yes\"")));
    QVERIFY(!text.contains(QStringLiteral(" count=")));
    QVERIFY(!text.contains(QStringLiteral(" more=")));
    // The equals sign keeps this from matching " targetpath=", which is in the text.
    QVERIFY(!text.contains(QStringLiteral(" target=")));
}

void TestResponseBase::writeDocumentForm()
{
    DomReply reply;
    reply.value = QStringLiteral("x");
    reply.setPath(QStringLiteral("4"));
    reply.setCount(2);
    reply.setMore(true);
    QDomDocument document;
    // The text is parsed again and checked by attribute name, because the order of attributes has
    // no meaning in XML.
    QVERIFY(document.setContent(reply.toString()));
    const QDomElement root = document.documentElement();
    QCOMPARE(root.attribute(QStringLiteral("name")), QStringLiteral("dom reply"));
    QCOMPARE(root.attribute(QStringLiteral("path")), QStringLiteral("4"));
    QCOMPARE(root.attribute(QStringLiteral("count")), QStringLiteral("2"));
    QCOMPARE(root.attribute(QStringLiteral("more")), QStringLiteral("yes"));
    // Values that were not set leave no attribute behind, so a reader can tell them from set ones.
    QVERIFY(!root.hasAttribute(QStringLiteral("uid")));
    QVERIFY(!root.hasAttribute(QStringLiteral("tag")));
    QVERIFY(!root.hasAttribute(QStringLiteral("targetpath")));
}

void TestResponseBase::roundTrips()
{
    StreamReply stream;
    stream.value = QStringLiteral("v & w");
    stream.setCommand(QStringLiteral("get"));
    stream.setUid(31);
    stream.setProcesses(ProcessSet(QStringLiteral("2-5")));
    stream.setTarget(QStringLiteral("debugger"));
    // The written text starts with a line break and has no XML declaration; the factory must
    // accept it as it is.
    std::unique_ptr<Response> streamBack(ResponseFactory::createResponse(stream.toString()));
    // The cast shows that the factory chose the class by name. The pointer is borrowed from
    // streamBack and must not be deleted.
    auto *streamCopy = dynamic_cast<StreamReply *>(streamBack.get());
    QVERIFY(streamCopy);
    QVERIFY(!streamCopy->isEmpty());
    QCOMPARE(streamCopy->value, stream.value);
    QCOMPARE(streamCopy->command(), stream.command());
    QCOMPARE(streamCopy->uid(), 31);
    QCOMPARE(streamCopy->processes(), stream.processes());
    QCOMPARE(streamCopy->target(), stream.target());

    DomReply dom;
    // The line break in the body must survive writing and reading unchanged.
    dom.value = QStringLiteral("line1\nline2");
    dom.setPath(QStringLiteral("0.1"));
    dom.setTag(4);
    dom.setTargetPath(QStringLiteral("0"));
    std::unique_ptr<Response> domBack(ResponseFactory::createResponse(dom.toString()));
    auto *domCopy = dynamic_cast<DomReply *>(domBack.get());
    QVERIFY(domCopy);
    QCOMPARE(domCopy->value, dom.value);
    QCOMPARE(domCopy->path(), QStringLiteral("0.1"));
    QCOMPARE(domCopy->tag(), 4);
    QCOMPARE(domCopy->targetPath(), QStringLiteral("0"));
}

void TestResponseBase::mergeHeaders()
{
    // A counted part clears processes and path and adds its count.
    Response counted(QStringLiteral("r"));
    counted.setProcesses(ProcessSet(QStringLiteral("0-1")));
    counted.setPath(QStringLiteral("p"));
    counted.setCount(1);
    Response other(QStringLiteral("r"));
    other.setCount(3);
    other.setProcesses(ProcessSet(QStringLiteral("5")));
    // 1 + 3 gives 4. Neither the processes nor the path "p" survive, although the other part has
    // no path.
    counted.mergeFrom(other);
    QVERIFY(!counted.hasProcesses());
    QVERIFY(counted.path().isEmpty());
    QCOMPARE(counted.count(), 4);
    QVERIFY(counted.damage().isEmpty());

    // Counts that do not add up stop at the limit, and the reply says so.
    for (const int sign : {1, -1}) {
        Response big(QStringLiteral("r"));
        // Twice this number is 3221225474, above the largest int of 2147483647, so the sum is held
        // at the maximum. The second pass does the same with negative numbers and ends at the
        // minimum.
        big.setCount(sign * 1610612737);
        Response more(QStringLiteral("r"));
        more.setCount(sign * 1610612737);
        big.mergeFrom(more);
        QCOMPARE(big.count(), sign > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min());
        // One arg call fills both places marked %1, as the two counts are equal.
        QCOMPARE(big.damage(), QStringLiteral("the counts %1 and %1 add up to more than a count can hold")
                                   .arg(sign * 1610612737));
    }

    // Processes unite and leave the path alone.
    Response a(QStringLiteral("r"));
    a.setProcesses(ProcessSet(QStringLiteral("0-3")));
    a.setPath(QStringLiteral("1"));
    Response b(QStringLiteral("r"));
    b.setProcesses(ProcessSet(QStringLiteral("4-7,9")));
    b.setPath(QStringLiteral("2"));
    a.mergeFrom(b);
    // 0-3 and 4-7 touch and become one range; 9 stands apart and stays single.
    QCOMPARE(a.processes().toString(), QStringLiteral("0-7,9"));
    QCOMPARE(a.path(), QStringLiteral("1"));

    // Paths join once.
    Response p1(QStringLiteral("r"));
    Response p2(QStringLiteral("r"));
    p2.setPath(QStringLiteral("1"));
    // An empty path takes the other one over without a leading comma.
    p1.mergeFrom(p2);
    QCOMPARE(p1.path(), QStringLiteral("1"));
    Response p3(QStringLiteral("r"));
    p3.setPath(QStringLiteral("2"));
    p1.mergeFrom(p3);
    QCOMPARE(p1.path(), QStringLiteral("1,2"));
    p1.mergeFrom(p3);
    QCOMPARE(p1.path(), QStringLiteral("1,2"));
    p1.mergeFrom(p2);
    QCOMPARE(p1.path(), QStringLiteral("1,2"));
    Response p4(QStringLiteral("r"));
    // "12" is an entry of its own and must not be mistaken for the "1" and "2" already listed.
    p4.setPath(QStringLiteral("12"));
    p1.mergeFrom(p4);
    QCOMPARE(p1.path(), QStringLiteral("1,2,12"));

    // The base cannot merge bodies.
    QVERIFY(!p1.merge(nullptr, &p2));
}

void TestResponseBase::cancel()
{
    Response single(QStringLiteral("stop"));
    single.setProcess(3);
    {
        // The capture sits in a block of its own, so that QTest's handler is back before
        // ignoreMessage is used further down.
        MessageCapture capture;
        single.cancel(ProcessSet(3));
        QVERIFY(MessageCapture::messages().isEmpty());
    }
    QVERIFY(!single.hasProcesses());

    Response pair(QStringLiteral("stop"));
    pair.setCommand(QStringLiteral("step"));
    pair.setUid(17);
    pair.setProcesses(ProcessSet(QStringLiteral("3-4")));
    // The warning names the reply as name/command (uid). It comes here because a process is left
    // over; cancelling the sole process of the first reply was silent.
    QTest::ignoreMessage(QtWarningMsg, "Attempt to cancel uncancellable response: stop/step (17)");
    pair.cancel(ProcessSet(4));
    QCOMPARE(pair.processes().toString(), QStringLiteral("3"));
}

void TestResponseBase::factoryRoads()
{
    // Name table, debugger namespace written as "kyr".
    std::unique_ptr<Response> dom(ResponseFactory::createResponse(
        QStringLiteral("<response name=\"dom reply\" rns=\"kyr\"><parameter name=\"v\">1</parameter></response>")));
    QVERIFY(dynamic_cast<DomReply *>(dom.get()));
    QCOMPARE(dom->rns(), QStringLiteral("kyr"));

    // The exception reply is registered by name and read as a document.
    std::unique_ptr<Response> error(ResponseFactory::createResponse(
        QStringLiteral("<response name=\"exception\"><parameter name=\"messages\" type=\"QStringList\"/>"
                       "<parameter name=\"trace\" type=\"QString\">1058</parameter></response>")));
    auto *exception = dynamic_cast<Exception *>(error.get());
    QVERIFY(exception);
    // The code is taken from the trace, as the list of messages is empty.
    QCOMPARE(exception->firstCode(), 1058);

    // A name read element by element takes that road in any namespace.
    std::unique_ptr<Response> stop(ResponseFactory::createResponse(QStringLiteral("<response name=\"stop\" rns=\"orq\"/>")));
    QVERIFY(dynamic_cast<RecordingResponse *>(stop.get()));

    // Another namespace goes to the plug-ins, even for a name of the table.
    orqPlugin->asked.clear();
    std::unique_ptr<Response> progress(
        ResponseFactory::createResponse(QStringLiteral("<response name=\"progress\" rns=\"orq\" uid=\"2\"/>")));
    QVERIFY(progress);
    QCOMPARE(progress->uid(), 2);
    QCOMPARE(progress->rns(), QStringLiteral("orq"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^ResponseFactory: received unrecognised")));
    // The name is in the factory's table, yet the namespace decides: when the plug-in refuses,
    // there is no falling back to the table.
    QCOMPARE(ResponseFactory::createResponse(QStringLiteral("<response name=\"dom reply\" rns=\"orq\"/>")), nullptr);
    QCOMPARE(orqPlugin->asked, QStringList({ QStringLiteral("progress"), QStringLiteral("dom reply") }));

    // Names that are read only element by element are not in the name table.
    QCOMPARE(ResponseFactory::createByName(QStringLiteral("success")), nullptr);
    std::unique_ptr<Response> byName(ResponseFactory::createByName(QStringLiteral("dom reply")));
    QVERIFY(byName);
    // Made by name alone, the reply has read no text and so counts as empty.
    QVERIFY(byName->isEmpty());
}

void TestResponseBase::factoryMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // The three values are put in by one arg call, so a percent sign inside an inserted text is
    // not taken for a placeholder.
    const QString unrecognised = QStringLiteral(
        "debug: ResponseFactory: received unrecognised xml response name \"%1\", namespace \"%2\", ignoring. "
        "Full response: \"\"\"%3\"\"\"");
    const QString noPlugin = QStringLiteral(
        "debug: ResponseFactory: No plugin handles response-namespace \"%1\". xml response name was \"%2\"");

    // A plug-in handles the namespace but refuses the name, so one message is expected.
    const QString served = QStringLiteral("<response name=\"nothing\" rns=\"orq\"/>");
    QTest::newRow("served namespace, unknown name") << served << QStringList{ unrecognised.arg(QStringLiteral("nothing"), QStringLiteral("orq"), served) };
    const QString unserved = QStringLiteral("<response name=\"x\" rns=\"zz\"/>");
    // Two messages in this order: first that no plug-in serves "zz", then the general one about
    // the unrecognised reply.
    QTest::newRow("unserved namespace") << unserved
                                        << QStringList{ noPlugin.arg(QStringLiteral("zz"), QStringLiteral("x")),
                                                        unrecognised.arg(QStringLiteral("x"), QStringLiteral("zz"), unserved) };
    const QString plain = QStringLiteral("<response name=\"nowhere\"/>");
    QTest::newRow("no namespace") << plain << QStringList{ unrecognised.arg(QStringLiteral("nowhere"), QString(), plain) };
    const QString noTag = QStringLiteral("<reply name=\"stop\"/>");
    // The name is reported as empty although the root has one, since it is read only from a
    // response element.
    QTest::newRow("no response tag") << noTag << QStringList{ unrecognised.arg(QString(), QString(), noTag) };
}

void TestResponseBase::factoryMessages()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    MessageCapture capture;
    QCOMPARE(ResponseFactory::createResponse(text), nullptr);
    // Comparing whole lists checks the number and the order of the messages too.
    QCOMPARE(MessageCapture::messages(), expected);
}

void TestResponseBase::damageIsNoted_data()
{
    // Through the whole factory: "stream reply" on the stream road, "dom
    // reply" on the document road, "stop" element by element.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("uid");
    QTest::addColumn<QString>("damage");
    const QString stream = QStringLiteral("<response name=\"stream reply\" %1><value>v</value></response>");
    const QString document = QStringLiteral("<response name=\"dom reply\" %1><parameter name=\"v\">1</parameter></response>");
    const QString sax = QStringLiteral("<response name=\"stop\" %1/>");
    // An unreadable number gives uid 0 with a note. That keeps it apart from -1, which stands for
    // no uid and is no damage.
    const QString notANumber = QStringLiteral("uid \"7x\" is not a number");
    QTest::newRow("stream, sound") << stream.arg(QStringLiteral("uid=\"7\"")) << 7 << QString();
    QTest::newRow("stream, uid no number") << stream.arg(QStringLiteral("uid=\"7x\"")) << 0 << notANumber;
    QTest::newRow("document, uid no number") << document.arg(QStringLiteral("uid=\"7x\"")) << 0 << notANumber;
    QTest::newRow("sax, uid no number") << sax.arg(QStringLiteral("uid=\"7x\"")) << 0 << notANumber;
    // A negative uid is kept as read, and only noted.
    QTest::newRow("sax, negative uid") << sax.arg(QStringLiteral("uid=\"-4\"")) << -4 << QStringLiteral("uid -4 is negative");
    QTest::newRow("sax, no uid") << sax.arg(QString()) << -1 << QString();
    // The stream reader has the header before it meets the wrong end tag, so uid 2 is kept.
    QTest::newRow("stream, broken body") << QStringLiteral("<response name=\"stream reply\" uid=\"2\"><value>v</valu></response>") << 2
                                         << QStringLiteral("unreadable XML: ");
    // The document reader needs the whole text parsed first, so nothing of the header is known and
    // the uid stays -1. The factory still returns a reply, with the reason in its damage.
    QTest::newRow("document, not well-formed") << QStringLiteral("<response name=\"dom reply\" uid=\"2\"><parameter>") << -1
                                               << QStringLiteral("not well-formed XML: ");
}

void TestResponseBase::damageIsNoted()
{
    QFETCH(QString, text);
    QFETCH(int, uid);
    QFETCH(QString, damage);
    // Keeps the messages of the damaged rows out of the test output; they are not checked here.
    MessageCapture quiet;
    std::unique_ptr<Response> reply(ResponseFactory::createResponse(text));
    QVERIFY(reply);
    QCOMPARE(reply->uid(), uid);
    // An expected text ending in ": " is a prefix, because the words after it come from the XML
    // parser.
    if (damage.endsWith(QLatin1String(": ")))
        QVERIFY2(reply->damage().startsWith(damage), qPrintable(reply->damage()));
    else
        QCOMPARE(reply->damage(), damage);
}

void TestResponseBase::factorySaysWhyNone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");
    QTest::newRow("not XML") << QStringLiteral("garbage") << QStringLiteral("not XML: ");
    // "stop" is a known name, but the root element is judged first.
    QTest::newRow("unknown root") << QStringLiteral("<reply name=\"stop\"/>") << QStringLiteral("unknown root element <reply>");
    QTest::newRow("unknown name") << QStringLiteral("<response name=\"nowhere\"/>")
                                  << QStringLiteral("unknown reply name \"nowhere\"");
    QTest::newRow("unknown name, namespace") << QStringLiteral("<response name=\"x\" rns=\"zz\"/>")
                                             << QStringLiteral("unknown reply name \"x\" in namespace \"zz\"");
    QTest::newRow("no name") << QStringLiteral("<response uid=\"3\"/>") << QStringLiteral("a reply without a name");
    // On this road broken XML yields no reply at all, where the document road returns a damaged
    // one.
    QTest::newRow("element by element, not well-formed") << QStringLiteral("<response name=\"stop\"><parameter>")
                                                         << QStringLiteral("not well-formed XML: ");
}

void TestResponseBase::factorySaysWhyNone()
{
    QFETCH(QString, text);
    QFETCH(QString, why);
    MessageCapture quiet;
    QString whyNone;
    QCOMPARE(ResponseFactory::createResponse(text, &whyNone), nullptr);
    // For a prefix the size is checked too, so a reason that breaks off after the colon would
    // fail.
    if (why.endsWith(QLatin1String(": ")))
        QVERIFY2(whyNone.startsWith(why) && whyNone.size() > why.size(), qPrintable(whyNone));
    else
        QCOMPARE(whyNone, why);
}

void TestResponseBase::copyKeepsHeader()
{
    StreamReply reply;
    reply.parse(QStringLiteral("<response name=\"stream reply\" uid=\"4\" nodes=\"1-2\" more=\"yes\"><value>z</value></response>"));
    reply.markFromLog();
    // Raises the count of the original, so that the zero in the copy cannot simply be a copied
    // value. References belong to one object and must not pass to its copy.
    reply.ref.ref();
    StreamReply copy(reply);
    QCOMPARE(int(copy.ref.loadRelaxed()), 0);
    QCOMPARE(copy.uid(), 4);
    QCOMPARE(copy.processes().toString(), QStringLiteral("1-2"));
    QVERIFY(copy.more());
    QVERIFY(copy.fromLog());
    QVERIFY(!copy.isEmpty());
    QCOMPARE(copy.value, QStringLiteral("z"));
    // Gives back the reference taken above before the object on the stack goes away.
    reply.ref.deref();
}

// The moc output is included after this because the class with Q_OBJECT is defined in this source
// and not in a header.
CORVETH_TEST_GUILESS_MAIN(TestResponseBase)
#include "tst_responsebase.moc"
