// Commands: uids, header, XML form and cache, argument encoding of each
// supported type, and commands read back from a recording.

#include "common/position.h"
#include "protocol/commands/command.h"
#include "protocol/commands/commandargs.h"
#include "protocol/replies/gputhreadidx.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QFile>
#include <QTest>

#include <climits>


namespace {

// Returns the root element of the text, or a null element if it does not parse. Attributes of a
// null element read as empty, so a parse failure shows up as a failed comparison in the caller.
QDomElement parseElement(const QString &text)
{
    // The list outlives the call, so the documents behind the returned elements are not destroyed
    // while a test still walks them.
    static QList<QDomDocument> keep;
    QDomDocument document;
    if (!document.setContent(text))
        return QDomElement();
    keep.append(document);
    return document.documentElement();
}

// Writes the command and returns the first "parameter" below the root, or a null element if none
// was written. It does not check that there is just one.
QDomElement onlyParameter(Command &command)
{
    return parseElement(command.toXml()).firstChildElement(QStringLiteral("parameter"));
}

// Collects the text of the direct child elements in document order. An empty child adds an empty
// string, so the size of the list equals the number of children.
QStringList childTexts(const QDomElement &element)
{
    QStringList texts;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        texts << child.text();
    return texts;
}

// Sends a value through both directions: it is set as argument "a", written as XML, parsed, and
// read from a second command built from that element. A type passes only if its encoding and its
// decoding agree.
QVariant roundTrip(const QVariant &value)
{
    Command command(QStringLiteral("c"), QStringLiteral("debugger"));
    command.setArgument(QStringLiteral("a"), value);
    const Command back(parseElement(command.toXml()));
    return back.argument(QStringLiteral("a"));
}

} // namespace

// The uid counter is shared by all commands of the process. Tests that expect fixed uids set it
// first, so they do not depend on which slots ran before them.
class TestCommand : public QObject
{
    Q_OBJECT

private slots:
    void uids();
    void uidWrap();
    void header();
    void broadcastAndProcesses();
    void cache();
    void lineArguments();

    // Qt Test pairs this slot with scalarArguments() by its name and runs that test once for each
    // row added here.
    void scalarArguments_data();
    void scalarArguments();
    void listArguments();
    void positionsAndDimensions();
    void nestedArguments();
    void gpuThreadArguments();

    void readBackRules();
    void recordedCommands();
};

void TestCommand::uids()
{
    // The counter holds the last uid given out, so after 0 the next command gets 1.
    Command::setUidCounter(0);
    Command first(QStringLiteral("a"), QStringLiteral("debugger"));
    Command second(QStringLiteral("b"), QStringLiteral("debugger"));
    QCOMPARE(first.uid(), 1);
    QCOMPARE(second.uid(), 2);
    // A copy stands for the same command: it keeps uid 2 and leaves the counter where it was.
    const Command copy(second);
    QCOMPARE(copy.uid(), 2);
    QCOMPARE(Command::uidCounter(), 2);
}

void TestCommand::uidWrap()
{
    // Starts one below the largest int, so the first command gets INT_MAX and the second wraps to
    // INT_MIN. The counter then reads 0 and the third command gets 1, which skips the other
    // negative numbers and 0. Each temporary takes its uid when constructed, so the order of these
    // lines matters.
    Command::setUidCounter(INT_MAX - 1);
    QCOMPARE(Command(QStringLiteral("a"), QStringLiteral("t")).uid(), INT_MAX);
    QCOMPARE(Command(QStringLiteral("b"), QStringLiteral("t")).uid(), INT_MIN);
    QCOMPARE(Command::uidCounter(), 0);
    QCOMPARE(Command(QStringLiteral("c"), QStringLiteral("t")).uid(), 1);
}

