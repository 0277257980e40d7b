// The Test window of a remote connection against OpenSSH's sshd on
// 127.0.0.1, in the real window under a window manager of the test's own,
// on a wide desktop and on a laptop's screen, with keys pressed as a
// keyboard presses them: from the start page's "Configure...", the entry's
// settings and their Test button, the user answers the real client's
// host-key question and its question for the key's pass phrase in the
// terminal pane. Once the test has finished, the pane shows its last line
// whole and its cursor where the output left it, and Return or the
// keypad's Enter presses OK.

#include "shellfixture.h"

#include "app/debuggertool.h"
#include "app/services.h"
#include "common/productversion.h"
#include "config/kyrconfig.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/terminalwidget.h"
#include "localsshd.h"
#include "modalanswers.h"
#include "realinput.h"
#include "remote/autoterminalwidget.h"
#include "remote/remoteconnectionsdialog.h"
#include "remote/remotelaunchoptions.h"
#include "remote/testremotelaunchdialog.h"
#include "remote/values/remotelaunchsettings.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <iterator>

using namespace TestSupport;

// Named: the folder's tests are built as one unit.
namespace connectiontestwindow {

const char passphrase[] = "opensesame";

// Types the letters with real key presses.
bool typeAsTheUser(const QString &letters)
{
    for (const QChar letter : letters) {
        if (!RealInput::press(Qt::Key(Qt::Key_A + (letter.toLower().unicode() - 'a'))))
            return false;
    }
    return true;
}

// Empty when the pane's last line of text stands whole within its
// viewport, it shows no empty line the client did not write (the client
// writes none; the pane's own line of the client's end comes after one),
// and the cursor it draws is where the output left it, after its last
// character; else what is wrong.
QString paneFault(TerminalWidget *pane)
{
    const QTextDocument *document = pane->document();
    QTextBlock last = document->lastBlock();
    while (last.isValid() && last.text().isEmpty())
        last = last.previous();
    if (!last.isValid())
        return QStringLiteral("the pane is empty");
    QStringList faults;
    const int scrolled = pane->verticalScrollBar()->value();
    const QTextCursor cursor = pane->outputCursor();
    const std::pair<const char *, QTextBlock> lines[] = {{"last line", last}, {"cursor's line", cursor.block()}};
    for (const auto &line : lines) {
        const QRectF block = document->documentLayout()->blockBoundingRect(line.second);
        if (block.top() < scrolled || block.bottom() - scrolled > pane->viewport()->height())
            faults << QStringLiteral("its %1 \"%2\" stands from %3 to %4 px in a viewport of %5 px")
                          .arg(QLatin1String(line.first), line.second.text())
                          .arg(block.top() - scrolled)
                          .arg(block.bottom() - scrolled)
                          .arg(pane->viewport()->height());
    }
    const QString shown = document->toPlainText();
    if (QString(shown).remove(QStringLiteral("\n\n[process exited")).contains(QLatin1String("\n\n")))
        faults << QStringLiteral("it shows empty lines");
    if (!shown.mid(cursor.position()).isEmpty())
        faults << QStringLiteral("its cursor stands before \"%1\"").arg(shown.mid(cursor.position()));
    // The cursor's mark fills the empty cell after the output: most of it
    // dark on the pane's light ground.
    const QTextLine line = cursor.block().layout()->lineForTextPosition(cursor.positionInBlock());
    if (line.isValid()) {
        const QPointF cell = document->documentLayout()->blockBoundingRect(cursor.block()).topLeft()
            + QPointF(line.cursorToX(cursor.positionInBlock()), line.y() - scrolled);
        const QImage drawn = pane->viewport()->grab().toImage();
        const QRect mark = QRectF(cell, QSizeF(pane->cursorWidth(), line.height())).toAlignedRect()
                               .intersected(drawn.rect());
        int dark = 0;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x)
                dark += qGray(drawn.pixel(x, y)) < 128 ? 1 : 0;
        if (mark.isEmpty() || dark * 2 < mark.width() * mark.height())
            faults << QStringLiteral("its cursor is not drawn at the end of the output (%1 of %2 pixels dark there)")
                          .arg(dark)
                          .arg(mark.width() * mark.height());
    }
    return faults.join(QStringLiteral("; "));
}

