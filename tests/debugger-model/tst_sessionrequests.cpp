// Requests that act on the whole job: signal dispositions, pausing
// everything, the hidden masters, the thread filter and the focus.

#include "modelsession.h"

#include "debugger/model/modelhooks.h"
#include "protocol/replies/responsefactory.h"
#include "testmain.h"

#include <QtTest>

namespace {

// Runs the system model against a scripted far side and checks which commands reach it. Each test
// builds its own ModelSession, calls a request on session.system, then reads the recorded traffic
// back through describeLast, sentNames or far->sent. The focus test sends nothing and compares
// process sets instead; for it the hooks object below installs itself on construction and answers
// with a focus mode the test can switch midway.
class FocusHooks : public ModelHooks
{
public:
    FocusHooks() { install(this); }
    int focusMode() const override { return focus; }
    int focus = 0;
};

} // namespace

class TestSessionRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void signalDispositionsAreSentWithTheirDefaults()
    {
        ModelSession session;
        const QMap<QString, QString> both{{QStringLiteral("SIGUSR1"), QStringLiteral("pass")},
                                          {QStringLiteral("SIGUSR2"), QStringLiteral("stop")}};
        session.system->sendSignalDispositions(both);
        QCOMPARE(session.describeLast(),
                 QStringLiteral("set signal dispositions debugger * -: dispositions=SIGUSR1 pass,SIGUSR2 stop"));
        // The map now leaves SIGUSR2 out. It must still be sent, as "default", so that the earlier
        // "stop" does not stay in force.
        session.system->sendSignalDispositions(
            QMap<QString, QString>{{QStringLiteral("SIGUSR1"), QStringLiteral("ignore")}});
        QCOMPARE(session.describeLast(), QStringLiteral("set signal dispositions debugger * -: "
                                                        "dispositions=SIGUSR1 ignore,SIGUSR2 default"));
        QCOMPARE(session.lastSent().uid, -1);
    }

    void pausingAndTheHiddenMasters()
    {
        ModelSession session(1);
        session.system->pauseAll();
        QCOMPARE(session.describeLast(), QStringLiteral("pause debugger * -: "));

        VMaster driven(QStringLiteral("0.8"));
        driven.setHidden(true);
        VMaster starter(QStringLiteral("0.9"));
        starter.setHidden(true);
        // Both masters are hidden, but this one also has disposition 1, which keeps it out of the
        // play request. The count rises by exactly one and the command goes to 0.8 alone.
        starter.setDisposition(1);
        const int before = session.far->sent.size();
        session.system->playHiddenMasters();
        QCOMPARE(session.far->sent.size(), before + 1);
        QCOMPARE(session.describeLast(), QStringLiteral("play debugger @0.8 yes: "));
        session.system->pauseHiddenMasters();
        QCOMPARE(session.describeLast(), QStringLiteral("pause debugger @0.8 -: "));
    }

    void aNewThreadFilter()
    {
        ModelSession session(2, true);
        // Filter 0 on a fresh session is no change, so nothing may be sent.
        session.system->setThreadFilter(0);
        QVERIFY(session.far->sent.isEmpty());

        QString text = ScriptedLSystem2Impl::fixtureText(QStringLiteral("threads-two.xml"));
        // The fixture is a template: its uid and node placeholders must be filled in before the
        // text is parsed.
        text.replace(QLatin1String("{uid}"), QLatin1String("-1")).replace(QLatin1String("{nodes}"), QLatin1String("0"));
        // The shared pointer keeps the reply alive while its raw pointer is handed to the process.
        const QExplicitlySharedDataPointer<ThreadsResponse> threads(
            static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
        vprocessAt(0)->setThreadsResponse(threads.data());
        // Order matters here: the hidden flag goes out first, to both processes, and then the
        // threads are asked for again.
        session.system->setThreadFilter(1);
        QCOMPARE(session.sentNames(), (QStringList{QStringLiteral("threads hidden"), QStringLiteral("get threads")}));
        QCOMPARE(ModelSession::describe(session.far->sent.first().text),
                 QStringLiteral("threads hidden debugger 0-1 -: hidden=1"));
        QCOMPARE(session.system->threadFilter(), 1);
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    void theFocusedProcesses()
    {
        ModelSession session(4, true);
        FocusHooks hooks;
        VProcessGroup::allGroup()->setCurrentProcessByIndex(2);
        auto *group = new VProcessGroup(QStringLiteral("pair"), QColor());
        group->addProcesses(ProcessSet(QStringLiteral("0-1")));
        VProcessGroup::setCurrent(group);
        QCOMPARE(session.system->focusProcesses(), ProcessSet(QStringLiteral("0-1")));
        hooks.focus = 1;
        // Mode 1 narrows the focus from the whole current group to one process. Index 3 is outside
        // the 0-1 added to the group, so the result follows the index that was set, not the
        // membership.
        group->setCurrentProcessByIndex(3);
        QCOMPARE(session.system->focusProcesses(), ProcessSet(3));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestSessionRequests)
#include "tst_sessionrequests.moc"