void TestCommand::header()
{
    Command command(QStringLiteral("step over"), QStringLiteral("debugger"));
    // A new command has no path, source path, processes or action. The checks come before the
    // setters so that these defaults are seen.
    QVERIFY(command.path().isNull());
    QVERIFY(!command.hasSourcePath());
    QVERIFY(!command.processesGiven());
    QCOMPARE(command.action(), nullptr);
    command.setPath(QStringLiteral("0.1"));
    command.setSourcePath(QStringLiteral("/src"));
    command.setResponseRequired(true);
    // Naming a single process counts as giving processes, and it is written as the plain number
    // "4" in "nodes".
    command.setProcess(4);
    QVERIFY(command.processesGiven());
    const QDomElement element = parseElement(command.toXml());
    QCOMPARE(element.tagName(), QStringLiteral("command"));
    QCOMPARE(element.attribute(QStringLiteral("name")), QStringLiteral("step over"));
    QCOMPARE(element.attribute(QStringLiteral("target")), QStringLiteral("debugger"));
    QCOMPARE(element.attribute(QStringLiteral("path")), QStringLiteral("0.1"));
    QCOMPARE(element.attribute(QStringLiteral("nodes")), QStringLiteral("4"));
    // The uid depends on how many commands were made before, so it is compared with the command's
    // own value and not with a constant.
    QCOMPARE(element.attribute(QStringLiteral("uid")), QString::number(command.uid()));
    QCOMPARE(element.attribute(QStringLiteral("response")), QStringLiteral("yes"));
    QCOMPARE(element.attribute(QStringLiteral("sourcepath")), QStringLiteral("/src"));
    // The seven attributes checked above are the complete header; a further one would make this
    // count fail.
    QCOMPARE(element.attributes().count(), 7);
}

void TestCommand::broadcastAndProcesses()
{
    // Broadcast: "*" and no uid, even with processes.
    Command broadcast(QStringLiteral("init"), QStringLiteral("debugger"));
    // The set is given before the broadcast flag, to show that the flag wins: "nodes" becomes "*"
    // and not "0-3".
    broadcast.setProcesses(ProcessSet(QStringLiteral("0-3")));
    broadcast.setBroadcast(true);
    QVERIFY(broadcast.broadcast());
    const QDomElement b = parseElement(broadcast.toXml());
    QCOMPARE(b.attribute(QStringLiteral("nodes")), QStringLiteral("*"));
    QVERIFY(!b.hasAttribute(QStringLiteral("uid")));

    // No processes and not broadcast: no "nodes" at all.
    Command plain(QStringLiteral("x"), QStringLiteral("debugger"));
    QVERIFY(!parseElement(plain.toXml()).hasAttribute(QStringLiteral("nodes")));

    // An explicitly empty set still counts as given.
    Command empty(QStringLiteral("x"), QStringLiteral("debugger"));
    // Giving an empty set and giving none differ only in processesGiven(); the XML has no "nodes"
    // in either case.
    empty.setProcesses(ProcessSet());
    QVERIFY(empty.processesGiven());
    QVERIFY(!parseElement(empty.toXml()).hasAttribute(QStringLiteral("nodes")));

    Command ranks(QStringLiteral("x"), QStringLiteral("debugger"));
    ProcessSet set;
    // The run 0, 1, 2, 3 is written as a range and the single rank 7 stands alone, which gives
    // "0-3,7" without spaces.
    for (int rank : { 0, 1, 2, 3, 7 })
        set.add(rank);
    ranks.setProcesses(set);
    QCOMPARE(parseElement(ranks.toXml()).attribute(QStringLiteral("nodes")), QStringLiteral("0-3,7"));
}