struct Row
{
    const char *name;
    // What the user types for the pass phrase.
    const char *answer;
    // The text the result begins with.
    const char *result;
    // The key that presses OK once the result shows.
    Qt::Key ok;
};

const Row rows[] = {
    {"a wrong pass phrase, then Return", "wrong", "Vedavo Devoze test failed.", Qt::Key_Return},
    {"the pass phrase, then Enter", passphrase, "Vedavo Devoze test completed successfully.", Qt::Key_Enter},
    {"the pass phrase, then Return", passphrase, "Vedavo Devoze test completed successfully.", Qt::Key_Return},
};

} // namespace connectiontestwindow

class TestConnectionTestWindow : public QObject
{
    Q_OBJECT

private:
    LocalSshd m_sshd;
    QString m_install;
    std::unique_ptr<ShellFixture::EnvironmentWhile> m_environment;

private slots:
    void initTestCase()
    {
        if (!LocalSshd::programsInstalled())
            SKIP_FOR_MISSING_PROGRAM("OpenSSH's sshd, ssh and ssh-keygen are needed");
        QVERIFY(RealInput::available());
        const QString fault = m_sshd.start(QLatin1String(connectiontestwindow::passphrase));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The far installation: its daemon is the scripted one, which
        // answers the hand shake and the test's question.
        m_install = m_sshd.path(QStringLiteral("install"));
        QVERIFY(writeFile(m_sshd.path(QStringLiteral("daemon-script")),
                          QStringLiteral("hello \"kyr-remoted version=%1\"\nserve\n")
                              .arg(versionWithProtocol(RemoteDaemonProtocol))
                              .toUtf8()));
        const QString daemon = m_install + QStringLiteral("/libexec/kyr-remoted");
        QVERIFY(writeFile(daemon, QStringLiteral("#!/bin/sh\nexec '%1' --script '%2'\n")
                                      .arg(peerProgram(QStringLiteral("daemon-peer")),
                                           m_sshd.path(QStringLiteral("daemon-script")))
                                      .toLocal8Bit()));
        QVERIFY(QFile::setPermissions(daemon, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The real client, with the host keys it learns kept here (not in
        // the user's own list) and one try at the pass phrase.
        const QString exec = m_sshd.path(QStringLiteral("remote-exec"));
        QVERIFY(writeFile(exec, QStringLiteral("#!/bin/sh\nexec ssh -F /dev/null -o GlobalKnownHostsFile=/dev/null "
                                               "-o UserKnownHostsFile='%1' -o StrictHostKeyChecking=ask "
                                               "-o NumberOfPasswordPrompts=1 \"$@\"\n")
                                    .arg(m_sshd.path(QStringLiteral("known_hosts")))
                                    .toLocal8Bit()));
        QVERIFY(QFile::setPermissions(exec, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_environment = std::make_unique<ShellFixture::EnvironmentWhile>(
            std::initializer_list<std::pair<const char *, QString>>{{"KYR_REMOTE_EXEC_SCRIPT", exec}});
    }

    void cleanupTestCase() { m_environment.reset(); }

    void theFinishedTestAnswersReturnAndShowsItsOutput_data();
    void theFinishedTestAnswersReturnAndShowsItsOutput();
};

void TestConnectionTestWindow::theFinishedTestAnswersReturnAndShowsItsOutput_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(connectiontestwindow::rows)); ++row)
        QTest::newRow(connectiontestwindow::rows[row].name) << row;
}

void TestConnectionTestWindow::theFinishedTestAnswersReturnAndShowsItsOutput()
{
    QFETCH(int, row);
    const connectiontestwindow::Row &the = connectiontestwindow::rows[row];
    ShellFixture::Home home;
    QFile::remove(m_sshd.path(QStringLiteral("known_hosts")));
    RemoteLaunchSettings entry;
    entry.connectionName = QStringLiteral("local sshd");
    entry.hostName = m_sshd.destination();
    entry.installDirectory = m_install;
    entry.privateKeyPath = m_sshd.userKey();
    home.config()->setRemoteLaunchSettings({entry});
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    const auto stop = qScopeGuard([] { ShellFixture::stopTool(); });
    QVERIFY(gui);
    gui->mainWindow()->show();
    QVERIFY(RealInput::waitForActive(gui->mainWindow()));

    QStringList faults{QStringLiteral("the Test window did not open")};
    int closedWith = -1;
    whenModal<TestRemoteLaunchDialog>([&](TestRemoteLaunchDialog *test) {
        faults.clear();
        TerminalWidget *pane = test->terminalWidget()->terminalWidget();
        const auto shows = [pane](const QString &text) {
            return waitUntil([&] { return pane->toPlainText().contains(text); }, 20000);
        };
        if (!RealInput::waitForActive(test) || !shows(QStringLiteral("(yes/no/[fingerprint])? "))) {
            faults << QStringLiteral("no host-key question: %1").arg(pane->toPlainText());
            return;
        }
        connectiontestwindow::typeAsTheUser(QStringLiteral("yes"));
        RealInput::press(Qt::Key_Return);
        if (!shows(QStringLiteral("Enter passphrase for key"))) {
            faults << QStringLiteral("no question for the pass phrase: %1").arg(pane->toPlainText());
            return;
        }
        connectiontestwindow::typeAsTheUser(QLatin1String(the.answer));
        RealInput::press(Qt::Key_Return);
        QDialogButtonBox *buttons = test->buttonBox();
        if (!waitUntil([buttons] { return buttons->button(QDialogButtonBox::Ok); }, 30000)) {
            faults << QStringLiteral("the test did not finish: %1").arg(pane->toPlainText());
            return;
        }
        if (!test->label()->text().startsWith(QLatin1String(the.result)))
            faults << QStringLiteral("it says \"%1\"").arg(test->label()->text());
        // The end of the client's output (when it ended) has come in.
        waitUntil([&] { return !pane->terminal() || !pane->terminal()->bytesAvailable(); }, 5000);
        QCoreApplication::processEvents();
        if (const QString fault = connectiontestwindow::paneFault(pane); !fault.isEmpty())
            faults << QStringLiteral("the pane: %1; it shows:\n%2").arg(fault, pane->toPlainText());
        RealInput::press(the.ok);
        if (!waitUntil([test] { return !test->isVisible(); }, 5000))
            faults << QStringLiteral("the key left the window open, the keyboard in %1")
                          .arg(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                           : "nothing");
        else
            closedWith = test->result();
    });
    whenModal<RemoteConnectionsDialog>([](RemoteConnectionsDialog *dialog) {
        whenModal<RemoteLaunchOptions>([](RemoteLaunchOptions *editor) {
            namedChild<QPushButton>(editor, "testRemoteLaunchButton")->click();
            editor->reject();
        });
        auto *list = dialog->findChild<QListView *>();
        list->setCurrentIndex(list->model()->index(0, 0));
        namedChild<QPushButton>(dialog, "editButton")->click();
        dialog->reject();
    });
    QComboBox *connections = gui->welcomePage()->form().connectedTo;
    connections->setCurrentIndex(connections->findText(QStringLiteral("Configure...")));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(closedWith, int(QDialog::Accepted));
}

CORVETH_TEST_SERVICES(TestConnectionTestWindow, registerProgramServices();)
CORVETH_TEST_XVFB_WM_MAIN_ON_SCREENS(TestConnectionTestWindow, "1600x1000x24", "1280x800x24")
#include "tst_connectiontestwindow.moc"
