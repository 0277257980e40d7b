// Status and signal replies: the backend's parameters, the document form and
// its failures, and the attention rule of the main windows.

#include "protocol/replies/signalresponse.h"
#include "protocol/replies/statusresponse.h"
#include "replyfixtures.h"
#include "testmain.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QTest>

using namespace ReplyFixtures;

namespace {

// The parameters of a document form as "name/type=text" lines.
QStringList parameterLines(const QString &text)
{
    // Text that does not parse gives one marker line instead of an empty list, so a comparison
    // shows the broken document and cannot pass for a reply without parameters.
    QDomDocument document;
    if (!document.setContent(text))
        return {QStringLiteral("<not well formed>")};
    // The walk goes over child elements only, so text between them is passed over. A parameter
    // named "state" of type "int" with the text 5 becomes "state/int=5", and a missing attribute
    // leaves its place in the line empty.
    QStringList lines;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        lines << e.attribute(QStringLiteral("name")) + QLatin1Char('/') + e.attribute(QStringLiteral("type"))
                + QLatin1Char('=') + e.text();
    return lines;
}

// Puts the parameters in as markup without escaping, so callers write a type such as QList<int>
// with entities. Another name gives a root that the status reader has to refuse.
QString statusDocument(const QString &parameters, const QString &name = QStringLiteral("status"))
{
    return QStringLiteral("<response name=\"%1\">%2</response>").arg(name, parameters);
}

// Compares field by field through the getters. A failing QCOMPARE returns from this helper only,
// so the calling test is marked failed but runs on.
void compareStatus(const StatusResponse &a, const StatusResponse &b)
{
    QCOMPARE(a.state(), b.state());
    QCOMPARE(a.thread(), b.thread());
    QCOMPARE(a.signal(), b.signal());
    QCOMPARE(a.signalDescription(), b.signalDescription());
    QCOMPARE(a.oldValue(), b.oldValue());
    QCOMPARE(a.newValue(), b.newValue());
    QCOMPARE(a.newTarget(), b.newTarget());
    // Two QStrings compare equal when one is null and the other empty, so the check above cannot
    // tell a target that was never sent from one sent without text. This one can.
    QCOMPARE(a.newTarget().isNull(), b.newTarget().isNull());
    QCOMPARE(a.cudaKernelName(), b.cudaKernelName());
    QCOMPARE(a.breakpoints(), b.breakpoints());
    QCOMPARE(a.pids(), b.pids());
    QCOMPARE(a.processes().toString(), b.processes().toString());
    QCOMPARE(a.command(), b.command());
    QCOMPARE(a.uid(), b.uid());
}

} // namespace

// The replies are read in two ways here: fromText() and fromFixture() go through the factory,
// while parsed() calls the reply's own document reader. The two differ on bad input, so each has
// its own failure table: backendParameters() for single parameters and documentFailures() for
// whole documents.
class TestStatusResponse : public QObject
{
    Q_OBJECT

private slots:
    void backendReply();
    void backendParameters_data();
    void backendParameters();
    void intListText_data();
    void intListText();
    void bothFormsRoundTrip();
    void newStatusDocument();
    void documentFailures_data();
    void documentFailures();
    void writtenWhenSet();
    void needsAttention_data();
    void needsAttention();

    void signalBackendReply();
    void signalDocumentForm();
};

void TestStatusResponse::backendReply()
{
    auto status = fromFixture<StatusResponse>(QStringLiteral("status_watchpoint.xml"));
    QVERIFY(status);
    QVERIFY(!status->isEmpty());
    QCOMPARE(status->name(), QStringLiteral("status"));
    QCOMPARE(status->command(), QStringLiteral("continue"));
    QCOMPARE(status->uid(), 41);
    QCOMPARE(status->processes().toString(), QStringLiteral("6"));
    QCOMPARE(status->state(), 5);
    QCOMPARE(status->oldValue(), QStringLiteral("1"));
    QCOMPARE(status->newValue(), QStringLiteral("2"));
    QCOMPARE(status->thread(), 3);
    QCOMPARE(status->breakpoints(), QList<int>({4, 7}));
    QVERIFY(status->hasBreakpoint(7));
    QVERIFY(!status->hasBreakpoint(5));
    QCOMPARE(status->pids(), QList<int>({100, 101}));
    // Not null but empty: the parameter came without text, which still counts as set.
    QVERIFY(!status->newTarget().isNull());
    QVERIFY(status->newTarget().isEmpty());
    QCOMPARE(status->cudaKernelName(), QStringLiteral("saxpy"));
    QCOMPARE(status->signal(), QStringLiteral("SIGTRAP"));
    QCOMPARE(status->signalDescription(), QStringLiteral("Trace trap"));
}

