// The program output view and its input panel: the line limit, the dock's
// modified mark and the find bar; typed lines, Send EOF and the history
// going to the target program of the scripted session, to the launcher's
// process where the MPI implementation takes input only there, and input
// that no process can take being noted instead of echoed.

#include "modelsession.h"
#include "offlinetesting.h"
#include "testmain.h"
#include "testsupport.h"

#include "debugger/gui/inputoutputfindwidget.h"
#include "debugger/gui/kyroutputview.h"
#include "debugger/gui/simpleoutputview.h"
#include "gui/iosummary.h"
#include "gui/sourceviews/viewer.h"
#include "gui/vcs/outputtextline.h"
#include "portal/mpiversioninfo.h"
#include "protocol/replies/outputresponse.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// An MPI description with the given way of passing standard input and
// launcher command; every other field as in a default description.
MPIVersionInfo mpiWithStdinMode(int stdinMode, const QString &launcher)
{
    const bool no = false;
    return MPIVersionInfo(QStringLiteral("test-mpi"), QStringLiteral("mpich"), QStringLiteral("Test MPI"), launcher,
                          launcher, QStringList(), QString(), QString(), QStringList(), QStringList(), stdinMode,
                          /*isMpi*/ true, no, no, no, no, no, no, no, no, no, /*allowsNumProcs*/ true, no, no, no, no,
                          no, no, no, no, no, QSet<int>(), QString());
}

std::unique_ptr<OutputResponse> outputOf(const QString &text, const QString &channel = QStringLiteral("output"))
{
    auto response = std::make_unique<OutputResponse>();
    response->setOutput(QStringLiteral("target"), channel, QByteArray(), text);
    return response;
}

// "text to address" of the input commands sent since `from`, the text read
// as it was sent (blanks included).
QStringList inputSent(const ModelSession &session, int from)
{
    QStringList sent;
    for (int i = from; i < session.far->sent.size(); ++i) {
        const SentText &command = session.far->sent.at(i);
        if (command.name != QLatin1String("send_to_target"))
            continue;
        QXmlStreamReader reader(command.text);
        QString text;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("parameter")
                && reader.attributes().value(QLatin1String("name")) == QLatin1String("target input"))
                text = reader.readElementText();
        }
        sent << text + QStringLiteral(" to ") + ModelSession::describe(command.text).section(QLatin1Char(' '), 2, 2);
    }
    return sent;
}

} // namespace

