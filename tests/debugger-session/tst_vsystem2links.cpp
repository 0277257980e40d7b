// The debugger's window in a session over the scripted launch side: what
// the launch side and the exception handler tell the system model reaches
// the window and the processes.

#include "../gui-main/shellfixture.h"
#include "../gui-main/shellsession.h"
#include "modelsession.h"
#include "modalanswers.h"
#include "offlinetesting.h"
#include "testmain.h"
#include "testsupport.h"

#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/control/signaldispositiondialog.h"
#include "debugger/gui/control/signaldispositionmodel.h"
#include "debugger/gui/kyroutputview.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/logbook.h"
#include "protocol/replies/exception.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace TestSupport;

class TestVSystem2Links : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_config = ShellFixture::prepareScriptedSession(m_home->path());
    }
    void init()
    {
        m_gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
        QVERIFY(m_gui);
        QVERIFY(ShellFixture::goLive(m_gui, {{QStringLiteral("get signal list"), QStringLiteral("signals-target.xml")}}));
    }
    void cleanup()
    {
        QVERIFY(ShellFixture::closeWindow(m_gui));
        ModelSession::settle();
    }

    void launcherOutputReachesTheInputOutputView();
    void programOutputReachesTheLogbookUnlessSwitchedOff_data();
    void programOutputReachesTheLogbookUnlessSwitchedOff();
    void criticalErrorEndsItsProcesses();
    void signalHandlingShowsTheTargetsSignals();

private:

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    KyrMainGUI *m_gui = nullptr;
};

// The launch side relays the output of the programs around the job; it
// shows in the Input/Output view and is kept in the session log. (One
// session for all the sources: each session's start and end takes most of
// a second.)
void TestVSystem2Links::launcherOutputReachesTheInputOutputView()
{
    ScriptedLaunchContextImpl *context = ScriptedLaunchContextImpl::last();
    ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    QVERIFY(context && far);
    auto *view = qobject_cast<KyrOutputView *>(m_gui->programOutputView());
    QVERIFY(view);
    const struct
    {
        const char *source;
        const char *channel;
    } relayed[] = {{"mpirun", "output"}, {"mpirun", "error"}, {"queue", "output"}, {"target", "error"}};
    QSignalSpy received(m_gui->system(), &VSystem2::outputReceived);
    for (const auto &output : relayed) {
        const QString source = QString::fromLatin1(output.source);
        const QString channel = QString::fromLatin1(output.channel);
        const QString text = QStringLiteral("relayed by %1 on %2").arg(source, channel);
        context->emitOutput(source, channel, (text + QLatin1Char('\n')).toLocal8Bit(), text + QLatin1Char('\n'));
        QVERIFY2(waitUntil([view, &text] { return view->outputText().contains(text); }, 10000), qPrintable(text));
        const auto logged = [far, &text, &source, &channel] {
            for (const auto &entry : far->log)
                if (entry.first.isEmpty() && entry.second.contains(text)
                    && entry.second.contains(QStringLiteral("source=\"%1\"").arg(source))
                    && entry.second.contains(QStringLiteral("channel=\"%1\"").arg(channel)))
                    return true;
            return false;
        };
        QVERIFY2(waitUntil(logged, 10000), qPrintable(text));
    }
    QCOMPARE(received.size(), 4);
}

void TestVSystem2Links::programOutputReachesTheLogbookUnlessSwitchedOff_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("logged");
    QTest::newRow("not set") << QByteArray() << QByteArray() << true;
    QTest::newRow("set") << QByteArrayLiteral("KYR_LOGBOOK_NO_USER_OUTPUT") << QByteArrayLiteral("1") << false;
    QTest::newRow("set under the suite's prefix")
        << QByteArrayLiteral("MORVANE_LOGBOOK_NO_USER_OUTPUT") << QByteArrayLiteral("yes") << false;
    QTest::newRow("set off") << QByteArrayLiteral("KYR_LOGBOOK_NO_USER_OUTPUT") << QByteArrayLiteral("off") << true;
}

