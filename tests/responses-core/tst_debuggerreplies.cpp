// Positions, stacks, threads and the GPU threads part: recorded replies read
// through the response factory, written back and read again in both XML
// forms, stack matching against position paths, the current thread and the
// current GPU range.

#include "common/envswitches.h"
#include "protocol/replies/gputhreadsresponse.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/threadsresponse.h"
#include "saxattributesfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QExplicitlySharedDataPointer>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QTest>

// Recorded replies are turned into response objects by the factory, flattened to one string by the
// helper functions below, written out with toString() and read again, so that one string
// comparison covers a whole tree of values. Two ways of reading are held against each other:
// element by element through the factory or readAttributes(), and as a document through parse() or
// fromDocument(). Slots whose names end in _data supply the rows for the slot of the same name.
// The shared pointer owns the reply, and the raw pointers taken from it are borrowed, so it has to
// stay in scope while they are used.
typedef QExplicitlySharedDataPointer<Response> ResponsePtr;

namespace {

ResponsePtr create(const QString &text)
{
    // Wrapping takes the first reference on the raw pointer. The factory can return null, as
    // truncatedReply() expects, and the wrapper is then null as well.
    return ResponsePtr(ResponseFactory::createResponse(text));
}

// Gives null both for a reply of another type and for a null reply, since dynamic_cast passes null
// through. One QVERIFY on the result therefore covers a failed read and a wrong type, and must
// come before the pointer is used.
template <typename T>
T *as(const ResponsePtr &response)
{
    return dynamic_cast<T *>(response.data());
}

// The element written by writeBody, read back as SAX attributes.
SaxAttributes writtenAttributes(const Response &response)
{
    QString text;
    {
        // The inner scope ends the writer's life before the text is parsed below.
        QXmlStreamWriter writer(&text);
        // writeBody() adds its values as attributes of the element that is already open, so the
        // start tag has to be written first.
        writer.writeStartElement(QStringLiteral("response"));
        response.writeBody(writer);
        writer.writeEndElement();
    }
    QXmlStreamReader reader(text);
    // A new reader stands before the document's start and has no attributes yet; this moves it to
    // the root element.
    reader.readNextStartElement();
    return SaxAttributes(reader.attributes());
}

// The caller supplies the document because the returned element belongs to its tree. Each call
// replaces the content, so with a shared document an element should be used before the next call.
QDomElement element(QDomDocument &document, const QString &text)
{
    // Malformed text here is a mistake in the test itself, so the whole run is aborted rather than
    // one case failed.
    if (!document.setContent(text))
        qFatal("bad element text %s", qPrintable(text));
    return document.documentElement();
}

// The order is file, line, function, object, address, is_function. The address is printed as a
// signed decimal, so a position without one shows -1, and the flag shows as 0 or 1. A position
// that has read no attributes gives "|0|||-1|0".
QString positionFields(const PositionResponse *p)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(p->file())
        .arg(p->line())
        .arg(p->function())
        .arg(p->object())
        .arg(p->address())
        .arg(p->isFunction());
}

// The current frame comes first, then the lines joined by ';', then one part for each frame, all
// separated by '#'. Lines and frames are listed separately, so a loss in either list changes the
// string. The stack must not be null.
QString stackFields(const StackResponse *stack)
{
    QStringList parts;
    parts << QString::number(stack->currentFrame()) << stack->lines().join(QLatin1Char(';'));
    for (const PositionResponse *frame : stack->frameVector())
        parts << positionFields(frame);
    return parts.join(QLatin1Char('#'));
}

// A null extra is spelled <null> to keep it apart from an empty one, which a plain comparison of
// the joined text would miss. For a GPU thread stack() depends on finding the current range and
// logs a warning when there is none, so calling this on such a thread logs it too.
QString threadFields(const ThreadResponse *t)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|")
               .arg(t->gid())
               .arg(t->id())
               .arg(t->atBreakpoint())
               .arg(t->isOmpControl())
               .arg(t->isSystem())
               .arg(t->architecture())
               .arg(t->modelId())
               .arg(t->displayId())
               .arg(t->extra().isNull() ? QStringLiteral("<null>") : t->extra())
        + (t->stack() ? stackFields(t->stack()) : QStringLiteral("<no stack>"));
}

// The current index and the hidden count come first, then one line for each thread in order, so
// two replies compare equal only if their threads stand in the same order.
QString threadsFields(const ThreadsResponse *threads)
{
    QStringList parts;
    parts << QString::number(threads->currentIndex()) << QString::number(threads->hiddenCount());
    for (int i = 0; i < threads->count(); ++i)
        parts << threadFields(threads->at(i));
    return parts.join(QLatin1Char('\n'));
}

// The column is fixed at -1 and an address of 0 stands for unknown, the same values that
// positionsToCurrentFrame() gives for a frame without an address.
Position pos(const QString &function, const QString &file, int line, quint64 address = 0)
{
    return Position(function, file, line, -1, address);
}

// Unsets the named variables on construction and again on destruction. The destructor also runs
// when a failing QCOMPARE returns early, so a variable set by one row can't reach the next.
// Earlier values are not restored: the variables end up unset whatever they held before.
class EnvironmentGuard
{
public:
    explicit EnvironmentGuard(const QList<QByteArray> &names) : m_names(names) { clear(); }
    ~EnvironmentGuard() { clear(); }
    void clear()
    {
        for (const QByteArray &name : m_names)
            qunsetenv(name.constData());
    }

private:
    QList<QByteArray> m_names;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. As the class with Q_OBJECT
// lives in a .cpp file, the moc output has to be included at the end of this one.
class tst_DebuggerReplies : public QObject
{
    Q_OBJECT

private slots:
    void positionReply();
    void positionAddress_data();
    void positionAddress();
    void positionAttributes_data();
    void positionAttributes();
    void positionDescription_data();
    void positionDescription();
    void positionWrittenAndRead();
    void positionDocumentFailures();
    void allocatorFrames_data();
    void allocatorFrames();

