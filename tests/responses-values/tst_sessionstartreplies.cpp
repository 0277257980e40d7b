// The two replies that open a session: "init started" read element by
// element, "init succeeded" in the document form, each merged across
// masters and written back.

#include "common/sourcelanguage.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/initstartedresponse.h"
#include "protocol/replies/initsucceededresponse.h"
#include "testmain.h"
#include "valuesfixtures.h"

#include <QTest>

using namespace ValuesFixtures;

// Exercises the reading, merging, refusing and writing of the two opening replies. Fixture files
// or inline text become reply objects whose accessors are compared with literal values, and
// roundTrip() passes a reply through its text form to show what survives. The merge tests change
// the left-hand reply in place and then check it for the combined state or, after a refusal, for
// its old one. The slots share no state. Qt Test runs a slot that has a matching _data slot once
// per row, so the two names have to change together.
class TestSessionStartReplies : public QObject
{
    Q_OBJECT

private slots:
    void initStarted();
    void initStartedMerge();
    void initSucceededRead();
    void initSucceededRoundTrip();
    void initSucceededMerge();
    void initSucceededMergeRefused_data();
    void initSucceededMergeRefused();
    void initSucceededRejected_data();
    void initSucceededRejected();
    void features();
    void exceptionEndsReading();
    void temporaryPaths_data();
    void temporaryPaths();
};

void TestSessionStartReplies::initStarted()
{
    const auto started = fromFixture<InitStartedResponse>("init_started_rank0.xml");
    QVERIFY(started);
    QCOMPARE(started->targetPid(), 4711);
    QCOMPARE(started->backendVersion(), QStringLiteral("9.1-p1"));
    QCOMPARE(started->count(), 2);
    QVERIFY(!started->isEmpty());

    // Without attributes: no pid and an empty version, which the version
    // check takes as a mismatch.
    const auto bare = ReplyFixtures::fromText<InitStartedResponse>(QStringLiteral("<response name=\"init started\"/>"));
    // A failed QVERIFY returns from the slot, so the dereferences below run only when a reply was
    // made.
    QVERIFY(bare);
    QCOMPARE(bare->targetPid(), 0);
    QCOMPARE(bare->backendVersion(), QString(QLatin1String("")));
    // With no attributes the count falls back to 1, not to 0 as the pid does, so such a reply
    // still counts as one process.
    QCOMPARE(bare->count(), 1);

    // Written with pid 0, only the version goes out.
    const QString text = bare->toString();
    QVERIFY(!text.contains(QLatin1String("targetpid")));
    QVERIFY(text.contains(QLatin1String("backend_version=\"\"")));
    const auto again = roundTrip(*started);
    QVERIFY(again);
    QCOMPARE(again->targetPid(), 4711);
    QCOMPARE(again->backendVersion(), QStringLiteral("9.1-p1"));
}

void TestSessionStartReplies::initStartedMerge()
{
    const auto one = fromFixture<InitStartedResponse>("init_started_rank0.xml");
    const auto two = fromFixture<InitStartedResponse>("init_started_rank1.xml");
    QVERIFY(one && two);
    QVERIFY(one->merge(nullptr, two.data()));
    // After the merge the reply stands for several processes, so the single pid and the path are
    // given up, while the counts add: 2 + 2 = 4.
    QCOMPARE(one->targetPid(), 0);
    QVERIFY(one->path().isEmpty());
    QCOMPARE(one->count(), 4);

    // The same rank 1 reply is loaded twice, and only the version differs, 9.1-p1 against 9.2-p1,
    // so the refusal can come from nothing else.
    auto other = fromFixture<InitStartedResponse>("init_started_rank1.xml");
    auto newer = ReplyFixtures::fromText<InitStartedResponse>(
        text("init_started_rank1.xml").replace(QLatin1String("9.1-p1"), QLatin1String("9.2-p1")));
    QVERIFY(!other->merge(nullptr, newer.data()));
    // A refused merge leaves the reply as it was: pid and path are still there, though a
    // successful merge would have cleared both.
    QCOMPARE(other->targetPid(), 4712);
    QCOMPARE(other->path(), QStringLiteral("1"));
}