void TestCommand::cache()
{
    Command command(QStringLiteral("x"), QStringLiteral("debugger"));
    // The first call stores the text while no processes are set, so the stored header has no
    // "nodes".
    const QString first = command.toXml();
    // Header setters leave the cache alone.
    command.setProcesses(ProcessSet(5));
    QCOMPARE(command.toXml(), first);
    // An argument change rebuilds the text (and the header with it).
    command.setArgument(QStringLiteral("level"), 1);
    // Process 5, set earlier, appears only now, because setting the argument made the stored text
    // out of date. Code that changes the header after toXml() can't count on seeing the change in
    // the text.
    const QDomElement rebuilt = parseElement(command.toXml());
    QCOMPARE(rebuilt.attribute(QStringLiteral("nodes")), QStringLiteral("5"));
    QCOMPARE(rebuilt.firstChildElement().attribute(QStringLiteral("name")), QStringLiteral("level"));
    // A copy carries the cache.
    Command copy(command);
    QCOMPARE(copy.toXml(), command.toXml());
}

void TestCommand::lineArguments()
{
    // Each line break character becomes one space, so "\n" gives one and "\r\n" gives two. A
    // backslash at the very end gets a space after it, so it is no longer the last character of
    // the line.
    QCOMPARE(sanitiseArgumentLine(QStringLiteral("a\nb\r\nc\\")), QStringLiteral("a b  c\\ "));
    QCOMPARE(sanitiseArgumentLine(QStringLiteral("plain")), QStringLiteral("plain"));
    Command command(QStringLiteral("x"), QStringLiteral("debugger"));
    // The cleaning happens when the argument is set: argument() already returns the changed text,
    // before any XML is written.
    command.setLineArgument(QStringLiteral("text"), QStringLiteral("one\ntwo\\"));
    QCOMPARE(command.argument(QStringLiteral("text")).toString(), QStringLiteral("one two\\ "));
    // A list is cleaned entry by entry: "a\rb" becomes "a b", while "c" stays as it is.
    command.setLineArgument(QStringLiteral("lines"), QStringList{ QStringLiteral("a\rb"), QStringLiteral("c") });
    QCOMPARE(command.argument(QStringLiteral("lines")).toStringList(), (QStringList{ QStringLiteral("a b"), QStringLiteral("c") }));
    QVERIFY(command.hasArgument(QStringLiteral("lines")));
    QVERIFY(!command.hasArgument(QStringLiteral("none")));
    // The second parameter of argument() is returned when no argument has that name.
    QCOMPARE(command.argument(QStringLiteral("none"), 42).toInt(), 42);
}

void TestCommand::scalarArguments_data()
{
    // The value goes in as a QVariant so that one column can hold different types; the other two
    // columns are the expected "type" attribute and element text.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("int") << QVariant(5) << "int" << "5";
    // 4000000000 is above the largest 32-bit signed int, 2147483647, so treating it as an int
    // would change it.
    QTest::newRow("uint") << QVariant(4000000000u) << "uint" << "4000000000";
    QTest::newRow("qlonglong") << QVariant(qlonglong(-9000000000LL)) << "qlonglong" << "-9000000000";
    // This is the largest unsigned 64-bit number. A detour through a signed number or a double
    // would not keep its digits.
    QTest::newRow("qulonglong") << QVariant(qulonglong(18446744073709551615ULL)) << "qulonglong" << "18446744073709551615";
    QTest::newRow("double") << QVariant(2.5) << "double" << "2.5";
    QTest::newRow("true") << QVariant(true) << "bool" << "true";
    QTest::newRow("false") << QVariant(false) << "bool" << "false";
    // Angle brackets, the ampersand and quotes have a meaning in XML, so the row checks that they
    // are escaped on writing and restored on parsing.
    QTest::newRow("QString") << QVariant(QStringLiteral("a <b> & \"c\"")) << "QString" << "a <b> & \"c\"";
    // A null string is still written as a parameter with its type and an empty text, unlike an
    // invalid value, which is left out.
    QTest::newRow("null QString") << QVariant(QString()) << "QString" << "";
    QTest::newRow("QByteArray") << QVariant(QByteArray("bytes")) << "QByteArray" << "bytes";
}

