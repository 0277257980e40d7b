// Disassembly, interleaved listing and line map replies: read through the
// reply factory, written back and read again; the listing helpers; and the
// commands that ask for them.

#include "debugfixtures.h"
#include "protocol/replies/debuggercommands.h"
#include "protocol/replies/disassemblyresponse.h"
#include "protocol/replies/interleaveddisassemblyresponse.h"
#include "protocol/replies/linemapresponse.h"
#include "testmain.h"

#include <QTest>

using namespace DebugFixtures;

namespace DisassemblyRepliesTest {

// The pointer counts references inside the reply object itself, so a reply lives as long as the
// test holds it and nothing is deleted by hand. It does not detach on non-const access, so a call
// such as merge() changes the very object pointed to.
typedef QExplicitlySharedDataPointer<DisassemblyResponse> DisassemblyPtr;

// Both texts go in unescaped, which lets a caller pass child elements. The attributes follow
// nodes="0" directly, so they must begin with a blank, as in ' bits="x"'. The two-argument arg()
// fills both markers in one pass, so a percent sign in one text is not taken for a marker.
QString instructionReply(const QString &instruction, const QString &attributes = QString())
{
    return QStringLiteral("<response name=\"disassembly\" nodes=\"0\"%1><instruction>%2</instruction></response>")
        .arg(attributes, instruction);
}

} // namespace DisassemblyRepliesTest

using namespace DisassemblyRepliesTest;

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it runs before its namesake and supplies the rows, so the two names must stay in step.
class TestDisassemblyReplies : public QObject
{
    Q_OBJECT

private slots:
    void readDisassembly();
    void writeDisassembly();
    void invalidDisassembly_data();
    void invalidDisassembly();
    void interleavedListing();
    void lineAddressText_data();
    void lineAddressText();
    void lineMap();
    void commandTexts();
};

void TestDisassemblyReplies::readDisassembly()
{
    DisassemblyPtr reply = fromDebugFixture<DisassemblyResponse>("disassembly.xml");
    QVERIFY(reply && !reply->isEmpty());
    QCOMPARE(reply->bits(), 64);
    const QList<DisassemblyResponse::Instruction> instructions = reply->instructions();
    QCOMPARE(instructions.size(), 3);
    // 4195622 is 0x400526, the form in which writeDisassembly() looks for the same address.
    QCOMPARE(instructions.at(0).address, quint64(4195622));
    QCOMPARE(instructions.at(0).symbol, QStringLiteral("main+0"));
    QCOMPARE(instructions.at(0).bytes, QByteArray("\x55", 1));
    QCOMPARE(instructions.at(0).name, QStringLiteral("push"));
    QCOMPARE(instructions.at(0).operands, QStringLiteral("%rbp"));
    // Unknown elements are skipped with their content; "1ff" keeps its low byte.
    QCOMPARE(instructions.at(1).bytes, QByteArray("\x48\x89\xe5\xff", 4));
    QCOMPARE(instructions.at(1).name, QStringLiteral("mov"));
    // An instruction without children.
    QCOMPARE(instructions.at(2).address, quint64(0));
    // Missing children leave their fields at the defaults and do not make the reply invalid. An
    // address of 0 can therefore also mean that none was sent.
    QVERIFY(instructions.at(2).name.isEmpty());
    QVERIFY(instructions.at(2).bytes.isEmpty());
}

// The way out and back is spelled out here instead of using roundTrip(), because the text in
// between is checked as well.
void TestDisassemblyReplies::writeDisassembly()
{
    DisassemblyPtr reply = fromDebugFixture<DisassemblyResponse>("disassembly.xml");
    const QString text = reply->toString();
    QVERIFY(text.contains("bits=\"64\""));
    QVERIFY(text.contains("<address>0x400526</address>"));
    // The byte sent as "1ff" was already cut to ff on reading (511 & 255 = 255), so two digits are
    // written for it and the second reading yields the same four bytes.
    QVERIFY(text.contains("<bytes>48 89 e5 ff</bytes>"));
    // The empty instruction: address and an empty name only.
    QVERIFY(text.contains("<instruction>\n        <address>0x0</address>\n        <name></name>\n    </instruction>"));
    DisassemblyPtr again = fromText<DisassemblyResponse>(text);
    QVERIFY(again && !again->isEmpty());
    // The instruction without children is written too; were it left out, the count would drop to
    // two and later indices would shift.
    QCOMPARE(again->instructions().size(), 3);
    QCOMPARE(again->instructions().at(1).bytes, reply->instructions().at(1).bytes);
    QCOMPARE(again->instructions().at(1).operands, QStringLiteral("%rsp,%rbp"));

    // A missing bits attribute reads as 0, and 0 is written as no attribute, so the absence
    // survives a round trip.
    DisassemblyPtr noBits = fromText<DisassemblyResponse>(instructionReply(QStringLiteral("<name>nop</name>")));
    QCOMPARE(noBits->bits(), 0);
    QVERIFY(!noBits->toString().contains("bits="));
}