class TestKyrOutputView : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { qunsetenv("KYR_OUTPUT_LIMIT"); }

    void theLineLimitDropsTheOldest_data()
    {
        QTest::addColumn<QByteArray>("limit");
        QTest::addColumn<QString>("kept");
        QTest::newRow("three") << QByteArray("3") << "c\nd\ne\n";
        QTest::newRow("unset") << QByteArray() << "a\nb\nc\nd\ne\n";
        QTest::newRow("not a number") << QByteArray("many") << "a\nb\nc\nd\ne\n";
        QTest::newRow("negative") << QByteArray("-2") << "a\nb\nc\nd\ne\n";
        QTest::newRow("zero") << QByteArray("0") << "";
    }
    void theLineLimitDropsTheOldest()
    {
        QFETCH(QByteArray, limit);
        if (!limit.isNull())
            qputenv("KYR_OUTPUT_LIMIT", limit);
        KyrOutputView view(nullptr);
        const auto first = outputOf(QStringLiteral("a\nb\n"));
        const auto second = outputOf(QStringLiteral("c\nd\ne\n"), QStringLiteral("error"));
        view.appendOutput(first.get());
        view.appendOutput(second.get());
        QFETCH(QString, kept);
        QCOMPARE(view.outputText(), kept);
        // Notes of the front end are not limited; an empty one adds nothing.
        view.appendFrontendMessage(KyrOutputView::NoteLine, QStringLiteral("note"));
        view.appendFrontendMessage(KyrOutputView::NoteLine, QString());
        QCOMPARE(view.outputText(), kept + QStringLiteral("note\n"));
    }

    void theModifiedMarkFollowsTheDock()
    {
        KyrOutputView view(nullptr);
        QSignalSpy modified(&view, &KyrOutputView::modifiedChanged);
        const auto output = outputOf(QStringLiteral("x\n"));
        view.appendOutput(output.get());
        QCOMPARE(modified.takeLast().at(0).toBool(), true);
        view.visibilityChanged(true);
        QCOMPARE(modified.takeLast().at(0).toBool(), false);
        view.appendOutput(output.get());
        QCOMPARE(modified.takeLast().at(0).toBool(), false);
        view.visibilityChanged(false);
        view.appendMessage(QStringLiteral("typed\n"), KyrOutputView::InputLine);
        QCOMPARE(modified.takeLast().at(0).toBool(), true);
        view.clearOutput();
        QCOMPARE(modified.takeLast().at(0).toBool(), false);
        QVERIFY(view.outputText().isEmpty());
    }

    void theFindBarSearchesFromTheTop()
    {
        KyrOutputView view(nullptr);
        const auto output = outputOf(QStringLiteral("step 1\nmatch one\nstep 2\nmatch two\n"));
        view.appendOutput(output.get());
        view.showFindWidget();
        InputOutputFindWidget *find = view.findWidget();
        QVERIFY(!find->isHidden());
        find->searchLineEdit()->setText(QStringLiteral("MATCH"));
        QTest::keyClick(find->searchLineEdit(), Qt::Key_Return);
        QCOMPARE(view.viewer()->textCursor().blockNumber(), 1);
        QTest::keyClick(find->searchLineEdit(), Qt::Key_Return);
        QCOMPARE(view.viewer()->textCursor().blockNumber(), 3);
        // No wrap-around: the cursor stays on the last match.
        find->findNext();
        QCOMPARE(view.viewer()->textCursor().blockNumber(), 3);
        find->findPrevious();
        QCOMPARE(view.viewer()->textCursor().blockNumber(), 1);
        // The close button shows a picture, not only its text.
        QVERIFY(!find->doneButton()->icon().pixmap(QSize(18, 18)).isNull());
        find->doneButton()->click();
        QVERIFY(find->isHidden());
    }

    // An unattended run shows output only with KYR_OFFLINE_TEST_OUTPUT_VIEW,
    // and raises the modified mark either way.
    void unattendedRunsShowOutputOnlyBySwitch_data()
    {
        QTest::addColumn<QByteArray>("switchValue");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unset") << QByteArray() << "";
        QTest::newRow("off") << QByteArray("no") << "";
        QTest::newRow("on") << QByteArray("1") << "run\ntyped\n";
    }
    void unattendedRunsShowOutputOnlyBySwitch()
    {
        QFETCH(QByteArray, switchValue);
        TestSupport::ScopedEnv outputSwitch("KYR_OFFLINE_TEST_OUTPUT_VIEW",
                                            switchValue.isNull() ? nullptr : switchValue.constData());
        ArgParser::setInstance(new TestSupport::RunModeParser(false));
        const auto interactiveAgain = qScopeGuard([] { ArgParser::setInstance(nullptr); });
        KyrOutputView view(nullptr);
        QSignalSpy modified(&view, &KyrOutputView::modifiedChanged);
        const auto output = outputOf(QStringLiteral("run\n"));
        view.appendOutput(output.get());
        QCOMPARE(modified.takeLast().at(0).toBool(), true);
        view.appendMessage(QStringLiteral("typed\n"), KyrOutputView::InputLine);
        QCOMPARE(modified.takeLast().at(0).toBool(), true);
        QFETCH(QString, shown);
        QCOMPARE(view.outputText(), shown);
    }

    // A stored summary replaces the content: its first and last lines, then
    // the blue note of the lines left out between them.
    void aSummaryEndsWithItsLimitNote()
    {
        // 10 first and 10 last lines.
        qputenv("KYR_KEEP_OUTPUT_LINES", "20");
        IOSummary summary;
        qunsetenv("KYR_KEEP_OUTPUT_LINES");
        const int headLines = summary.prologueCapacity();
        const int tailLines = int(summary.epilogueCapacity());
        for (int i = 0; i < headLines + tailLines + 5; ++i)
            summary.addText(QStringLiteral("line %1\n").arg(i), 1);
        const QString notice = summary.truncationNotice().text;
        QVERIFY(!notice.isEmpty());
        KyrOutputView view(nullptr);
        const auto earlier = outputOf(QStringLiteral("earlier\n"));
        view.appendOutput(earlier.get());
        view.showIOSummary(summary);
        const QList<OutputTextLine> lines = view.viewer()->lines();
        QCOMPARE(lines.size(), headLines + tailLines + 1);
        QCOMPARE(lines.first().text(), QStringLiteral("line 0\n"));
        QCOMPARE(lines.at(headLines).text(), QStringLiteral("line 15\n"));
        QCOMPARE(lines.last().text(), notice + QLatin1Char('\n'));
        QCOMPARE(lines.last().colour(), QColor(Qt::blue));
        QVERIFY(!lines.first().colour().isValid());

        // A summary that left nothing out adds no note.
        IOSummary whole;
        whole.addText(QStringLiteral("only\n"), 1);
        view.showIOSummary(whole);
        QCOMPARE(view.outputText(), QStringLiteral("only\n"));
    }

    // The start page's window shows the output view's text as it is.
    void thePreviousOutputWindowShowsTheOutput()
    {
        KyrOutputView view(nullptr);
        const auto output = outputOf(QStringLiteral("last run\n"));
        view.appendOutput(output.get());
        SimpleOutputView window(nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("Program Output"));
        window.showOutputOf(*view.viewer());
        QCOMPARE(window.viewer()->toPlainText(), QStringLiteral("last run\n"));
        QCOMPARE(window.viewer()->lineCount(), 1);
    }

    // Lines typed go to the current process; Send EOF sends the end-of-input
    // text and echoes "<EOF>"; Up and Down walk the history.
    void typedInputGoesToTheTarget()
    {
        ModelSession session(4, true);
        KyrOutputView view(nullptr);
        TargetInputView *panel = view.targetInputView();
        panel->morphInputEnabled(true);
        QVERIFY(panel->noteLabel()->isHidden());
        QSignalSpy echoed(panel, &TargetInputView::inputReceived);
        const int from = session.far->sent.size();
        QLineEdit *line = panel->lineEdit();
        line->setText(QStringLiteral("first"));
        QTest::keyClick(line, Qt::Key_Return);
        line->setText(QStringLiteral("second"));
        QTest::keyClick(line, Qt::Key_Enter);
        QTest::keyClick(line, Qt::Key_Return);
        panel->sendEOF();
        QCOMPARE(inputSent(session, from), (QStringList{"first\n to 0", "second\n to 0", "\n to 0", "<KYR-EOF> to 0"}));
        QStringList echoes;
        for (const QList<QVariant> &signal : echoed)
            echoes << signal.at(0).toString();
        QCOMPARE(echoes, (QStringList{"first\n", "second\n", "\n", "<EOF>"}));
        QVERIFY(line->text().isEmpty());

        QTest::keyClick(line, Qt::Key_Up);
        QCOMPARE(line->text(), QString());
        QTest::keyClick(line, Qt::Key_Up);
        QCOMPARE(line->text(), QStringLiteral("second"));
        QTest::keyClick(line, Qt::Key_Up);
        QTest::keyClick(line, Qt::Key_Up);
        QCOMPARE(line->text(), QStringLiteral("first"));
        QTest::keyClick(line, Qt::Key_Down);
        QCOMPARE(line->text(), QStringLiteral("second"));
        // Sending a recalled line moves the index on by one only.
        QTest::keyClick(line, Qt::Key_Return);
        QTest::keyClick(line, Qt::Key_Up);
        QCOMPARE(line->text(), QStringLiteral("second"));

        // Disabling input clears a half-typed line and keeps the note.
        line->setText(QStringLiteral("half"));
        panel->morphInputEnabled(false);
        QVERIFY(line->text().isEmpty());
        QVERIFY(panel->noteLabel()->isHidden());
    }

    // An implementation that takes input only through its launcher: lines
    // go to the launcher's master and the note names the launcher; without
    // that master nothing is sent and the output view says so instead of
    // echoing the line.
    void inputThroughTheLauncher()
    {
        ModelSession session(2, true);
        session.system->setMpiVersionInfo(mpiWithStdinMode(1, QStringLiteral("/opt/mpi/bin/mpiexec.hydra")));
        KyrOutputView view(nullptr);
        TargetInputView *panel = view.targetInputView();
        panel->morphInputEnabled(true);
        QVERIFY(!panel->noteLabel()->isHidden());
        QVERIFY2(panel->noteLabel()->text().contains(QLatin1String("input to the mpiexec.hydra process with this")),
                 qPrintable(panel->noteLabel()->text()));
        QSignalSpy echoed(panel, &TargetInputView::inputReceived);
        const int from = session.far->sent.size();

        panel->lineEdit()->setText(QStringLiteral("lost"));
        QTest::keyClick(panel->lineEdit(), Qt::Key_Return);
        panel->sendEOF();
        QCOMPARE(inputSent(session, from), QStringList());
        QCOMPARE(echoed.count(), 0);
        QVERIFY2(view.outputText().contains(QLatin1String("Not sent to the program")), qPrintable(view.outputText()));
        QVERIFY(view.outputText().contains(QLatin1String(": lost")));
        QVERIFY(view.outputText().contains(QLatin1String(": <EOF>")));

        // No process holds the launcher's master: the system model does.
        auto *launcher = new VMaster(QStringLiteral("0.9"));
        launcher->setParent(session.system.get());
        session.system->addMaster(launcher);
        session.system->setLauncherMaster(launcher);
        panel->lineEdit()->setText(QStringLiteral("kept"));
        QTest::keyClick(panel->lineEdit(), Qt::Key_Return);
        QCOMPARE(inputSent(session, from), QStringList{"kept\n to @0.9"});
        QCOMPARE(echoed.count(), 1);

        // An implementation that cannot pass input says so when disabled.
        session.system->setMpiVersionInfo(mpiWithStdinMode(2, QString()));
        panel->morphInputEnabled(false);
        QVERIFY(panel->noteLabel()->text().contains(QLatin1String("cannot send input to a program started with")));
    }
};

CORVETH_TEST_MAIN(TestKyrOutputView)
#include "tst_kyroutputview.moc"
