// Stop replies: the backend form with its nested parts, merging the stops of
// several processes when they are the same event, the user's texts, and the
// document form.

#include "protocol/replies/positionresponse.h"
#include "protocol/replies/signalresponse.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/statusresponse.h"
#include "protocol/replies/stopresponse.h"
#include "replyfixtures.h"
#include "testmain.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QTest>

using namespace ReplyFixtures;

// Counts references inside the reply, like the other reply pointers. A stop built on the stack, as
// in newStopDocument(), must not be put into one.
typedef QExplicitlySharedDataPointer<StopResponse> StopPtr;

namespace {

StopPtr stop(const char *fixture)
{
    return fromFixture<StopResponse>(QString::fromLatin1(fixture) + QStringLiteral(".xml"));
}

// A stop read from a text of the backend's form with the given status
// parameters and optional position attributes.
StopPtr stopWith(const QString &statusParameters, const QString &positionAttributes = QString(),
                 const QString &signalParameters = QString())
{
    // The backend's form: nested response elements stand directly in the stop. The process is
    // always 0, so tests that need other processes use fixtures or setProcess().
    QString text = QStringLiteral("<response name=\"stop\" nodes=\"0\">");
    // Asks for null and not for empty: a null text leaves the part out, so the stop has no
    // position at all, while an empty one would still add a position without attributes. The
    // signal part below follows the same rule, and the status part is always written.
    if (!positionAttributes.isNull())
        text += QStringLiteral("<response name=\"position\" %1/>").arg(positionAttributes);
    text += QStringLiteral("<response name=\"status\">%1</response>").arg(statusParameters);
    if (!signalParameters.isNull())
        text += QStringLiteral("<response name=\"signal\">%1</response>").arg(signalParameters);
    text += QStringLiteral("</response>");
    return fromText<StopResponse>(text);
}

// The value is escaped so that texts such as "<unknown>" reach the reader as text and do not break
// the document. No type is written, as the backend's form has none.
QString param(const char *name, const QString &value)
{
    return QStringLiteral("<parameter name=\"%1\">%2</parameter>").arg(QLatin1String(name), value.toHtmlEscaped());
}

// Compares two stops through their getters and, for fields without a check here, through the
// sentence they produce.
void compareStops(const StopResponse &a, const StopResponse &b)
{
    QCOMPARE(a.processes().toString(), b.processes().toString());
    QCOMPARE(a.deletedWatches(), b.deletedWatches());
    QCOMPARE(a.language(), b.language());
    QCOMPARE(a.symbolsChanged(), b.symbolsChanged());
    QCOMPARE(a.cudaContextEvent(), b.cudaContextEvent());
    // Both must have the part or both lack it. When they differ, QCOMPARE returns here, so the
    // block below may use b's part after testing only a's. The status and signal checks rely on
    // the same order.
    QCOMPARE(bool(a.position()), bool(b.position()));
    if (a.position()) {
        QCOMPARE(a.position()->file(), b.position()->file());
        QCOMPARE(a.position()->line(), b.position()->line());
        QCOMPARE(a.position()->function(), b.position()->function());
        QCOMPARE(a.position()->object(), b.position()->object());
        QCOMPARE(a.position()->address(), b.position()->address());
        QCOMPARE(a.position()->isFunction(), b.position()->isFunction());
    }
    QCOMPARE(bool(a.status()), bool(b.status()));
    if (a.status()) {
        QCOMPARE(a.status()->state(), b.status()->state());
        QCOMPARE(a.status()->thread(), b.status()->thread());
        QCOMPARE(a.status()->signal(), b.status()->signal());
        QCOMPARE(a.status()->breakpoints(), b.status()->breakpoints());
        QCOMPARE(a.status()->pids(), b.status()->pids());
    }
    QCOMPARE(bool(a.signalResponse()), bool(b.signalResponse()));
    if (a.signalResponse()) {
        QCOMPARE(a.signalResponse()->reason(), b.signalResponse()->reason());
        QCOMPARE(a.signalResponse()->address(), b.signalResponse()->address());
    }
    // The sentence brings in texts not compared above, such as the signal description or the old
    // and new values of a watchpoint, as far as the state shows them.
    QCOMPARE(a.describe(1, "gdb", false, QString(), QString()), b.describe(1, "gdb", false, QString(), QString()));
}

} // namespace

