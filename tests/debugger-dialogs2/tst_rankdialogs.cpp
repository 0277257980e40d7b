// Changing the attached processes of an attached job, and the offer to
// relabel ranks with the expression of the previous session.

#include "dockfixture.h"
#include "modelsession.h"

#include "debugger/gui/control/changeattachedprocesses.h"
#include "debugger/gui/control/relabelranksdialog.h"
#include "debugger/gui/sessiondialogs/jobdisplay.h"
#include "gui/rankswidget.h"
#include "testmain.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The first test describes a job of five ranks in the configuration while the session has only
// three processes, and checks what ChangeAttachedProcesses shows and returns. The others build a
// RelabelRanksDialog with or without an expression, press a button or Escape, and read choice().
// The dialogs are shown or just built, not run with exec, so a click returns at once and the
// result can be read from the local object.
class TestRankDialogs : public QObject
{
    Q_OBJECT

private slots:
    void changeAttachedShowsTheJobAndTheAttachedRanks();
    void relabelWithoutExpression();
    void relabelChoices_data();
    void relabelChoices();
    void relabelEscapeRejects();
};

void TestRankDialogs::changeAttachedShowsTheJobAndTheAttachedRanks()
{
    ControlWorld world;
    ModelSession session(3);
    AttachList job;
    // Ranks 0 to 4 get pids 300 to 304 and alternate between two nodes: 0, 2 and 4 on node0, 1 and
    // 3 on node1. The node text must still name each node once.
    for (int rank = 0; rank < 5; ++rank)
        job << ProcTableEntry(300 + rank, 1, QStringLiteral("solver"), QStringLiteral("/opt/solver"),
                              QStringLiteral("node%1").arg(rank % 2), QString(), rank);
    // Set before the dialog is built, which shows the job without being told to refresh.
    world.config->setEntireJobAttachList(job);
    ChangeAttachedProcesses dialog(nullptr, "change", true);
    QCOMPARE(dialog.objectName(), QStringLiteral("change"));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Change Attached Processes"));
    auto *display = dialog.findChild<JobDisplay *>(QStringLiteral("mJobDisplay"));
    QVERIFY(display);
    QCOMPARE(display->applicationFileName(), QStringLiteral("solver"));
    QCOMPARE(display->nodesText(), QStringLiteral("node0, node1"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("mCurrentlyAttached"))->text(), QStringLiteral("0-2"));
    // The three attached now are chosen; the job's other two can be added.
    QCOMPARE(dialog.selectedRanks(), ProcessSet(0, 3));
    // The second number is not the last rank: (0, 3) above stands for ranks 0 to 2, and (0, 5) for
    // 0 to 4, the whole job.
    dialog.findChild<RanksWidget *>()->setRanks(ProcessSet(0, 5));
    QList<int> pids;
    for (const ProcTableEntry &entry : dialog.selectedProcesses())
        pids << entry.pid();
    QCOMPARE(pids, (QList<int>{300, 301, 302, 303, 304}));
    QSignalSpy help(&dialog, &ChangeAttachedProcesses::launchAssistant);
    dialog.findChild<QPushButton *>(QStringLiteral("helpPushButton"))->click();
    // value() gives an empty default when no signal came, so the comparison fails instead of the
    // test stopping on a bad index.
    QCOMPARE(help.value(0).value(0).toString(),
             QStringLiteral("kyr/get_started_kyr/attaching_to_running_programs.html##automatically-detected-jobs"));
}

void TestRankDialogs::relabelWithoutExpression()
{
    RelabelRanksDialog dialog(QString(), nullptr);
    QVERIFY(dialog.windowTitle().startsWith(QLatin1String("Relabel ")));
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("label"))->text().contains(QLatin1String("expression:\n<unknown>\n")));
    // With no expression there is nothing to reuse, so only this button is off.
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("autoPushButton"))->isEnabled());
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("cpcPushButton"))->isEnabled());
    QCOMPARE(dialog.choice(), 0);
}

void TestRankDialogs::relabelChoices_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("choice");
    QTest::newRow("same expression") << "autoPushButton" << 1;
    QTest::newRow("comparison window") << "cpcPushButton" << 2;
    // Leaving the ranks alone also accepts the dialog; its 0 is the value choice() has before any
    // button is pressed.
    QTest::newRow("leave them") << "ignorePushButton" << 0;
}

void TestRankDialogs::relabelChoices()
{
    QFETCH(QString, button);
    QFETCH(int, choice);
    RelabelRanksDialog dialog(QStringLiteral("my_rank"), nullptr);
    QCOMPARE(dialog.expression(), QStringLiteral("my_rank"));
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("label"))->text().contains(QLatin1String("expression:\nmy_rank\n")));
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.findChild<QPushButton *>(button)->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.choice(), choice);
}

void TestRankDialogs::relabelEscapeRejects()
{
    RelabelRanksDialog dialog(QStringLiteral("my_rank"), nullptr);
    dialog.show();
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(rejected.count(), 1);
    // Escape gives the same 0 as the leave button, so only accepted or rejected tells the two
    // apart.
    QCOMPARE(dialog.choice(), 0);
}

CORVETH_TEST_MAIN(TestRankDialogs)
#include "tst_rankdialogs.moc"
