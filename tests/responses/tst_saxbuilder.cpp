// The element-by-element reply builder and the stream reading helpers.

#include "protocol/replies/kyrsaxhandler.h"
#include "protocol/replies/response.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/saxhandler.h"
#include "recordingresponse.h"
#include "testmain.h"
#include "testsupport.h"

#include <QFile>
#include <QXmlStreamAttributes>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

} // namespace

// Feeds reply XML to KyrSaxHandler, directly or through ResponseFactory, and compares the calls
// that recording replies write to a log with an expected list. The log is shared by the whole
// program, so init() empties it before a test function, and initTestCase() must have registered
// the recording replies first. A finished reply comes back as a raw pointer that the test takes
// into a unique_ptr, while RecordingResponse::liveCount() shows whether partial replies were
// freed. The last tests leave the builder aside and call the xml helper functions on short
// QXmlStreamReader inputs, checking both the result and where the reader stands afterwards.
class TestSaxBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void headerAndNestedResponse();
    void headerRules();
    void parametersAndItems();
    void unrecognisedAndNestedStructs();
    void nestedResponseWithoutClass();
    void handlerReturningItself();
    void malformedTextFreesPartialReplies();
    void nothingAfterTheReplyEnded();
    void malformedTextThroughFactory();
    void declaredEntityStaysWithItsReply();
    void rootThatIsNotAResponse();
    void createForSaxKnowsOnlyItsNames();

    void nextChildElement();
    void skipToEndElement();
    void readEndElement();
    void decimalsReadAsQtReadsThem_data();
    void decimalsReadAsQtReadsThem();
    void namesComparedInPlace();
};

void TestSaxBuilder::initTestCase()
{
    registerRecordingResponses();
}

void TestSaxBuilder::init()
{
    // Several tests compare the log as a whole, so one entry left from an earlier test would make
    // them fail.
    callLog().clear();
}

void TestSaxBuilder::headerAndNestedResponse()
{
    const QString text = TestSupport::fixtureText(QStringLiteral("responses/stop_with_nested_position.xml"));
    QVERIFY(!text.isEmpty());
    std::unique_ptr<Response> reply(ResponseFactory::createResponse(text));
    QVERIFY(reply);
    QCOMPARE(reply->name(), QStringLiteral("stop"));
    QCOMPARE(reply->command(), QStringLiteral("continue"));
    QCOMPARE(reply->uid(), 7);
    QCOMPARE(reply->tag(), 3);
    QCOMPARE(reply->processes().toString(), QStringLiteral("0-3,7"));
    QVERIFY(reply->more());
    QCOMPARE(reply->target(), QStringLiteral("debugger"));
    QVERIFY(!reply->isEmpty());
    QVERIFY(!reply->hasTargetPath());

    // The order matters here. The nested position gets its attributes and parameters before the
    // stop reply is handed it as a child, so a parent receives a finished child. Both items come
    // before the parameter they belong to, because a parameter is reported at its end tag; its
    // text is then 9, what followed the last item's start tag.
    const QStringList expected = {
        QStringLiteral("stop: attributes response name=stop,command=continue,uid=7,tag=3,nodes=0-3,7,more=yes,target=debugger"),
        QStringLiteral("stop: param language=1"),
        QStringLiteral("position: attributes response name=position,nodes=0-3,7"),
        QStringLiteral("position: param line=12"),
        QStringLiteral("stop: child position"),
        QStringLiteral("stop: item deleted_watches=4"),
        QStringLiteral("stop: item deleted_watches=9"),
        QStringLiteral("stop: param deleted_watches=9"),
    };
    QCOMPARE(callLog(), expected);
}

void TestSaxBuilder::headerRules()
{
    // "more" is true only for "yes"; rns and mergeAllRequired are not read
    // on this road; an empty targetpath is still a target path.
    std::unique_ptr<Response> reply(ResponseFactory::createResponse(TestSupport::fixtureText(QStringLiteral("responses/status_header_only.xml"))));
    QVERIFY(reply);
    QVERIFY(!reply->more());
    QCOMPARE(reply->count(), 4);
    QCOMPARE(reply->path(), QStringLiteral("1.2"));
    // The two checks together tell an empty attribute from a missing one: the stop reply in
    // headerAndNestedResponse() has no target path and expects false here.
    QVERIFY(reply->hasTargetPath());
    QVERIFY(reply->targetPath().isEmpty());
    QVERIFY(!reply->mergeAllRequired());
    QVERIFY(reply->rns().isEmpty());
    QCOMPARE(reply->uid(), -1);
    QVERIFY(!reply->isEmpty());
}

