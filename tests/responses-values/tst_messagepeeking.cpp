// Looking at a message's outer element before it is parsed: reply name and
// namespace, node-to-node commands and replies.

#include "protocol/replies/simplecommand.h"
#include "protocol/replies/simpleresponse.h"
#include "testmain.h"

#include <QTest>

// Checks what SimpleResponse and SimpleCommand report about the outer element of a message given
// as plain text. Each test builds an object from a string and asks for validity and attributes; an
// attribute that is not found comes back as a null string. The tables cover which separators are
// recognised before an attribute and which messages count as commands.
class TestMessagePeeking : public QObject
{
    Q_OBJECT

private slots:
    void responseNameAndNamespace();
    void separators_data();
    void separators();
    void commands_data();
    void commands();
    void invalid();
};

void TestMessagePeeking::responseNameAndNamespace()
{
    // The inner element has a name too, but the answer must be that of the outer one.
    const SimpleResponse head(QStringLiteral("<response name=\"stop\" rns=\"kyr\" nodes=\"0\"><x name=\"y\"/></response>"));
    QVERIFY(head.isValid());
    QCOMPARE(head.name(), QStringLiteral("stop"));
    QCOMPARE(head.responseNamespace(), QStringLiteral("kyr"));
    // Asked again, the kept values.
    QCOMPARE(head.name(), QStringLiteral("stop"));
    QVERIFY(!head.hasTargetPath());

    const SimpleResponse routed(QStringLiteral("<response name=\"stop\" targetpath=\"0.1\"/>"));
    QVERIFY(routed.hasTargetPath());
    QCOMPARE(routed.targetPath(), QStringLiteral("0.1"));
    QVERIFY(routed.responseNamespace().isNull());
    // Values are taken as written.
    const SimpleResponse escaped(QStringLiteral("<response name=\"a&amp;b\"/>"));
    QCOMPARE(escaped.name(), QStringLiteral("a&amp;b"));
}

void TestMessagePeeking::separators_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("blank") << QStringLiteral("<response name=\"x\"/>") << true;
    // An attribute is found after a blank but not after a tab or a line break, although XML allows
    // all three.
    QTest::newRow("tab") << QStringLiteral("<response\tname=\"x\"/>") << false;
    QTest::newRow("line break") << QStringLiteral("<response a=\"1\"\nname=\"x\"/>") << false;
    QTest::newRow("no closing quote") << QStringLiteral("<response name=\"x/>") << false;
}

void TestMessagePeeking::separators()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    const SimpleResponse head(text);
    QCOMPARE(!head.name().isNull(), found);
}

void TestMessagePeeking::commands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("nodeToNode");
    QTest::newRow("node to node") << QStringLiteral("<command name=\"step\" sourcepath=\"0.2\"/>") << true << true;
    QTest::newRow("without sourcepath") << QStringLiteral("<command name=\"step\" target=\"debugger\"/>") << true
                                        << false;
    // The source path is present here, yet a reply is no command, so hasSourcePath() must be false
    // as well.
    QTest::newRow("a reply") << QStringLiteral("<response name=\"stop\" sourcepath=\"0\"/>") << false << false;
}

void TestMessagePeeking::commands()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, nodeToNode);
    const SimpleCommand command(text);
    QCOMPARE(command.isValid(), valid);
    QCOMPARE(command.hasSourcePath(), nodeToNode);
}

void TestMessagePeeking::invalid()
{
    // Registered before the object is made, since the warning comes while the text is examined.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no closing angle bracket")));
    const SimpleResponse open(QStringLiteral("<response name=\"x\""));
    QVERIFY(!open.isValid());
    // The attribute itself is complete, but without the closing bracket no value is given out.
    QVERIFY(open.name().isNull());
    QVERIFY(open.targetPath().isNull());
}

CORVETH_TEST_GUILESS_MAIN(TestMessagePeeking)
#include "tst_messagepeeking.moc"