    void stackReply();
    void stackDocumentFailures();
    void stackPositionsToCurrentFrame();
    void stackMatches_data();
    void stackMatches();
    void repliesAreNotMerged();

    void threadsReply();
    void threadsCurrent();
    void gpuThreads();
    void gpuCurrentRange();
    void gpuInactive();
    void gpuNoCurrentRange_data();
    void gpuNoCurrentRange();
    void foreignNestedReplies();
    void truncatedReply();
};

// ------------------------------------------------------------ positions

void tst_DebuggerReplies::positionReply()
{
    const ResponsePtr reply = create(TestSupport::fixtureText(QStringLiteral("responses-core/position-reply.xml")));
    auto *position = as<PositionResponse>(reply);
    QVERIFY(position);
    QVERIFY(!position->isEmpty());
    QCOMPARE(position->name(), QStringLiteral("position"));
    QCOMPARE(position->uid(), 7);
    QCOMPARE(position->processes().toString(), QStringLiteral("0-3"));
    // The address is put in as a number because positionFields() prints decimals: 0x4005d6 appears
    // as 4195798.
    const QString fields = QStringLiteral("/home/user/hello.c|141|main|/home/user/hello|%1|1").arg(0x4005d6);
    QCOMPARE(positionFields(position), fields);
    // The description keeps just the last part of the file path but the whole object path, and
    // leaves out the address because the function is known.
    QCOMPARE(position->description(), QStringLiteral("main (hello.c:141) from /home/user/hello"));

    // The document form, read back by parse() and by the factory.
    const QString text = position->toString();
    PositionResponse fromDocument;
    // The uid and the process set are checked after parse() as well as the fields, because they
    // belong to the reply as a whole and not to the position.
    QVERIFY(fromDocument.parse(text));
    QVERIFY(!fromDocument.isEmpty());
    QCOMPARE(positionFields(&fromDocument), fields);
    QCOMPARE(fromDocument.uid(), 7);
    QCOMPARE(fromDocument.processes().toString(), QStringLiteral("0-3"));

    const ResponsePtr again = create(text);
    QVERIFY(as<PositionResponse>(again));
    QCOMPARE(positionFields(as<PositionResponse>(again)), fields);
    QCOMPARE(again->uid(), 7);
}

void tst_DebuggerReplies::positionAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("address");

    QTest::newRow("0x prefix") << "0x7ffe00" << qint64(0x7ffe00);
    QTest::newRow("0X prefix") << "0X7FFE00" << qint64(0x7ffe00);
    // Only a real prefix is dropped, not any two characters.
    QTest::newRow("no prefix") << "7fff" << qint64(0x7fff);
    // All 64 bits set become -1 when stored as qint64, the same value that a position without an
    // address has. The two can't be told apart afterwards.
    QTest::newRow("all bits") << "0xffffffffffffffff" << qint64(-1);
    // Nothing is left after the prefix is dropped, so the number fails to convert and reads as 0.
    // An attribute that is present but unreadable thus gives 0, while a missing one leaves -1.
    QTest::newRow("prefix only") << "0x" << qint64(0);
    QTest::newRow("not hexadecimal") << "0xzz" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
}

void tst_DebuggerReplies::positionAddress()
{
    QFETCH(QString, text);
    QFETCH(qint64, address);

    PositionResponse sax;
    // The tag name differs from the "response" used elsewhere because a position is also read from
    // the kernel element of a GPU part; the address is read the same way.
    sax.readAttributes(QStringLiteral("kernel"), saxAttributes({{"address", text}}));
    QCOMPARE(sax.address(), address);

    QDomDocument document;
    PositionResponse dom;
    // File and line are given because fromDocument() fails without a file or with a line that is
    // not a number, which would hide the address result.
    QVERIFY(dom.fromDocument(element(
        document, QStringLiteral("<response name=\"position\" file=\"a.c\" line=\"1\" address=\"%1\"/>").arg(text))));
    QCOMPARE(dom.address(), address);

    // Without the attribute the address stays as it was.
    PositionResponse none;
    none.readAttributes(QStringLiteral("response"), saxAttributes({{"file", "a.c"}}));
    QCOMPARE(none.address(), qint64(-1));
}

void tst_DebuggerReplies::positionAttributes_data()
{
    QTest::addColumn<QString>("attributes"); // name=value pairs joined by ';'
    QTest::addColumn<QString>("fields");

    // Reading sets the line even when the attribute is missing: a new position has line -1, and
    // after reading no attributes it has 0. The address is the exception and keeps its -1.
    QTest::newRow("none") << "" << "|0|||-1|0";
    QTest::newRow("empty texts") << "file=;function=;object=;line=" << "|0|||-1|0";
    // toInt() accepts surrounding blanks and a sign, so " +12 " gives 12. A flag is true for a
    // nonzero number, so -1 counts as set.
    QTest::newRow("numbers with spaces and signs") << "line= +12 ;is_function=-1" << "|12|||-1|1";
    QTest::newRow("not numbers") << "line=x;is_function=no" << "|0|||-1|0";
    // Names must match in full and in case: "lines", "File" and "is_functions" are ignored, which
    // leaves a.c as the file and the line at 0.
    QTest::newRow("unknown names left alone") << "lines=3;File=b.c;file=a.c;is_functions=1" << "a.c|0|||-1|0";
    QTest::newRow("all") << "object=o;address=0x10;is_function=2;function=f;line=7;file=a.c" << "a.c|7|f|o|16|1";
}