// Most tests read a stop from a fixture or build one with stopWith(), then check one of three
// things: what merge() joins or refuses, the sentence from describe(), or the two ways of reading
// the text back. The first argument of describe() decides how the sentence begins: with 1 it
// starts with the literal placeholder "<what>", with 0 it names the thread, as describeStopped()
// shows.
class TestStopResponse : public QObject
{
    Q_OBJECT

private slots:
    void backendReply();
    void nestedRepliesOfOtherKinds();
    void mergeSameEvent();
    void mergeRefused_data();
    void mergeRefused();
    void mergeWatchpointValues();
    void mergeSignalAddresses();
    void mergeForkPids();
    void mergeManyProcesses();
    void cancelIsSilent();
    void damagedStatusDamagesTheStop();
    void describe_data();
    void describe();
    void describeMemoryError();
    void describeStopped();
    void bothFormsRoundTrip_data();
    void bothFormsRoundTrip();
    void newStopDocument();
    void deletedWatchesByIndex();
    void documentFailures_data();
    void documentFailures();
};

void TestStopResponse::backendReply()
{
    StopPtr s = stop("stop_breakpoint_rank3");
    QVERIFY(s);
    QCOMPARE(s->processes().toString(), QStringLiteral("3"));
    QCOMPARE(s->uid(), 12);
    QCOMPARE(s->command(), QStringLiteral("continue"));
    QVERIFY(s->position());
    QCOMPARE(s->position()->function(), QStringLiteral("main"));
    QCOMPARE(s->position()->line(), 7);
    QVERIFY(s->status());
    QCOMPARE(s->status()->state(), 2);
    QCOMPARE(s->status()->thread(), 2);
    QCOMPARE(s->status()->breakpoints(), QList<int>({1}));
    // A part that was not sent is a null pointer, not an empty reply, so code using a stop has to
    // test position(), status() and signalResponse() before going through them.
    QVERIFY(!s->signalResponse());
    QCOMPARE(s->deletedWatches(), QList<int>({4, 6}));
    QCOMPARE(s->language(), 1);
    QVERIFY(!s->symbolsChanged());
}

void TestStopResponse::nestedRepliesOfOtherKinds()
{
    // A second signal part replaces the first; a nested stack is built and
    // then dropped by the stop; flags are "yes" only; a bad deleted-watch id
    // reads as 0.
    const StackResponse linked; // keeps the stack reply registered
    // Without the registration the factory would have no stack reply to build, and the test would
    // no longer show that the stop drops one.
    QVERIFY(ResponseFactory::isRegistered(linked.name()));
    StopPtr s = stop("stop_nested_wrong_kinds");
    QVERIFY(s);
    QVERIFY(!s->status());
    QVERIFY(!s->position());
    QVERIFY(s->signalResponse());
    QCOMPARE(s->signalResponse()->reason(), QStringLiteral("second"));
    QCOMPARE(s->deletedWatches(), QList<int>({0}));
    QVERIFY(!s->symbolsChanged());
    QVERIFY(s->cudaContextEvent());
    QCOMPARE(s->processes().toString(), QStringLiteral("1"));
    // Without a status there is no event to merge with.
    StopPtr other = stop("stop_nested_wrong_kinds");
    // The two stops have the same content, and the merge is refused all the same.
    QVERIFY(!s->merge(nullptr, other.data()));
}