void TestSaxBuilder::parametersAndItems()
{
    // The text of a list parameter is what followed the last start tag; an
    // item after the parameter has ended still carries its name.
    const QString text = QStringLiteral(
        "<response name=\"status\"><parameter name=\"x\">5</parameter>"
        "<parameter name=\"l\"><item>a</item><item>b</item>tail</parameter>"
        "<item>late</item></response>");
    KyrSaxHandler builder;
    QVERIFY(builder.parse(text));
    std::unique_ptr<Response> reply(builder.response());
    QVERIFY(reply);
    // The header carries a name and nothing else, so these are the values a reply keeps for
    // missing attributes. A missing uid gives -1, while one that cannot be read as a number gives
    // 0, as unrecognisedAndNestedStructs() expects.
    QCOMPARE(reply->uid(), -1);
    QCOMPARE(reply->count(), 0);
    QCOMPARE(reply->command(), QString());
    // Collected text is dropped at a start tag but not at an end tag. The second item's start tag
    // discards "a", then "b" and "tail" run together, so parameter l ends as "btail". The name l
    // is not cleared at the parameter's end, which is why "late" is still logged under it.
    const QStringList expected = {
        QStringLiteral("status: attributes response name=status"),
        QStringLiteral("status: param x=5"),
        QStringLiteral("status: item l=a"),
        QStringLiteral("status: item l=b"),
        QStringLiteral("status: param l=btail"),
        QStringLiteral("status: item l=late"),
    };
    QCOMPARE(callLog(), expected);
}

void TestSaxBuilder::unrecognisedAndNestedStructs()
{
    // QtTest needs the message announced before the parse that raises it, and fails the test if it
    // never arrives.
    QTest::ignoreMessage(QtWarningMsg, "Unrecognised entity \"extra\" under \"status\"");
    KyrSaxHandler builder;
    QVERIFY(builder.parse(TestSupport::fixtureText(QStringLiteral("responses/status_unrecognised_entity.xml"))));
    std::unique_ptr<Response> reply(builder.response());
    QVERIFY(reply);
    // A uid that is not a number reads as 0.
    QCOMPARE(reply->uid(), 0);
    // A "nested?" entry is the reply being asked who handles an element it does not know. Nobody
    // takes extra, which gives the warning, and parsing goes on with state. For range a handler is
    // supplied; it receives the attributes and parameters up to its end tag and is then passed
    // back as a child.
    const QStringList expected = {
        QStringLiteral("status: attributes response name=status,uid=x12"),
        QStringLiteral("status: nested? extra"),
        QStringLiteral("status: param state=3"),
        QStringLiteral("status: nested? range"),
        QStringLiteral("range: attributes range bx=1"),
        QStringLiteral("range: param inside=r"),
        QStringLiteral("status: child range"),
    };
    QCOMPARE(callLog(), expected);
}

void TestSaxBuilder::nestedResponseWithoutClass()
{
    QTest::ignoreMessage(QtWarningMsg, "Warning: Could not SAX parse no such reply response");
    QTest::ignoreMessage(QtWarningMsg, "Could not create response for \"no such reply\"");
    // Counted before anything is built, so the comparison at the end covers just the replies made
    // by this test.
    const int before = RecordingResponse::liveCount();
    std::unique_ptr<Response> reply(
        ResponseFactory::createResponse(TestSupport::fixtureText(QStringLiteral("responses/stop_with_unknown_nested_response.xml"))));
    QVERIFY(reply);
    QCOMPARE(reply->name(), QStringLiteral("stop"));
    // The failed element's end tag closes nothing: the stop reply stays
    // current and receives both parameters.
    const QStringList expected = {
        QStringLiteral("stop: attributes response name=stop,uid=2"),
        QStringLiteral("stop: param lost=1"),
        QStringLiteral("stop: param after=2"),
    };
    QCOMPARE(callLog(), expected);
    // Freed here instead of at the end of the scope, because the live count can only return to its
    // starting value once the stop reply itself is gone.
    reply.reset();
    QCOMPARE(RecordingResponse::liveCount(), before);
}

void TestSaxBuilder::handlerReturningItself()
{
    KyrSaxHandler builder;
    QVERIFY(builder.parse(QStringLiteral(
        "<response name=\"thread\"><self id=\"1\"><parameter name=\"p\">v</parameter></self>"
        "<parameter name=\"q\">w</parameter></response>")));
    std::unique_ptr<Response> reply(builder.response());
    QVERIFY(reply);
    // Parent and child are one object here. The attributes and parameter inside self go to the
    // thread reply, which is then told of itself as a child and stays current for q. Such an
    // object must still be freed only once, which the unique_ptr does.
    const QStringList expected = {
        QStringLiteral("thread: attributes response name=thread"),
        QStringLiteral("thread: nested? self"),
        QStringLiteral("thread: attributes self id=1"),
        QStringLiteral("thread: param p=v"),
        QStringLiteral("thread: child self"),
        QStringLiteral("thread: param q=w"),
    };
    QCOMPARE(callLog(), expected);
}