// The attributes as the element-by-element road hands them over: missing
// or empty texts read as empty (never null), numbers as toInt reads them.
void tst_DebuggerReplies::positionAttributes()
{
    QFETCH(QString, attributes);
    QFETCH(QString, fields);

    QList<QPair<QString, QString>> pairs;
    // The value is everything after the first '=', and "file=" still adds a pair with an empty
    // value. An empty row is skipped by the split and so gives no attributes at all.
    for (const QString &pair : attributes.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        pairs.append({pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1)});
    PositionResponse position;
    position.readAttributes(QStringLiteral("response"), saxAttributes(pairs));
    QCOMPARE(positionFields(&position), fields);
    // The joined fields look the same for null and empty strings, so null has to be ruled out
    // separately.
    QVERIFY(!position.file().isNull());
    QVERIFY(!position.function().isNull());
    QVERIFY(!position.object().isNull());
}

void tst_DebuggerReplies::positionDescription_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("description");

    QTest::newRow("function and file") << "main" << "/home/user/hello.c" << "141" << QString() << "" << "main (hello.c:141)";
    QTest::newRow("unknown function") << "??" << "/a/b/x.c" << "7" << "0x400" << "" << "0x400 (x.c:7)";
    QTest::newRow("object only") << "f" << "" << "0" << QString() << "libc.so.6" << "f from libc.so.6";
    QTest::newRow("backslash path") << "g" << "C:\\src\\w.c" << "3" << QString() << "" << "g (w.c:3)";
    // With neither function nor address given, the initial address of -1 is printed as unsigned
    // hexadecimal, hence sixteen f digits.
    QTest::newRow("nothing known") << "" << "" << "0" << QString() << "" << "0xffffffffffffffff";
}

void tst_DebuggerReplies::positionDescription()
{
    QFETCH(QString, function);
    QFETCH(QString, file);
    QFETCH(QString, line);
    QFETCH(QString, address);
    QFETCH(QString, object);
    QFETCH(QString, description);

    QList<QPair<QString, QString>> pairs = {{"function", function}, {"file", file}, {"line", line}, {"object", object}};
    // A null address means that the attribute is left out and the position keeps -1. Passing an
    // empty one instead would read as 0 and change the description of a position without a
    // function.
    if (!address.isNull())
        pairs.append({"address", address});
    PositionResponse position;
    position.readAttributes(QStringLiteral("response"), saxAttributes(pairs));
    QCOMPARE(position.description(), description);
}

void tst_DebuggerReplies::positionWrittenAndRead()
{
    // No address: none is written, and -1 survives.
    const PositionResponse plain(QStringLiteral("/src/a.c"), 12, QString());
    QVERIFY(!plain.isFunction());
    const SaxAttributes plainAttributes = writtenAttributes(plain);
    // A written address for a position that has none would be read back as a real one, so its
    // absence matters as much as the equal fields below.
    QVERIFY(!plainAttributes.contains(QStringLiteral("address")));
    QCOMPARE(plainAttributes.value(QStringLiteral("is_function")), QStringLiteral("0"));
    PositionResponse plainCopy;
    plainCopy.readAttributes(QStringLiteral("response"), plainAttributes);
    QCOMPARE(positionFields(&plainCopy), positionFields(&plain));

    PositionResponse full;
    full.readAttributes(QStringLiteral("response"), saxAttributes({{"file", "b.c"}, {"line", "9"}, {"function", "fn"},
                                                                  {"object", "libx.so"}, {"is_function", "1"},
                                                                  {"address", "0xDEADbeef"}}));
    const SaxAttributes fullAttributes = writtenAttributes(full);
    // Addresses are written in lower case with a 0x prefix whatever the case they were read in, so
    // the mixed case 0xDEADbeef comes back as 0xdeadbeef.
    QCOMPARE(fullAttributes.value(QStringLiteral("address")), QStringLiteral("0xdeadbeef"));
    QCOMPARE(fullAttributes.value(QStringLiteral("is_function")), QStringLiteral("1"));
    PositionResponse fullCopy;
    fullCopy.readAttributes(QStringLiteral("response"), fullAttributes);
    QCOMPARE(positionFields(&fullCopy), positionFields(&full));

    // Missing numbers read as 0, texts as empty.
    PositionResponse bare;
    bare.readAttributes(QStringLiteral("response"), SaxAttributes());
    QCOMPARE(positionFields(&bare), QStringLiteral("|0|||-1|0"));
}

void tst_DebuggerReplies::positionDocumentFailures()
{
    QDomDocument document;

    PositionResponse badLine;
    QVERIFY(!badLine.fromDocument(element(
        document, "<response name=\"position\" file=\"x.c\" line=\"seven\" function=\"f\" object=\"o\" is_function=\"1\"/>")));
    // Failure doesn't roll back: the line falls to 0, but the other attributes have been read into
    // the object. A caller has to go by the return value and not by the fields.
    QCOMPARE(positionFields(&badLine), QStringLiteral("x.c|0|f|o|-1|1"));

    PositionResponse noFile;
    QVERIFY(!noFile.fromDocument(element(document, "<response name=\"position\" line=\"3\"/>")));

    PositionResponse foreign;
    QVERIFY(!foreign.fromDocument(element(document, "<response name=\"stack\" file=\"x.c\" line=\"3\"/>")));
    // The name is checked before anything is read, so the object keeps its initial line of -1
    // instead of the 0 that reading would leave.
    QCOMPARE(positionFields(&foreign), QStringLiteral("|-1|||-1|0"));

    PositionResponse badFlag;
    // An unreadable flag is no failure, unlike an unreadable line; it just reads as false.
    QVERIFY(badFlag.fromDocument(element(document, "<response name=\"position\" file=\"x.c\" line=\"3\" is_function=\"yes\"/>")));
    QVERIFY(!badFlag.isFunction());
}

