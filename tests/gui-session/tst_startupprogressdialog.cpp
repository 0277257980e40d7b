// The start-up progress dialog: its counts and status line as connection
// and readiness reports arrive (the launcher's own report left out when
// the launcher is debugged too), an unknown total, far-side messages over
// the status line, the launcher's output, manual launch, Pause, and Cancel
// with its question, also when the start-up completes while the question
// is open.

#include "testmain.h"
#include "testsupport.h"

#include "gui/sourceviews/viewer.h"
#include "gui/startupprogressdialog.h"
#include "protocol/replies/outputresponse.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Answers the dialog's own message box once it is open, from the box's
// event loop.
void answerDialogBox(StartupProgressDialogBase *dialog, const std::function<void(QMessageBox *)> &answer)
{
    auto *timer = new QTimer(dialog);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [dialog, timer, answer] {
        QMessageBox *box = dialog->openMessageBox();
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(box);
    });
    timer->start();
}

QString labelText(QWidget *dialog, const char *name)
{
    auto *label = dialog->findChild<QLabel *>(QLatin1String(name));
    return label && !label->isHidden() ? label->text() : QStringLiteral("<hidden>");
}

} // namespace

class TestStartupProgressDialog : public QObject
{
    Q_OBJECT

private slots:
    void init() { qunsetenv("KYR_SHOW_STARTUP_PAUSE_BUTTON"); }

    // Each row: debug-starter flag, then steps "c<n>", "r<n>", "d<n>",
    // "u<n>" (connected, ready, disconnected, unready), then the labels
    // and status line afterwards, for a total of 4.
    void counts_data()
    {
        QTest::addColumn<bool>("starter");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("connected");
        QTest::addColumn<QString>("ready");
        QTest::addColumn<QString>("status");
        QTest::newRow("connecting") << false << QStringList{"c1", "c2"} << "3/4" << "0/4"
                                    << "Waiting for all processes to connect...";
        QTest::newRow("all connected") << false << QStringList{"c4"} << "4/4" << "0/4"
                                       << "Waiting for all processes to be ready...";
        QTest::newRow("ready before all connected")
            << false << QStringList{"c3", "r4"} << "3/4" << "4/4" << "All processes ready";
        QTest::newRow("ready beyond the total") << false << QStringList{"c4", "r5"} << "4/4" << "5/4"
                                                << "All processes ready";
        QTest::newRow("drops clamp at zero") << false << QStringList{"c1", "r1", "d3", "u2"} << "0/4" << "0/4"
                                             << "Process disconnected";
        QTest::newRow("launcher alone first") << true << QStringList{"c1"} << "0/4" << "0/4"
                                              << "srun connected - please wait...";
        QTest::newRow("launcher, then a batch") << true << QStringList{"c1", "c4", "r1", "r4"} << "4/4" << "4/4"
                                                << "All processes ready";
        QTest::newRow("launcher inside the first batch")
            << true << QStringList{"c3", "c1"} << "2/4" << "0/4" << "srun connected - please wait...";
    }
    void counts()
    {
        QFETCH(bool, starter);
        QFETCH(QStringList, steps);
        StartupProgressDialog dialog(nullptr, QString(), 4);
        dialog.setDebugStarterProcess(starter);
        dialog.setMpirunName(QStringLiteral("srun"));
        for (const QString &step : steps) {
            const int n = step.mid(1).toInt();
            switch (step.at(0).toLatin1()) {
            case 'c': dialog.processesConnected(n); break;
            case 'r': dialog.processesReady(n); break;
            case 'd': dialog.processesDisconnected(n); break;
            case 'u': dialog.processesUnready(n); break;
            }
        }
        QTEST(labelText(&dialog, "connectedLabel"), "connected");
        QTEST(labelText(&dialog, "readyLabel"), "ready");
        QTEST(dialog.statusText(), "status");
        // The bar stays full however far the count goes past it.
        auto *ready = dialog.findChild<QProgressBar *>(QStringLiteral("readyProgress"));
        QVERIFY(ready->value() <= ready->maximum());
    }

    void anUnknownTotalShowsBusyBars()
    {
        StartupProgressDialog dialog(nullptr, QStringLiteral("solver"), -1);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Connecting to solver"));
        auto *connected = dialog.findChild<QProgressBar *>(QStringLiteral("connectedProgress"));
        QCOMPARE(connected->maximum(), 0);
        QCOMPARE(labelText(&dialog, "connectedLabel"), QStringLiteral("<hidden>"));
        dialog.processesConnected(2);
        dialog.setTotalProcesses(16);
        QCOMPARE(labelText(&dialog, "connectedLabel"), QStringLiteral("2/16"));
        QCOMPARE(connected->maximum(), 16);
        QCOMPARE(connected->value(), 2);
    }

    // A far-side message covers the status line; status texts that come
    // meanwhile are kept, and the latest shows when it is withdrawn.
    void farSideMessagesOverlayTheStatus()
    {
        StartupProgressDialog dialog(nullptr, QString(), 2);
        QCOMPARE(dialog.statusText(), QStringLiteral("Starting job - please wait..."));
        dialog.showUserMessage(QStringLiteral("Queued on the launcher"));
        dialog.processesConnected(1);
        dialog.processesConnected(1);
        QCOMPARE(dialog.statusText(), QStringLiteral("Queued on the launcher"));
        dialog.showUserMessage(QString());
        QCOMPARE(dialog.statusText(), QStringLiteral("Waiting for all processes to be ready..."));
        dialog.showUserMessage(QString());
        QCOMPARE(dialog.statusText(), QStringLiteral("Waiting for all processes to be ready..."));
        // A far-side text is shown as it is, markup and all.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("mStatusLabel"))->textFormat(), Qt::PlainText);
    }