void TestSessionStartReplies::initSucceededRead()
{
    const auto reply = fromFixture<InitSucceededResponse>("init_succeeded_node0.xml");
    QVERIFY(reply);
    QVERIFY(!reply->isEmpty());
    QCOMPARE(reply->processCount(), 2);
    const InitProcessEntry first = reply->processEntries().at(0);
    QCOMPARE(first.path, QStringLiteral("0"));
    QCOMPARE(first.names, QStringList({ QStringLiteral("node0"), QStringLiteral("node0.cluster") }));
    QCOMPARE(first.pid, 4711);
    QCOMPARE(first.extra, QStringLiteral("LWP 4711"));
    // The second process carries no extra text. isNull() is asked because comparing QStrings
    // treats a null and an empty one as equal, so QCOMPARE could not tell them apart.
    QVERIFY(reply->processEntries().at(1).extra.isNull());

    QCOMPARE(reply->procTableCount(), 2);
    QCOMPARE(reply->procTable().at(1).pid(), 4713);
    QCOMPARE(reply->procTable().at(1).index(), 1);
    QCOMPARE(reply->procTable().at(1).host(), QStringLiteral("node0"));
    QCOMPARE(reply->procTable().at(1).name(), QStringLiteral("a.out"));

    QVERIFY(reply->isMpiStarter());
    QVERIFY(!reply->debugInfo());
    QCOMPARE(reply->queueDllName(), QStringLiteral("libqueue.so"));
    QCOMPARE(reply->os(), QStringLiteral("Linux"));
    QCOMPARE(reply->debuggerVersion(), QStringLiteral("13.2"));
    // The "cuda version" of the wrong type is passed over.
    QCOMPARE(reply->cudaVersion(), 12);
    QCOMPARE(reply->subarchitecture(), QStringLiteral("avx512"));
    QCOMPARE(reply->openmpThreads(), 8);
    // The expected number is looked up by name, so the test does not depend on the numeric value
    // of the language constant.
    QCOMPARE(reply->language(), int(languageFromName(QStringLiteral("fortran"))));
    // Compared as a set, since the order of the features in the text carries no meaning once they
    // are read.
    QCOMPARE(reply->debuggerFeatures(),
             QSet<QString>({ QStringLiteral("watches"), QStringLiteral("scheduler locking") }));
}

void TestSessionStartReplies::initSucceededRoundTrip()
{
    const auto reply = fromFixture<InitSucceededResponse>("init_succeeded_node0.xml");
    QVERIFY(reply);
    // A QSet has no fixed order, so the text can only be compared because the writer sorts the
    // features first.
    const QString written = reply->toString();
    // Features in ascending order.
    QVERIFY(written.contains(QLatin1String(">scheduler locking,watches<")));
    const auto again = roundTrip(*reply);
    QVERIFY(again);
    QCOMPARE(again->processCount(), 2);
    QCOMPARE(again->processEntries().at(0).extra, QStringLiteral("LWP 4711"));
    // A missing extra has to come back as null and not as an empty text, or the two processes
    // could no longer be told apart by it.
    QVERIFY(again->processEntries().at(1).extra.isNull());
    QCOMPARE(again->procTableCount(), 2);
    QCOMPARE(again->procTable().at(0).executable(), QStringLiteral("/tmp/job-17/a.out"));
    QCOMPARE(again->debuggerFeatures(), reply->debuggerFeatures());
    QCOMPARE(again->language(), reply->language());
    QCOMPARE(again->openmpThreads(), 8);
    QCOMPARE(again->subarchitecture(), QStringLiteral("avx512"));
    QCOMPARE(again->queueDllName(), QStringLiteral("libqueue.so"));
    QCOMPARE(again->isMpiStarter(), true);

    // A reply built by the launch side: no language, threads or table are
    // written, and a process without names goes out with empty names.
    InitSucceededResponse built;
    // The names are a list holding one empty string, not an empty list. That is the form an empty
    // names attribute is read back as, so the comparison after the round trip holds.
    built.addProcess(QStringLiteral("0"), QStringList(QString(QLatin1String(""))), 9, 0, QString(), QStringLiteral("/bin/x"));
    const QString plain = built.toString();
    QVERIFY(!plain.contains(QLatin1String("\"language\"")));
    QVERIFY(!plain.contains(QLatin1String("number of openmp threads")));
    QVERIFY(!plain.contains(QLatin1String("proctable")));
    QVERIFY(plain.contains(QLatin1String("names=\"\"")));
    const auto read = roundTrip(built);
    QVERIFY(read);
    QCOMPARE(read->processEntries().at(0).names, QStringList(QString(QLatin1String(""))));

    // The entry is given only an executable path. Its name is taken from the last part,
    // "/opt/app/bin/solver" giving "solver", and the parent pid stays 0.
    built.addProcTableEntry(3, QStringLiteral("n1"), 77, QStringLiteral("/opt/app/bin/solver"));
    QCOMPARE(built.procTable().at(0).name(), QStringLiteral("solver"));
    QCOMPARE(built.procTable().at(0).parentPid(), 0);
}

