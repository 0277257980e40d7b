// The Raw Command console: a command goes as "raw input" to the processes
// in focus, each rank's answer is kept and shown on its own, the command
// history follows Return and Send, and the output store keeps the answers
// of a large job as shared ranges.

#include "modelsession.h"
#include "testmain.h"
#include "testsupport.h"

#include "debugger/gui/sessiondialogs/kyrrawcommand.h"
#include "debugger/model/modelhooks.h"
#include "gui/elidedlabel.h"
#include "gui/morphable.h"
#include "gui/processspinbox.h"
#include "protocol/replies/rawoutputresponse.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

RawOutputResponse rawAnswer(const QString &ranks, const QByteArray &output, const QByteArray &error = QByteArray())
{
    RawOutputResponse response;
    response.setProcesses(ProcessSet(ranks));
    response.setOutput(output, error);
    return response;
}

// The raw answers came: the processes the command ran on are paused again.
void answered()
{
    VProcess::setProcessesRunning(VProcess::allProcesses(), false);
}

// The system model's focus follows the window's, as the window's hooks
// make it.
class FocusHooks : public ModelHooks
{
public:
    int focusMode() const override { return Morphable::focusMode(); }
};

QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

class TestKyrRawCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ModelHooks::install(&m_hooks); }
    void cleanupTestCase() { ModelHooks::install(nullptr); }
    void cleanup() { Morphable::setFocusMode(0); }

    void aCommandGoesToTheFocusAndEachRankShowsItsAnswer()
    {
        ModelSession session(4, true);
        KyrRawCommand console(nullptr);
        QCOMPARE(console.objectName(), QStringLiteral("Raw Command"));
        QCOMPARE(console.commandSentLabel()->text(), QStringLiteral("No command sent"));
        console.setCommand(QStringLiteral("info frame"));
        console.sendButton()->click();
        QCOMPARE(session.describeLast(), QStringLiteral("raw input debugger 0-3 yes: debugger cmd=info frame"));
        QCOMPARE(console.commandSentLabel()->text(), QStringLiteral("Command sent to All: info frame"));
        QVERIFY(!console.selectorRow()->isHidden());
        QVERIFY(console.commandBox()->currentText().isEmpty());

        // Two answers: ranks 0-1 agree, ranks 2-3 add an error line whose
        // last carriage return is not shown.
        RawOutputResponse first = rawAnswer(QStringLiteral("0-1"), "#0 main ()\nline 2\n");
        RawOutputResponse second = rawAnswer(QStringLiteral("2-3"), "#0 work ()\r\n", "warning\r");
        console.commandOutput(&first);
        console.commandOutput(&second);
        QVERIFY(TestSupport::waitUntil([&console] { return console.processSelector()->ranks().size() == 4; }));
        QCOMPARE(console.processSelector()->value(), 0);
        QCOMPARE(console.getOutput(), QStringLiteral("info frame\n#0 main ()\nline 2\n"));
        console.processSelector()->setValue(3);
        QCOMPARE(console.getOutput(), QStringLiteral("info frame\n#0 work ()\r\nwarning").remove(QLatin1Char('\r')));
        QCOMPARE(console.outputStore().data(3).fragments.last().colour, KyrRawCommand::errorColour());
        QCOMPARE(console.outputStore().data(3).fragments.first().colour, KyrRawCommand::echoColour());
        // The two agreeing ranks share one entry of the store.
        QCOMPARE(console.outputStore().rangeCount(), 2);

        // Process focus: the current process alone, named by its rank.
        answered();
        Morphable::setFocusMode(1);
        console.setCommand(QStringLiteral("bt"));
        QTest::keyClick(console.commandBox()->lineEdit(), Qt::Key_Return);
        QCOMPARE(session.describeLast(), QStringLiteral("raw input debugger 0 yes: debugger cmd=bt"));
        QCOMPARE(console.commandSentLabel()->text(), QStringLiteral("Command sent to process 0: bt"));
        QVERIFY(console.selectorRow()->isHidden());

        console.clear();
        QCOMPARE(console.commandSentLabel()->text(), QStringLiteral("No command sent"));
        QVERIFY(console.processSelector()->ranks().isEmpty());
        QVERIFY(console.getOutput().isEmpty());
        QCOMPARE(itemsOf(console.commandBox()), (QStringList{"bt", "info frame"}));
    }

    // Send with the first item unchanged adds nothing; Return with the same
    // text adds a second copy; Send with an edited text adds it on top.
    void theHistoryFollowsReturnAndSend()
    {
        ModelSession session(2, true);
        KyrRawCommand console(nullptr);
        QComboBox *box = console.commandBox();
        console.setCommand(QStringLiteral("p x"));
        console.sendButton()->click();
        QCOMPARE(itemsOf(box), QStringList{"p x"});
        answered();
        box->setCurrentIndex(0);
        console.sendButton()->click();
        QCOMPARE(itemsOf(box), QStringList{"p x"});
        answered();
        box->setCurrentIndex(0);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(itemsOf(box), (QStringList{"p x", "p x"}));
        answered();
        console.setCommand(QStringLiteral("p y"));
        console.sendButton()->click();
        QCOMPARE(itemsOf(box), (QStringList{"p y", "p x", "p x"}));
        int sent = 0;
        for (const SentText &command : session.far->sent)
            sent += command.name == QLatin1String("raw input") ? 1 : 0;
        QCOMPARE(sent, 4);
    }

    // Without a session nothing is sent, and the text stays in the box.
    void anEmptyFocusSendsNothing()
    {
        KyrRawCommand console(nullptr);
        console.setCommand(QStringLiteral("info threads"));
        console.sendButton()->click();
        QCOMPARE(console.commandBox()->currentText(), QStringLiteral("info threads"));
        QCOMPARE(console.commandSentLabel()->text(), QStringLiteral("No command sent"));
    }

    // The answers of 10^5 ranks: agreeing ranks share one range whatever
    // their number, differing ones cost a range each, and a later answer
    // common to all keeps the ranges as they are and shares its text.
    void theAnswersOfManyRanksShareRanges()
    {
        const int ranks = 100000;
        const ProcessSet all(0, ranks);
        ViewerProcessMap store;
        store.append(all, OutputFragment{QStringLiteral("where\n"), KyrRawCommand::echoColour()});
        store.append(all, OutputFragment{QStringLiteral("#0 main ()\n"), QColor()});
        QCOMPARE(store.rangeCount(), 1);
        QCOMPARE(store.ranks(), all);

        // Rank by rank, alternately two answers: no two neighbours agree.
        const OutputFragment even{QStringLiteral("even\n"), QColor()};
        const OutputFragment odd{QStringLiteral("odd\n"), QColor()};
        for (int rank = 0; rank < ranks; ++rank)
            store.append(ProcessSet(rank), rank % 2 ? odd : even);
        QCOMPARE(store.rangeCount(), ranks);
        // An answer of every fourth rank, laid over in one pass.
        ProcessSet fourths;
        for (int rank = 0; rank < ranks; rank += 4)
            fourths.add(rank);
        store.append(fourths, OutputFragment{QStringLiteral("fourth\n"), QColor()});
        QCOMPARE(store.rangeCount(), ranks);
        QCOMPARE(store.data(8).fragments.size(), 4);
        QCOMPARE(store.data(9).fragments.size(), 3);
        store.append(all, OutputFragment{QStringLiteral("done\n"), QColor()});
        QCOMPARE(store.rangeCount(), ranks);
        QVERIFY(store.data(0).fragments.last().text.isSharedWith(store.data(ranks - 1).fragments.last().text));
        QCOMPARE(store.data(ranks - 1).fragments.size(), 4);
        QVERIFY(!store.contains(ranks));

        // Answers that agree again join their ranks into one range.
        ViewerProcessMap joined;
        for (int rank = ranks - 1; rank >= 0; --rank)
            joined.append(ProcessSet(rank), even);
        QCOMPARE(joined.rangeCount(), 1);
        joined.append(ProcessSet(QStringLiteral("10-19")), odd);
        QCOMPARE(joined.rangeCount(), 3);
        QCOMPARE(joined.ranks(), all);
    }

private:
    FocusHooks m_hooks;
};

CORVETH_TEST_MAIN(TestKyrRawCommand)
#include "tst_kyrrawcommand.moc"
