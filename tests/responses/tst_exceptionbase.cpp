// Error values: levels, code paths, the launch-failure reading, the stream
// form; the exception reply's document form and merging; the signal record.

#include "protocol/exceptionbase.h"
#include "protocol/replies/defaultdebugger.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/targetsignal.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDataStream>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Writes a value to bytes and reads it into a default-constructed T. The type needs both stream
// operators, and they must handle the fields in the same order.
template <typename T>
T streamedBack(const T &value)
{
    QByteArray bytes;
    {
        // The inner block ends the writing stream before the same bytes are opened for reading.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << value;
    }
    QDataStream in(bytes);
    T back;
    in >> back;
    return back;
}

} // namespace

// The slots before exceptionDocumentRoundTrip() are mostly about the plain error value; those
// after it treat the reply that carries such a value. The last one covers the signal record.
class TestExceptionBase : public QObject
{
    Q_OBJECT

private slots:
    void pushLevels();
    void wrapCause();
    void firstCode_data();
    void firstCode();
    void takeLastLevel();
    void makeCodePath();
    void streamForm();
    void metaType();
    void debuggerErrors();

    void exceptionDocumentRoundTrip();
    void exceptionDocumentRules();
    void exceptionFromBackend();
    void exceptionBadIndex();
    void exceptionMerge();
    void exceptionThrownAsPointer();

    void signalRecord();
};

void TestExceptionBase::pushLevels()
{
    ExceptionBase error;
    // Without a file name no location is stored, even though a line number is given.
    error.push(5016, QStringLiteral("cannot start"), nullptr, 12);
    QCOMPARE(error.codePath(), QStringLiteral("5016"));
    QCOMPARE(error.messages(), QStringList{ QStringLiteral("cannot start") });
    QVERIFY(error.locations().isEmpty());
    error.push(5803, QString(), "launch.cpp", 0);
    QCOMPARE(error.codePath(), QStringLiteral("5016, 5803"));
    QCOMPARE(error.messages().size(), 2);
    QVERIFY(error.messages().at(1).isEmpty());
    QVERIFY(error.locations().isEmpty());
    error.push(-7, QStringLiteral("x"), "src/launch.cpp", 12);
    QCOMPARE(error.codePath(), QStringLiteral("5016, 5803, -7"));
    // Only the third level had both a file and a positive line, so there is one location for three
    // codes. Locations can't be matched to codes by index.
    QCOMPARE(error.locations(), QStringList{ QStringLiteral("src/launch.cpp:12") });
}

void TestExceptionBase::wrapCause()
{
    ExceptionBase cause(5034, QStringLiteral("inner"), nullptr, "inner.cpp", 3);
    cause.setRunOutput(QStringLiteral("output"));
    cause.setSource(QStringLiteral("debugger"));
    cause.setManualLaunch(true);
    // The levels of the cause come first and the new one is added at the end, which gives "5034,
    // 22001". Source and the manual launch flag are taken over from the cause; its run output and
    // its location "inner.cpp:3" are not.
    const ExceptionBase outer(22001, QStringLiteral("M"), &cause, "F", 10);
    QCOMPARE(outer.codePath(), QStringLiteral("5034, 22001"));
    QCOMPARE(outer.messages(), (QStringList{ QStringLiteral("inner"), QStringLiteral("M") }));
    QCOMPARE(outer.locations(), QStringList{ QStringLiteral("F:10") });
    QVERIFY(outer.runOutput().isEmpty());
    QCOMPARE(outer.source(), QStringLiteral("debugger"));
    QVERIFY(outer.manualLaunch());
    // The innermost cause stays the first code however often an error is wrapped.
    QCOMPARE(outer.firstCode(), 5034);
}

void TestExceptionBase::firstCode_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("code");
    QTest::newRow("two codes") << QStringLiteral("5016, 5803") << 5016;
    QTest::newRow("one code") << QStringLiteral("1058") << 1058;
    QTest::newRow("empty") << QString() << 0;
    // Only the text before the first comma counts: "abc" is not a number, so the result is 0 and
    // the 5 after it is not tried.
    QTest::newRow("not a number") << QStringLiteral("abc, 5") << 0;
    QTest::newRow("negative") << QStringLiteral("-3, 4") << -3;
}