// Each text must make parse() fail. The column "kept" is the number of instructions that were
// complete before the failure and stay in the list.
void TestDisassemblyReplies::invalidDisassembly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kept");
    QTest::newRow("upper-case 0X") << instructionReply(QStringLiteral("<address>0X10</address>")) << 0;
    QTest::newRow("0x alone") << instructionReply(QStringLiteral("<address>0x</address>")) << 0;
    QTest::newRow("not hexadecimal") << instructionReply(QStringLiteral("<address>0x1g</address>")) << 0;
    QTest::newRow("two blanks") << instructionReply(QStringLiteral("<bytes>55  48</bytes>")) << 0;
    // An empty bytes element is refused, while an instruction with no bytes element at all is
    // accepted, as readDisassembly() shows.
    QTest::newRow("empty bytes") << instructionReply(QStringLiteral("<bytes></bytes>")) << 0;
    // The empty instruction in this text would be valid, so the attribute alone causes the
    // failure. That nothing is kept shows that it is checked before an instruction is stored.
    QTest::newRow("bits not a number") << instructionReply(QString(), QStringLiteral(" bits=\"x\"")) << 0;
    // The second address fails because it lacks the 0x prefix; the first instruction is complete
    // by then and remains.
    QTest::newRow("later failure keeps earlier instructions")
        << QStringLiteral("<response name=\"disassembly\"><instruction><name>a</name></instruction>"
                          "<instruction><address>12</address></instruction></response>")
        << 1;
    // The text ends while the unknown element is being skipped, so skipping has to report failure
    // too and must not take the end of the text for the end of the element.
    QTest::newRow("unclosed unknown element")
        << QStringLiteral("<response name=\"disassembly\"><instruction/><junk>") << 1;
}

// The reply is parsed directly, without the factory, so that its state after the failure can be
// examined. isEmpty() is true even in the rows that keep one instruction: it tells of a failed
// reading, not of an empty list, so it has to be checked before instructions() is relied on.
void TestDisassemblyReplies::invalidDisassembly()
{
    QFETCH(QString, text);
    QFETCH(int, kept);
    DisassemblyResponse reply;
    QVERIFY(!reply.parse(text));
    QVERIFY(reply.isEmpty());
    QCOMPARE(reply.instructions().size(), kept);
}

void TestDisassemblyReplies::interleavedListing()
{
    typedef QExplicitlySharedDataPointer<InterleavedDisassemblyResponse> ListingPtr;
    ListingPtr reply = fromDebugFixture<InterleavedDisassemblyResponse>("interleaved_disassembly.xml");
    QVERIFY(reply && !reply->isEmpty());
    QCOMPARE(reply->filename(), QStringLiteral("hello.c")); // the last one wins
    QCOMPARE(reply->text(), QStringLiteral("Dump of assembler code for function main:\n5\t  int i = 0;\n"
                                           "=> 0x000000000040052a <+4>:\tmovl   $0x0,-0x4(%rbp)\n"));
    ListingPtr again = roundTrip(*reply);
    QCOMPARE(again->text(), reply->text());
    QCOMPARE(again->filename(), reply->filename());
    // The listing has three lines, a header, a source line and a machine instruction, and each is
    // written as an element of its own whatever its kind.
    QCOMPARE(reply->toString().count("<instruction>"), 3);

    // A reply with no lines still writes its file name element, but nothing whose name contains
    // "instruction", so no empty wrapper either.
    InterleavedDisassemblyResponse empty;
    const QString text = empty.toString();
    QVERIFY(text.contains("<filename></filename>"));
    QVERIFY(!text.contains("instruction"));

    // 0x1f is 1 * 16 + 15 = 31. Text that is no address gives 0, so the result cannot tell "main"
    // from a real address 0.
    QCOMPARE(InterleavedDisassemblyResponse::parseAddress(QStringLiteral("0x1f")), quint64(31));
    QCOMPARE(InterleavedDisassemblyResponse::parseAddress(QStringLiteral("main")), quint64(0));
    QCOMPARE(InterleavedDisassemblyResponse::parseAddress(QStringLiteral("0x000000000040052a")), quint64(0x40052a));
}

// The string literals streamed into the rows become QString, which matches the declared column
// type.
void TestDisassemblyReplies::lineAddressText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("field");
    QTest::newRow("header") << "Dump of assembler code for function main:" << "";
    // The current-line marker and the blank after it are stepped over; the field then runs up to
    // the blank before "<+4>". Leading zeros stay, since the result is text and the conversion is
    // left to parseAddress().
    QTest::newRow("marker and blank") << "=> 0x000000000040052a <+4>:\tmovl" << "0x000000000040052a";
    QTest::newRow("marker without blank") << "=>0x40052a <+4>:\tmovl" << "0x40052a";
    QTest::newRow("leading blanks") << "   0x0000000000400526 <+0>:\tpush   %rbp" << "0x0000000000400526";
    // The number of a source line comes out as a field as well, so a non-empty result does not
    // prove that the line holds an address.
    QTest::newRow("source line") << "5\t  int i = 0;" << "5";
    // Reading takes 0x40 and stops at the "A". The result is a shorter address, not an empty text,
    // so such a line would be misplaced without any sign of failure.
    QTest::newRow("upper-case digits end it") << "   0x40AB <+0>:" << "0x40";
    QTest::newRow("end of listing") << "End of assembler dump." << "";
}

