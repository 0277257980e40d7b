#include "app/messagehandler.h"
#include "common/messagelisteners.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

struct ProbeRun {
    QByteArray out;
    QByteArray err;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
};

ProbeRun runProbe(const QStringList &arguments, const QStringList &environment = {})
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"KYR_SHOW_QSOCKET_WARNINGS", "KYR_SHOW_QPROCESS_WARNINGS", "KYR_SHOW_X11_WARNINGS",
                             "KYR_ERRORS_TO_STDERR", "ORQ_SHOW_QSOCKET_WARNINGS", "MORVANE_SHOW_QSOCKET_WARNINGS"})
        env.remove(QString::fromLatin1(name));
    for (const QString &assignment : environment)
        env.insert(assignment.section('=', 0, 0), assignment.section('=', 1));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(env);
    probe.start(QCoreApplication::applicationDirPath() + "/messageprobe", arguments);
    ProbeRun run;
    if (!probe.waitForFinished(120000)) {
        probe.kill();
        probe.waitForFinished();
        qWarning("message probe did not finish");
        return run;
    }
    run.out = probe.readAllStandardOutput();
    run.err = probe.readAllStandardError();
    run.status = probe.exitStatus();
    run.exitCode = probe.exitCode();
    return run;
}

QStringList s_received;
void recordingListener(QtMsgType, const QMessageLogContext &, const QString &text)
{
    s_received.append(text);
}

} // namespace