void TestSaxBuilder::malformedTextFreesPartialReplies()
{
    const int before = RecordingResponse::liveCount();
    KyrSaxHandler builder;
    QVERIFY(!builder.parse(TestSupport::fixtureText(QStringLiteral("responses/stop_truncated.xml"))));
    QVERIFY(!builder.errorString().isEmpty());
    QCOMPARE(builder.response(), nullptr);
    // The stop reply and its unfinished nested position were both freed.
    QCOMPARE(RecordingResponse::liveCount(), before);

    // Well-formed up to the end of the reply, then junk: no reply either.
    KyrSaxHandler second;
    // The first element alone would give a complete reply. The second root element makes the
    // document malformed, so the finished reply has to be discarded and freed as well.
    QVERIFY(!second.parse(QStringLiteral("<response name=\"stop\"/><junk/>")));
    QCOMPARE(second.response(), nullptr);
    QCOMPARE(RecordingResponse::liveCount(), before);
}

void TestSaxBuilder::nothingAfterTheReplyEnded()
{
    // An inner element named like the reply ends it early; a reply that
    // opens afterwards is passed over and the first one stays the result.
    QTest::ignoreMessage(QtWarningMsg, "Unrecognised entity \"stop\" under \"stop\"");
    const int before = RecordingResponse::liveCount();
    KyrSaxHandler builder;
    QVERIFY(builder.parse(QStringLiteral(
        "<response name=\"stop\"><stop/><response name=\"status\"><parameter name=\"p\">1</parameter></response>"
        "</response>")));
    std::unique_ptr<Response> reply(builder.response());
    QVERIFY(reply);
    QCOMPARE(reply->name(), QStringLiteral("stop"));
    // The one extra object is the stop reply held above. A status reply built for the second
    // element and kept anywhere would make it two.
    QCOMPARE(RecordingResponse::liveCount(), before + 1);
    QVERIFY(!callLog().contains(QStringLiteral("status: param p=1")));
}

void TestSaxBuilder::malformedTextThroughFactory()
{
    const QString text = QStringLiteral("<response name=\"stop\"><parameter name=\"a\">1</response>");
    // The warning quotes the rejected text on lines of its own, so the pattern's dot has to match
    // line breaks too.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message: \n.*\n, ignoring\\.$"),
                                                          QRegularExpression::DotMatchesEverythingOption));
    QCOMPARE(ResponseFactory::createResponse(text), nullptr);
}

void TestSaxBuilder::declaredEntityStaysWithItsReply()
{
    // Replies are read one after another on one thread: an entity that one
    // reply declares means nothing in the next, as when each had a reader
    // of its own, whatever stands before the declaration.
    const QString body = QStringLiteral("<response name=\"status\"><parameter name=\"p\">&who;</parameter></response>");
    // The second prologue puts a comment with tag-like text and a processing instruction before
    // the DOCTYPE. A search that stopped at the first thing resembling an element would miss the
    // declaration.
    const QStringList prologues = {
        QStringLiteral("<!DOCTYPE response [<!ENTITY who \"rank seven\">]>"),
        QStringLiteral("<?xml version=\"1.0\"?>\n<!-- <x> --><?note a?>\n<!DOCTYPE response [<!ENTITY who \"rank seven\">]>"),
    };
    for (const QString &prologue : prologues) {
        // init() does not run between the passes of this loop. Without clearing, the "rank seven"
        // entry of the first pass would satisfy the check in the second.
        callLog().clear();
        KyrSaxHandler declaring;
        QVERIFY(declaring.parse(prologue + body));
        std::unique_ptr<Response> first(declaring.response());
        QVERIFY(first);
        QVERIFY(callLog().contains(QStringLiteral("status: param p=rank seven")));

        KyrSaxHandler next;
        // The body alone refers to an entity nobody declared, which is an XML error. If this parse
        // succeeded, the declaration would have carried over from the previous reply.
        QVERIFY(!next.parse(body));
        QCOMPARE(next.response(), nullptr);

        // The reader is sound again for the next reply.
        KyrSaxHandler plain;
        QVERIFY(plain.parse(QStringLiteral("<response name=\"status\"><parameter name=\"p\">1</parameter></response>")));
        std::unique_ptr<Response> third(plain.response());
        QVERIFY(third);
    }
}