void TestDisassemblyReplies::lineAddressText()
{
    QFETCH(QString, line);
    QFETCH(QString, field);
    QCOMPARE(InterleavedDisassemblyResponse::lineAddressText(line), field);
}

void TestDisassemblyReplies::lineMap()
{
    typedef QExplicitlySharedDataPointer<LineMapResponse> LineMapPtr;
    LineMapPtr reply = fromDebugFixture<LineMapResponse>("line_map.xml");
    QVERIFY(reply && !reply->isEmpty());
    QVERIFY(reply->isValid());
    // Neighbouring lines are written as a range: 3-7 stands for five lines, and with 12 the set
    // has six.
    QCOMPARE(reply->lines().toString(), QStringLiteral("3-7,12"));
    LineMapPtr again = roundTrip(*reply);
    QCOMPARE(again->lines().toString(), QStringLiteral("3-7,12"));

    // A reply without line data is still read and returned, so a null check is not enough:
    // isValid() tells whether there are lines.
    LineMapPtr none = fromText<LineMapResponse>(QStringLiteral("<response name=\"line map\"><x/></response>"));
    QVERIFY(none && !none->isValid());
    QVERIFY(!none->toString().contains("lines"));
    QVERIFY(!reply->merge(nullptr, none.data()));
}

void TestDisassemblyReplies::commandTexts()
{
    using namespace DebuggerCommands;
    Command disassemble = disassembleCommand(QString(), nullptr);
    QCOMPARE(disassemble.name(), QStringLiteral("disassemble"));
    QCOMPARE(disassemble.target(), QStringLiteral("debugger"));
    QVERIFY(disassemble.responseRequired());
    QVERIFY(disassemble.hasArgument(QStringLiteral("symbol")));
    // The symbol argument is present even when its text is empty. The comparison treats a null and
    // an empty QString as equal.
    QCOMPARE(disassemble.argument(QStringLiteral("symbol")).toString(), QString());
    QVERIFY(disassemble.toXml().contains("response=\"yes\""));
    QCOMPARE(disassembleCommand(QStringLiteral("main"), nullptr).argument(QStringLiteral("symbol")).toString(),
             QStringLiteral("main"));

    // The option is part of the command name and not an argument, hence no parameter element in
    // the text.
    Command interleaved = interleavedDisassembleCommand(nullptr);
    QCOMPARE(interleaved.name(), QStringLiteral("disassemble /m"));
    QVERIFY(interleaved.responseRequired());
    QVERIFY(!interleaved.toXml().contains("<parameter"));
    QCOMPARE(mainPositionCommand(nullptr).name(), QStringLiteral("get main position"));
    QVERIFY(mainPositionCommand(nullptr).responseRequired());

    // Language 0 leaves the argument out altogether instead of sending an empty one, while 2 and 3
    // are turned into names.
    Command automatic = setLanguageCommand(0);
    QCOMPARE(automatic.name(), QStringLiteral("set language"));
    QVERIFY(!automatic.responseRequired());
    QVERIFY(!automatic.hasArgument(QStringLiteral("language")));
    // A command that needs no answer omits the response attribute; it does not write "no".
    QVERIFY(!automatic.toXml().contains("response="));
    QCOMPARE(setLanguageCommand(3).argument(QStringLiteral("language")).toString(), QStringLiteral("fortran"));
    QCOMPARE(setLanguageCommand(2).argument(QStringLiteral("language")).toString(), QStringLiteral("c++"));

    const QList<Position> stack = {Position(QStringLiteral("f"), QStringLiteral("a.c"), 3, -1, 0x10),
                                   Position(QStringLiteral("main"), QStringLiteral("a.c"), 9, -1, 0x20)};
    Command byStack = setThreadByStackCommand(stack);
    QCOMPARE(byStack.name(), QStringLiteral("set thread by stack"));
    // value() gives an empty list if the argument holds another type, so this also checks that the
    // stack is stored as exactly this list type.
    QCOMPARE(byStack.argument(QStringLiteral("stack")).value<QList<Position>>(), stack);
    const QString stackXml = byStack.toXml();
    // The type name contains an angle bracket, which must be escaped inside an XML attribute or
    // the command text would not be well formed.
    QVERIFY(stackXml.contains("type=\"QList&lt;Position"));
    QVERIFY(stackXml.contains("function=\"main\""));

    Command hidden = threadsHiddenCommand(1);
    QCOMPARE(hidden.name(), QStringLiteral("threads hidden"));
    QCOMPARE(hidden.argument(QStringLiteral("hidden")).toInt(), 1);
    Command mode = threadModeCommand(2);
    QCOMPARE(mode.name(), QStringLiteral("thread mode"));
    QCOMPARE(mode.argument(QStringLiteral("mode")).toInt(), 2);
    QVERIFY(!mode.responseRequired());
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// below the class, where the definition is complete.
CORVETH_TEST_GUILESS_MAIN(TestDisassemblyReplies)
#include "tst_disassemblyreplies.moc"