class TestMessageHandler : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        for (const char *name : {"KYR_SHOW_QSOCKET_WARNINGS", "KYR_SHOW_QPROCESS_WARNINGS", "KYR_SHOW_X11_WARNINGS",
                                 "ORQ_SHOW_X11_WARNINGS", "MORVANE_SHOW_X11_WARNINGS"})
            qunsetenv(name);
    }

    void noiseFilter_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("console");
        QTest::addColumn<QByteArray>("showSwitch");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("droppedWhenShown");

        const int w = QtWarningMsg;
        QTest::newRow("watcher paths") << w << "QFileSystemWatcher: failed to add paths: /x" << false
                                       << QByteArray() << true << true;
        QTest::newRow("pixmap data") << w << "~QX11PixmapData(): destroyed" << false << QByteArray() << true << true;
        QTest::newRow("socket notifier") << w << "QSocketNotifier: Invalid socket" << false
                                         << QByteArray("KYR_SHOW_QSOCKET_WARNINGS") << true << false;
        QTest::newRow("socket notifier, third prefix")
            << w << "QSocketNotifier: Invalid socket" << false << QByteArray("MORVANE_SHOW_QSOCKET_WARNINGS") << true
            << false;
        QTest::newRow("server socket") << w << "QServerSocket: bad" << false
                                       << QByteArray("KYR_SHOW_QSOCKET_WARNINGS") << true << false;
        QTest::newRow("process destroyed")
            << w << "QProcess: Destroyed while process is still running (\"sleep\")" << false
            << QByteArray("KYR_SHOW_QPROCESS_WARNINGS") << true << false;
        QTest::newRow("x font badalloc")
            << w << "X Error: BadAlloc (insufficient resources) 11\n  Major opcode: 45 (X_OpenFont)" << false
            << QByteArray("KYR_SHOW_X11_WARNINGS") << true << false;
        QTest::newRow("x input badalloc") << w << "X Error: BadAlloc XInputExtension" << false
                                          << QByteArray("KYR_SHOW_X11_WARNINGS") << true << false;
        QTest::newRow("x badalloc, other request")
            << w << "X Error: BadAlloc (insufficient resources) X_CreatePixmap" << false
            << QByteArray("KYR_SHOW_X11_WARNINGS") << false << false;
        QTest::newRow("xkeyboard in console") << w << "XKeyboard extension not present on the X server" << true
                                              << QByteArray("KYR_SHOW_X11_WARNINGS") << true << false;
        QTest::newRow("xkeyboard in gui") << w << "XKeyboard extension not present on the X server" << false
                                          << QByteArray("KYR_SHOW_X11_WARNINGS") << false << false;
        QTest::newRow("xkeyboard with badalloc")
            << w << "X Error: BadAlloc; XKeyboard extension not present" << true
            << QByteArray("KYR_SHOW_X11_WARNINGS") << false << false;
        QTest::newRow("watcher polling debug")
            << int(QtDebugMsg) << "QFileSystemWatcher: skipping native engine, using only polling engine" << false
            << QByteArray() << true << true;
        QTest::newRow("socket notifier as debug") << int(QtDebugMsg) << "QSocketNotifier: Invalid socket" << false
                                                  << QByteArray() << false << false;
        QTest::newRow("socket notifier as critical") << int(QtCriticalMsg) << "QSocketNotifier: Invalid socket"
                                                     << false << QByteArray() << false << false;
        QTest::newRow("prefix is case-sensitive") << w << "qsocketnotifier: Invalid socket" << false << QByteArray()
                                                  << false << false;
        QTest::newRow("prefix not at start") << w << "note: QSocketNotifier: Invalid socket" << false << QByteArray()
                                             << false << false;
    }

    void noiseFilter()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, console);
        QFETCH(QByteArray, showSwitch);
        QFETCH(bool, dropped);
        QFETCH(bool, droppedWhenShown);
        QCOMPARE(isNoiseMessage(QtMsgType(type), text, console), dropped);
        if (showSwitch.isEmpty())
            return;
        qputenv(showSwitch.constData(), "off");
        QCOMPARE(isNoiseMessage(QtMsgType(type), text, console), dropped);
        qputenv(showSwitch.constData(), "1");
        QCOMPARE(isNoiseMessage(QtMsgType(type), text, console), droppedWhenShown);
        qunsetenv(showSwitch.constData());
    }

    // In-process: dropped noise reaches no listener, other messages reach
    // the listeners without the X11 hint.
    void listenersReached()
    {
        setConsoleErrorFlag(false);
        s_received.clear();
        MessageListeners::instance()->addListener(&recordingListener);
        QMessageLogContext xcb("file.cpp", 1, "f", "qt.qpa.xcb");
        QMessageLogContext plain;
        qtMessageHandler(QtWarningMsg, plain, QStringLiteral("QSocketNotifier: Invalid socket"));
        qtMessageHandler(QtWarningMsg, xcb, QStringLiteral("X server does not support XInput 2"));
        qtMessageHandler(QtDebugMsg, plain, QStringLiteral("plain debug"));
        qtMessageHandler(QtInfoMsg, plain, QStringLiteral("plain info"));
        MessageListeners::instance()->removeListener(&recordingListener);
        QCOMPARE(s_received, QStringList({"X server does not support XInput 2", "plain debug", "plain info"}));
    }

    void hint()
    {
        QMessageLogContext xcb("file.cpp", 1, "f", "qt.qpa.xcb");
        QMessageLogContext other("file.cpp", 1, "f", "qt.qpa.other");
        const QString hint = messageHint(xcb, QStringLiteral("X server does not support XInput 2"));
        QCOMPARE(hint, QStringLiteral("\n\nTavik Corveth: It appears that your X11 server is incompatible with Tavik "
                                      "Corveth.\nTavik Corveth: Please refer to the \"GUI cannot connect to an X "
                                      "Server\" section in the Tavik Corveth user guide for more information."));
        QVERIFY(messageHint(other, QStringLiteral("X server does not support XInput 2")).isEmpty());
        QVERIFY(messageHint(xcb, QStringLiteral("The X server does not support")).isEmpty());
        QVERIFY(messageHint(QMessageLogContext(), QStringLiteral("X server does not support")).isEmpty());
    }

    // Console mode: the echo on standard error, with the category unless it
    // is "default" or missing, and with the hint that listeners never see.
    void consoleEcho_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QByteArray>("out");

        QTest::newRow("warning, no category")
            << QStringList{"--console", "warning", "disk almost full"} << QStringList()
            << QByteArray("disk almost full\n") << QByteArray("listener:warning:disk almost full\nreturned\n");
        QTest::newRow("default category") << QStringList{"--console", "debug", "hello", "default"} << QStringList()
                                          << QByteArray("hello\n") << QByteArray("listener:debug:hello\nreturned\n");
        QTest::newRow("named category") << QStringList{"--console", "warning", "hello", "corveth.portal"}
                                        << QStringList() << QByteArray("corveth.portal: hello\n")
                                        << QByteArray("listener:warning:hello\nreturned\n");
        QTest::newRow("outside text quoting No such slot returns")
            << QStringList{"--console", "warning", "backend: No such slot in rank 3"} << QStringList()
            << QByteArray("backend: No such slot in rank 3\n")
            << QByteArray("listener:warning:backend: No such slot in rank 3\nreturned\n");
        QTest::newRow("critical prints, no box")
            << QStringList{"--console", "critical", "broken pipe"} << QStringList() << QByteArray("broken pipe\n")
            << QByteArray("listener:critical:broken pipe\nreturned\n");
        QTest::newRow("noise dropped") << QStringList{"--console", "warning", "QSocketNotifier: Invalid socket"}
                                       << QStringList() << QByteArray() << QByteArray("returned\n");
        QTest::newRow("noise shown with switch")
            << QStringList{"--console", "warning", "QSocketNotifier: Invalid socket"}
            << QStringList{"KYR_SHOW_QSOCKET_WARNINGS=yes"} << QByteArray("QSocketNotifier: Invalid socket\n")
            << QByteArray("listener:warning:QSocketNotifier: Invalid socket\nreturned\n");
        QTest::newRow("x badalloc without font marker")
            << QStringList{"--console", "warning", "X Error: BadAlloc X_CreatePixmap"} << QStringList()
            << QByteArray("X Error: BadAlloc X_CreatePixmap\n")
            << QByteArray("listener:warning:X Error: BadAlloc X_CreatePixmap\nreturned\n");
        QTest::newRow("x11 hint on console only")
            << QStringList{"--console", "warning", "X server does not support XInput 2", "qt.qpa.xcb"}
            << QStringList()
            << QByteArray("qt.qpa.xcb: X server does not support XInput 2\n\nTavik Corveth: It appears that your "
                          "X11 server is incompatible with Tavik Corveth.\nTavik Corveth: Please refer to the \"GUI "
                          "cannot connect to an X Server\" section in the Tavik Corveth user guide for more "
                          "information.\n")
            << QByteArray("listener:warning:X server does not support XInput 2\nreturned\n");
        QTest::newRow("no echo without console flag")
            << QStringList{"warning", "disk almost full"} << QStringList() << QByteArray()
            << QByteArray("listener:warning:disk almost full\nreturned\n");
    }

    void consoleEcho()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, err);
        QFETCH(QByteArray, out);
        const ProbeRun run = runProbe(arguments, environment);
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, out);
    }

    // Ends of the process: fatal messages, the destroyed-thread warning and
    // Qt's start-up failures.
    void processEnds_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("aborted");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QByteArray>("out");

        QTest::newRow("fatal exits 1") << QStringList{"--console", "fatal", "cannot go on"} << false
                                       << QByteArray("cannot go on\n") << QByteArray("listener:fatal:cannot go on\n");
        QTest::newRow("fatal assert aborts")
            << QStringList{"--console", "fatal", "ASSERT: \"x\" in file a.cpp"} << true
            << QByteArray("ASSERT: \"x\" in file a.cpp\n") << QByteArray("listener:fatal:ASSERT: \"x\" in file a.cpp\n");
        QTest::newRow("destroyed thread aborts")
            << QStringList{"--console", "warning", "QThread: Destroyed while thread is still running"} << true
            << QByteArray("QThread: Destroyed while thread is still running\n")
            << QByteArray("listener:warning:QThread: Destroyed while thread is still running\n");
        QTest::newRow("Qt missing signal aborts")
            << QStringList{"--console", "warning", "QObject::connect: No such signal A::b()"} << true
            << QByteArray("QObject::connect: No such signal A::b()\n")
            << QByteArray("listener:warning:QObject::connect: No such signal A::b()\n");
        QTest::newRow("Qt deadlock aborts")
            << QStringList{"--console", "warning", "QMutex::lock: Deadlock detected in thread 1"} << true
            << QByteArray("QMutex::lock: Deadlock detected in thread 1\n")
            << QByteArray("listener:warning:QMutex::lock: Deadlock detected in thread 1\n");
        // What the handler logs while it ends the program is printed by Qt's
        // own output (Qt does not re-enter a handler from inside it).
        QTest::newRow("no display") << QStringList{"--console", "warning", "could not connect to display :9"}
                                    << false << QByteArray("Unable to connect to display.\n") << QByteArray();
        QTest::newRow("platform plugin not loaded")
            << QStringList{"critical", "Could not load the Qt platform plugin \"xcb\""} << false
            << QByteArray("Unable to load Qt QPA plugin.\n"
                          "Message returned: 'Could not load the Qt platform plugin \"xcb\"'\n")
            << QByteArray();
        QTest::newRow("platform plugin not found")
            << QStringList{"warning", "Could not find the Qt platform plugin \"xcb\" in \"\""} << false
            << QByteArray("Unable to find the Qt Plugins.  This is located at ''.\n"
                          "Message returned: 'Could not find the Qt platform plugin \"xcb\" in \"\"'\n")
            << QByteArray();
        QTest::newRow("text stream without device")
            << QStringList{"--console", "debug", "QTextStream: No device"} << false
            << QByteArray("<backtrace not available on this platform>\n") << QByteArray();
    }

    void processEnds()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, aborted);
        QFETCH(QByteArray, err);
        QFETCH(QByteArray, out);
        const ProbeRun run = runProbe(arguments);
        if (aborted) {
            QCOMPARE(run.status, QProcess::CrashExit);
        } else {
            QCOMPARE(run.status, QProcess::NormalExit);
            QCOMPARE(run.exitCode, 1);
        }
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, out);
    }

    // GUI mode: critical and fatal messages open boxes (answered by the
    // probe), parented to the main window when there is one.
    void messageBoxes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");

        QTest::newRow("critical, no main window")
            << QStringList{"--gui", "critical", "lost the backend"} << QStringList() << 0
            << QByteArray("listener:critical:lost the backend\nbox:Error:parent=0:lost the backend\nreturned\n");
        QTest::newRow("critical, main window")
            << QStringList{"--gui", "critical", "lost the backend"} << QStringList{"PROBE_MAIN_WINDOW=1"} << 0
            << QByteArray("listener:critical:lost the backend\nbox:Error:parent=1:lost the backend\nreturned\n");
        QTest::newRow("fatal box, then exit")
            << QStringList{"--gui", "fatal", "out of memory"} << QStringList() << 1
            << QByteArray("listener:fatal:out of memory\nbox:Fatal Error:parent=0:out of memory\n");
        QTest::newRow("warning, no box") << QStringList{"--gui", "warning", "slow"} << QStringList() << 0
                                         << QByteArray("listener:warning:slow\nreturned\n");
        QTest::newRow("critical from another thread")
            << QStringList{"--gui", "--thread", "critical", "worker failed"} << QStringList() << 0
            << QByteArray("listener:critical:worker failed\nreturned\nbox:Error:parent=0:worker failed\n");
        QTest::newRow("box with x11 hint")
            << QStringList{"--gui", "critical", "X server does not support it", "qt.qpa.xcb"} << QStringList() << 0
            << QByteArray("listener:critical:X server does not support it\nbox:Error:parent=0:X server does not "
                          "support it\n\nTavik Corveth: It appears that your X11 server is incompatible with Tavik "
                          "Corveth.\nTavik Corveth: Please refer to the \"GUI cannot connect to an X Server\" "
                          "section in the Tavik Corveth user guide for more information.\nreturned\n");
    }

    void messageBoxes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        const ProbeRun run = runProbe(arguments, environment);
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
    }

    void errorsToStandardError()
    {
        const ProbeRun run =
            runProbe({"--gui", "critical", "lost the backend"}, {"KYR_ERRORS_TO_STDERR=1"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains("[Error]\nlost the backend\n"), run.err.constData());
    }
};

CORVETH_TEST_GUILESS_MAIN(TestMessageHandler)
#include "tst_messagehandler.moc"
