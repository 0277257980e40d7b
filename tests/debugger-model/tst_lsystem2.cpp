// The launch side's system proxy over the front end's local portal and a
// scripted far object: call kinds, the kept answers, the relay of the far
// signals and the system model's defaults for missing answers.

#include "modelsession.h"

#include "config/launchcontext.h"
#include "debugger/model/lsystem2.h"
#include "portal/portal.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

// Opens releaseFarObject() to the tests, so that a proxy can lose its far object while it is still
// in use. The constructors are taken over unchanged.
class UnboundLSystem2 : public LSystem2
{
public:
    using LSystem2::LSystem2;
    void unbind() { releaseFarObject(); }
};

// Questions put to the system model or to its launchSystem() proxy end at session.far, which notes
// the name of a call in `calls` and replies from `answers`. Counting names in `calls` therefore
// tells a kept answer from one that was asked for again.
class TestLSystem2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void constructionBindsTheLaunchContextAndChoosesTheDebugger()
    {
        ModelSession session;
        QVERIFY(session.far);
        // Only the first three calls are compared, in their order; what the session asks
        // afterwards is left open.
        QCOMPARE(session.far->calls.mid(0, 3),
                 (QStringList{QStringLiteral("init"), QStringLiteral("initLaunchHandler"),
                              QStringLiteral("setDebuggerName")}));
        QCOMPARE(session.far->launchContextId, session.system->launchContext()->objectId());
        QCOMPARE(session.far->debuggerName, QStringLiteral("gdb"));
    }

    void keptAnswersAreAskedOnce()
    {
        ModelSession session;
        LSystem2 *proxy = session.system->launchSystem();
        session.far->answers.insert(QStringLiteral("isImmediateLaunch"), true);
        QCOMPARE(proxy->isImmediateLaunch(), Maybe<bool>(true));
        // The script now says false, but the proxy must go on saying true: it kept the first
        // answer, and the far side was asked once.
        session.far->answers.insert(QStringLiteral("isImmediateLaunch"), false);
        QCOMPARE(proxy->isImmediateLaunch(), Maybe<bool>(true));
        QCOMPARE(session.far->calls.count(QStringLiteral("isImmediateLaunch")), 1);

        // Detection forgets the library's name: the next question goes out.
        session.far->answers.insert(QStringLiteral("getUdaPluginLibrary"), QStringLiteral("libuda.so"));
        QCOMPARE(proxy->getUdaPluginLibrary().value(), QStringLiteral("libuda.so"));
        QCOMPARE(proxy->getUdaPluginLibrary().value(), QStringLiteral("libuda.so"));
        // Without this call the question after it would be answered from the kept name. With it
        // the far side is asked twice in total: once for the first two questions, once for the
        // last.
        QVERIFY(proxy->detectUdaPluginLibrary(QStringLiteral("/bin/prog")));
        QCOMPARE(proxy->getUdaPluginLibrary().value(), QStringLiteral("libuda.so"));
        QCOMPARE(session.far->calls.count(QStringLiteral("getUdaPluginLibrary")), 2);
    }

    void udaFallbackWithoutTargetAsksNobody()
    {
        ModelSession session;
        // With no target set, the argument itself comes back as the answer: true gives true, false
        // gives false, and no call goes out.
        QVERIFY(session.system->hasUdaPluginLibrary(true));
        QVERIFY(!session.system->hasUdaPluginLibrary(false));
        QCOMPARE(session.far->calls.count(QStringLiteral("getUdaPluginLibrary")), 0);
        // From here on there is a program to ask about, so the far side's missing answer outweighs
        // the fallback of true.
        session.system->setTarget(QStringLiteral("/bin/prog"));
        QVERIFY(!session.system->hasUdaPluginLibrary(true)); // the far side names no library
        QCOMPARE(session.system->targetName(), QStringLiteral("/bin/prog"));
    }

    void unboundProxyAnswersNothing()
    {
        ModelSession session;
        // A second proxy beside the session's own gets a far object of its own. session.far is
        // pointed at that newest one, or the answer below would be scripted into the wrong object.
        UnboundLSystem2 proxy(Portal::instance());
        session.far = ScriptedLSystem2Impl::last();
        session.far->answers.insert(QStringLiteral("getUdaPluginLibrary"), QStringLiteral("libuda.so"));
        // A valid answer is fetched and kept first, so that there is something to forget after
        // unbind().
        QVERIFY(proxy.getUdaPluginLibrary().isValid());
        proxy.unbind();
        // Without a far object a command reports false and a question gives an invalid Maybe;
        // neither blocks nor crashes.
        QVERIFY(!proxy.launch(LaunchParams(), QStringList()));
        QVERIFY(!proxy.getUserPort().isValid());
        // The forgotten answer stays forgotten although no call was made.
        QVERIFY(!proxy.detectUdaPluginLibrary(QStringLiteral("/bin/prog")));
        QVERIFY(!proxy.getUdaPluginLibrary().isValid());
    }

    void missingAnswersGiveTheDefaults()
    {
        ModelSession session;
        // One scripted answer shows that a default does not displace an answer that did arrive.
        session.far->answers.insert(QStringLiteral("getHostName"), QStringLiteral("node1"));
        QCOMPARE(session.system->hostName(), QStringLiteral("node1"));
        // Slots the far object lacks fail like an unreachable object, and
        // warn as calls by name that find nothing.
        for (const char *missing : {"getTargetArchitecture()", "getDebuggerName()", "hasMpiRunProcess()"})
            TestSupport::expectConnectionWarning(
                QByteArray("QMetaObject::invokeMethod: No such method ScriptedLSystem2Impl::").append(missing).constData());
        QCOMPARE(session.system->targetArchitecture(), SystemInfo::NoArchitecture);
        QCOMPARE(session.system->userConnectionDetails(), QString());
        // The proxy hands the missing answer on as invalid. Turning it into a usable value, such
        // as NoArchitecture or false, is left to the system model above it.
        QVERIFY(!session.system->launchSystem()->getDebuggerName().isValid());
        QVERIFY(!session.system->hasMpiRunProcess());
    }

    void farSignalsAreRelayed()
    {
        ModelSession session;
        QSignalSpy idle(session.system.get(), &VSystem2::updateIdleStatus);
        // The reply deliberately has no `nodes`. The expected warning must be announced before the
        // text is played, because QTest only matches messages that come later.
        QTest::ignoreMessage(QtWarningMsg, "VSystem2: response 'status' missing 'nodes' attribute.");
        session.far->playText(QStringLiteral("<response name=\"status\"><parameter name=\"state\" "
                                             "type=\"int\">1</parameter></response>"));
        ModelSession::settle();
        // The text went from the far object through the proxy to the system model, whose
        // updateIdleStatus shows that it arrived, even though the reply was incomplete.
        QCOMPARE(idle.count(), 1);

        // A signature no proxy signal has is dropped.
        session.system->launchSystem()->dispatchSignal(QStringLiteral("receiveMessage(QString,int)"),
                                                       QVariantList{QStringLiteral("<x/>"), 1});
        // Still the one from before: the dropped signal did not reach the system model.
        QCOMPARE(idle.count(), 1);

        // This signal is answered with a call in the other direction, so the evidence is in the
        // far object's call list.
        session.far->emitQuotaNeedsReplenishing();
        QCOMPARE(session.far->calls.count(QStringLiteral("replenishQuota")), 1);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestLSystem2)
#include "tst_lsystem2.moc"