void TestCommand::scalarArguments()
{
    QFETCH(QVariant, value);
    QFETCH(QString, type);
    QFETCH(QString, text);
    Command command(QStringLiteral("c"), QStringLiteral("debugger"));
    command.setArgument(QStringLiteral("level"), value);
    const QDomElement parameter = onlyParameter(command);
    QCOMPARE(parameter.attribute(QStringLiteral("name")), QStringLiteral("level"));
    QCOMPARE(parameter.attribute(QStringLiteral("type")), type);
    QCOMPARE(parameter.text(), text);
    // A scalar is held as the text of its parameter; child elements are used for lists and maps.
    QVERIFY(parameter.firstChildElement().isNull());
    const QVariant back = roundTrip(value);
    // The type name is compared separately, because QVariant can treat numbers of different types
    // as equal, such as an int 5 and a uint 5.
    QCOMPARE(QString::fromLatin1(back.typeName()), type);
    QCOMPARE(back, value.isNull() && type == QLatin1String("QString") ? QVariant(QString()) : value);
}

void TestCommand::listArguments()
{
    Command command(QStringLiteral("c"), QStringLiteral("debugger"));
    // The empty entry in the middle has to keep its place as an empty child, or the entries after
    // it would move up by one.
    command.setArgument(QStringLiteral("a"), QStringList{ QStringLiteral("x"), QString(), QStringLiteral("y z") });
    QDomElement parameter = onlyParameter(command);
    QCOMPARE(parameter.attribute(QStringLiteral("type")), QStringLiteral("QStringList"));
    QCOMPARE(childTexts(parameter), (QStringList{ QStringLiteral("x"), QString(), QStringLiteral("y z") }));
    QCOMPARE(roundTrip(QStringList{ QStringLiteral("x"), QStringLiteral("y z") }).toStringList(),
             (QStringList{ QStringLiteral("x"), QStringLiteral("y z") }));

    // An empty list has no children and reads back empty.
    Command empty(QStringLiteral("c"), QStringLiteral("debugger"));
    empty.setArgument(QStringLiteral("a"), QStringList());
    QVERIFY(onlyParameter(empty).firstChildElement().isNull());
    const QVariant emptyBack = roundTrip(QStringList());
    // With no children to go by, the type must come from the "type" attribute. The result is an
    // empty string list and not an invalid value.
    QCOMPARE(emptyBack.userType(), int(QMetaType::QStringList));
    QVERIFY(emptyBack.toStringList().isEmpty());

    // Number lists keep the backend's type texts.
    const QList<int> ints = { 1, -2, 3 };
    // Zero and a number above the signed 32-bit range show that the elements are written as
    // unsigned.
    const QList<uint> uints = { 0u, 4000000000u };
    const QList<qlonglong> longs = { -9000000000LL };
    const QList<qulonglong> ulongs = { 18446744073709551615ULL };
    // One row of the table below: the list to send, the exact "type" text expected in the XML, and
    // the expected text of each child element.
    struct Case
    {
        QVariant value;
        const char *type;
        QStringList items;
    };
    // The type texts are a fixed part of the format and not Qt's short names: a single number is
    // written as "uint", but a list of them as "QList<unsigned>".
    const Case cases[] = {
        { QVariant::fromValue(ints), "QList<int>", { "1", "-2", "3" } },
        { QVariant::fromValue(uints), "QList<unsigned>", { "0", "4000000000" } },
        { QVariant::fromValue(longs), "QList<long long>", { "-9000000000" } },
        { QVariant::fromValue(ulongs), "QList<unsigned long long>", { "18446744073709551615" } },
    };
    for (const Case &c : cases) {
        Command numbers(QStringLiteral("c"), QStringLiteral("debugger"));
        numbers.setArgument(QStringLiteral("n"), c.value);
        const QDomElement p = onlyParameter(numbers);
        QCOMPARE(p.attribute(QStringLiteral("type")), QString::fromLatin1(c.type));
        QCOMPARE(childTexts(p), c.items);
        const QVariant back = roundTrip(c.value);
        // The list has to come back as the same C++ type, or value<QList<uint>>() and its like
        // would not find it.
        QCOMPARE(back.userType(), c.value.userType());
        Command again(QStringLiteral("c"), QStringLiteral("debugger"));
        // The decoded list is checked by writing it once more and comparing the child texts. That
        // way the loop needs no separate code for each of the element types.
        again.setArgument(QStringLiteral("n"), back);
        QCOMPARE(childTexts(onlyParameter(again)), c.items);
    }
}