void TestStatusResponse::backendParameters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("thread");
    QTest::addColumn<QList<int>>("breakpoints");

    QTest::newRow("state read whatever its type") << "state" << "5" << 5 << -1 << QList<int>();
    // Text that is no number sets the state to 0, not to the 1 that a new reply starts with, so a
    // bad state can be told from one that never came.
    QTest::newRow("state not a number") << "state" << "five" << 0 << -1 << QList<int>();
    QTest::newRow("thread") << "thread" << "0" << 1 << 0 << QList<int>();
    // An empty text is one empty field, and an empty field reads as 0, so the result is a list
    // with one 0 and not an empty list. In the same way "3,,5" gives 3, 0, 5.
    QTest::newRow("empty breakpoint list") << "breakpoints" << "" << 1 << -1 << QList<int>({0});
    QTest::newRow("two breakpoints") << "breakpoints" << "4,7" << 1 << -1 << QList<int>({4, 7});
    QTest::newRow("empty field") << "breakpoints" << "3,,5" << 1 << -1 << QList<int>({3, 0, 5});
    // A name that the status does not know changes nothing: state 1, thread -1 and no breakpoints
    // are the values of a new reply.
    QTest::newRow("unknown name") << "status" << "9" << 1 << -1 << QList<int>();
}

void TestStatusResponse::backendParameters()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    StatusResponse status;
    // Each row feeds one parameter to a new reply, so the two columns that it does not touch check
    // that the other fields keep their defaults.
    status.readParam(name, value);
    QTEST(status.state(), "state");
    QTEST(status.thread(), "thread");
    QTEST(status.breakpoints(), "breakpoints");
}

void TestStatusResponse::intListText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("list");
    QTest::addColumn<bool>("ok");
    QTest::newRow("one") << "12" << QList<int>({12}) << true;
    QTest::newRow("negative") << "-3,4" << QList<int>({-3, 4}) << true;
    QTest::newRow("empty") << "" << QList<int>({0}) << false;
    // The field after the comma is empty and is put in as 0. The list is filled even when ok is
    // false, so a caller that cares about bad text has to look at ok.
    QTest::newRow("trailing comma") << "1," << QList<int>({1, 0}) << false;
}

void TestStatusResponse::intListText()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, list);
    bool ok = false;
    QCOMPARE(StatusResponse::intListFromText(text, &ok), list);
    QTEST(ok, "ok");
    // Only a clean read can be turned back into its text. After a failed one the list holds a 0
    // that the text never had.
    if (ok)
        QCOMPARE(StatusResponse::intListToText(list), text);
}

void TestStatusResponse::bothFormsRoundTrip()
{
    auto status = fromFixture<StatusResponse>(QStringLiteral("status_watchpoint.xml"));
    QVERIFY(status);
    const QString text = status->toString();

    // The document form read back by the status's own document reader ...
    bool ok = false;
    auto fromDocument = parsed<StatusResponse>(text, &ok);
    QVERIFY(ok);
    QVERIFY(!fromDocument->isEmpty());
    compareStatus(*fromDocument, *status);

    // ... and by the factory, which reads "status" parameter by parameter.
    auto again = fromText<StatusResponse>(text);
    QVERIFY(again);
    compareStatus(*again, *status);

    // Fixes the order, names and types of the written parameters. The fixture sets every optional
    // one, so this is the full list; the target sent without text is written as an empty parameter
    // and not dropped.
    QCOMPARE(parameterLines(text),
             QStringList({"breakpoints/QList<int>=4,7", "signal/QString=SIGTRAP", "signal description/QString=Trace trap",
                          "state/int=5", "pids/QList<int>=100,101", "oldvalue/QString=1", "newvalue/QString=2",
                          "new target/QString=", "thread/int=3", "cuda kernel name/QString=saxpy"}));
}

void TestStatusResponse::newStatusDocument()
{
    StatusResponse status;
    const QString text = status.toString();
    // Only the state is written for a new reply. Thread -1, empty lists and unset texts are left
    // out, and the document is still complete because the state is the one parameter the reader
    // insists on.
    QCOMPARE(parameterLines(text), QStringList({"state/int=1"}));
    bool ok = false;
    auto back = parsed<StatusResponse>(text, &ok);
    QVERIFY(ok);
    QVERIFY(!back->isEmpty());
    compareStatus(*back, status);
}

void TestStatusResponse::documentFailures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("thread");
    QTest::addColumn<QList<int>>("breakpoints");

    // The thread is kept although the reply fails: fields read before or without the state are not
    // taken back.
    QTest::newRow("thread without state")
        << statusDocument("<parameter name=\"thread\" type=\"int\">2</parameter>") << false << 1 << 2 << QList<int>();
    QTest::newRow("state of another type is skipped")
        << statusDocument("<parameter name=\"state\" type=\"QString\">5</parameter>") << false << 1 << -1
        << QList<int>();
    // Unlike readParam(), which turns a bad number into state 0, the document reader leaves the
    // state at its default of 1.
    QTest::newRow("state not a number")
        << statusDocument("<parameter name=\"state\" type=\"int\">x</parameter>") << false << 1 << -1 << QList<int>();
    // The list is stored as 1, 0 with the bad field as 0, and then the reading ends: the good
    // state 2 that follows is never reached, so the state stays 1.
    QTest::newRow("bad list stops the reader")
        << statusDocument("<parameter name=\"breakpoints\" type=\"QList&lt;int&gt;\">1,a</parameter>"
                          "<parameter name=\"state\" type=\"int\">2</parameter>")
        << false << 1 << -1 << QList<int>({1, 0});
    // The bare text between the parameters ends the walk, so thread 4 is read and state 2 is not.
    // An unknown element, as in the next row, is merely passed over.
    QTest::newRow("walk ends at a text node")
        << statusDocument("<parameter name=\"thread\" type=\"int\">4</parameter>text"
                          "<parameter name=\"state\" type=\"int\">2</parameter>")
        << false << 1 << 4 << QList<int>();
    QTest::newRow("other children skipped")
        << statusDocument("<other/><parameter name=\"state\" type=\"int\">2</parameter>") << true << 2 << -1
        << QList<int>();
    QTest::newRow("wrong root") << statusDocument("<parameter name=\"state\" type=\"int\">2</parameter>", "stop")
                                << false << 1 << -1 << QList<int>();
}