void tst_DebuggerReplies::allocatorFrames_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("allocator");

    QTest::newRow("dmalloc_") << "dmalloc_free" << "/x/y.c" << true;
    QTest::newRow("_dmalloc") << "_dmalloc_alloc" << "" << true;
    // The prefix is compared with case, so a capital D doesn't count.
    QTest::newRow("capital D") << "Dmalloc_free" << "" << false;
    // The file name alone is enough, whatever the function is called.
    QTest::newRow("malloc.c") << "anything" << "/glibc/malloc/malloc.c" << true;
    QTest::newRow("dmallocc.cc") << "f" << "src\\dmallocc.cc" << true;
    // The last path component has to be malloc.c as a whole. Here the path ends in the same
    // letters, but the component is mymalloc.c.
    QTest::newRow("suffix only") << "f" << "/x/mymalloc.c" << false;
    QTest::newRow("plain") << "main" << "/x/main.c" << false;
}

void tst_DebuggerReplies::allocatorFrames()
{
    QFETCH(QString, function);
    QFETCH(QString, file);
    QFETCH(bool, allocator);

    const QList<QByteArray> names = {"KYR_ALLOW_DMALLOC_DEBUGGING", "ORQ_ALLOW_DMALLOC_DEBUGGING",
                                     "MORVANE_ALLOW_DMALLOC_DEBUGGING"};
    // Has to come before the first isSkippedDmallocFrame() call, since a variable inherited from
    // the caller's environment would change the result.
    EnvironmentGuard guard(names);
    const PositionResponse position(file, 1, function);
    QCOMPARE(position.isDmallocFrame(), allocator);
    QCOMPARE(position.isSkippedDmallocFrame(), allocator);
    for (const QByteArray &name : names) {
        // Clearing at the start of each round leaves one variable set at a time, which shows that
        // each of the three is enough on its own to stop the skipping. isDmallocFrame() doesn't
        // depend on them.
        guard.clear();
        qputenv(name.constData(), "1");
        QVERIFY2(!position.isSkippedDmallocFrame(), name.constData());
        QCOMPARE(position.isDmallocFrame(), allocator);
    }
    guard.clear();
    // The value counts, not just the presence of the variable: "no" leaves the skipping in force.
    qputenv("KYR_ALLOW_DMALLOC_DEBUGGING", "no");
    QCOMPARE(position.isSkippedDmallocFrame(), allocator);
}

// ------------------------------------------------------------ stacks

void tst_DebuggerReplies::stackReply()
{
    const ResponsePtr reply = create(TestSupport::fixtureText(QStringLiteral("responses-core/stack-reply.xml")));
    auto *stack = as<StackResponse>(reply);
    QVERIFY(stack);
    QCOMPARE(stack->uid(), 12);
    QCOMPARE(stack->processes().toString(), QStringLiteral("2"));
    QCOMPARE(stack->currentFrame(), 1);
    QCOMPARE(stack->frameVector().size(), 3);
    // Frames are stored innermost first, so index 0 is g and index 2 is main. The current frame 1
    // is therefore f.
    QCOMPARE(stack->lines(), QStringList({"g (hello.c:30)", "f (hello.c:20)", "main (hello.c:10)"}));
    QCOMPARE(stack->frameVector().at(0)->function(), QStringLiteral("g"));
    QCOMPARE(stack->frameVector().at(1)->address(), qint64(0x401110));
    QCOMPARE(stack->frameVector().at(2)->address(), qint64(-1));
    const QString fields = stackFields(stack);

    // The written text, read element by element and as a document.
    const QString text = stack->toString();
    const ResponsePtr sax = create(text);
    QVERIFY(as<StackResponse>(sax));
    QCOMPARE(stackFields(as<StackResponse>(sax)), fields);
    QCOMPARE(sax->uid(), 12);

    StackResponse document;
    QVERIFY(document.parse(text));
    QVERIFY(!document.isEmpty());
    QCOMPARE(stackFields(&document), fields);
    QCOMPARE(document.processes().toString(), QStringLiteral("2"));

    // A copy owns copies of the frames.
    {
        const StackResponse copy(*stack);
        QCOMPARE(stackFields(&copy), fields);
        // Different addresses show that the frames were duplicated. The comparison after this
        // block runs when the copy is gone and would read freed frames if the two stacks shared
        // them.
        QVERIFY(copy.frameVector().at(0) != stack->frameVector().at(0));
    }
    QCOMPARE(stackFields(stack), fields);

    // A reply without "frame" has current frame 0.
    const ResponsePtr recursion = create(TestSupport::fixtureText(QStringLiteral("responses-core/stack-recursion-reply.xml")));
    QVERIFY(as<StackResponse>(recursion));
    QCOMPARE(as<StackResponse>(recursion)->currentFrame(), 0);
    QCOMPARE(as<StackResponse>(recursion)->frameVector().size(), 4);
}