    // The first output opens the area and frees the height; a closed area
    // stays closed.
    void theFirstOutputOpensTheArea()
    {
        StartupProgressDialog dialog(nullptr, QString(), 2);
        dialog.show();
        auto *output = dialog.findChild<Viewer *>(QStringLiteral("output"));
        auto *button = dialog.findChild<QPushButton *>(QStringLiteral("outputButton"));
        QVERIFY(output->isHidden());
        QCOMPARE(button->text(), QStringLiteral("&Output >>"));
        OutputResponse response;
        response.setOutput(QStringLiteral("mpirun"), QStringLiteral("output"), QByteArray(),
                           QStringLiteral("launcher says hello\n"));
        dialog.appendOutput(&response);
        QVERIFY(!output->isHidden());
        QCOMPARE(button->text(), QStringLiteral("<< &Output"));
        QVERIFY(dialog.minimumHeight() != dialog.maximumHeight());
        QVERIFY(output->toPlainText().contains(QLatin1String("launcher says hello")));
        button->click();
        QVERIFY(output->isHidden());
        dialog.appendOutput(&response);
        QVERIFY(output->isHidden());
    }

    void thePauseButtonIsOfferedOnlyBySwitch()
    {
        {
            StartupProgressDialog dialog(nullptr, QString(), 2);
            QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("pauseButton"))->isHidden());
        }
        qputenv("KYR_SHOW_STARTUP_PAUSE_BUTTON", "1");
        StartupProgressDialog dialog(nullptr, QString(), 2);
        auto *pause = dialog.findChild<QPushButton *>(QStringLiteral("pauseButton"));
        QVERIFY(!pause->isHidden());
        QSignalSpy paused(&dialog, &StartupProgressDialogBase::pause);
        pause->click();
        QCOMPARE(paused.count(), 1);
    }

    void manualLaunchOffersHelp()
    {
        StartupProgressDialog dialog(nullptr, QString(), 2);
        dialog.setManualLaunch(true);
        dialog.setKyrDebuggerCommandLine(QStringLiteral("/opt/R&D <x>/bin/corveth-client --kyrhost node1"));
        QCOMPARE(dialog.statusText(), QStringLiteral("Waiting for you to start the job..."));
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("helpButton"))->isHidden());
        QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("outputButton"))->isHidden());
        QString shown;
        answerDialogBox(&dialog, [&shown](QMessageBox *box) {
            shown = box->text();
            box->accept();
        });
        dialog.helpButton_clicked();
        QVERIFY2(shown.contains(QLatin1String("<tt>/opt/R&amp;D &lt;x&gt;/bin/corveth-client --kyrhost node1 PROGRAM</tt>")),
                 qPrintable(shown));
    }

    // Escape asks; No leaves everything as it was, Yes disables Cancel and
    // cancels.
    void cancelAsksFirst()
    {
        StartupProgressDialog dialog(nullptr, QString(), 2);
        dialog.show();
        QSignalSpy cancelled(&dialog, &StartupProgressDialogBase::cancel);
        answerDialogBox(&dialog, [](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QCOMPARE(cancelled.count(), 0);
        answerDialogBox(&dialog, [](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
        dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"))->isEnabled());
    }

    // The start-up completes while the question is open: the dialog goes
    // once the box has closed, and no cancel is sent even for Yes.
    void completionDuringTheQuestionWaitsForTheBox()
    {
        QPointer<StartupProgressDialog> dialog = new StartupProgressDialog(nullptr, QString(), 2);
        QSignalSpy cancelled(dialog.data(), &StartupProgressDialogBase::cancel);
        QSignalSpy gone(dialog.data(), &QObject::destroyed);
        answerDialogBox(dialog, [dialog](QMessageBox *box) {
            dialog->safeDeleteLater();
            QVERIFY(dialog);
            box->button(QMessageBox::Yes)->click();
        });
        dialog->cancelButton_pressed();
        QCOMPARE(cancelled.count(), 0);
        QVERIFY(TestSupport::waitForSignals(gone));
    }

    // The dialog mid-way draws a picture of its size; the picture is written
    // for a look while building when CORVETH_TEST_SHOTS names a directory.
    void picture()
    {
        const QString directory = qEnvironmentVariable("CORVETH_TEST_SHOTS");
        qputenv("KYR_SHOW_STARTUP_PAUSE_BUTTON", "1");
        StartupProgressDialog dialog(nullptr, QStringLiteral("solver"), 16);
        dialog.processesConnected(16);
        dialog.processesReady(9);
        OutputResponse response;
        response.setOutput(QStringLiteral("mpirun"), QStringLiteral("output"), QByteArray(),
                           QStringLiteral("Launching 16 processes on node1, node2\n"));
        dialog.appendOutput(&response);
        dialog.show();
        QTRY_VERIFY(dialog.isVisible());
        const QPixmap picture = dialog.grab();
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), dialog.size());
        if (!directory.isEmpty())
            QVERIFY(picture.save(QDir(directory).filePath(QStringLiteral("startup-progress.png"))));
    }
};

CORVETH_TEST_MAIN(TestStartupProgressDialog)
#include "tst_startupprogressdialog.moc"