void TestCommand::positionsAndDimensions()
{
    // The first position has all its fields set, the second has no file and uses -1 for line and
    // column.
    const QList<Position> positions = {
        Position(QStringLiteral("main"), QStringLiteral("/src/hello.c"), 12, 4, 0x400),
        Position(QStringLiteral("f"), QString(), -1, -1, 0),
    };
    Command command(QStringLiteral("c"), QStringLiteral("debugger"));
    command.setArgument(QStringLiteral("p"), QVariant::fromValue(positions));
    const QDomElement parameter = onlyParameter(command);
    QCOMPARE(parameter.attribute(QStringLiteral("type")), QStringLiteral("QList<Position>"));
    const QDomElement item = parameter.firstChildElement(QStringLiteral("item"));
    QCOMPARE(item.attribute(QStringLiteral("function")), QStringLiteral("main"));
    QCOMPARE(item.attribute(QStringLiteral("file")), QStringLiteral("/src/hello.c"));
    QCOMPARE(item.attribute(QStringLiteral("line")), QStringLiteral("12"));
    // A position travels in attributes alone, so its item has no text.
    QVERIFY(item.text().isEmpty());
    const QList<Position> back = roundTrip(QVariant::fromValue(positions)).value<QList<Position>>();
    QCOMPARE(back.size(), 2);
    QCOMPARE(back.at(0).function, QStringLiteral("main"));
    QCOMPARE(back.at(0).file.filePath(), QStringLiteral("/src/hello.c"));
    QCOMPARE(back.at(0).line, 12);
    // Column and address are not part of the XML form. The 4 and 0x400 given above come back as
    // the defaults -1 and 0, so a round trip loses them.
    QCOMPARE(back.at(0).column, -1);
    QCOMPARE(back.at(0).address, quint64(0));
    // The value -1 for an unknown line survives the round trip and is not turned into 0.
    QCOMPARE(back.at(1).line, -1);

    DimensionMap dimensions;
    // "grid" is inserted before "block", but the checks below expect "block" first: the map is
    // written in the order of its keys.
    dimensions.insert(QStringLiteral("grid"), GpuThreadIdx(1, 2, 3, 4, 5, 6));
    dimensions.insert(QStringLiteral("block"), GpuThreadIdx(7, 0, 0, 31, 1, 1));
    Command dims(QStringLiteral("c"), QStringLiteral("debugger"));
    dims.setArgument(QStringLiteral("d"), QVariant::fromValue(dimensions));
    const QDomElement d = onlyParameter(dims);
    QCOMPARE(d.attribute(QStringLiteral("type")), QStringLiteral("DimensionMap"));
    QDomElement first = d.firstChildElement();
    QCOMPARE(first.tagName(), QStringLiteral("dimension"));
    QCOMPARE(first.attribute(QStringLiteral("name")), QStringLiteral("block"));
    QDomElement grid = first.nextSiblingElement();
    QCOMPARE(grid.attribute(QStringLiteral("name")), QStringLiteral("grid"));
    QStringList coordinates;
    // The keys are listed in the order of the constructor's arguments, so the values 1 to 6 show
    // that no two coordinates were swapped.
    for (const char *key : { "bx", "by", "bz", "tx", "ty", "tz" })
        coordinates << grid.attribute(QLatin1String(key));
    QCOMPARE(coordinates, (QStringList{ "1", "2", "3", "4", "5", "6" }));
    const DimensionMap dimensionsBack = roundTrip(QVariant::fromValue(dimensions)).value<DimensionMap>();
    QCOMPARE(dimensionsBack.keys(), dimensions.keys());
    // The indices are compared through their text form, after the keys have shown that both
    // entries are there.
    QCOMPARE(dimensionsBack.value(QStringLiteral("grid")).toString(), GpuThreadIdx(1, 2, 3, 4, 5, 6).toString());
}