void tst_DebuggerReplies::stackDocumentFailures()
{
    const ResponsePtr reply = create(TestSupport::fixtureText(QStringLiteral("responses-core/stack-reply.xml")));
    QVERIFY(as<StackResponse>(reply));
    const QString text = reply->toString();
    const QRegularExpression invalid(QStringLiteral("^Received invalid message"));

    QString missingItem = text;
    missingItem.remove(QRegularExpression(QStringLiteral("<item>f \\(hello.c:20\\)</item>")));
    // Makes sure that the pattern really removed a line. What remains is three frames with two
    // lines, a mismatch that has to empty the stack.
    QVERIFY(missingItem != text);
    StackResponse lineMissing;
    // An expected message must be registered before the call that logs it, and the test fails if
    // it doesn't arrive. This also catches a replacement further down that changed nothing.
    QTest::ignoreMessage(QtWarningMsg, invalid);
    lineMissing.parse(missingItem);
    QVERIFY(lineMissing.isEmpty());

    QString badFrame = text;
    badFrame.replace(QStringLiteral("frame=\"1\""), QStringLiteral("frame=\"one\""));
    StackResponse frameBad;
    QTest::ignoreMessage(QtWarningMsg, invalid);
    frameBad.parse(badFrame);
    QVERIFY(frameBad.isEmpty());

    // A frame that fails to read fails the stack (the position warns too).
    QString badPosition = text;
    badPosition.replace(QStringLiteral("line=\"20\""), QStringLiteral("line=\"x\""));
    StackResponse positionBad;
    // Each registration takes up one message, so the two warnings, one from the position and one
    // from the stack, need two.
    QTest::ignoreMessage(QtWarningMsg, invalid);
    QTest::ignoreMessage(QtWarningMsg, invalid);
    positionBad.parse(badPosition);
    QVERIFY(positionBad.isEmpty());

    QDomDocument document;
    StackResponse foreign;
    QVERIFY(!foreign.fromDocument(element(document, "<response name=\"threads\" frame=\"2\"/>")));
    // The frame="2" of the foreign element must not be taken over, so the current frame is still
    // the initial 0.
    QCOMPARE(foreign.currentFrame(), 0);

    // Read twice, a stack still has one line per frame.
    StackResponse twice;
    QVERIFY(twice.parse(text));
    QVERIFY(twice.fromDocument(element(document, text)));
    QCOMPARE(twice.lines().size(), twice.frameVector().size());
}

void tst_DebuggerReplies::stackPositionsToCurrentFrame()
{
    const ResponsePtr reply = create(TestSupport::fixtureText(QStringLiteral("responses-core/stack-reply.xml")));
    auto *stack = as<StackResponse>(reply);
    QVERIFY(stack);

    QList<Position> positions = stack->positionsToCurrentFrame();
    // The result runs from the outermost frame inwards, the reverse of frameVector(), and ends at
    // the current frame. With current frame 1 of 3 it holds frames 2 and 1, which are main and f.
    QCOMPARE(positions.size(), 2);
    QCOMPARE(positions.at(0).function, QStringLiteral("main"));
    QCOMPARE(positions.at(0).address, quint64(0)); // no address
    QCOMPARE(positions.at(0).column, -1);
    QCOMPARE(positions.at(1).function, QStringLiteral("f"));
    QCOMPARE(positions.at(1).line, 20);
    QCOMPARE(positions.at(1).address, quint64(0x401110));
    QCOMPARE(positions.at(1).file.filePath(), QStringLiteral("/home/user/hello.c"));

    // The last index is 2, so 3 lies outside the stack and gives no positions. A negative index is
    // treated as 0 and gives the whole stack.
    stack->setCurrentFrame(3);
    QVERIFY(stack->positionsToCurrentFrame().isEmpty());
    stack->setCurrentFrame(-2);
    QCOMPARE(stack->positionsToCurrentFrame().size(), 3);
    stack->setCurrentFrame(0);
    QCOMPARE(stack->positionsToCurrentFrame().size(), 3);
}

void tst_DebuggerReplies::stackMatches_data()
{
    QTest::addColumn<QString>("stackFixture");
    QTest::addColumn<QList<Position>>("path");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("matches");
    // The index in frameVector() of the frame that the innermost position of the path was matched
    // to, or -1 without a match. Paths are written outermost first and frames are stored innermost
    // first, so a path covering the whole stack gives 0, and {main, f} gives 1.
    QTest::addColumn<int>("depth");

    const QString simple = QStringLiteral("stack-reply.xml");
    const QString hello = QStringLiteral("/home/user/hello.c");
    const Position main = pos("main", hello, 10);
    const Position f = pos("f", hello, 20, 0x401110);
    const Position g = pos("g", hello, 30, 0x401130);

    QTest::newRow("whole stack") << simple << QList<Position>{main, f, g} << false << true << 0;
    QTest::newRow("whole stack, exact") << simple << QList<Position>{main, f, g} << true << true << 0;
    QTest::newRow("outer part") << simple << QList<Position>{main, f} << false << true << 1;
    // Without the exact flag the innermost position is matched by name.
    QTest::newRow("innermost by name") << simple << QList<Position>{main, pos("f", hello, 99)} << false << true << 1;
    // With the exact flag the innermost position is compared by line too, and 99 is not 20.
    QTest::newRow("innermost by name, exact") << simple << QList<Position>{main, pos("f", hello, 99)} << true << false << -1;
    // A relative file name matches when it agrees with the end of the frame's path, here
    // user/hello.c against /home/user/hello.c.
    QTest::newRow("file spelled relative") << simple << QList<Position>{pos("main", "user/hello.c", 10), f} << true << true << 1;
    QTest::newRow("address differs") << simple << QList<Position>{main, pos("f", hello, 20, 0x999)} << true << false << -1;
    // An address of 0 is left out of the comparison, whereas the 0x999 of the row before is
    // compared with 0x401110 and fails.
    QTest::newRow("unknown address") << simple << QList<Position>{main, pos("f", hello, 20, 0)} << true << true << 1;
    QTest::newRow("longer than stack") << simple << QList<Position>{main, main, f, g} << false << false << -1;
    // An empty path counts as no match, not as one that holds trivially.
    QTest::newRow("empty path") << simple << QList<Position>{} << false << false << -1;
    // The path doesn't fit from the outer end, because "start" is not main. Without the exact flag
    // its inner tail is then tried alone, and f is found at frame 1.
    QTest::newRow("inner tail slides out") << simple << QList<Position>{pos("start", hello, 1), f} << false << true << 1;

    const QString recursion = QStringLiteral("stack-recursion-reply.xml");
    const Position rmain = pos("main", "rec.c", 5);
    const Position r31 = pos("r", "rec.c", 31);
    const Position h = pos("h", "rec.c", 40);
    QTest::newRow("recursion, first phase") << recursion << QList<Position>{rmain, r31, pos("r", "rec.c", 30), h} << true << true << 0;
    // main, x, r: the tail r alone, tried on h first, matches the inner r.
    QTest::newRow("recursion, tail") << recursion << QList<Position>{rmain, pos("x", "rec.c", 1), pos("r", "rec.c", 0)} << false << true << 1;
    QTest::newRow("recursion, tail exact") << recursion << QList<Position>{rmain, pos("x", "rec.c", 1), r31} << true << false << -1;
    // The tail starts at the first earlier r: r(31), x must face two
    // neighbouring frames, which no alignment gives.
    QTest::newRow("recursion, no alignment") << recursion << QList<Position>{rmain, r31, pos("x", "rec.c", 2), pos("r", "rec.c", 0)} << false << false << -1;
}

