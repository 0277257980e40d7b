// Portal messages: the wire form, its errors, invoke blobs and traces.

#include "portal/clientmessage.h"
#include "portal/portalmessages.h"
#include "testmain.h"

#include <QDataStream>
#include <QCborArray>
#include <QCborValue>
#include <QTest>

class TestClientMessage : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void emptyMessage();
    void decodeErrors_data();
    void decodeErrors();
    void trace_data();
    void trace();
    void traceOfValuesWithoutSequenceIterator();
    void argumentBlob();
    void returnBlob();
    void objectEmitBytes();
    void predicate();
    void askpassPrompt();
};

void TestClientMessage::roundTrip()
{
    ClientMessage message(QStringLiteral("invoke"));
    message.insert(QStringLiteral("id"), 3);
    message.insert(QStringLiteral("async"), true);
    message.insert(QStringLiteral("args"), QByteArray("\x00\x01\xff", 3));
    message.insert(QStringLiteral("msgs"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    message.insert(QStringLiteral("MessagePipe emits"), QVariantMap{{QStringLiteral("0"), QVariantMap{{QStringLiteral("x"), 1}}}});
    const QString text = message.encode();
    QVERIFY(!text.contains(QLatin1Char('\n')));
    QVERIFY(!text.startsWith(QLatin1Char('<')));
    QString error = QStringLiteral("unset");
    const ClientMessage back = ClientMessage::decode(text, &error);
    QVERIFY(error.isEmpty());
    QCOMPARE(back.map(), message.map());
    QCOMPARE(back.commandName(), QStringLiteral("invoke"));

    // A transport may fold the text into lines.
    QString folded = text;
    folded.insert(8, QLatin1Char('\n'));
    QCOMPARE(ClientMessage::decode(folded).map(), message.map());
}

void TestClientMessage::emptyMessage()
{
    QCOMPARE(ClientMessage().encode(), QStringLiteral("AAAAAA=="));
    QVERIFY(ClientMessage::decode(QStringLiteral("AAAAAA==")).isEmpty());
    const ClientMessage m(QStringLiteral("echo"), QStringLiteral("hi"));
    QCOMPARE(m.param().toString(), QStringLiteral("hi"));
    QVERIFY(!m.isException());
    QVERIFY(!m.hasClassName());
    QVERIFY(!m.value(QStringLiteral("missing")).isValid());
}

void TestClientMessage::decodeErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("errorStart");
    const QString good = ClientMessage(QStringLiteral("echo"), QStringLiteral("some longer text here")).encode();
    QTest::newRow("not Base64") << QStringLiteral("<this is not base64>") << QStringLiteral("Portal message is not valid Base64");
    QTest::newRow("bad character inside") << good.left(8) + QLatin1Char('*') + good.mid(8) << QStringLiteral("Portal message is not valid Base64");
    QTest::newRow("truncated") << good.left(good.size() - 12) << QStringLiteral("Portal message is truncated");
    QTest::newRow("count without entries") << QString::fromLatin1(QByteArray("\x00\x00\x00\x05", 4).toBase64())
                                           << QStringLiteral("Portal message is truncated");
}

void TestClientMessage::decodeErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, errorStart);
    QString error;
    const ClientMessage m = ClientMessage::decode(text, &error);
    QVERIFY(m.isEmpty());
    QVERIFY2(error.startsWith(errorStart), qPrintable(error));
}

void TestClientMessage::trace_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pipe keys first") << QVariantMap{{QStringLiteral("command name"), QStringLiteral("invoke")},
                                                    {QStringLiteral("MessagePipe command id"), 7},
                                                    {QStringLiteral("MessagePipe receiver id"), 1},
                                                    {QStringLiteral("id"), 3},
                                                    {QStringLiteral("async"), true}}
                                     << QStringLiteral("#7 <1> invoke id=3 async=true");
    QTest::newRow("password masked") << QVariantMap{{QStringLiteral("command name"), QStringLiteral("askpass response")},
                                                    {QStringLiteral("password"), QStringLiteral("hunter2")},
                                                    {QStringLiteral("id"), 4}}
                                     << QStringLiteral("askpass response id=4 password=\"***\"");
    QTest::newRow("password inside emits") << QVariantMap{{QStringLiteral("MessagePipe emits"),
                                                           QVariantMap{{QStringLiteral("0"), QVariantMap{{QStringLiteral("password"), QStringLiteral("hunter2")}}}}}}
                                           << QStringLiteral(" MessagePipe emits=[0=[password=\"***\"]]");
    QTest::newRow("class and lines") << QVariantMap{{QStringLiteral("class name"), QStringLiteral("RemoteProxyProcess")},
                                                    {QStringLiteral("command name"), QStringLiteral("started()")},
                                                    {QStringLiteral("param"), QStringLiteral("one\ntwo")}}
                                     << QStringLiteral("RemoteProxyProcess::started() param=\"one\\ntwo\"");
    QTest::newRow("bytes") << QVariantMap{{QStringLiteral("a"), QByteArray()}, {QStringLiteral("b"), QByteArray("abc")}}
                           << QStringLiteral(" a=<0 bytes> b=abc");
    QTest::newRow("map and list") << QVariantMap{{QStringLiteral("param"),
                                                  QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QVariantList{1, 2}}}}}
                                  << QStringLiteral(" param=[a=1, b={1, 2}]");
    QTest::newRow("null") << QVariantMap{{QStringLiteral("return"), QVariant()}} << QStringLiteral(" return=NULL");
}

