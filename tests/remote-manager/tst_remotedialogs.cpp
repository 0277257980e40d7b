// The connection editor (fields to an entry and back, what is enabled when),
// the connecting dialog's states and buttons, and the test dialog's report.

#include "libs/util-gui/terminalwidget.h"
#include "remote/autoterminalwidget.h"
#include "remote/connectingtoremotehostdialog.h"
#include "remote/remotelaunchoptions.h"
#include "remote/testremotelaunchdialog.h"
#include "remote/values/remotelaunchsettings.h"
#include "testmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QTest>

// The form class lives in the dialog's source; its widgets are reached by
// their object names here, as the slots connected by name reach them.

class TestRemoteDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("LOGNAME", "tester");
    }

    void newEntryStartsFromTheTemplate()
    {
        RemoteLaunchOptions dialog(nullptr, RemoteLaunchSettings());
        auto *host = TestSupport::namedChild<QLineEdit>(&dialog, "hostname");
        QCOMPARE(host->text(), QStringLiteral("tester@<hostname>"));
        QCOMPARE(host->selectedText(), host->text());
        QCOMPARE(TestSupport::namedChild<QLineEdit>(&dialog, "connectionName")->placeholderText(), QStringLiteral("Optional"));
        QVERIFY(!TestSupport::namedChild<QPushButton>(&dialog, "testRemoteLaunchButton")->isEnabled());
        QVERIFY(!TestSupport::namedChild<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(!TestSupport::namedChild<QLineEdit>(&dialog, "pathToKyr")->isEnabled());
        QVERIFY(TestSupport::namedChild<QCheckBox>(&dialog, "proxyThroughLoginNodeCheckBox")->isChecked());
        QVERIFY(!TestSupport::namedChild<QCheckBox>(&dialog, "keepAlivePacketEnableCheckBox")->isChecked());
        auto *interval = TestSupport::namedChild<QSpinBox>(&dialog, "keepAlivePacketIntervalSpinBox");
        QCOMPARE(interval->value(), 30);
        QVERIFY(!interval->isEnabled());
    }

    void hostAndDirectoryEnableTheRest()
    {
        RemoteLaunchOptions dialog(nullptr, RemoteLaunchSettings());
        auto *host = TestSupport::namedChild<QLineEdit>(&dialog, "hostname");
        auto *path = TestSupport::namedChild<QLineEdit>(&dialog, "pathToKyr");
        auto *name = TestSupport::namedChild<QLineEdit>(&dialog, "connectionName");
        QPushButton *ok = TestSupport::namedChild<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok);
        auto *test = TestSupport::namedChild<QPushButton>(&dialog, "testRemoteLaunchButton");

        host->setText(QStringLiteral("me@cluster"));
        QVERIFY(path->isEnabled());
        QVERIFY(TestSupport::namedChild<QLineEdit>(&dialog, "privateKeyPath")->isEnabled());
        QVERIFY(TestSupport::namedChild<QCheckBox>(&dialog, "alwaysLookForSourceFilesLocally")->isEnabled());
        QCOMPARE(name->placeholderText(), QStringLiteral("me@cluster"));
        QVERIFY(!ok->isEnabled());

        path->setText(QStringLiteral("   "));
        QVERIFY(!ok->isEnabled());
        QVERIFY(!test->isEnabled());
        path->setText(QStringLiteral(" /opt/suite "));
        QVERIFY(ok->isEnabled());
        QVERIFY(test->isEnabled());

        host->setText(dialog.hostTemplate());
        QVERIFY(!path->isEnabled());
        QVERIFY(!ok->isEnabled());
        QCOMPARE(name->placeholderText(), QStringLiteral("Optional"));
        host->clear();
        QCOMPARE(name->placeholderText(), QStringLiteral("Optional"));

        auto *keepAlive = TestSupport::namedChild<QCheckBox>(&dialog, "keepAlivePacketEnableCheckBox");
        keepAlive->setChecked(true);
        QVERIFY(TestSupport::namedChild<QSpinBox>(&dialog, "keepAlivePacketIntervalSpinBox")->isEnabled());
    }

    void entryRoundTrip_data()
    {
        QTest::addColumn<int>("keepAlive");
        QTest::addColumn<bool>("boxChecked");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("back");
        QTest::newRow("on 45") << 45 << true << 45 << 45;
        QTest::newRow("off -30") << -30 << false << 30 << -30;
        QTest::newRow("zero clamps to 1") << 0 << false << 1 << -1;
        QTest::newRow("beyond the range") << -500 << false << 99 << -99;
    }

    void entryRoundTrip()
    {
        QFETCH(int, keepAlive);
        QFETCH(bool, boxChecked);
        QFETCH(int, shown);
        QFETCH(int, back);

        RemoteLaunchSettings entry;
        entry.connectionName = QStringLiteral("Cluster");
        entry.hostName = QStringLiteral("me@gateway me@cluster");
        entry.installDirectory = QStringLiteral("/opt/suite/bin/");
        entry.privateKeyPath = QStringLiteral(" %HOME%/.ssh/id_ed25519");
        entry.remoteScript = QStringLiteral("/home/me/modules.sh ");
        entry.configFilename = QStringLiteral("/etc/suite.conf");
        entry.alwaysLookForSourceFilesLocally = true;
        entry.proxyThroughLoginNode = false;
        entry.keepAliveInterval = keepAlive;

        RemoteLaunchOptions dialog(nullptr, entry);
        QCOMPARE(TestSupport::namedChild<QCheckBox>(&dialog, "keepAlivePacketEnableCheckBox")->isChecked(), boxChecked);
        QCOMPARE(TestSupport::namedChild<QSpinBox>(&dialog, "keepAlivePacketIntervalSpinBox")->value(), shown);
        QVERIFY(!TestSupport::namedChild<QCheckBox>(&dialog, "proxyThroughLoginNodeCheckBox")->isChecked());

        const RemoteLaunchSettings result = dialog.settings();
        QCOMPARE(result.id, entry.id);
        QCOMPARE(result.connectionName, entry.connectionName);
        QCOMPARE(result.hostName, entry.hostName);
        QCOMPARE(result.installDirectory, QStringLiteral("/opt/suite"));
        QCOMPARE(result.privateKeyPath, entry.privateKeyPath); // taken as typed
        QCOMPARE(result.remoteScript, entry.remoteScript);
        QVERIFY(result.configFilename.isEmpty());
        QVERIFY(result.alwaysLookForSourceFilesLocally);
        QVERIFY(!result.proxyThroughLoginNode);
        QCOMPARE(result.keepAliveInterval, back);
    }

    void uncheckingKeepAliveNegatesTheInterval()
    {
        RemoteLaunchSettings entry;
        entry.hostName = QStringLiteral("cluster");
        entry.installDirectory = QStringLiteral("/opt/suite");
        entry.keepAliveInterval = 45;
        RemoteLaunchOptions dialog(nullptr, entry);
        TestSupport::namedChild<QCheckBox>(&dialog, "keepAlivePacketEnableCheckBox")->setChecked(false);
        QCOMPARE(dialog.settings().keepAliveInterval, -45);
    }

    void helpAsksForThePage()
    {
        RemoteLaunchOptions dialog(nullptr, RemoteLaunchSettings());
        QSignalSpy spy(&dialog, &RemoteLaunchOptions::launchAssistant);
        TestSupport::namedChild<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Help)->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(),
                 QStringLiteral("tavik_corveth/connecting_to_a_remote_system/index.html#connecting-to-a-remote-system"));
    }

    // The test button's text keeps a character's width of room either side
    // beyond the style's margin, as the dialog shows it.
    void testButtonLeavesRoomRoundItsText()
    {
        RemoteLaunchOptions dialog(nullptr, RemoteLaunchSettings());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *button = TestSupport::namedChild<QPushButton>(&dialog, "testRemoteLaunchButton");
        const QFontMetrics metrics = button->fontMetrics();
        const int text = metrics.size(Qt::TextShowMnemonic, button->text()).width();
        const int room = (button->width() - text) / 2;
        const int wanted = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
                           + metrics.averageCharWidth();
        QVERIFY2(room >= wanted, qPrintable(QStringLiteral("%1 px either side of a text of %2 px, where %3 px is wanted")
                                                .arg(room)
                                                .arg(text)
                                                .arg(wanted)));
    }

    // --- Connecting dialog ---------------------------------------------------------

    void connectingDialogStates_data()
    {
        QTest::addColumn<int>("outcome"); // 0 failure, 1 failure without reason, 2 cancelled, 3 success
        QTest::addColumn<bool>("offerDiscard");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("discardShown");
        QTest::newRow("failure")
            << 0 << false << QStringLiteral("Connection to host1 failed.\n\n<b>No</b> route %2") << false;
        QTest::newRow("failure without reason") << 1 << false << QStringLiteral("Connection to host1 failed.")
                                                << false;
        QTest::newRow("failure offering discard")
            << 0 << true << QStringLiteral("Connection to host1 failed.\n\n<b>No</b> route %2") << true;
        QTest::newRow("cancelled offering discard") << 2 << true << QStringLiteral("Connection to host1 cancelled.")
                                                    << true;
        QTest::newRow("success") << 3 << true << QStringLiteral("Connected to host1.") << false;
    }

    void connectingDialogStates()
    {
        QFETCH(int, outcome);
        QFETCH(bool, offerDiscard);
        QFETCH(QString, message);
        QFETCH(bool, discardShown);

        ConnectingToRemoteHostDialog dialog(QStringLiteral("host1"));
        dialog.show();
        QCOMPARE(dialog.message(), QStringLiteral("Connecting to host1 ..."));
        QVERIFY(dialog.progressBar()->isVisible());
        QVERIFY(dialog.cancelButton());
        QVERIFY(!dialog.discardCheckBox()->isVisible());
        QCOMPARE(dialog.messageLabel()->textFormat(), Qt::PlainText);

        dialog.setOfferDiscard(offerDiscard);
        switch (outcome) {
        case 0: dialog.showFailure(QStringLiteral("<b>No</b> route %2")); break;
        case 1: dialog.showFailure(QString()); break;
        case 2: dialog.showCancelled(); break;
        default: dialog.showSuccess(); break;
        }
        QCOMPARE(dialog.message(), message);
        QVERIFY(!dialog.progressBar()->isVisible());
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Ok));
        QCOMPARE(dialog.buttonBox()->buttons().size(), 1);
        QCOMPARE(dialog.discardCheckBox()->isVisible(), discardShown);
        QCOMPARE(dialog.isDiscardRequested(), discardShown);
        if (outcome == 3) {
            QVERIFY(dialog.terminalWidget()->isTerminalVisible());
            QCOMPARE(dialog.windowModality(), Qt::NonModal);
        }
        // Return in the terminal pane, where the keyboard is once it has
        // unfolded, now presses OK.
        QSignalSpy accepted(dialog.buttonBox(), &QDialogButtonBox::accepted);
        QTest::keyClick(dialog.terminalWidget()->terminalWidget(), Qt::Key_Return);
        QCOMPARE(accepted.count(), 1);
    }

    void escapeFollowsTheVisibleButton()
    {
        ConnectingToRemoteHostDialog dialog(QStringLiteral("host1"));
        dialog.show();
        QSignalSpy cancel(dialog.cancelButton(), &QPushButton::clicked);
        QSignalSpy accepted(dialog.buttonBox(), &QDialogButtonBox::accepted);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(cancel.count(), 1);
        QVERIFY(dialog.isVisible()); // Cancel only reports; the manager decides

        dialog.showCancelled();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!dialog.isVisible());
    }

    void terminalPaneFreesTheHeight()
    {
        ConnectingToRemoteHostDialog dialog(QStringLiteral("host1"));
        dialog.show();
        dialog.terminalWidget()->showTerminal();
        QCOMPARE(dialog.maximumHeight(), QWIDGETSIZE_MAX);
        dialog.terminalWidget()->hideTerminal();
        QCOMPARE(dialog.maximumHeight(), dialog.minimumHeight());
    }

    // --- Test dialog -----------------------------------------------------------------

    void testAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        const QString ok = QStringLiteral("Vedavo Devoze test completed successfully.");
        QTest::newRow("details") << QStringLiteral("junk\nhostname: |node1|\nos: |Linux %1|\nversion: |7.1|\n")
                                 << ok + QStringLiteral("\n\nHostname: node1\nOS: Linux %1\nVersion: 7.1");
        QTest::newRow("value with a bar") << QStringLiteral("hostname: |no|de|\nos: |Linux|\nversion: |7.1|")
                                          << ok;
        QTest::newRow("empty answer") << QString() << ok;
        QTest::newRow("lines out of order") << QStringLiteral("os: |Linux|\nhostname: |n|\nversion: |7|") << ok;
    }

    void testAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QCOMPARE(TestRemoteLaunchDialog::successMessage(answer), message);
    }

    void testDialogOutcomes()
    {
        RemoteLaunchSettings entry;
        entry.hostName = QStringLiteral("cluster");
        TestRemoteLaunchDialog dialog(entry);
        QCOMPARE(dialog.label()->text(), QStringLiteral("Testing..."));
        QCOMPARE(dialog.label()->textFormat(), Qt::PlainText);
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Cancel));

        dialog.timer()->start(TestRemoteLaunchDialog::TimeoutMs);
        dialog.onConnectionFailed(QStringLiteral("ssh: no route"));
        QVERIFY(!dialog.timer()->isActive());
        QCOMPARE(dialog.label()->text(), QStringLiteral("Vedavo Devoze test failed.\n\nssh: no route"));
        QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Ok));

        dialog.timeout();
        QCOMPARE(dialog.label()->text(),
                 QStringLiteral("Vedavo Devoze test timed out.\n\nEnsure the host name and the path to "
                                "corveth-backend are correct."));
    }

    void promptPausesTheTestTimer()
    {
        RemoteLaunchSettings entry;
        entry.hostName = QStringLiteral("cluster");
        TestRemoteLaunchDialog dialog(entry);
        dialog.timer()->start(TestRemoteLaunchDialog::TimeoutMs);
        emit dialog.terminalWidget()->newPrompt();
        QVERIFY(!dialog.timer()->isActive());
        emit dialog.terminalWidget()->returnPressed();
        QVERIFY(dialog.timer()->isActive());
        QCOMPARE(dialog.timer()->interval(), TestRemoteLaunchDialog::TimeoutMs);
        QVERIFY(dialog.timer()->remainingTime() > TestRemoteLaunchDialog::TimeoutMs - 1000);
    }
};

CORVETH_TEST_MAIN(TestRemoteDialogs)
#include "tst_remotedialogs.moc"