void tst_DebuggerReplies::stackMatches()
{
    QFETCH(QString, stackFixture);
    QFETCH(QList<Position>, path);
    QFETCH(bool, exact);
    QFETCH(bool, matches);
    QFETCH(int, depth);

    const ResponsePtr reply = create(TestSupport::fixtureText(QStringLiteral("responses-core/") + stackFixture));
    auto *stack = as<StackResponse>(reply);
    QVERIFY(stack);
    // Starts at the value expected without a match, so those rows hold whether the call writes -1
    // or leaves the variable alone.
    int found = -1;
    QCOMPARE(stack->matchesPositions(path, exact, &found), matches);
    QCOMPARE(found, depth);
    // The depth argument is optional, and leaving it out must not change the answer.
    QCOMPARE(stack->matchesPositions(path, exact), matches);
}

void tst_DebuggerReplies::repliesAreNotMerged()
{
    // Positions, stacks and threads of several processes stay apart.
    const ResponsePtr first = create(TestSupport::fixtureText(QStringLiteral("responses-core/stack-reply.xml")));
    const ResponsePtr second = create(TestSupport::fixtureText(QStringLiteral("responses-core/stack-recursion-reply.xml")));
    QVERIFY(first && second);
    // A refused merge returns false and must leave the receiver as it was, so the process set and
    // the frame count are checked afterwards.
    QVERIFY(!first->merge(nullptr, second.data()));
    QCOMPARE(first->processes().toString(), QStringLiteral("2"));
    QCOMPARE(as<StackResponse>(first)->frameVector().size(), 3);

    const ResponsePtr position = create(TestSupport::fixtureText(QStringLiteral("responses-core/position-reply.xml")));
    PositionResponse other(QStringLiteral("a.c"), 1, QStringLiteral("f"));
    // Process 9 lies outside 0-3, so a merge that happened after all would show in the process
    // set.
    other.setProcess(9);
    QVERIFY(!position->merge(nullptr, &other));
    QCOMPARE(position->processes().toString(), QStringLiteral("0-3"));

    const ResponsePtr threads = create(TestSupport::fixtureText(QStringLiteral("responses-core/threads-reply.xml")));
    const ResponsePtr more = create(TestSupport::fixtureText(QStringLiteral("responses-core/threads-gpu-reply.xml")));
    QVERIFY(!threads->merge(nullptr, more.data()));
    QCOMPARE(as<ThreadsResponse>(threads)->count(), 2);
    QCOMPARE(threads->processes().toString(), QStringLiteral("4"));
}

// ------------------------------------------------------------ threads

void tst_DebuggerReplies::threadsReply()
{
    const ResponsePtr reply = create(TestSupport::fixtureText(QStringLiteral("responses-core/threads-reply.xml")));
    auto *threads = as<ThreadsResponse>(reply);
    QVERIFY(threads);
    QCOMPARE(threads->uid(), 31);
    QCOMPARE(threads->count(), 2);
    QCOMPARE(threads->currentIndex(), 1);
    QCOMPARE(threads->hiddenCount(), 2);
    QVERIFY(!threads->hasGpuThreads());
    QCOMPARE(threads->current(), threads->at(1));

    const ThreadResponse *first = threads->at(0);
    QCOMPARE(first->name(), QStringLiteral("thread"));
    // In order: gid 1, id 1, three flags that are off, the architecture, model id 101, display id
    // 1 and a null extra. The stack is checked through its own fields.
    QCOMPARE(threadFields(first),
             QStringLiteral("1|1|0|0|0|x86_64|101|1|<null>|") + stackFields(first->stack()));
    QCOMPARE(first->stack()->frameVector().at(0)->function(), QStringLiteral("poll"));
    const ThreadResponse *second = threads->at(1);
    QVERIFY(second->atBreakpoint() && !second->isOmpControl() && second->isSystem());
    QCOMPARE(second->extra(), QStringLiteral("worker"));
    QCOMPARE(second->stack()->currentFrame(), 1);
    const QString fields = threadsFields(threads);

    // Written back: flags as "no", no "extra" for the first thread.
    const QString text = threads->toString();
    QVERIFY(text.contains(QStringLiteral("atbreakpoint=\"no\"")));
    // A null extra is written as no attribute at all, which is what lets it come back as null
    // instead of empty.
    QCOMPARE(text.count(QStringLiteral("extra=")), 1);
    const ResponsePtr again = create(text);
    QVERIFY(as<ThreadsResponse>(again));
    QCOMPARE(threadsFields(as<ThreadsResponse>(again)), fields);
    QCOMPARE(again->uid(), 31);
    QCOMPARE(again->processes().toString(), QStringLiteral("4"));
}

