/*
 * Drives a TerminalWindow through the signals and bytes of a Terminal, without starting a process,
 * and reads the results from its title, text and size. Bytes pushed into the terminal pass through
 * the control sequence handling before they show up as plain text in the widget. The window
 * follows one terminal at a time, and setTerminal() switches it.
 */
#include "libs/util-gui/terminal.h"
#include "libs/util-gui/terminalwidget.h"
#include "libs/util-gui/terminalwindow.h"

#include "tests/support/testmain.h"

#include <QSignalSpy>
#include <QTest>

class TestTerminalWindow : public QObject
{
    Q_OBJECT

private slots:
    void titleFollowsTheProcess()
    {
        Terminal terminal;
        QVERIFY(terminal.openManager());
        TerminalWindow window(&terminal);
        QCOMPARE(window.terminal(), &terminal);
        emit terminal.processStarted("ssh host");
        QCOMPARE(window.windowTitle(), QString("ssh host"));
        emit terminal.processFinished(2, QProcess::NormalExit);
        // The finished title is built on the one from processStarted(), so the start signal has to
        // come first.
        QCOMPARE(window.windowTitle(), QString("ssh host [finished]"));
        QVERIFY(window.terminalWidget()->toPlainText().contains("ssh host\n"));
        QVERIFY(window.terminalWidget()->toPlainText().endsWith("\n[process exited with exit code 2]\n"));

        // Another terminal replaces the first: the old one no longer reaches it.
        Terminal other;
        window.setTerminal(&other);
        emit terminal.processStarted("old");
        QCOMPARE(window.windowTitle(), QString("ssh host [finished]"));
        emit other.processStarted("new");
        QCOMPARE(window.windowTitle(), QString("new"));
    }

    void outputControlSequences_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QString>("shown");
        // Backspace only moves the cursor: X is inserted before the c and does not overwrite it.
        QTest::newRow("backspace") << QList<QByteArray>{ "abc\bX" } << "abXc";
        // ESC [ K deletes from the cursor on, here the c.
        QTest::newRow("erase to end") << QList<QByteArray>{ "abc\b\x1b[KX" } << "abX";
        // The sequence is cut after ESC, so the state of the parser must last from one push to the
        // next.
        QTest::newRow("split escape") << QList<QByteArray>{ "abc\b\x1b", "[KX" } << "abX";
        QTest::newRow("tab dropped") << QList<QByteArray>{ "a\tb" } << "ab";
        QTest::newRow("colour") << QList<QByteArray>{ "\x1b[31mred" } << "1mred";
    }

    void outputControlSequences()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QString, shown);
        Terminal terminal;
        QVERIFY(terminal.openManager());
        TerminalWindow window(&terminal);
        for (const QByteArray &bytes : reads)
            terminal.pushBytes(bytes);
        QCOMPARE(window.terminalWidget()->toPlainText(), shown);
    }

    void sizeFollowsTheTerminal()
    {
        TerminalWindow window;
        const QSize small = window.terminalWidget()->sizeHint();
        Terminal terminal;
        terminal.setWindowSize(132, 12);
        window.setTerminal(&terminal);
        QVERIFY(window.terminalWidget()->sizeHint().width() > small.width());
        // The 132 columns set before the terminal was attached must be taken over by
        // setTerminal().
        QCOMPARE(window.terminalWidget()->lineWrapColumnOrWidth(), 132);
    }
};

CORVETH_TEST_MAIN(TestTerminalWindow)
#include "tst_terminalwindow.moc"
