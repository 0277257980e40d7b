// Attaching end to end, in the debugger's window over the scripted launch
// side and backend: the attach dialog scans its hosts through the staged
// remote-exec script and the SSH stand-in, which plays two nodes running
// one rank each of an MPI program (the second rank's pid is the first
// rank's parent pid, which on another node says nothing), a node that
// hangs past a scan time-out of one second, a host whose name holds
// markup, and two nodes that report the same process, once under this
// machine's name and once as "localhost". The failed hosts are offered for disabling in a box
// that shows their names as text and a test command a shell reads as
// written; the one job is offered with its ranks, and attaching to it
// starts a session whose "init" names exactly the chosen processes.

#include "attachscan.h"
#include "debuggerwindow.h"
#include "modalanswers.h"
#include "offlinetesting.h"
#include "processrows.h"
#include "scriptedlaunchside.h"
#include "testmain.h"

#include "app/services.h"
#include "common/textexpansion.h"
#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/sessiondialogs/hostsdialog.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/model/vsystem2.h"
#include "gui/rankswidget.h"
#include "portal/systeminfo.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

const QString nodeA = QStringLiteral("127.42.42.1");
const QString nodeB = QStringLiteral("127.42.42.2");
const QString hanging = QStringLiteral("127.42.42.3");
const QString here = QStringLiteral("127.42.42.4");
const QString localhostNode = QStringLiteral("127.42.42.5");
const QString markup = QStringLiteral("<b>node&9</b>");
const QString solver = QStringLiteral("/home/user/bin/solver");

ProcessRows::Row rowWithPid(QTreeView *tree, const QString &host, int pid)
{
    return ProcessRows::find(tree, pid, host);
}

int rowsWithPid(QTreeView *tree, int pid)
{
    int found = 0;
    ProcessRows::forEachRow(tree, [&found, pid](const ProcessRows::Row &row) {
        found += row.text(2) == QString::number(pid) ? 1 : 0;
    });
    return found;
}

} // namespace

class TestAttachSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<AttachScan::Nodes> m_nodes;
    KyrMainGUI *m_gui = nullptr;

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_nodes = std::make_unique<AttachScan::Nodes>();
        QVERIFY2(m_nodes->isReady(), qPrintable(stageDirectory()));
        installScriptedLaunchSide();
        // A launch side that starts the tree server, launches at once and
        // leaves the "init" to the system model.
        QHash<QString, QVariant> &preset = ScriptedLSystem2Impl::presetAnswers();
        preset.insert(QStringLiteral("startTreeServer"), true);
        preset.insert(QStringLiteral("initFileNames"), true);
        preset.insert(QStringLiteral("isImmediateLaunch"), true);
        preset.insert(QStringLiteral("letVSystemBroadcastInit"), true);
        m_config = DebuggerWindow::homeConfig(m_home->path());
        DebuggerWindow::prepare(m_home->path());
        m_gui = DebuggerWindow::start();
        ProductPaths::instance()->setAllDirectories(m_nodes->installDirectory());
        QVERIFY(m_gui && m_gui->attachDialog());

        using AttachScan::Process;
        QVERIFY(m_nodes->answer(nodeA, AttachScan::listing(QStringLiteral("node-a"),
                                                           {Process{4242, 4200, "solver", solver, "[pals]777", 0},
                                                            Process{4300, 4242, "solver", solver, "", -6}})));
        QVERIFY(m_nodes->answer(nodeB, AttachScan::listing(QStringLiteral("node-b"),
                                                           {Process{4200, 1, "solver", solver, "[pals]777", 1}})));
        QVERIFY(m_nodes->behave(hanging, "hang"));
        QVERIFY(m_nodes->answer(here, AttachScan::listing(SystemInfo::local()->hostName(),
                                                          {Process{555, 1, "editor", "/usr/bin/editor", "", -6}})));
        QVERIFY(m_nodes->answer(localhostNode, AttachScan::listing(QStringLiteral("localhost"),
                                                                   {Process{555, 1, "editor", "/usr/bin/editor", "", -6}})));
    }

    void cleanupTestCase()
    {
        if (m_gui && m_gui->system())
            m_gui->killSession(false);
        DebuggerWindow::stop();
        m_config.reset();
    }

    void attachEndToEnd()
    {
        AttachDialog *dialog = m_gui->attachDialog();
        // Shown with one host in the map, checked in the hosts file first:
        // its one process, in no job, is shown in the list of all processes.
        QVERIFY(QDir().mkpath(m_home->path() + QStringLiteral("/.morvane")));
        m_config->setNodeMap({{here, true}});
        QVERIFY(!m_config->nodeListFile().isEmpty());
        QSignalSpy completed(dialog, &AttachDialog::scanCompleted);
        m_gui->showAttachDialog();
        QVERIFY(dialog->isVisible());
        QVERIFY(waitForSignals(completed));
        QCOMPARE(dialog->allProcesses().size(), 1);
        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("mTabWidget"));
        QCOMPARE(tabs->currentIndex(), 1);

        // Hosts are chosen in the hosts dialog; accepting it scans them. A
        // node that hangs past the scan time-out of one second and a name
        // with markup, which is no host name and which the scan refuses, are
        // scanned alone, so that no node that answers has to answer within
        // that second on a loaded machine.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a usable host name"));
        whenModal<HostsDialog>([](HostsDialog *hosts) {
            hosts->setHosts({{here, false}});
            hosts->addHostNamed(hanging);
            hosts->addHostNamed(markup);
            hosts->accept();
        });
        QString boxText;
        Qt::TextFormat boxFormat = Qt::AutoText;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            boxText = box->text();
            boxFormat = box->textFormat();
            QCOMPARE(box->windowTitle(), QStringLiteral("Remote-exec Failed"));
            QCOMPARE(box->defaultButton()->text(), QStringLiteral("Ignore"));
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QLatin1String("Disable Failed Hosts"))
                    button->click();
            }
        });
        {
            const ScopedEnv timeout("KYR_NODE_SCAN_TIMEOUT", "1");
            dialog->findChild<QPushButton *>(QStringLiteral("mEditHostsButton"))->click();
            QVERIFY(waitForSignals(completed, 2));
        }
        QVERIFY(dialog->allProcesses().isEmpty());

        // The box: both failed hosts, as text; the command to try has every
        // word quoted for a shell, shown as text too.
        const QString libexec = m_nodes->installDirectory() + QStringLiteral("/libexec");
        const QString hostName = QFileInfo(QStringLiteral("/bin/hostname")).isExecutable() ? QStringLiteral("/bin/hostname")
            : QFileInfo(QStringLiteral("/usr/bin/hostname")).isExecutable()               ? QStringLiteral("/usr/bin/hostname")
                                                                                          : QStringLiteral("hostname");
        QCOMPARE(boxFormat, Qt::RichText);
        QVERIFY2(!boxText.contains(markup), qPrintable(boxText));
        QVERIFY2(boxText.contains(QStringLiteral("from nodes (%1, %2) using").arg(htmlEscape(markup), hanging)),
                 qPrintable(boxText));
        const QString command = QStringLiteral("<tt>%1/remote-exec %2 %3</tt>")
                                    .arg(htmlEscape(shellQuoteEscapeDollar(libexec)),
                                         htmlEscape(shellQuoteEscapeDollar(markup)), htmlEscape(hostName));
        QVERIFY2(boxText.contains(command), qPrintable(boxText + QLatin1Char('\n') + command));
        QVERIFY(command.contains(QLatin1String("&quot;&lt;b&gt;node&amp;9&lt;/b&gt;&quot;")));
        QVERIFY(command.contains(QLatin1String("inst dir \\$HOME/libexec&quot;/remote-exec")));

        // "Disable Failed Hosts" wrote the host map.
        QCOMPARE(m_config->nodeMap(), (HostInfoMap{{hanging, false}, {here, false}, {markup, false}}));

        // The nodes of the job, and the two that report one process, are
        // added and scanned with the time-out left at its default.
        whenModal<HostsDialog>([](HostsDialog *hosts) {
            hosts->setHosts({{here, true}});
            for (const QString &host : {nodeA, nodeB, localhostNode})
                hosts->addHostNamed(host);
            hosts->accept();
        });
        dialog->findChild<QPushButton *>(QStringLiteral("mEditHostsButton"))->click();
        QVERIFY(waitForSignals(completed, 3));
        const HostInfoMap nodes = m_config->nodeMap();
        QCOMPARE(nodes.value(hanging, true), false);
        QCOMPARE(nodes.value(markup, true), false);
        for (const QString &host : {nodeA, nodeB, here, localhostNode})
            QVERIFY2(nodes.value(host, false), qPrintable(host));
        QCOMPARE(m_nodes->reached(), (QStringList{nodeA, nodeB, hanging, here, localhostNode}));

        // Page 1: the process reported twice is listed once; the ranks of
        // the job are no forked children of each other, and only the real
        // forked child is hidden.
        auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("mTreeWidget"));
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(rowsWithPid(tree, 555), 1);
        const ProcessRows::Row rank0 = rowWithPid(tree, QStringLiteral("node-a"), 4242);
        const ProcessRows::Row rank1 = rowWithPid(tree, QStringLiteral("node-b"), 4200);
        const ProcessRows::Row child = rowWithPid(tree, QStringLiteral("node-a"), 4300);
        QVERIFY(rank0 && rank1 && child);
        QCOMPARE(rank0->text(4), QStringLiteral("No"));
        QCOMPARE(rank1->text(4), QStringLiteral("No"));
        QCOMPARE(child->text(4), QStringLiteral("Yes"));
        QVERIFY(!rank0->isHidden() && !rank1->isHidden());
        QVERIFY(child->isHidden());

        // Page 0: the one job, both ranks chosen.
        tabs->setCurrentIndex(0);
        auto *jobs = dialog->findChild<QToolBox *>(QStringLiteral("mJobToolBox"));
        QCOMPARE(jobs->count(), 1);
        QCOMPARE(jobs->itemText(0), QStringLiteral("solver (2 processes on 2 nodes) [777]"));
        QCOMPARE(dialog->attachButton()->text(), QStringLiteral("&Attach to solver (2 processes)"));
        QVERIFY(dialog->attachButton()->isEnabled());
        QCOMPARE(dialog->appName(), solver);

        // Attaching starts the session over the launch side with exactly
        // the two ranks; once the launch side hands them back, as its attach
        // handler does, the backend's "init" names them and nothing else.
        dialog->attachButton()->click();
        QVERIFY(!dialog->isVisible());
        QVERIFY(m_config->attachModeEnabled());
        QCOMPARE(m_config->entireJobAttachList().size(), 2);
        QVERIFY(waitUntil([] {
            ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
            return far && far->calls.contains(QStringLiteral("launch"));
        }));
        ScriptedLaunchContextImpl *context = ScriptedLaunchContextImpl::last();
        QVERIFY(context);
        const AttachList launched = context->config.attachList();
        QCOMPARE(launched.size(), 2);
        // The list is in scan order: the hosts finish in any order.
        QStringList chosen;
        for (const ProcTableEntry &entry : launched)
            chosen << entry.host() + QLatin1Char(' ') + QString::number(entry.pid());
        chosen.sort();
        QCOMPARE(chosen, (QStringList{QStringLiteral("node-a 4242"), QStringLiteral("node-b 4200")}));
        context->emitAttachList(launched, true);
        const auto attachedByInit = [] {
            QString attach;
            if (ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last()) {
                for (const SentText &sent : far->sent) {
                    if (sent.name == QLatin1String("init"))
                        attach = ScriptedLSystem2Impl::parametersOf(sent.text).value(QStringLiteral("attach"));
                }
            }
            return attach;
        };
        QVERIFY(waitUntil([&] { return !attachedByInit().isEmpty(); }));
        // In the list's order (the scan's, which the hosts finish in any
        // order), each process with the rank its node's listing gave it:
        // node-a's 4242 is rank 0 and node-b's 4200 rank 1 whichever came first.
        const QHash<QString, int> listedRank{{QStringLiteral("node-a 4242"), 0}, {QStringLiteral("node-b 4200"), 1}};
        QStringList expectedInit;
        for (const ProcTableEntry &entry : launched) {
            const QString process = entry.host() + QLatin1Char(' ') + QString::number(entry.pid());
            expectedInit << QStringLiteral("%1 %2").arg(process).arg(listedRank.value(process, -1));
        }
        QCOMPARE(attachedByInit(), expectedInit.join(QLatin1Char(',')));
        QVERIFY(ScriptedLSystem2Impl::last()->calls.contains(QStringLiteral("launch")));
        QCOMPARE(ScriptedLSystem2Impl::last()->launchedParams.processCount, 2);
    }
};

CORVETH_TEST_SERVICES(TestAttachSession, registerProgramServices();)
CORVETH_TEST_MAIN(TestAttachSession)
#include "tst_attachsession.moc"
