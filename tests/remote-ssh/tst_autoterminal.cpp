// The login prompt pane and the console view under it: prompt words unfold
// the pane, control bytes are applied to the shown text, typed keys reach
// the process.
#include "libs/util-gui/terminal.h"
#include "libs/util-gui/terminalwidget.h"
#include "remote/autoterminalwidget.h"
#include "testmain.h"

#include "testsupport.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestAutoTerminal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QProcess::ExitStatus>(); }

    void promptWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("password") << "Password: " << 1;
        QTest::newRow("PIN") << "Enter PIN" << 1;
        QTest::newRow("pin lower case") << "enter pin" << 0;
        QTest::newRow("enter password") << "Enter Password" << 2;
        QTest::newRow("pass phrase") << "Enter passphrase for key '/k/id':" << 2;
        QTest::newRow("host key") << "Are you sure you want to continue connecting (yes/no/[fingerprint])?" << 1;
        QTest::newRow("y/n") << "Continue (Y/N)?" << 1;
        QTest::newRow("login as") << "Login as: " << 1;
        QTest::newRow("code") << "Verification code: " << 1;
        QTest::newRow("token passcode") << "Token passcode" << 2;
        QTest::newRow("overlapping") << "passwordpassword" << 2;
        QTest::newRow("no prompt") << "Welcome to cluster\nLast login: today\n" << 0;
    }

    void promptWords()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(AutoTerminalWidget::countPromptWords(text), count);
    }

    // Only a rise of the count unfolds the pane; folding by hand and a
    // repeated prompt unfold it again; reset forgets the count.
    void unfoldsOnNewPrompts()
    {
        Terminal terminal;
        QVERIFY(terminal.openManager());
        AutoTerminalWidget pane;
        auto *button = pane.findChild<QPushButton *>();
        QVERIFY(button);
        QCOMPARE(button->text(), QString("Show Terminal >>"));
        QVERIFY(!pane.isTerminalVisible());
        pane.setTerminal(&terminal);
        QSignalSpy prompts(&pane, &AutoTerminalWidget::newPrompt);
        QSignalSpy visibility(&pane, &AutoTerminalWidget::visibilityChanged);

        terminal.pushBytes("Welcome\n");
        QCOMPARE(prompts.count(), 0);
        QVERIFY(!pane.isTerminalVisible());

        terminal.pushBytes("me@node's password: ");
        QCOMPARE(prompts.count(), 1);
        QVERIFY(pane.isTerminalVisible());
        QCOMPARE(button->text(), QString("<< Hide Terminal"));
        QCOMPARE(visibility.last().at(0).toBool(), true);

        terminal.pushBytes("\nno words here\n");
        QCOMPARE(prompts.count(), 1);

        button->click();
        QVERIFY(!pane.isTerminalVisible());
        QCOMPARE(visibility.last().at(0).toBool(), false);
        terminal.pushBytes("Permission denied, please try again.\nme@node's password: ");
        QCOMPARE(prompts.count(), 2);
        QVERIFY(pane.isTerminalVisible());

        pane.reset();
        QVERIFY(!pane.isTerminalVisible());
        QVERIFY(pane.terminalWidget()->toPlainText().isEmpty());
        QCOMPARE(pane.promptCount(), 0);
        terminal.pushBytes("Password: ");
        QCOMPARE(prompts.count(), 3);
        QVERIFY(pane.isTerminalVisible());
    }

    void controlBytes_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QString>("shown");
        // Where the cursor stands: at the end, but after a step back.
        QTest::addColumn<int>("cursor");
        QTest::newRow("backspace") << QList<QByteArray>{ "abc\bX" } << "abXc" << 3;
        QTest::newRow("echo of an erased character") << QList<QByteArray>{ "yez\b \bs" } << "yes" << -1;
        QTest::newRow("erase to end of line") << QList<QByteArray>{ "abc\b\x1b[KX" } << "abX" << -1;
        QTest::newRow("escape split over reads") << QList<QByteArray>{ "abc\b\x1b", "[", "KX" } << "abX" << -1;
        // ESC and the byte after it go; after ESC "[" two bytes go.
        QTest::newRow("other sequences dropped") << QList<QByteArray>{ "a\x1b[2Jb\x1b(c\td\x07" } << "aJbcd" << -1;
        QTest::newRow("line breaks kept") << QList<QByteArray>{ "one\ntwo\n" } << "one\ntwo\n" << -1;
        // A carriage return ends a line once with the line feed after it,
        // also where two reads split them; one before a prompt, at the
        // start of a line (as the SSH client writes it), starts none.
        QTest::newRow("carriage return and line feed") << QList<QByteArray>{ "one\r\ntwo" } << "one\ntwo" << -1;
        QTest::newRow("carriage return and line feed split over reads")
            << QList<QByteArray>{ "one\r", "\ntwo" } << "one\ntwo" << -1;
        QTest::newRow("carriage return before a prompt")
            << QList<QByteArray>{ "added.\r\n", "\rEnter passphrase: " } << "added.\nEnter passphrase: " << -1;
        QTest::newRow("carriage return inside a line") << QList<QByteArray>{ "10%\r20%" } << "10%\n20%" << -1;
    }

    void controlBytes()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QString, shown);
        QFETCH(int, cursor);
        Terminal terminal;
        QVERIFY(terminal.openManager());
        TerminalWidget view(&terminal);
        for (const QByteArray &chunk : chunks)
            terminal.pushBytes(chunk);
        QCOMPARE(view.toPlainText(), shown);
        QCOMPARE(view.outputCursor().position(), cursor < 0 ? shown.size() : cursor);
    }

    // Keys go to the process's terminal as bytes (Backspace as DEL, Return as
    // a line feed, which is also announced); start and end are shown as
    // lines. The process reads its terminal unbuffered, so that the terminal
    // hands on the bytes as typed. Escape is not among them: it goes to the
    // window.
    void keysReachTheProcess()
    {
        Terminal terminal;
        QVERIFY(terminal.openManager());
        AutoTerminalWidget pane;
        pane.setTerminal(&terminal);
        QSignalSpy returns(&pane, &AutoTerminalWidget::returnPressed);
        TerminalProcess process(&terminal);
        QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
        const QString script =
            "stty -icanon -echo min 1 </dev/tty; echo ready; head -c 3 </dev/tty | od -An -tx1; exit 4";
        process.start("/bin/sh", { "-c", script });
        QVERIFY(process.waitForStarted(10000));
        QVERIFY(TestSupport::waitUntil([&] { return process.canReadLine(); }, 20000));
        QCOMPARE(process.readLine(), QByteArray("ready\n"));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        QCoreApplication::sendEvent(pane.terminalWidget(), &escape);
        QVERIFY(!escape.isAccepted());
        QTest::keyClick(pane.terminalWidget(), Qt::Key_A);
        QTest::keyClick(pane.terminalWidget(), Qt::Key_Backspace);
        QTest::keyClick(pane.terminalWidget(), Qt::Key_Return);
        QCOMPARE(returns.count(), 1);
        QVERIFY(TestSupport::waitForSignals(finished));
        QCOMPARE(process.readAllStandardOutput().simplified(), QByteArray("61 7f 0a"));
        // The view never echoes what is typed itself: with the terminal's
        // echo off (as for a password) only the two process lines show.
        QCOMPARE(pane.terminalWidget()->toPlainText(),
                 "/bin/sh -c '" + script + "'\n\n[process exited with exit code 4]\n");
        // Once it has ended, Return and Enter go to the window (its default
        // button), and typed text goes nowhere.
        for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter }) {
            QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier,
                            QStringLiteral("\r"));
            QCoreApplication::sendEvent(pane.terminalWidget(), &press);
            QVERIFY(!press.isAccepted());
        }
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(pane.terminalWidget(), &letter);
        QVERIFY(letter.isAccepted());
        QCOMPARE(returns.count(), 1);
    }
};

CORVETH_TEST_MAIN(TestAutoTerminal)
#include "tst_autoterminal.moc"