void TestSessionStartReplies::initSucceededMerge()
{
    const auto one = fromFixture<InitSucceededResponse>("init_succeeded_node0.xml");
    const auto two = fromFixture<InitSucceededResponse>("init_succeeded_node1.xml");
    QVERIFY(one && two);
    // The exception has to be present before the merge for the later check to prove that it was
    // carried over.
    QCOMPARE(two->exceptions().size(), 1);
    // Executables in two temporary places merge and leave none.
    QVERIFY(one->merge(nullptr, two.data()));
    QVERIFY(one->executable().isEmpty());
    // The first reply alone reads as having no debug info (see initSucceededRead()), so the flag
    // comes in through the merge.
    QVERIFY(one->debugInfo());
    // Process entries are appended, 2 + 1 = 3, so the second reply's process of rank 2 sits at
    // index 2, behind the first reply's own.
    QCOMPARE(one->processCount(), 3);
    QCOMPARE(one->processEntries().at(2).rank, 2);
    QCOMPARE(one->processEntries().at(2).names, QStringList(QString(QLatin1String(""))));
    QCOMPARE(one->cudaVersion(), 12);
    // This reply had 8 threads before the merge; initSucceededMergeRefused() relies on that
    // difference to notice a partial merge.
    QCOMPARE(one->openmpThreads(), 16);
    QCOMPARE(one->exceptions().size(), 1);
    QCOMPARE(one->exceptions().at(0)->codePath(), QStringLiteral("5016"));
    // The rest stays this reply's.
    QCOMPARE(one->queueDllName(), QStringLiteral("libqueue.so"));
    QCOMPARE(one->procTableCount(), 2);

    // An equal exception of a second reply is absorbed by the first.
    const auto same = fromFixture<InitSucceededResponse>("init_succeeded_node1.xml");
    const auto again = fromFixture<InitSucceededResponse>("init_succeeded_node1.xml");
    QVERIFY(same->merge(nullptr, again.data()));
    QCOMPARE(same->exceptions().size(), 1);
    // Equal executables are kept even in a temporary place; only differing ones are dropped, as in
    // the merge above.
    QCOMPARE(same->executable(), QStringLiteral("/var/tmp/job-17/a.out"));
    // Unlike equal exceptions, equal process entries are not folded together: 1 + 1 = 2.
    QCOMPARE(same->processCount(), 2);
}

void TestSessionStartReplies::initSucceededMergeRefused_data()
{
    // A replacement in the second reply's text; an executable of the first.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("executable");
    // The second reply keeps its executable under /var/tmp. As /home/u/a.out is not a temporary
    // path, the two are taken as different programs and not as two copies of one.
    QTest::newRow("executable outside temporary places")
        << QString() << QString() << QStringLiteral("/home/u/a.out");
    // The angle brackets tie the replacement to the whole text of an element, so the same letters
    // inside a longer word or an attribute stay untouched.
    QTest::newRow("architecture") << QStringLiteral(">x86_64<") << QStringLiteral(">aarch64<") << QString();
    QTest::newRow("language") << QStringLiteral(">fortran<") << QStringLiteral(">c<") << QString();
    // Puts an extra parameter in front of the executable, so that the manual launch setting is
    // true in the second reply alone.
    QTest::newRow("manual launch")
        << QStringLiteral("<parameter name=\"executable\"")
        << QStringLiteral("<parameter name=\"manual launch\" type=\"bool\">yes</parameter><parameter name=\"executable\"")
        << QString();
}

void TestSessionStartReplies::initSucceededMergeRefused()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, executable);
    const auto one = fromFixture<InitSucceededResponse>("init_succeeded_node0.xml");
    QString otherText = text("init_succeeded_node1.xml");
    // An empty column means that the step is left out; each row changes either the second reply's
    // text or the first reply's executable, not both.
    if (!from.isEmpty())
        otherText.replace(from, to);
    if (!executable.isEmpty())
        one->setExecutable(executable);
    const auto two = ReplyFixtures::fromText<InitSucceededResponse>(otherText);
    QVERIFY(one && two);
    QVERIFY(!one->merge(nullptr, two.data()));
    // These three values are the ones a successful merge changes, to 3, 16 and true. Finding them
    // unchanged shows that the refusal is decided before anything is taken over.
    QCOMPARE(one->processCount(), 2);
    QCOMPARE(one->openmpThreads(), 8);
    QVERIFY(!one->debugInfo());
}

void TestSessionStartReplies::initSucceededRejected_data()
{
    QTest::addColumn<QString>("body");
    // A parameter by itself is not enough: with neither a process nor an exception the reply
    // counts as empty.
    QTest::newRow("no process") << QStringLiteral("<parameter name=\"os\" type=\"QString\">Linux</parameter>");
    // The process in front of the table is valid, so this row shows that one bad table entry
    // discards what was already read.
    QTest::newRow("table index not a number")
        << QStringLiteral("<process path=\"0\" pid=\"1\" rank=\"0\"/><parameter name=\"proctable\" type=\"pair list\">"
                          "<item index=\"x\" host=\"h\" pid=\"1\" executable=\"e\" name=\"n\"/></parameter>");
    QTest::newRow("table pid not a number")
        << QStringLiteral("<process path=\"0\" pid=\"1\" rank=\"0\"/><parameter name=\"proctable\" type=\"pair list\">"
                          "<item index=\"0\" host=\"h\" pid=\"\" executable=\"e\" name=\"n\"/></parameter>");
    // This exception has a trace but no messages, unlike the one in exceptionEndsReading(), which
    // is accepted.
    QTest::newRow("unreadable exception")
        << QStringLiteral("<response name=\"exception\"><parameter name=\"trace\" type=\"QString\">1</parameter></response>");
}