void TestExceptionBase::firstCode()
{
    QFETCH(QString, path);
    QFETCH(int, code);
    // The code path is passed as text, with no messages, so firstCode() has nothing but that text
    // to work from.
    QCOMPARE(ExceptionBase(path, QStringList()).firstCode(), code);
}

void TestExceptionBase::takeLastLevel()
{
    ExceptionBase error(QStringLiteral("5016, 5803"), { QStringLiteral("what failed"), QString() });
    error.setSource(QStringLiteral("zozaz"));
    // The target starts with other values in its fields, to show that the call replaces them all
    // and does not add to them.
    ExceptionBase last(1, QStringLiteral("old"), nullptr, "old.cpp", 1);
    last.setRunOutput(QStringLiteral("old output"));
    last.setManualLaunch(true);
    // Splits "5016, 5803" at its last code: the target gets 5803 with the null message, and this
    // error keeps 5016 with "what failed". True means that a level was removed here, so a caller
    // can repeat the call while it returns true.
    QVERIFY(error.takeLastLevel(&last));
    QCOMPARE(last.codePath(), QStringLiteral("5803"));
    QCOMPARE(last.messages(), QStringList{ QString() });
    QVERIFY(last.runOutput().isEmpty());
    // The source "zozaz" stays with the error and is not handed to the level taken off.
    QVERIFY(last.source().isEmpty());
    QVERIFY(last.locations().isEmpty());
    QVERIFY(!last.manualLaunch());
    QCOMPARE(error.codePath(), QStringLiteral("5016"));
    QCOMPARE(error.messages(), QStringList{ QStringLiteral("what failed") });
    QCOMPARE(error.firstCode(), 5016);

    // A single code fills the target and leaves this error as it was.
    ExceptionBase single;
    QVERIFY(!error.takeLastLevel(&single));
    QCOMPARE(single.codePath(), QStringLiteral("5016"));
    QCOMPARE(error.codePath(), QStringLiteral("5016"));
    QCOMPARE(error.messages().size(), 1);
    // A null target is accepted and gives false, as there is nowhere to put the level.
    QVERIFY(!error.takeLastLevel(nullptr));

    // Without codes or without messages nothing changes.
    ExceptionBase noMessages(QStringLiteral("1, 2"), QStringList());
    ExceptionBase target(QStringLiteral("9"), { QStringLiteral("kept") });
    // Two codes without messages can't be split into levels, so both the error and the target keep
    // what they had.
    QVERIFY(!noMessages.takeLastLevel(&target));
    QCOMPARE(noMessages.codePath(), QStringLiteral("1, 2"));
    QCOMPARE(target.codePath(), QStringLiteral("9"));
    ExceptionBase empty;
    QVERIFY(!empty.takeLastLevel(&target));
    QCOMPARE(target.messages(), QStringList{ QStringLiteral("kept") });
}