void tst_DebuggerReplies::threadsCurrent()
{
    const ResponsePtr reply = create(TestSupport::fixtureText(QStringLiteral("responses-core/threads-reply.xml")));
    auto *threads = as<ThreadsResponse>(reply);
    QVERIFY(threads);
    // An index equal to the count is one past the end. It is accepted by the setter, and current()
    // then returns null, so callers have to check the result.
    threads->setCurrentIndex(threads->count());
    QVERIFY(!threads->current());
    threads->setCurrentIndex(-1);
    QVERIFY(!threads->current());
    QVERIFY(!threads->at(2));
    threads->setCurrentIndex(0);
    QCOMPARE(threads->current(), threads->at(0));

    // Without "active" the first thread is current.
    const ResponsePtr inactive = create(TestSupport::fixtureText(QStringLiteral("responses-core/threads-gpu-inactive-reply.xml")));
    QVERIFY(as<ThreadsResponse>(inactive));
    QCOMPARE(as<ThreadsResponse>(inactive)->currentIndex(), 0);
    QCOMPARE(as<ThreadsResponse>(inactive)->current(), as<ThreadsResponse>(inactive)->at(0));

    // Threads built in code.
    ThreadsResponse built;
    QCOMPARE(built.name(), QStringLiteral("threads"));
    // addThread() returns the index of the new thread. The test hands the objects over and doesn't
    // delete them.
    QCOMPARE(built.addThread(new ThreadResponse), 0);
    QCOMPARE(built.addThread(new ThreadResponse), 1);
    QCOMPARE(built.count(), 2);
    QVERIFY(!built.at(0)->stack());
    auto *stack = new StackResponse;
    // The line and its position are added in one call, which keeps the two lists of a stack the
    // same length.
    stack->addFrame(QStringLiteral("main (m.c:1)"), new PositionResponse(QStringLiteral("m.c"), 1, QStringLiteral("main")));
    built.at(1)->setStack(stack);
    // The stack is kept by pointer and not copied.
    QCOMPARE(built.at(1)->stack(), stack);
}

void tst_DebuggerReplies::gpuThreads()
{
    const ResponsePtr reply = create(TestSupport::fixtureText(QStringLiteral("responses-core/threads-gpu-reply.xml")));
    auto *threads = as<ThreadsResponse>(reply);
    QVERIFY(threads);
    QVERIFY(threads->hasGpuThreads());
    QCOMPARE(threads->current(), threads->at(1));
    QCOMPARE(threads->at(0)->stack()->frameVector().at(0)->function(), QStringLiteral("main"));

    const ThreadResponse *gpu = threads->at(1);
    QCOMPARE(gpu->architecture(), QStringLiteral("cuda"));
    GpuThreadsResponse *part = gpu->gpuThreads();
    QVERIFY(part);
    QVERIFY(part->isActive());
    QVERIFY(part->name().isEmpty());
    QCOMPARE(part->cudaDeviceNumber(), 3);
    // The first triple is the block and the second the thread within it, so the current GPU thread
    // is thread 5 of block 0.
    QCOMPARE(part->current().toString(), QStringLiteral("<<<(0,0,0),(5,0,0)>>>"));
    QCOMPARE(part->dimensions().toString(), QStringLiteral("<<<(1,1,1),(128,1,1)>>>"));
    QVERIFY(part->kernel());
    QCOMPARE(positionFields(part->kernel()), QStringLiteral("k.cu|12|saxpy||%1|1").arg(0x7000));
    QCOMPARE(part->ranges().size(), 2);
    // The two ranges hold 32 threads each. The dimensions allow 128, so the total is taken from
    // the ranges and not from the dimensions.
    QCOMPARE(part->totalThreadCount(), 64);
    QVERIFY(part->containsThread(GpuThreadIdx(0, 0, 0, 40, 0, 0)));
    // Thread 100 lies within the 128 allowed by the dimensions but in neither range, as the ranges
    // end at 63. Thread 40 above falls in the second one.
    QVERIFY(!part->containsThread(GpuThreadIdx(0, 0, 0, 100, 0, 0)));
    QVERIFY(!part->containsThread(GpuThreadIdx()));

    // The stack of the range holding the current GPU thread.
    QVERIFY(gpu->stack());
    // The GPU thread has no separate stack here: stack() gives the very pointer held by the range
    // that contains thread 5, which is the first.
    QCOMPARE(gpu->stack(), part->ranges().at(0).stack());
    QCOMPARE(gpu->stack()->frameVector().at(0)->line(), 14);
    QCOMPARE(part->currentRange().stack(), part->ranges().at(0).stack());
    QCOMPARE(part->ranges().at(1).stack()->frameVector().at(0)->line(), 16);
    const QString fields = threadsFields(threads);

    // Written back and read again. A current range of one thread or none is
    // not written.
    const QString text = threads->toString();
    QVERIFY(!text.contains(QStringLiteral("current_range")));
    QVERIFY(text.contains(QStringLiteral("<kernel address=\"0x7000\"")));
    const ResponsePtr again = create(text);
    auto *threadsAgain = as<ThreadsResponse>(again);
    QVERIFY(threadsAgain);
    QCOMPARE(threadsFields(threadsAgain), fields);
    GpuThreadsResponse *partAgain = threadsAgain->at(1)->gpuThreads();
    QVERIFY(partAgain);
    QCOMPARE(partAgain->cudaDeviceNumber(), 3);
    QCOMPARE(partAgain->dimensions().toString(), part->dimensions().toString());
    QCOMPARE(partAgain->ranges().size(), 2);
    QCOMPARE(partAgain->ranges().at(1).threadCount(), 32);
    QCOMPARE(partAgain->ranges().at(1).high().toString(), QStringLiteral("<<<(0,0,0),(63,0,0)>>>"));
    QCOMPARE(positionFields(partAgain->kernel()), positionFields(part->kernel()));
}