// The program's output shows in the Input/Output view and in the logbook;
// with LOGBOOK_NO_USER_OUTPUT set when the window is made, it stays out of
// the logbook (and so out of the logbook's file).
void TestVSystem2Links::programOutputReachesTheLogbookUnlessSwitchedOff()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(bool, logged);
    // The switch is read once, when the window is made.
    QVERIFY(ShellFixture::closeWindow(m_gui));
    ModelSession::settle();
    ScopedEnv kyr("KYR_LOGBOOK_NO_USER_OUTPUT", nullptr);
    ScopedEnv orq("ORQ_LOGBOOK_NO_USER_OUTPUT", nullptr);
    ScopedEnv suite("MORVANE_LOGBOOK_NO_USER_OUTPUT", nullptr);
    std::unique_ptr<ScopedEnv> chosen;
    if (!variable.isEmpty())
        chosen = std::make_unique<ScopedEnv>(variable.constData(), value.constData());
    m_gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
    QVERIFY(m_gui);
    QVERIFY(ShellFixture::goLive(m_gui));
    LogbookView *logbook = m_gui->logbookView();
    auto *view = qobject_cast<KyrOutputView *>(m_gui->programOutputView());
    QVERIFY(logbook && view);

    ScriptedLSystem2Impl::last()->play(QStringLiteral("output-run.xml"), -1, QStringLiteral("0-1"));
    const QString text = QStringLiteral("solver: converged");
    QVERIFY(waitUntil([view, &text] { return view->outputText().contains(text); }, 10000));
    QVERIFY2(logbook->contentsText().contains(text) == logged, qPrintable(logbook->contentsText()));
    QCOMPARE(logbook->logbook()->toXml().contains(text), logged);
}

// A critical error the exception handler reports (here a debugger lost
// for rank 1) ends the processes it names, and only those.
void TestVSystem2Links::criticalErrorEndsItsProcesses()
{
    ScopedEnv noRestart("KYR_NO_RESTART_ON_CRITICAL_ERROR", "1");
    ShellFixture::MessageBoxCatcher boxes;
    VSystem2 *system = m_gui->system();
    QVERIFY(system);
    QCOMPARE(VProcess::finishedProcesses(), ProcessSet());
    QSignalSpy finished(system, &VSystem2::finishedDueToCriticalError);
    QSignalSpy encountered(system, &VSystem2::processCriticalExceptionEncountered);
    // 1054 is on the critical list whatever its catalogue shows.
    Exception error(QStringLiteral("1054, 9011"), QStringList{QStringLiteral("the debugger was lost")});
    error.setProcesses(ProcessSet(1));
    emit m_gui->reportException(&error);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<ProcessRankSet>(), ProcessSet(1));
    QCOMPARE(encountered.size(), 1);
    QCOMPARE(VProcess::finishedProcesses(), ProcessSet(1));
    QVERIFY(system->criticalErrorRaised());
}

// The first process's debugger is asked for the target's signals; the
// Signal Handling dialog then offers those, not the host's own list.
void TestVSystem2Links::signalHandlingShowsTheTargetsSignals()
{
    ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    QVERIFY(far);
    int asked = 0;
    for (const SentText &sent : far->sent)
        if (sent.name == QLatin1String("get signal list")) {
            ++asked;
            QCOMPARE(sent.nodes, QStringLiteral("0"));
        }
    QCOMPARE(asked, 1);
    const QStringList expected{QStringLiteral("SIGHUP"), QStringLiteral("SIGUSR2"), QStringLiteral("SIGRTMIN+3")};
    QVERIFY(waitUntil([this] { return m_gui->system()->signalList().size() == 3; }, 10000));
    QStringList offered;
    whenModal<SignalDispositionDialog>([&offered](SignalDispositionDialog *dialog) {
        SignalDispositionModel *model = dialog->model();
        for (int row = 0; row < model->rowCount(); ++row)
            offered << model->data(model->index(row, 0)).toString();
        dialog->reject();
    });
    m_gui->showSignalDispositionDialog();
    // In the dialog's own order.
    std::sort(offered.begin(), offered.end());
    QStringList sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(offered, sorted);
}

CORVETH_TEST_MAIN(TestVSystem2Links)
#include "tst_vsystem2links.moc"