void TestCommand::nestedArguments()
{
    // A map holding a list holding an int: three nested parameters, the
    // list item named "".
    QVariantMap map;
    map.insert(QStringLiteral("list"), QVariantList{ 7 });
    // Inserted second but written first, because a QVariantMap is ordered by key and "flag" comes
    // before "list".
    map.insert(QStringLiteral("flag"), true);
    Command command(QStringLiteral("c"), QStringLiteral("debugger"));
    command.setArgument(QStringLiteral("m"), map);
    const QDomElement outer = onlyParameter(command);
    QCOMPARE(outer.attribute(QStringLiteral("type")), QStringLiteral("QVariantMap"));
    const QDomElement flag = outer.firstChildElement();
    QCOMPARE(flag.attribute(QStringLiteral("name")), QStringLiteral("flag"));
    const QDomElement list = flag.nextSiblingElement();
    QCOMPARE(list.attribute(QStringLiteral("type")), QStringLiteral("QVariantList"));
    const QDomElement item = list.firstChildElement();
    QCOMPARE(item.tagName(), QStringLiteral("parameter"));
    // attribute() returns an empty string for a missing attribute too, so hasAttribute() is needed
    // to show that the empty name is really written.
    QVERIFY(item.hasAttribute(QStringLiteral("name")));
    QVERIFY(item.attribute(QStringLiteral("name")).isEmpty());
    QCOMPARE(item.attribute(QStringLiteral("type")), QStringLiteral("int"));
    QCOMPARE(item.text(), QStringLiteral("7"));
    // The comparison goes down through the nested list, so the inner 7 and the flag must both
    // survive.
    QCOMPARE(roundTrip(map), QVariant(map));
}

void TestCommand::gpuThreadArguments()
{
    Command command(QStringLiteral("set gpu thread"), QStringLiteral("debugger"));
    // Adds six arguments to the command, one for each coordinate, and not a single combined value.
    GpuThreadIdx(1, 0, 0, 31, 0, 0).addToCommand(command);
    const QStringList keys = { "bx", "by", "bz", "tx", "ty", "tz" };
    const QStringList values = { "1", "0", "0", "31", "0", "0" };
    for (int i = 0; i < keys.size(); ++i) {
        const QVariant value = command.argument(keys.at(i));
        // The coordinates are stored as strings, so "31" is text here; code that reads them back
        // as numbers has to convert them.
        QCOMPARE(value.userType(), int(QMetaType::QString));
        QCOMPARE(value.toString(), values.at(i));
    }
}

void TestCommand::readBackRules()
{
    // Not a command element: empty.
    const Command other(parseElement(QStringLiteral("<request name=\"a\" target=\"b\" uid=\"3\"/>")));
    QVERIFY(other.name().isEmpty());
    QCOMPARE(other.uid(), 0);

    // Without a target: the name only.
    const Command noTarget(parseElement(
        QStringLiteral("<command name=\"n\" uid=\"9\"><parameter name=\"x\" type=\"int\">1</parameter></command>")));
    QCOMPARE(noTarget.name(), QStringLiteral("n"));
    QVERIFY(noTarget.target().isEmpty());
    // Reading stops after the name when the target is missing: both the parameter and uid 9 are
    // dropped.
    QVERIFY(!noTarget.hasArgument(QStringLiteral("x")));
    QCOMPARE(noTarget.uid(), 0);

    // Reading takes no uid from the counter.
    Command::setUidCounter(100);
    const Command read(parseElement(QStringLiteral("<command name=\"n\" target=\"t\" uid=\"abc\"/>")));
    // A uid that is not a number reads as 0, and no new one is taken in its place.
    QCOMPARE(read.uid(), 0);
    QCOMPARE(Command::uidCounter(), 100);

    // A value read back without any type is left out when written again.
    Command untyped(parseElement(
        QStringLiteral("<command name=\"n\" target=\"t\"><parameter name=\"u\">1</parameter></command>")));
    QVERIFY(untyped.hasArgument(QStringLiteral("u")));
    // The name is known but its value is invalid, so hasArgument() alone does not tell whether
    // there is something to use.
    QVERIFY(!untyped.argument(QStringLiteral("u")).isValid());
    // The expected warning must be announced before toXml() triggers it. The test also fails if
    // the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "Command::toString: argument u of command n has no value, not written");
    QVERIFY(parseElement(untyped.toXml()).firstChildElement().isNull());
}