void tst_DebuggerReplies::gpuCurrentRange()
{
    // No current GPU thread; the current range 32..63 lies in 32..95 but not
    // in 0..47, which holds only its lower bound.
    const ResponsePtr reply = create(TestSupport::fixtureText(QStringLiteral("responses-core/threads-gpu-current-range-reply.xml")));
    auto *threads = as<ThreadsResponse>(reply);
    QVERIFY(threads);
    const ThreadResponse *gpu = threads->at(0);
    GpuThreadsResponse *part = gpu->gpuThreads();
    QVERIFY(part);
    QVERIFY(!part->current().isValid());
    // "threadcount" is read only for "range" elements.
    QCOMPARE(part->currentRangeBounds().threadCount(), 0);
    QCOMPARE(part->currentRangeBounds().low().toString(), QStringLiteral("<<<(0,0,0),(32,0,0)>>>"));
    // currentRange() returns the whole range that encloses the bounds, so its upper end is 95 and
    // not the 63 of the bounds.
    QCOMPARE(part->currentRange().high().toString(), QStringLiteral("<<<(0,0,0),(95,0,0)>>>"));
    QVERIFY(gpu->stack());
    QCOMPARE(gpu->stack()->frameVector().at(0)->function(), QStringLiteral("upper"));
    // The range 0..47 has 48 threads and 32..95 has 64, which makes 112. Threads 32 to 47 lie in
    // both and are counted twice.
    QCOMPARE(part->totalThreadCount(), 112);

    // Written back, the current range's thread count of 0 drops the element,
    // and with it the choice of range.
    const QString text = threads->toString();
    QVERIFY(!text.contains(QStringLiteral("current_range")));
    const ResponsePtr again = create(text);
    QVERIFY(as<ThreadsResponse>(again));
    // Neither a current thread nor a current range is left after the second reading, so stack()
    // logs this warning and returns null.
    QTest::ignoreMessage(QtWarningMsg, "Couldn't find current range when getting stack");
    QVERIFY(!as<ThreadsResponse>(again)->at(0)->stack());
}

void tst_DebuggerReplies::gpuInactive()
{
    const ResponsePtr reply = create(TestSupport::fixtureText(QStringLiteral("responses-core/threads-gpu-inactive-reply.xml")));
    auto *threads = as<ThreadsResponse>(reply);
    QVERIFY(threads);
    GpuThreadsResponse *part = threads->at(0)->gpuThreads();
    QVERIFY(part);
    QVERIFY(!part->isActive());
    QCOMPARE(part->cudaDeviceNumber(), 1);
    // An inactive part still keeps its ranges and answers questions about them, yet the thread
    // that owns it has no stack.
    QVERIFY(part->containsThread(GpuThreadIdx(0, 0, 0, 1, 0, 0)));
    QVERIFY(!threads->at(0)->stack());
    QVERIFY(threads->toString().contains(QStringLiteral("<gputhreads active=\"0\" cuda_device_number=\"1\"")));
}

void tst_DebuggerReplies::gpuNoCurrentRange_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("no dimensions") << TestSupport::fixtureText(QStringLiteral("responses-core/threads-gpu-no-dimensions-reply.xml"));
    QString outside = TestSupport::fixtureText(QStringLiteral("responses-core/threads-gpu-reply.xml"));
    // Moves the current thread from 5 to 100, which is still within the dimensions of 128 but
    // beyond the last range, ending at 63.
    outside.replace(QStringLiteral("<current bx=\"0\" by=\"0\" bz=\"0\" tx=\"5\""),
                    QStringLiteral("<current bx=\"0\" by=\"0\" bz=\"0\" tx=\"100\""));
    QTest::newRow("current outside every range") << outside;
}

void tst_DebuggerReplies::gpuNoCurrentRange()
{
    QFETCH(QString, text);
    const ResponsePtr reply = create(text);
    auto *threads = as<ThreadsResponse>(reply);
    QVERIFY(threads);
    // The GPU thread is the last one in these replies, so it is found by the count and not by a
    // fixed index.
    const ThreadResponse *gpu = threads->at(threads->count() - 1);
    QVERIFY(gpu->gpuThreads());
    QVERIFY(!gpu->gpuThreads()->containsThread(gpu->gpuThreads()->current()));
    // Without a match currentRange() returns a range whose bounds are invalid, so its validity has
    // to be checked before use.
    QVERIFY(!gpu->gpuThreads()->currentRange().low().isValid());
    QTest::ignoreMessage(QtWarningMsg, "Couldn't find current range when getting stack");
    QVERIFY(!gpu->stack());
}

void tst_DebuggerReplies::foreignNestedReplies()
{
    // The warning is logged while the reply is being read, so it is registered before create().
    // The foreign element is passed over, and the thread keeps the stack it was given.
    QTest::ignoreMessage(QtWarningMsg, "Unrecognised nested response \"position\" given to ThreadResponse");
    const ResponsePtr reply = create(TestSupport::fixtureText(QStringLiteral("responses-core/threads-foreign-nested-reply.xml")));
    auto *threads = as<ThreadsResponse>(reply);
    QVERIFY(threads);
    QCOMPARE(threads->count(), 1);
    QVERIFY(threads->at(0)->stack());
    QCOMPARE(threads->at(0)->stack()->frameVector().at(0)->function(), QStringLiteral("main"));
}

void tst_DebuggerReplies::truncatedReply()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message")));
    // A reply that breaks off gives null and not an object filled halfway, which is why users of
    // the factory have to check the pointer.
    QVERIFY(!ResponseFactory::createResponse(TestSupport::fixtureText(QStringLiteral("responses-core/threads-truncated-reply.xml"))));
}

CORVETH_TEST_GUILESS_MAIN(tst_DebuggerReplies)
#include "tst_debuggerreplies.moc"