void TestClientMessage::trace()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, expected);
    QCOMPARE(ClientMessage(map).traceText(), expected);
}

// QCborValue and QCborArray convert to QVariantList but have no sequence
// iterator: their trace must not walk them as one (a null call before).
void TestClientMessage::traceOfValuesWithoutSequenceIterator()
{
    const QVariantMap map{{QStringLiteral("a"), QVariant::fromValue(QCborValue(QCborArray{1, 2}))},
                          {QStringLiteral("b"), QVariant::fromValue(QCborArray{3})},
                          {QStringLiteral("c"), QStringList{QStringLiteral("x"), QStringLiteral("y")}}};
    const QString trace = ClientMessage(map).traceText();
    QVERIFY2(trace.startsWith(QLatin1String(" a=")), qPrintable(trace));
    QVERIFY2(trace.endsWith(QLatin1String(" c={\"x\", \"y\"}")), qPrintable(trace));
}

void TestClientMessage::argumentBlob()
{
    const QString s = QStringLiteral("hello");
    const int n = 42;
    const QByteArray one = ClientMessage::encodeArguments(Q_ARG(QString, s));
    QCOMPARE(ClientMessage::traceArguments(one), QStringLiteral("(\"hello\")"));

    const QByteArray two = ClientMessage::encodeArguments(Q_ARG(QString, s), Q_ARG(int, n));
    QStringList names;
    QVariantList values;
    QVERIFY(ClientMessage::decodeArguments(two, &names, &values));
    QCOMPARE(names.size(), 10);
    QCOMPARE(names.at(0), QStringLiteral("QString"));
    QCOMPARE(names.at(1), QStringLiteral("int"));
    QVERIFY(names.at(2).isNull());
    QCOMPARE(values.at(0).toString(), s);
    QCOMPARE(values.at(1).toInt(), 42);
    QCOMPARE(ClientMessage::tracePair(QStringLiteral("args"), two), QStringLiteral("args=(\"hello\", 42)"));

    QString error;
    QVERIFY(!ClientMessage::decodeArguments(two.left(two.size() - 6), nullptr, nullptr, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Argument data ends before argument")), qPrintable(error));
}

void TestClientMessage::returnBlob()
{
    const QByteArray blob = ClientMessage::encodeReturn(QVariant(QStringLiteral("answer")));
    QCOMPARE(ClientMessage::traceReturn(blob), QStringLiteral("\"answer\""));
    QString out = QStringLiteral("untouched");
    // A failed call leaves the caller's storage alone.
    QVERIFY(!ClientMessage::decodeReturn(blob, false, Q_RETURN_ARG(QString, out)));
    QCOMPARE(out, QStringLiteral("untouched"));
    // So does a blob that ends early.
    QVERIFY(!ClientMessage::decodeReturn(blob.left(blob.size() - 3), true, Q_RETURN_ARG(QString, out)));
    QCOMPARE(out, QStringLiteral("untouched"));
    QVERIFY(ClientMessage::decodeReturn(blob, true, Q_RETURN_ARG(QString, out)));
    QCOMPARE(out, QStringLiteral("answer"));
}

void TestClientMessage::objectEmitBytes()
{
    const ClientMessage m = PortalMessages::objectEmitMessage(5, QStringLiteral("testSignal2(QString)"),
                                                              {QStringLiteral("x")});
    QDataStream in(ClientMessage::objectEmitBytes(m));
    qint32 id = 0;
    QString signature;
    QVariantList args;
    in >> id >> signature >> args;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(id, 5);
    QCOMPARE(signature, QStringLiteral("testSignal2(QString)"));
    QCOMPARE(args, QVariantList{QStringLiteral("x")});
}

void TestClientMessage::predicate()
{
    ClientMessage pattern(QStringLiteral("hand shake"));
    pattern.insert(QStringLiteral("id"), 3);
    ClientMessage m(QStringLiteral("hand shake"));
    m.insert(QStringLiteral("id"), QStringLiteral("3")); // compared as text
    m.insert(QStringLiteral("extra"), 1);
    QVERIFY(ClientMessagePredicate(pattern).test(m));
    m.remove(QStringLiteral("id"));
    QVERIFY(!ClientMessagePredicate(pattern).test(m));
}

void TestClientMessage::askpassPrompt()
{
    ClientMessage request(QStringLiteral("askpass request"));
    request.insert(QStringLiteral("id"), 1);
    request.insert(QStringLiteral("prompt"), QStringLiteral("<b>Password</b> for\x1b[31m me:"));
    QCOMPARE(PortalMessages::askpassPromptText(request, QStringLiteral("node7")),
             QStringLiteral("node7:\n<b>Password</b> for[31m me:"));
}

CORVETH_TEST_GUILESS_MAIN(TestClientMessage)
#include "tst_clientmessage.moc"