void TestSessionStartReplies::initSucceededRejected()
{
    QFETCH(QString, body);
    const auto reply = ReplyFixtures::fromText<InitSucceededResponse>(
        QStringLiteral("<response name=\"init succeeded\">%1</response>").arg(body));
    // Rejection does not mean a null pointer: the object is made, and callers have to ask
    // isEmpty().
    QVERIFY(reply);
    QVERIFY(reply->isEmpty());
}

void TestSessionStartReplies::features()
{
    // No parameter: no features, which counts as every feature.
    const auto none = ReplyFixtures::fromText<InitSucceededResponse>(
        QStringLiteral("<response name=\"init succeeded\"><process path=\"0\" pid=\"1\" rank=\"0\"/>"
                       "<parameter name=\"debug info\" type=\"bool\">Yes</parameter></response>"));
    QVERIFY(none);
    QVERIFY(!none->hasDebuggerFeatures());
    // The text of a bool is matched by case: "Yes" reads as false, whereas the lower-case "yes" of
    // the manual launch row counts as true.
    QVERIFY(!none->debugInfo());
    // An empty text: one empty feature, which counts as none, written back
    // as an empty text.
    const auto empty = ReplyFixtures::fromText<InitSucceededResponse>(
        QStringLiteral("<response name=\"init succeeded\"><process path=\"0\" pid=\"1\" rank=\"0\"/>"
                       "<parameter name=\"debugger features\" type=\"QString\"></parameter></response>"));
    QVERIFY(empty);
    QCOMPARE(empty->debuggerFeatures(), QSet<QString>({ QString(QLatin1String("")) }));
    // True although the only feature is empty. The call tells a parameter that was sent from one
    // that was absent, so an empty text must not be read as an empty set.
    QVERIFY(empty->hasDebuggerFeatures());
    const auto again = roundTrip(*empty);
    QCOMPARE(again->debuggerFeatures(), QSet<QString>({ QString(QLatin1String("")) }));
    QCOMPARE(joinDebuggerFeatures({ QStringLiteral("b"), QStringLiteral("a") }), QStringLiteral("a,b"));
}

void TestSessionStartReplies::exceptionEndsReading()
{
    const auto reply = ReplyFixtures::fromText<InitSucceededResponse>(
        QStringLiteral("<response name=\"init succeeded\">"
                       "<response name=\"exception\"><parameter name=\"messages\" type=\"QStringList\">"
                       "<item index=\"0\" type=\"QString\">no</item></parameter>"
                       "<parameter name=\"trace\" type=\"QString\">5016</parameter></response>"
                       "<process path=\"0\" pid=\"1\" rank=\"0\"/></response>"));
    QVERIFY(reply);
    // The exception alone keeps the reply from being empty, although the valid process element
    // behind it is no longer read.
    QVERIFY(!reply->isEmpty());
    QCOMPARE(reply->exceptions().size(), 1);
    QCOMPARE(reply->processCount(), 0);
}

void TestSessionStartReplies::temporaryPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("temporary");
    QTest::newRow("tmp") << QStringLiteral("/tmp/a") << true;
    QTest::newRow("var tmp") << QStringLiteral("/var/tmp/a") << true;
    // The spool and alps directories count in either order and below any parent, whereas tmp
    // counts only at the start of the path, as the "home" row shows.
    QTest::newRow("spool alps") << QStringLiteral("/x/spool/alps/7/a") << true;
    QTest::newRow("alps spool") << QStringLiteral("/x/alps/spool/7/a") << true;
    // The slash after tmp is part of the match, so a directory whose name merely begins with those
    // letters is not temporary.
    QTest::newRow("tmp without slash") << QStringLiteral("/tmpfoo/a") << false;
    QTest::newRow("case") << QStringLiteral("/TMP/a") << false;
    QTest::newRow("home") << QStringLiteral("/home/tmp/a") << false;
}

void TestSessionStartReplies::temporaryPaths()
{
    QFETCH(QString, path);
    QFETCH(bool, temporary);
    QCOMPARE(isTemporaryPath(path), temporary);
}

// The moc file is included below because the Q_OBJECT class is defined in a source file; without
// it the class's meta-object code would be missing at link time.
CORVETH_TEST_GUILESS_MAIN(TestSessionStartReplies)
#include "tst_sessionstartreplies.moc"
