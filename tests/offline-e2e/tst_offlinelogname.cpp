// The line an unattended run prints when its session is cleaned up names
// the run's own log file (the --output file), made absolute; an
// interactive run prints nothing. The debugger's whole window, offscreen.

#include "debuggerwindow.h"

#include "config/kyrconfig.h"
#include "offlinetesting.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QTest>

using namespace TestSupport;

class TestOfflineLogName : public QObject
{
    Q_OBJECT

private slots:
    void cleanupNamesTheRunsLogFile_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("expected");
        // The %1 is filled in only after the run, since the path depends on the working directory.
        QTest::newRow("unattended") << true << QStringLiteral("\nOffline log written to: '%1'\n\n");
        QTest::newRow("interactive") << false << QString();
    }
    void cleanupNamesTheRunsLogFile()
    {
        QFETCH(bool, offline);
        QFETCH(QString, expected);
        TemporaryHome home;
        const std::unique_ptr<KyrConfig> config = DebuggerWindow::homeConfig(home.path());
        DebuggerWindow::prepare(home.path());
        QStringList arguments{QStringLiteral("corveth")};
        if (offline)
            arguments << QStringLiteral("--offline") << QStringLiteral("--output=logs/run.html") << QStringLiteral("a.out");
        KyrMainGUI *gui = DebuggerWindow::start(arguments);
        QVERIFY(gui);
        config->setOffline(offline);
        // Set in both rows, so that the interactive run's silence can come only from the offline
        // flag.
        config->setOfflineOutputFile(QStringLiteral("logs/run.html"));
        // Only what the cleanup prints is captured, not the noise of starting up.
        const QByteArray printed = captureStderr([gui] { gui->cleanupSession(); });
        // Stopped before the comparison, because a failing QCOMPARE returns at once and would
        // leave the window running.
        DebuggerWindow::stop();
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("logs/run.html"));
        // Qt's offscreen platform may print a propagateSizeHints notice of its own; such lines are
        // dropped whole before comparing. The empty expectation has no %1, so arg() is skipped for
        // it.
        QCOMPARE(QString::fromLocal8Bit(printed).remove(QRegularExpression(QStringLiteral("[^\\n]*propagateSizeHints[^\\n]*\\n"))),
                 expected.isEmpty() ? QString() : expected.arg(path));
    }
};

CORVETH_TEST_MAIN(TestOfflineLogName)
#include "tst_offlinelogname.moc"