void TestStatusResponse::documentFailures()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // Announced only for the failing rows, because QTest fails a test whose expected message does
    // not come.
    if (!valid)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    bool ok = false;
    auto status = parsed<StatusResponse>(text, &ok);
    QVERIFY(ok); // the document itself was well formed
    // parse() returns true for content that is refused, so isEmpty() is the only sign that the
    // status could not be used.
    QCOMPARE(!status->isEmpty(), valid);
    QTEST(status->state(), "state");
    QTEST(status->thread(), "thread");
    QTEST(status->breakpoints(), "breakpoints");
}

void TestStatusResponse::writtenWhenSet()
{
    StatusResponse status;
    // Thread 0 is a real thread and is written. Only -1 stands for no thread, which is why setting
    // it below takes the parameter out again.
    status.setThread(0);
    QCOMPARE(parameterLines(status.toString()), QStringList({"state/int=1", "thread/int=0"}));
    // A parameter sent without text sets its field.
    status.readParam(QStringLiteral("new target"), QString());
    status.setThread(-1);
    QCOMPARE(parameterLines(status.toString()), QStringList({"state/int=1", "new target/QString="}));
}

void TestStatusResponse::needsAttention_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("ignoreBreakpoints");
    QTest::addColumn<bool>("attention");
    // The signal name is matched without regard to case, and an interrupt asks for no attention,
    // while SIGSEGV in the same state 3 does.
    QTest::newRow("interrupt in lower case") << 3 << "sigint" << false << false;
    QTest::newRow("segfault") << 3 << "SIGSEGV" << false << true;
    QTest::newRow("breakpoint") << 2 << "" << false << true;
    QTest::newRow("breakpoint ignored") << 2 << "" << true << false;
    QTest::newRow("plain stop") << 4 << "" << false << false;
    // ignoreBreakpoints silences state 2 only; a process that has exited still asks for attention
    // with it set.
    QTest::newRow("exited") << 1 << "" << true << true;
}

void TestStatusResponse::needsAttention()
{
    QFETCH(int, state);
    QFETCH(QString, signal);
    QFETCH(bool, ignoreBreakpoints);
    StatusResponse status;
    status.setState(state);
    status.readParam(QStringLiteral("signal"), signal);
    QTEST(status.needsAttention(ignoreBreakpoints), "attention");
}

void TestStatusResponse::signalBackendReply()
{
    auto signal = fromFixture<SignalResponse>(QStringLiteral("signal_address_twice.xml"));
    QVERIFY(signal);
    QCOMPARE(signal->reason(), QStringLiteral("buffer overflow"));
    QCOMPARE(signal->address(), QStringLiteral("0x7ffe00"));
    QCOMPARE(signal->processes().toString(), QStringLiteral("2"));

    const QString text = signal->toString();
    auto fromDocument = parsed<SignalResponse>(text);
    QCOMPARE(fromDocument->reason(), signal->reason());
    QCOMPARE(fromDocument->address(), signal->address());
    QCOMPARE(fromDocument->processes().toString(), QStringLiteral("2"));
    auto again = fromText<SignalResponse>(text);
    QVERIFY(again);
    QCOMPARE(again->reason(), signal->reason());
    QCOMPARE(again->address(), signal->address());
}

void TestStatusResponse::signalDocumentForm()
{
    SignalResponse empty;
    // Both parameters are written even when they are unset, unlike those of the status, which
    // leaves unset ones out.
    QCOMPARE(parameterLines(empty.toString()), QStringList({"reason/QString=", "address/QString="}));

    auto signal = parsed<SignalResponse>(
        QStringLiteral("<response name=\"signal\"><parameter name=\"reason\" type=\"int\">7</parameter>"
                       "<parameter name=\"address\" type=\"QString\">0x40</parameter></response>"));
    // A reason of type int is passed over and stays null, but the walk goes on and still reads the
    // address after it.
    QVERIFY(signal->reason().isNull());
    QCOMPARE(signal->address(), QStringLiteral("0x40"));
}

CORVETH_TEST_GUILESS_MAIN(TestStatusResponse)
#include "tst_statusresponse.moc"