void TestExceptionBase::makeCodePath()
{
    // The leading :: is needed, because inside this slot the plain name means the slot itself.
    QCOMPARE(::makeCodePath(1058), QStringLiteral("1058"));
    // A 0 after the first code ends the path, so the 4 behind it is ignored.
    QCOMPARE(::makeCodePath(1, 2, 0, 4), QStringLiteral("1, 2"));
    QCOMPARE(::makeCodePath(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13),
             QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13"));
    // The first code is written even if it is 0; only later zeros act as the end.
    QCOMPARE(::makeCodePath(0, 5), QStringLiteral("0, 5"));
}

void TestExceptionBase::streamForm()
{
    ExceptionBase error(QStringLiteral("5016, 5803"), { QStringLiteral("a"), QString() });
    error.setSource(QStringLiteral("debugger"));
    error.setLocations({ QStringLiteral("x.cpp:1") });
    // The null message has to come back in its place for the two errors to be equal.
    QCOMPARE(streamedBack(error), error);

    ExceptionBase withOutput(1, QStringLiteral("m"));
    withOutput.setRunOutput(QStringLiteral("run\noutput"));
    withOutput.setManualLaunch(true);
    QCOMPARE(streamedBack(withOutput), withOutput);

    // The fields travel in their order, as Qt writes each type.
    QByteArray expected;
    {
        // Builds the expected bytes field by field, which fixes the order of the stream form.
        // Reordering the fields in both operators would pass the round trip above but fail here.
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << error.codePath() << error.runOutput() << error.source() << error.messages() << error.locations()
            << error.manualLaunch();
    }
    QByteArray actual;
    {
        QDataStream out(&actual, QIODevice::WriteOnly);
        out << error;
    }
    QCOMPARE(actual, expected);

    // The exception reply streams exactly its error part.
    Exception reply(error);
    // The uid is set to show that it does not reach the stream; the bytes equal those of the plain
    // error.
    reply.setUid(4);
    QByteArray fromReply;
    {
        QDataStream out(&fromReply, QIODevice::WriteOnly);
        out << reply;
    }
    QCOMPARE(fromReply, expected);
}

void TestExceptionBase::metaType()
{
    // Registration has to come before the variant is streamed: QVariant finds the stream operators
    // through the registered type, and reading looks the type up by its name.
    const int id = registerExceptionBaseMetaType();
    QCOMPARE(QMetaType::type("ExceptionBase"), id);
    const ExceptionBase error(7, QStringLiteral("seven"));
    const QVariant variant = QVariant::fromValue(error);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << variant;
    }
    QDataStream in(bytes);
    QVariant back;
    in >> back;
    QCOMPARE(back.value<ExceptionBase>(), error);
}

void TestExceptionBase::debuggerErrors()
{
    ExceptionBase error;
    // An error without a source is not a debugger error.
    QVERIFY(!error.isDebuggerError());
    error.setSource(QStringLiteral("zozaz"));
    QVERIFY(error.isDebuggerError());
    error.setSource(QStringLiteral("debugger"));
    QVERIFY(error.isDebuggerError());
    // The comparison is case-sensitive, so "Debugger" does not count.
    error.setSource(QStringLiteral("Debugger"));
    QVERIFY(!error.isDebuggerError());
}

void TestExceptionBase::exceptionDocumentRoundTrip()
{
    Exception error(22001, QStringLiteral("second & <last>"), nullptr, "where.cpp", 10);
    // The constructor made one level with code 22001; these two setters replace its messages and
    // code path with two levels. The location "where.cpp:10" from the constructor stays.
    error.setMessages({ QStringLiteral("first"), QStringLiteral("second & <last>") });
    error.setCodePath(QStringLiteral("5034, 22001"));
    error.setRunOutput(QStringLiteral("out"));
    error.setSource(QStringLiteral("zozaz"));
    error.setManualLaunch(true);
    error.setUid(9);
    error.setProcesses(ProcessSet(QStringLiteral("0-3")));

    // The reply goes through its text and the factory, so this also checks that the name
    // "exception" leads to the right class. The markup characters in the message have to survive
    // too.
    std::unique_ptr<Response> back(ResponseFactory::createResponse(error.toString()));
    auto *copy = dynamic_cast<Exception *>(back.get());
    QVERIFY(copy);
    QVERIFY(!copy->isEmpty());
    // The casts select the comparison of the error part alone; name, uid and processes belong to
    // the reply and are checked separately below.
    QCOMPARE(static_cast<const ExceptionBase &>(*copy), static_cast<const ExceptionBase &>(error));
    QCOMPARE(copy->name(), QStringLiteral("exception"));
    QCOMPARE(copy->uid(), 9);
    QCOMPARE(copy->processes().toString(), QStringLiteral("0-3"));
}