void TestStopResponse::damagedStatusDamagesTheStop()
{
    StopPtr damaged = stopWith(param("state", QStringLiteral("notanint")) + param("thread", QStringLiteral("2")));
    // A bad state does not cost the stop its status: the part is built, with state 0, and the
    // thread after the bad parameter is still read.
    QVERIFY(damaged && damaged->status());
    QCOMPARE(damaged->status()->state(), 0);
    QCOMPARE(damaged->status()->thread(), 2);
    // The stop passes on the damage of its nested status with the part's name in front, so the bad
    // parameter can be found from the stop alone.
    QCOMPARE(damaged->damage(), QStringLiteral("status: parameter \"state\" is \"notanint\", not a number"));

    QVERIFY(stopWith(param("state", QStringLiteral("3")))->damage().isEmpty());
    // A state without text is not reported as damage; only text that is no number is.
    QVERIFY(stopWith(param("state", QString()))->damage().isEmpty());
}

void TestStopResponse::mergeSameEvent()
{
    StopPtr a = stop("stop_breakpoint_rank3");
    StopPtr b = stop("stop_breakpoint_rank4");
    QVERIFY(a && b);
    // Taken before the merge, since merge() changes the stop it is called on.
    const QString before = a->describe(1, "gdb", false, QString(), QString());
    QVERIFY(a->merge(nullptr, b.data()));
    QCOMPARE(a->processes().toString(), QStringLiteral("3-4"));
    // The two processes stopped in threads 2 and 5. One stop cannot name both, so the thread goes
    // back to -1, the value for none.
    QCOMPARE(a->status()->thread(), -1);
    QVERIFY(a->status()->pids().isEmpty()); // not a fork: the pids go
    // Joining processes must not change the sentence, because equal events are what allowed the
    // merge.
    QCOMPARE(a->describe(1, "gdb", false, QString(), QString()), before);
    // The absorbed stop is left as it was.
    QCOMPARE(b->processes().toString(), QStringLiteral("4"));
    QCOMPARE(b->status()->thread(), 5);
}

void TestStopResponse::mergeRefused_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("another line") << "stop_breakpoint_rank3" << "stop_breakpoint_other_line_rank5";
    // A zero address and a non-zero one are different events, although two different non-zero
    // addresses are joined, as mergeSignalAddresses() shows.
    QTest::newRow("zero and non-zero address") << "stop_segv_address_0x20_rank1" << "stop_segv_address_zero_rank2";
    QTest::newRow("empty and non-empty address") << "stop_segv_no_address_rank3" << "stop_segv_address_0x10_rank0";
    QTest::newRow("signal part on one side") << "stop_segv_address_0x10_rank0" << "stop_fork_rank0";
    QTest::newRow("position on one side") << "stop_breakpoint_rank3" << "stop_fork_rank1";
}

void TestStopResponse::mergeRefused()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The byte array from toLatin1() lives until the end of the whole expression, so the pointer
    // is good for the call but must not be kept.
    StopPtr a = stop(first.toLatin1().constData());
    StopPtr b = stop(second.toLatin1().constData());
    QVERIFY(a && b);
    // Kept to show that a refusal leaves the stop untouched: merge() has to decide before it
    // changes anything, or a refused stop would end up half merged.
    const QString processes = a->processes().toString();
    const QString text = a->describe(1, "gdb", false, QString(), QString());
    QVERIFY(!a->merge(nullptr, b.data()));
    // Tried the other way round as well, since the answer must not depend on which stop arrived
    // first.
    QVERIFY(!b->merge(nullptr, a.data()));
    QCOMPARE(a->processes().toString(), processes);
    QCOMPARE(a->describe(1, "gdb", false, QString(), QString()), text);
}

void TestStopResponse::mergeWatchpointValues()
{
    StopPtr a = stop("stop_watchpoint_rank0");
    StopPtr b = stop("stop_watchpoint_rank1");
    QVERIFY(a->merge(nullptr, b.data()));
    // Each value is judged on its own: the old values differ and give way to the marker, while the
    // new value is 3 in both and stays.
    QCOMPARE(a->status()->oldValue(), QStringLiteral("<multiple values>"));
    QCOMPARE(a->status()->newValue(), QStringLiteral("3"));
    QCOMPARE(a->processes().toString(), QStringLiteral("0-1"));
}