void TestSaxBuilder::rootThatIsNotAResponse()
{
    KyrSaxHandler builder;
    // The text is well-formed, so parse() returns true although there is no reply, and the
    // parameter and item are not reported to anyone. A caller therefore has to check response()
    // for null as well as the result of parse().
    QVERIFY(builder.parse(QStringLiteral("<other><parameter name=\"a\">1</parameter><item>x</item><range/></other>")));
    QCOMPARE(builder.response(), nullptr);
    QVERIFY(callLog().isEmpty());
}

void TestSaxBuilder::createForSaxKnowsOnlyItsNames()
{
    std::unique_ptr<Response> success(ResponseFactory::createForSax(QStringLiteral("success")));
    QVERIFY(success);
    QCOMPARE(success->name(), QStringLiteral("success"));
    QTest::ignoreMessage(QtWarningMsg, "Warning: Could not SAX parse exception response");
    QCOMPARE(ResponseFactory::createForSax(QStringLiteral("exception")), nullptr);
    // Adding or removing a name in saxResponseNames() means changing this number too.
    QCOMPARE(ResponseFactory::saxResponseNames().size(), 11);
}

void TestSaxBuilder::nextChildElement()
{
    QXmlStreamReader reader(QStringLiteral("<a>text<!-- c --><b/>more<c>x</c></a>"));
    // From the start of the document the first call lands on the root. Later calls pass over text
    // and comments.
    QVERIFY(xmlNextChildElement(reader));
    QCOMPARE(reader.name().toString(), QStringLiteral("a"));
    QVERIFY(xmlNextChildElement(reader));
    QCOMPARE(reader.name().toString(), QStringLiteral("b"));
    // The reader has to be moved to the end of b before asking for its next sibling. From the
    // start tag of an element with children, the next call would go down into it instead.
    QVERIFY(xmlSkipToEndElement(reader));
    QVERIFY(xmlNextChildElement(reader));
    QCOMPARE(reader.name().toString(), QStringLiteral("c"));
    QVERIFY(xmlSkipToEndElement(reader));
    // Running out of children leaves the reader on the parent's end tag, so a loop over a's
    // children ends with the reader ready to go on after a.
    QVERIFY(!xmlNextChildElement(reader));
    QVERIFY(reader.isEndElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("a"));

    // Only text: false on the element's own end element.
    QXmlStreamReader textOnly(QStringLiteral("<p>just text</p>"));
    QVERIFY(xmlNextChildElement(textOnly));
    QVERIFY(!xmlNextChildElement(textOnly));
    QVERIFY(textOnly.isEndElement());

    // Malformed: false, never an exception.
    QXmlStreamReader broken(QStringLiteral("<p><q></p>"));
    QVERIFY(xmlNextChildElement(broken));
    QVERIFY(xmlNextChildElement(broken));
    // False can mean either no more children or broken XML. Only hasError() tells the two apart.
    QVERIFY(!xmlNextChildElement(broken));
    QVERIFY(broken.hasError());
}

void TestSaxBuilder::skipToEndElement()
{
    QXmlStreamReader empty(QStringLiteral("<r><e/><f/></r>"));
    QVERIFY(xmlNextChildElement(empty));
    QVERIFY(xmlNextChildElement(empty));
    // The stream reader reports a start and an end for a self-closing element too, so the skip
    // stops on e's own end and does not run on into f.
    QVERIFY(xmlSkipToEndElement(empty));
    QVERIFY(empty.isEndElement());
    QCOMPARE(empty.name().toString(), QStringLiteral("e"));

    // The first closing e tag belongs to the inner element, so the skip has to count depth and not
    // just compare names. If it stopped there, the next child element would not be f.
    QXmlStreamReader nested(QStringLiteral("<r><e><e><g/></e></e><f/></r>"));
    xmlNextChildElement(nested);
    xmlNextChildElement(nested);
    QVERIFY(xmlSkipToEndElement(nested));
    QVERIFY(xmlNextChildElement(nested));
    QCOMPARE(nested.name().toString(), QStringLiteral("f"));

    QXmlStreamReader truncated(QStringLiteral("<r><e><g/>"));
    xmlNextChildElement(truncated);
    xmlNextChildElement(truncated);
    QVERIFY(!xmlSkipToEndElement(truncated));
}