void TestCommand::recordedCommands()
{
    QFile file(TestSupport::fixturePath(QStringLiteral("responses/recorded_commands.xml")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    QVERIFY(document.setContent(&file));
    QList<Command> commands;
    // Each child element is turned into a command, also one that can't be read as such, which then
    // sits in the list as an empty command. This keeps the positions in the list equal to those in
    // the recording.
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        commands.append(Command(e));
    QCOMPARE(commands.size(), 4);

    const Command &step = commands.at(0);
    QCOMPARE(step.name(), QStringLiteral("step over"));
    QCOMPARE(step.uid(), 41);
    QVERIFY(step.processesGiven());
    QCOMPARE(step.processes().toString(), QStringLiteral("0-3,7"));
    QVERIFY(!step.broadcast());
    // "path" and "response" are not read back.
    QVERIFY(step.path().isNull());
    QVERIFY(!step.responseRequired());
    QCOMPARE(step.argument(QStringLiteral("type")).toString(), QStringLiteral("sourceline"));
    QCOMPARE(step.argument(QStringLiteral("count")), QVariant(2));
    // Recorded number lists come back as typed lists, so value() with the exact element type gives
    // the numbers, including the negative one.
    QCOMPARE(step.argument(QStringLiteral("frames")).value<QList<int>>(), (QList<int>{ 1, -2 }));
    QCOMPARE(step.argument(QStringLiteral("big")).value<QList<qulonglong>>(),
             QList<qulonglong>{ 18446744073709551615ULL });
    const QList<Position> where = step.argument(QStringLiteral("where")).value<QList<Position>>();
    QCOMPARE(where.size(), 2);
    QCOMPARE(where.at(1).function, QStringLiteral("f"));
    QCOMPARE(where.at(1).line, 0);
    // Types without a decoding leave invalid values under their names.
    QVERIFY(step.hasArgument(QStringLiteral("scale")));
    QVERIFY(!step.argument(QStringLiteral("scale")).isValid());
    QVERIFY(!step.argument(QStringLiteral("untyped")).isValid());

    const Command &input = commands.at(1);
    // "*" is read as the broadcast flag and not as a set of processes, so processesGiven() stays
    // false.
    QVERIFY(input.broadcast());
    QVERIFY(!input.processesGiven());
    QCOMPARE(input.sourcePath(), QStringLiteral("/tmp/in"));
    QCOMPARE(input.argument(QStringLiteral("text")).toByteArray(), QByteArray("abc"));

    QCOMPARE(commands.at(2).name(), QStringLiteral("no target"));
    QVERIFY(!commands.at(2).hasArgument(QStringLiteral("x")));
    QVERIFY(commands.at(3).name().isEmpty());

    // A recorded command written again reads back the same.
    Command again = commands.at(1);
    const Command twice(parseElement(again.toXml()));
    QVERIFY(twice.broadcast());
    QCOMPARE(twice.argument(QStringLiteral("text")), input.argument(QStringLiteral("text")));
}

CORVETH_TEST_GUILESS_MAIN(TestCommand)
#include "tst_command.moc"