void TestStopResponse::mergeSignalAddresses()
{
    StopPtr a = stop("stop_segv_address_0x10_rank0");
    StopPtr b = stop("stop_segv_address_0x20_rank1");
    QVERIFY(a->merge(nullptr, b.data()));
    // The differing addresses 0x10 and 0x20 are replaced by a marker text. Later merges have to
    // count this marker as a non-zero address, or the third stop below would be refused.
    QCOMPARE(a->signalResponse()->address(), QStringLiteral("<multiple addresses>"));
    // A third stop with yet another non-zero address still joins.
    StopPtr c = stop("stop_segv_address_0x10_rank0");
    // The fixture belongs to process 0, which is already in the set. Moved to process 9, the third
    // stop shows up in the result as 0-1,9.
    c->setProcess(9);
    QVERIFY(a->merge(nullptr, c.data()));
    QCOMPARE(a->processes().toString(), QStringLiteral("0-1,9"));
}

void TestStopResponse::mergeForkPids()
{
    StopPtr a = stop("stop_fork_rank0");
    StopPtr b = stop("stop_fork_rank1");
    QVERIFY(a->merge(nullptr, b.data()));
    // For a fork the pids of both stops are collected, whereas mergeSameEvent() shows them dropped
    // for a breakpoint.
    QCOMPARE(a->status()->pids(), QList<int>({100, 101}));
    QCOMPARE(a->describe(1, "gdb", false, QString(), QString()), QStringLiteral("Process forked."));
    // The fourth argument, when given, replaces the sentence for a fork.
    QCOMPARE(a->describe(1, "gdb", false, QStringLiteral("2 processes forked"), QString()),
             QStringLiteral("2 processes forked"));
}

void TestStopResponse::mergeManyProcesses()
{
    // A hundred processes at one breakpoint are held as one stop.
    const QString text = fixtureText(QStringLiteral("stop_breakpoint_rank3.xml"));
    StopPtr merged = fromText<StopResponse>(text);
    // Ranks 4 to 102 are 99 stops; with rank 3 already held that makes the 100 processes checked
    // below.
    for (int rank = 4; rank < 103; ++rank) {
        // replace() changes the string in place, so it works on a copy and the text keeps
        // nodes="3" for the next round. If the fixture's attribute were written otherwise, nothing
        // would be replaced and the set would stay at 3.
        StopPtr next = fromText<StopResponse>(QString(text).replace("nodes=\"3\"", QStringLiteral("nodes=\"%1\"").arg(rank)));
        QVERIFY(merged->merge(nullptr, next.data()));
    }
    QCOMPARE(merged->processes().toString(), QStringLiteral("3-102"));
    QCOMPARE(merged->processes().size(), 100);
}

void TestStopResponse::cancelIsSilent()
{
    StopPtr a = stop("stop_memory_error_null_pointer");
    QCOMPARE(a->processes().toString(), QStringLiteral("0-3,7"));
    // Takes processes 1 and 2 out of 0-3,7, which splits the range and leaves 0, 3 and 7.
    a->cancel(ProcessSet(QStringLiteral("1-2")));
    QCOMPARE(a->processes().toString(), QStringLiteral("0,3,7"));
}