void TestSaxBuilder::readEndElement()
{
    QXmlStreamReader good(QStringLiteral("<a><b>1</b></a>"));
    xmlNextChildElement(good);
    xmlNextChildElement(good);
    QString error;
    QVERIFY(xmlReadEndElement(good, QStringLiteral("b"), &error));
    QVERIFY(error.isEmpty());

    // The end tag closing the element is "a" when read from inside "a".
    QXmlStreamReader other(QStringLiteral("<a>text</a>"));
    xmlNextChildElement(other);
    // Steps from the start tag of a onto its text, so the next end tag read is the one closing a.
    other.readNext();
    QVERIFY(!xmlReadEndElement(other, QStringLiteral("b"), &error));
    QCOMPARE(error, QStringLiteral("failed to match 'b' start element with 'a' end element"));

    QXmlStreamReader truncated(QStringLiteral("<a><b>"));
    xmlNextChildElement(truncated);
    xmlNextChildElement(truncated);
    // A missing end element gets a different message from a wrong one, and it replaces the text
    // left in error by the previous case.
    QVERIFY(!xmlReadEndElement(truncated, QStringLiteral("b"), &error));
    QCOMPARE(error, QStringLiteral("failed to read 'b' end element"));

    QXmlStreamReader again(QStringLiteral("<a>x</a>"));
    xmlNextChildElement(again);
    again.readNext();
    // The error pointer is optional: a mismatch with no place to store the message still just
    // returns false.
    QVERIFY(!xmlReadEndElement(again, QStringLiteral("b"), nullptr));
}

void TestSaxBuilder::decimalsReadAsQtReadsThem_data()
{
    QTest::addColumn<QString>("text");
    // Plain digits at the edges of the direct reading, and the texts it
    // hands to Qt: signs, blanks, overflow, other digits, no digits.
    for (const char *text : {"0", "7", "007", "123456789", "999999999", "1000000000", "2147483647", "2147483648",
                             "9999999999999999999", "18446744073709551615", "18446744073709551616",
                             "000000000000000000001", "+5", "-5", " 5", "5 ", "1a", "a1", "", "0x10", "1.5"})
        QTest::newRow(*text ? text : "empty") << QString::fromLatin1(text);
    // These rows need fromUtf8(), since fromLatin1() would turn each byte into a character of its
    // own.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\xd9\xa1\xd9\xa2");
    QTest::newRow("full-width digits") << QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92");
}

void TestSaxBuilder::decimalsReadAsQtReadsThem()
{
    QFETCH(QString, text);
    // Read from inside a longer text, as an attribute's value lies in the
    // reader's buffer.
    const QString buffer = QStringLiteral("=\"") + text + QStringLiteral("\"9");
    const QStringRef value(&buffer, 2, text.size());
    // Qt's own conversion is the reference, including its 0 for text that is no number or does not
    // fit. For 2147483648 the int reading is 0 while the 64-bit reading keeps the value.
    QCOMPARE(xmlDecimalInt(value), text.toInt(nullptr, 10));
    QCOMPARE(xmlDecimalUInt64(value), text.toULongLong(nullptr, 10));
    quint64 plain = 0;
    bool ok = false;
    const quint64 expected = text.toULongLong(&ok, 10);
    // Nineteen digits is the limit because the largest such number, 9999999999999999999, still
    // fits in 64 unsigned bits, so no overflow check is needed. Longer texts are refused even
    // where the value would fit, such as 18446744073709551615 or a 1 behind a long run of zeros.
    // Comparing with '0' to '9' also refuses digits of other scripts.
    const bool digitsOnly = !text.isEmpty() && text.size() <= 19
                            && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; });
    QCOMPARE(xmlPlainDecimal(value, &plain), digitsOnly);
    if (digitsOnly)
        QCOMPARE(plain, expected);
}

void TestSaxBuilder::namesComparedInPlace()
{
    // The three attributes differ by one trailing letter or by case alone, so a prefix match or a
    // case-insensitive one would fail below.
    const QString buffer = QStringLiteral("<node line=\"1\" lines=\"2\" Line=\"3\">");
    QXmlStreamReader reader(buffer);
    QVERIFY(xmlNextChildElement(reader));
    const QXmlStreamAttributes attributes = reader.attributes();
    QCOMPARE(attributes.size(), 3);
    QVERIFY(xmlNameIs(reader.name(), "node"));
    QVERIFY(!xmlNameIs(reader.name(), "nod"));
    QVERIFY(xmlNameIs(attributes[0].qualifiedName(), "line"));
    QVERIFY(!xmlNameIs(attributes[1].qualifiedName(), "line"));
    QVERIFY(!xmlNameIs(attributes[2].qualifiedName(), "line"));
    // A null reference counts as equal to the empty name.
    QVERIFY(xmlNameIs(QStringRef(), ""));
}

CORVETH_TEST_GUILESS_MAIN(TestSaxBuilder)
#include "tst_saxbuilder.moc"