void TestExceptionBase::exceptionDocumentRules()
{
    // No messages: an empty "messages" and an empty "trace" are written and
    // read back; a null source writes none, an empty one is kept.
    Exception empty;
    std::unique_ptr<QDomDocument> document(empty.toDocument());
    QDomElement root = document->documentElement();
    QCOMPARE(root.attribute(QStringLiteral("name")), QStringLiteral("exception"));
    QStringList names;
    for (QDomElement p = root.firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
        names << p.attribute(QStringLiteral("name"));
    // The list is compared as a whole, so it also shows that no source, run output or manual
    // launch parameter is written for an empty error.
    QCOMPARE(names, (QStringList{ QStringLiteral("messages"), QStringLiteral("trace") }));
    Exception readBack;
    QVERIFY(readBack.fromDocument(root));

    Exception emptySource;
    // QLatin1String("") makes a string that is empty but not null, while a default QString is
    // null. The document form keeps the two apart by writing the parameter or leaving it out.
    emptySource.setSource(QLatin1String(""));
    std::unique_ptr<QDomDocument> withSource(emptySource.toDocument());
    QVERIFY(withSource->toString().contains(QStringLiteral("name=\"source\"")));
    Exception sourceBack;
    QVERIFY(sourceBack.fromDocument(withSource->documentElement()));
    QVERIFY(!sourceBack.source().isNull());

    // "manualLaunch" is true only for the text "yes"; a wrongly typed
    // trace counts as missing.
    QDomDocument manual;
    QVERIFY(manual.setContent(QStringLiteral(
        "<response name=\"exception\"><parameter name=\"messages\" type=\"QStringList\"/>"
        "<parameter name=\"manualLaunch\" type=\"bool\">YES</parameter>"
        "<parameter name=\"trace\" type=\"QString\">1</parameter></response>")));
    Exception manualBack;
    QVERIFY(manualBack.fromDocument(manual.documentElement()));
    // The upper-case "YES" reads as false without making the reply as a whole fail.
    QVERIFY(!manualBack.manualLaunch());

    QDomDocument badTrace;
    QVERIFY(badTrace.setContent(QStringLiteral(
        "<response name=\"exception\"><parameter name=\"messages\" type=\"QStringList\"/>"
        "<parameter name=\"trace\" type=\"int\">1</parameter></response>")));
    Exception badTraceBack;
    // A "trace" of type int is refused and reading fails, while the document before it, with the
    // same text as a QString, was accepted.
    QVERIFY(!badTraceBack.fromDocument(badTrace.documentElement()));

    QDomDocument other;
    QVERIFY(other.setContent(QStringLiteral("<reply/>")));
    // The root element has to be a "response"; another tag is turned down.
    QVERIFY(!Exception().fromDocument(other.documentElement()));
}

void TestExceptionBase::exceptionFromBackend()
{
    std::unique_ptr<Response> reply(ResponseFactory::createResponse(TestSupport::fixtureText(QStringLiteral("responses/exception_from_backend.xml"))));
    auto *error = dynamic_cast<Exception *>(reply.get());
    QVERIFY(error);
    QVERIFY(!error->isEmpty());
    // Items are ordered by their index.
    QCOMPARE(error->messages(), (QStringList{ QStringLiteral("first"), QStringLiteral("second") }));
    QCOMPARE(error->codePath(), QStringLiteral("5016, 5803"));
    // The thousands of the first code can be used as a group: 5016 / 1000 gives 5.
    QCOMPARE(error->firstCode() / 1000, 5);
    QCOMPARE(error->source(), QStringLiteral("zozaz"));
    QVERIFY(error->isDebuggerError());
    QVERIFY(error->manualLaunch());
    QCOMPARE(error->locations(), QStringList{ QStringLiteral("launch.cpp:40") });
    QCOMPARE(error->command(), QStringLiteral("start"));
    QCOMPARE(error->uid(), 3);
    QCOMPARE(error->processes().toString(), QStringLiteral("0-1"));
}

void TestExceptionBase::exceptionBadIndex()
{
    // The warning has to be announced before the reply is parsed. The pattern matches only the
    // start of the message, up to the first line break.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message: \n")));
    std::unique_ptr<Response> reply(ResponseFactory::createResponse(TestSupport::fixtureText(QStringLiteral("responses/exception_bad_message_index.xml"))));
    auto *error = dynamic_cast<Exception *>(reply.get());
    QVERIFY(error);
    // A bad index leaves the reply empty and without messages, yet the object is still returned.
    // Code path and uid are kept, so a caller has to test isEmpty() and not just for a null
    // pointer.
    QVERIFY(error->isEmpty());
    QVERIFY(error->messages().isEmpty());
    QCOMPARE(error->codePath(), QStringLiteral("5034"));
    QCOMPARE(error->uid(), 4);
}

void TestExceptionBase::exceptionMerge()
{
    Exception a(5034, QStringLiteral("first"));
    a.setSource(QStringLiteral("debugger"));
    a.setProcesses(ProcessSet(QStringLiteral("0-3")));
    Exception b(5034, QStringLiteral("other text"));
    b.setSource(QStringLiteral("debugger"));
    b.setProcesses(ProcessSet(QStringLiteral("4-7")));
    // Code path and source are equal and both have processes, so 0-3 and 4-7 join to 0-7. The
    // message texts differ, but they are not compared, and the first reply keeps its own.
    QVERIFY(a.merge(nullptr, &b));
    QCOMPARE(a.processes().toString(), QStringLiteral("0-7"));
    QCOMPARE(a.messages(), QStringList{ QStringLiteral("first") });

    Exception noProcesses(5034, QStringLiteral("x"));
    // Code path and source match here, so the missing processes alone are the reason for the
    // refusal.
    noProcesses.setSource(QStringLiteral("debugger"));
    QVERIFY(!a.merge(nullptr, &noProcesses));
    Exception otherSource(5034, QStringLiteral("x"));
    otherSource.setProcesses(ProcessSet(9));
    QVERIFY(!a.merge(nullptr, &otherSource));
    Exception otherPath(5035, QStringLiteral("x"));
    otherPath.setSource(QStringLiteral("debugger"));
    otherPath.setProcesses(ProcessSet(9));
    QVERIFY(!a.merge(nullptr, &otherPath));
    // The name is the same but the object is not an Exception, so the merge goes by type and not
    // by name.
    Response plain(QStringLiteral("exception"));
    QVERIFY(!a.merge(nullptr, &plain));
    // The refused merges left the processes untouched; rank 9 was not added.
    QCOMPARE(a.processes().toString(), QStringLiteral("0-7"));
}

void TestExceptionBase::exceptionThrownAsPointer()
{
    const ExceptionBase far(3001, QStringLiteral("far failure"));
    bool caught = false;
    try {
        // The reply is thrown as a pointer and caught as a pointer to its base class, so handlers
        // written for ExceptionBase also see replies. Whoever catches it owns it and has to delete
        // it.
        throw new Exception(far);
    } catch (ExceptionBase *error) {
        caught = true;
        QCOMPARE(error->codePath(), QStringLiteral("3001"));
        delete error;
    }
    QVERIFY(caught);
    try {
        throw new Exception(1, QStringLiteral("m"));
    } catch (Response *reply) {
        // A reply built from a code and a message still counts as empty, in contrast to the
        // replies read from a document above.
        QVERIFY(reply->isEmpty());
        delete reply;
    }
}

void TestExceptionBase::signalRecord()
{
    const QList<Signal> signalList = {
        { QStringLiteral("SIGSEGV"), QStringLiteral("Segmentation fault"), QStringLiteral("stop") },
        { QStringLiteral("SIGUSR1"), QString(), QStringLiteral("pass") },
    };
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << signalList;
    }
    // Reads only the start of the bytes: Qt writes a list as a 32-bit count followed by its
    // elements, so the next string is the first field of the first signal. This shows that the
    // name is written first.
    QDataStream peek(bytes);
    quint32 count = 0;
    QString first;
    peek >> count >> first;
    QCOMPARE(count, quint32(2));
    QCOMPARE(first, QStringLiteral("SIGSEGV"));
    // The second signal has a null description, which must come back without shifting the field
    // after it.
    QCOMPARE(streamedBack(signalList), signalList);
    QCOMPARE(defaultDebuggerName(), QStringLiteral("gdb"));
}

CORVETH_TEST_GUILESS_MAIN(TestExceptionBase)
#include "tst_exceptionbase.moc"