void TestStopResponse::describe_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("text");

    // Null on purpose: stopWith() leaves out a part whose text is null, so these rows describe a
    // stop without a position or signal part.
    const QString noPosition;
    const QString noSignal;
    QTest::newRow("breakpoint in function")
        << param("state", "2") << "function=\"main\" file=\"/src/a.c\" line=\"7\" is_function=\"1\"" << noSignal
        << QString() << "<what> stopped at breakpoint in main (a.c:7).";
    QTest::newRow("segfault with description")
        << param("state", "3") + param("signal", "SIGSEGV") + param("signal description", "Segmentation fault")
        << noPosition << noSignal << QString() << "<what> stopped with signal SIGSEGV (Segmentation fault).";
    // The text "<unknown>" stands for a signal without a name and gets its own wording instead of
    // being printed as a name.
    QTest::newRow("unknown signal") << param("state", "3") + param("signal", "<unknown>") << noPosition << noSignal
                                    << QString() << "<what> stopped with an unknown signal.";
    // The reason follows in a paragraph of its own. The address 0x3 is read but has no place in
    // the sentence.
    QTest::newRow("signal with reason")
        << param("state", "3") + param("signal", "SIGBUS") << noPosition
        << param("reason", "misaligned") + param("address", "0x3") << QString()
        << "<what> stopped with signal SIGBUS.\n\nReason/Origin: misaligned";
    // The literal text "(null)" counts as no reason, so the whole Reason/Origin paragraph is left
    // out.
    QTest::newRow("reason (null) is none")
        << param("state", "3") + param("signal", "SIGBUS") << noPosition << param("reason", "(null)") << QString()
        << "<what> stopped with signal SIGBUS.";
    // For a watchpoint the extra text is the watched expression and is put in quotes. The row
    // after this one shows that both the quotes and the value lines go when nothing is given.
    QTest::newRow("watchpoint with values")
        << param("state", "5") + param("oldvalue", "1") + param("newvalue", "2") << noPosition << noSignal << "x"
        << "<what> stopped at watchpoint \"x\".\n\nOld value: 1\nNew value: 2";
    QTest::newRow("watchpoint without expression")
        << param("state", "5") << noPosition << noSignal << QString() << "<what> stopped at watchpoint.";
    // State 1 covers two endings: with a signal the process was terminated, and without one, as in
    // the next row, it exited.
    QTest::newRow("terminated by a signal")
        << param("state", "1") + param("signal", "SIGKILL") << noPosition << noSignal << QString()
        << "<what> terminated with signal SIGKILL.";
    QTest::newRow("exited") << param("state", "1") << noPosition << noSignal << QString() << "<what> exited.";
    // The position was sent, but state 8 leaves it out of the sentence.
    QTest::newRow("exited without location")
        << param("state", "8") << "function=\"main\" file=\"a.c\" line=\"3\"" << noSignal << QString()
        << "<what> exited.";
    // Here the extra text is the new program. This sentence has no "<what>" and no full stop after
    // the path.
    QTest::newRow("exec") << param("state", "7") << noPosition << noSignal << "/bin/true"
                          << "Process executed a new program: /bin/true";
    QTest::newRow("kernel launch")
        << param("state", "15") + param("cuda kernel name", "saxpy") << noPosition << noSignal << QString()
        << "<what> launched a CUDA kernel.\n\nKernel Name: saxpy";
    // The name in this sentence is the second argument of describe(), which these tests always
    // give as "gdb".
    QTest::newRow("internal error") << param("state", "13") << noPosition << noSignal << QString()
                                    << "<what> can no longer be debugged due to an internal gdb error.";
    QTest::newRow("tracepoint while stepping") << param("state", "10") << noPosition << noSignal << QString()
                                               << "<what> stopped at a tracepoint when stepping.";
    QTest::newRow("breakpoint insertion failed")
        << param("state", "16") << noPosition << noSignal << QString()
        << "One or more breakpoints could not be inserted into the target process.";
    // A state without wording of its own falls back to the plain sentence and is no error.
    QTest::newRow("other state") << param("state", "42") << noPosition << noSignal << QString() << "<what> stopped.";
    QTest::newRow("object only")
        << param("state", "4") << "function=\"??\" file=\"\" object=\"libc.so.6\"" << noSignal << QString()
        << "<what> stopped in libc.so.6.";
    // A backslash ends a directory as well, so the path is cut to "b.f90". The object is added
    // with "from" because a file and line are known.
    QTest::newRow("place without function")
        << param("state", "4") << "function=\"\" file=\"C:\\src\\b.f90\" line=\"12\" object=\"prog\"" << noSignal
        << QString() << "<what> stopped at b.f90:12 from prog.";
    // is_function decides the word before the name: 0 gives "at _start", while the breakpoint row
    // with 1 gives "in main".
    QTest::newRow("location that is no function")
        << param("state", "4") << "function=\"_start\" is_function=\"0\" file=\"\"" << noSignal << QString()
        << "<what> stopped at _start.";
}

