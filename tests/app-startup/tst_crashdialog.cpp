// The crash dialog: its buttons and text, the rapid-crash rule, and the
// automatic answer of an unattended run.
#include "app/crashhandler.h"
#include "app/debuggertool.h"
#include "app/eventloop.h"
#include "app/kyrargparser.h"
#include "libs/util/qshutdown.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QTest>

#include <csignal>

namespace {

// The dialog clock of these tests: it moves only when a test moves it, so
// the rapid-crash rule sees the dialogs where the test places them however
// long each one takes to show and answer.
qint64 s_testClockMs = 1000000;
qint64 testClock()
{
    return s_testClockMs;
}

struct Seen
{
    QStringList buttons;
    QString text;
    QString title;
};

// Records the crash box while it is shown; an unattended run answers it.
Seen watchCrashBox()
{
    Seen seenBox;
    Seen *seen = &seenBox;
    QTimer watch;
    QTimer *timer = &watch;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [seen, timer] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->buttons.clear();
            for (QAbstractButton *button : box->buttons())
                seen->buttons << button->text();
            seen->buttons.sort();
            timer->stop();
        }
    });
    timer->start();
    bool continued = true;
    showCrashDialog(SIGSEGV, &continued);
    timer->stop();
    Seen result = seenBox;
    if (continued)
        result.buttons << QStringLiteral("<continued>");
    return result;
}

} // namespace

class TestCrashDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setCrashDialogClock(&testClock);
        MorvaneTool::setCurrent(DebuggerTool::instance());
        auto *parser = new KyrArgParser({QStringLiteral("corveth"), QStringLiteral("--offline"), QStringLiteral("a.out")}, 0);
        parser->postProcess();
        ArgParser::setInstance(parser);
    }

    void unattendedDialogAnswersItselfAsExit()
    {
        QMainWindow window;
        window.show();
        setMainWindowPointer(&window);
        QShutdownGroup::globalInstance()->setSignalNumber(SIGSEGV);

        QElapsedTimer clock;
        clock.start();
        const Seen first = watchCrashBox();
        QCOMPARE(first.title, QStringLiteral("Crash"));
        QCOMPARE(first.buttons, (QStringList{"&Continue", "&Restart", "E&xit"}));
        QCOMPARE(first.text, QStringLiteral("We're sorry - something has gone wrong with Kyr: signal 11\nYou can try to "
                                            "continue but Kyr may not function correctly."));
        // Answered after half a second, as Exit: the windows are closed and
        // the signal stays recorded for the fatal report.
        QVERIFY(clock.elapsed() >= 450);
        QVERIFY(!window.isVisible());
        QCOMPARE(QShutdownGroup::globalInstance()->signalNumber(), int(SIGSEGV));

        // A second crash right after the first dialog: no Continue, one line.
        const Seen second = watchCrashBox();
        QCOMPARE(second.buttons, (QStringList{"&Restart", "E&xit"}));
        QCOMPARE(second.text, QStringLiteral("We're sorry - something has gone wrong with Kyr: signal 11"));
        setMainWindowPointer(nullptr);
    }

    // Crashes while the dialog is shown: the second takes Continue away and
    // cuts the text to one line, the third takes Restart and Exit away and
    // says that the program exits.
    void crashesWhileTheDialogIsShown()
    {
        // Past the rapid-crash window of the dialogs above, so that this one
        // is a first-level dialog.
        s_testClockMs += 650;
        QMainWindow window;
        window.show();
        setMainWindowPointer(&window);
        QShutdownGroup::globalInstance()->setSignalNumber(SIGSEGV);

        Seen afterSecond;
        Seen afterThird;
        auto *timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer->stop();
            const auto record = [box](Seen &seen) {
                seen.text = box->text();
                for (QAbstractButton *button : box->buttons())
                    seen.buttons << button->text();
                seen.buttons.sort();
            };
            showCrashDialog(SIGSEGV);
            record(afterSecond);
            showCrashDialog(SIGSEGV);
            record(afterThird);
        });
        timer->start();
        showCrashDialog(SIGSEGV);
        delete timer;

        QCOMPARE(afterSecond.buttons, (QStringList{"&Restart", "E&xit"}));
        QCOMPARE(afterSecond.text, QStringLiteral("We're sorry - something has gone wrong with Kyr: signal 11"));
        QCOMPARE(afterThird.buttons, QStringList());
        QCOMPARE(afterThird.text, QStringLiteral("We're sorry - something has gone wrong with Kyr: signal 11\n"
                                                 "Tavik Corveth will now exit."));
        setMainWindowPointer(nullptr);
    }

    // The rapid-crash window: a dialog 600 ms after the previous one is
    // still rapid, one 601 ms after it (counted from that rapid one, which
    // restarted the window) offers Continue again.
    void rapidCrashWindowEndsAfter600Ms()
    {
        s_testClockMs += 1000;
        const Seen first = watchCrashBox();
        QCOMPARE(first.buttons, (QStringList{"&Continue", "&Restart", "E&xit"}));
        s_testClockMs += 600;
        const Seen rapid = watchCrashBox();
        QCOMPARE(rapid.buttons, (QStringList{"&Restart", "E&xit"}));
        s_testClockMs += 601;
        const Seen later = watchCrashBox();
        QCOMPARE(later.buttons, (QStringList{"&Continue", "&Restart", "E&xit"}));
    }
};

CORVETH_TEST_MAIN(TestCrashDialog)
#include "tst_crashdialog.moc"