void TestStopResponse::describe()
{
    QFETCH(QString, status);
    QFETCH(QString, position);
    QFETCH(QString, signal);
    QFETCH(QString, extra);
    StopPtr s = stopWith(status, position, signal);
    QVERIFY(s);
    // The first argument of 1 yields the placeholder "<what>" in the expected texts, and the extra
    // text goes in as the last argument.
    QTEST(s->describe(1, QStringLiteral("gdb"), false, QString(), extra), "text");
}

void TestStopResponse::describeMemoryError()
{
    StopPtr s = stop("stop_memory_error_null_pointer");
    // The third argument false keeps the note on guard pages; with true, as below, the same stop
    // is described without it.
    QCOMPARE(s->describe(1, "gdb", false, QString(), QString()),
             QStringLiteral("Memory error detected:\n\nnull pointer dereference or unaligned memory access."
                            "\n\nNote: the latter may sometimes occur spuriously if guard pages are enabled."));
    QCOMPARE(s->describe(1, "gdb", true, QString(), QString()),
             QStringLiteral("Memory error detected:\n\nnull pointer dereference or unaligned memory access."));

    // The reason "free reuse" is turned into readable words, not printed as it came. A reason of
    // "<unknown>" adds nothing, and the sentence ends after "detected".
    StopPtr freed = stopWith(param("state", "9"), QString(), param("reason", "free reuse"));
    QCOMPARE(freed->describe(1, "gdb", false, QString(), QString()),
             QStringLiteral("Memory error detected:\n\nread/write of freed memory"));
    StopPtr unknown = stopWith(param("state", "9"), QString(), param("reason", "<unknown>"));
    QCOMPARE(unknown->describe(1, "gdb", false, QString(), QString()), QStringLiteral("Memory error detected."));
}

void TestStopResponse::describeStopped()
{
    StopPtr s = stopWith(param("state", "2") + param("thread", "4"),
                         "function=\"f\" file=\"/x/y.c\" line=\"9\" is_function=\"1\"");
    // Gives the place only: neither the breakpoint nor a full stop is part of the text, unlike the
    // sentence from describe() below.
    QCOMPARE(s->describeStopped(1), QStringLiteral("<what> stopped in f (y.c:9)"));
    QCOMPARE(s->describeStopped(0), QStringLiteral("Thread 4 stopped in f (y.c:9)"));
    QCOMPARE(s->describe(0, "gdb", false, QString(), QString()),
             QStringLiteral("Thread 4 stopped at breakpoint in f (y.c:9)."));
}

void TestStopResponse::bothFormsRoundTrip_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("breakpoint") << "stop_breakpoint_rank3";
    QTest::newRow("signal") << "stop_segv_address_0x10_rank0";
    QTest::newRow("memory error") << "stop_memory_error_null_pointer";
    QTest::newRow("watchpoint") << "stop_watchpoint_rank1";
}

void TestStopResponse::bothFormsRoundTrip()
{
    QFETCH(QString, fixture);
    StopPtr s = stop(fixture.toLatin1().constData());
    QVERIFY(s);
    const QString text = s->toString();

    bool ok = false;
    auto fromDocument = parsed<StopResponse>(text, &ok);
    QVERIFY(ok);
    QVERIFY(!fromDocument->isEmpty());
    // The text form has to be readable by both readers with the same result, so a change to what
    // toString() writes has to suit the two of them.
    compareStops(*fromDocument, *s);

    // The factory reads the document form element by element as well.
    StopPtr again = fromText<StopResponse>(text);
    QVERIFY(again);
    compareStops(*again, *s);
}

void TestStopResponse::newStopDocument()
{
    StopResponse s;
    const QString text = s.toString();
    QDomDocument document;
    QVERIFY(document.setContent(text));
    QStringList names;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.attribute("name") + QLatin1Char('/') + e.attribute("type") + QLatin1Char('=') + e.text();
    // The list of deleted watches and the two flags are written even when empty or unset, while
    // the missing position, status and signal leave no element behind.
    QCOMPARE(names, QStringList({"deleted_watches/int list=", "symbols changed/bool=no", "cuda context event/bool=no"}));
    // What a new stop writes cannot be read back as valid, because the reader needs a status; the
    // warning about it is expected.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    auto back = parsed<StopResponse>(text);
    QVERIFY(back->isEmpty()); // no status
}

void TestStopResponse::deletedWatchesByIndex()
{
    const QString text = QStringLiteral(
        "<response name=\"stop\"><parameter name=\"status\" type=\"status\"><response name=\"status\">"
        "<parameter name=\"state\" type=\"int\">4</parameter></response></parameter>"
        "<parameter name=\"deleted_watches\" type=\"int list\"><item index=\"2\">30</item><item index=\"0\">10</item>"
        "<item index=\"1\">20</item><item index=\"0\">11</item></parameter></response>");
    auto s = parsed<StopResponse>(text);
    QVERIFY(!s->isEmpty());
    // The index attribute gives the place in the list, not the order in the document: 30 goes to
    // 2, 10 to 0, 20 to 1, and then 11 replaces 10 at 0.
    QCOMPARE(s->deletedWatches(), QList<int>({11, 20, 30}));
}

void TestStopResponse::documentFailures_data()
{
    QTest::addColumn<QString>("body");
    const QString status = "<parameter name=\"status\" type=\"status\"><response name=\"status\">"
                           "<parameter name=\"state\" type=\"int\">2</parameter></response></parameter>";
    // An element without items is a valid empty list. The rows that add it fail through their
    // status alone.
    const QString watches = "<parameter name=\"deleted_watches\" type=\"int list\"/>";
    // The status is good here. It is the missing element that fails the stop, so an empty list has
    // to be written out, as newStopDocument() shows.
    QTest::newRow("no deleted watches") << status;
    QTest::newRow("status without state")
        << "<parameter name=\"status\" type=\"status\"><response name=\"status\"/></parameter>" + watches;
    QTest::newRow("item index not a number")
        << status + "<parameter name=\"deleted_watches\" type=\"int list\"><item index=\"a\">1</item></parameter>";
    QTest::newRow("item id not a number")
        << status + "<parameter name=\"deleted_watches\" type=\"int list\"><item index=\"0\">b</item></parameter>";
    QTest::newRow("status of the wrong type") << "<parameter name=\"status\" type=\"QString\">2</parameter>" + watches;
}

void TestStopResponse::documentFailures()
{
    QFETCH(QString, body);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    // One ignoreMessage() takes up one message. This row gives two warnings, one from the nested
    // status without a state and one from the stop around it, so a second has to be announced.
    if (QString(QTest::currentDataTag()) == QLatin1String("status without state"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    auto s = parsed<StopResponse>("<response name=\"stop\">" + body + "</response>");
    QVERIFY(s->isEmpty());
    // A list that fails halfway must leave nothing behind, so a refused stop cannot report watches
    // as deleted.
    QVERIFY(s->deletedWatches().isEmpty());
}

CORVETH_TEST_GUILESS_MAIN(TestStopResponse)
#include "tst_stopresponse.moc"
