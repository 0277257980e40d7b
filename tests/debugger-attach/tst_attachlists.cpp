// The attach dialog on its own, over scans of nodes played by the SSH
// stand-in: the jobs page and its rank choice, the list of all processes
// (forked children, filter, sorting, selection, the processes it attaches
// to and the application it names), the hosts file check, the box for
// hosts that could not be read, the box for a scan that could not start a
// listing, and the controls that follow a scan.

#include "attachscan.h"
#include "modalanswers.h"
#include "testmain.h"

#include "app/services.h"
#include "common/productpaths.h"
#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "common/tasks/gui/backgroundtaskmanager.h"
#include "common/tasks/gui/backgroundtaskprogress.h"
#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "debugger/gui/control/attachdialog.h"
#include "gui/rankswidget.h"
#include "libs/util-gui/filedialog.h"
#include "offlinetesting.h"
#include "processrows.h"
#include "remote/frontendlocalportal.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace TestSupport;
using AttachScan::Process;

namespace {

const QString firstNode = QStringLiteral("127.42.42.1");
const QString secondNode = QStringLiteral("127.42.42.2");

} // namespace

class TestAttachLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<AttachScan::Nodes> m_nodes;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<AttachDialog> m_dialog;

    template <typename T>
    T *child(const char *name) const
    {
        T *found = m_dialog->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no %s", name);
        return found;
    }
    QTreeView *tree() const { return child<QTreeView>("mTreeWidget"); }
    QTabWidget *tabs() const { return child<QTabWidget>("mTabWidget"); }
    ProcessRows::Row row(int pid) const { return ProcessRows::find(tree(), pid); }
    // "name host pid" of what the dialog attaches to.
    QStringList targets() const
    {
        QStringList texts;
        for (const ProcTableEntry &entry : m_dialog->attachList())
            texts << QStringLiteral("%1 %2 %3 %4").arg(entry.name(), entry.host()).arg(entry.pid()).arg(entry.address());
        return texts;
    }

    // Scans the nodes, each answering with its listing, on the page given.
    bool scanNodes(const QMap<QString, QByteArray> &answers, int page = 1)
    {
        HostInfoMap hosts;
        for (auto it = answers.constBegin(); it != answers.constEnd(); ++it) {
            hosts.insert(it.key(), true);
            if (!m_nodes->answer(it.key(), it.value()))
                return false;
        }
        m_config->setNodeMap(hosts);
        tabs()->setCurrentIndex(page);
        return AttachScan::scan(m_dialog.get());
    }

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_nodes = std::make_unique<AttachScan::Nodes>();
        QVERIFY2(m_nodes->isReady(), qPrintable(stageDirectory()));
        QVERIFY(FrontendLocalPortal::install());
        FileDialog::setAllFilesLocal(true);
    }
    void init()
    {
        m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.conf"),
                                               m_home->path() + QStringLiteral("/user.conf"));
        m_config->setNodeListFile(m_home->path() + QStringLiteral("/nodes"));
        m_dialog = std::make_unique<AttachDialog>(nullptr, "AttachDialog", false, Qt::WindowFlags());
    }
    void cleanup()
    {
        m_dialog.reset();
        m_config.reset();
    }

    // One job of three processes on two nodes, with its PALS id; a rank
    // choice picks the processes of those ranks and keeps the whole job.
    void jobsAndRanks()
    {
        const QString solver = QStringLiteral("/apps/bin/solver");
        QVERIFY(scanNodes({{firstNode, AttachScan::listing("a", {Process{10, 1, "solver", solver, "[pals]12345", 0},
                                                             Process{11, 1, "solver", solver, "[pals]12345", 2}})},
                           {secondNode, AttachScan::listing("b", {Process{10, 1, "solver", solver, "[pals]12345", 1},
                                                             Process{30, 1, "bash", "/bin/bash", "", -6}})}},
                          0));
        QCOMPARE(m_dialog->jobs().size(), 1);
        const AttachJob job = m_dialog->jobs().first();
        QCOMPARE(job.numProcesses, 3);
        QCOMPARE(job.hosts, (QSet<QString>{"a", "b"}));
        QCOMPARE(job.label, QStringLiteral("12345"));
        auto *jobs = child<QToolBox>("mJobToolBox");
        QCOMPARE(jobs->count(), 1);
        QCOMPARE(jobs->itemText(0), QStringLiteral("solver (3 processes on 2 nodes) [12345]"));
        auto *ranks = child<RanksWidget>("mRanksWidget");
        QVERIFY(ranks->isEnabled());
        QCOMPARE(ranks->allowedRanks(), ProcessSet(0, 3));

        ranks->setRanks(ProcessSet(QStringLiteral("1-2")));
        QCOMPARE(m_dialog->attachButton()->text(), QStringLiteral("&Attach to solver (2 processes)"));
        QCOMPARE(m_dialog->appName(), solver);
        QSignalSpy attached(m_dialog.get(), &AttachDialog::attachClicked);
        m_dialog->attachButton()->click();
        QCOMPARE(attached.count(), 1);
        QCOMPARE(targets(), (QStringList{"solver b 10 [pals]12345", "solver a 11 [pals]12345"}));
        QCOMPARE(m_dialog->entireJobAttachList().size(), 3);
    }

    // Without job keys page 0 says so; the first scan after showing moves
    // to the list of all processes, with the filter ready for typing.
    void noJobs()
    {
        m_dialog->show();
        QVERIFY(scanNodes({{firstNode, AttachScan::listing("a", {Process{5, 1, "vim", "/usr/bin/vim", "", -6}})}}, 0));
        QCOMPARE(tabs()->currentIndex(), 1);
        tabs()->setCurrentIndex(0);
        auto *jobs = child<QToolBox>("mJobToolBox");
        QCOMPARE(jobs->count(), 1);
        QCOMPARE(jobs->itemText(0), QStringLiteral("No jobs found"));
        QCOMPARE(m_dialog->attachButton()->text(), QStringLiteral("&Attach to..."));
        QVERIFY(!m_dialog->attachButton()->isEnabled());
        QVERIFY(!child<RanksWidget>("mRanksWidget")->isEnabled());
        // A second scan stays where it is.
        QVERIFY(AttachScan::scan(m_dialog.get()));
        QCOMPARE(tabs()->currentIndex(), 0);
    }

    // Rows of a job under the process that names it; forked children (same
    // name as their parent on the same host) are hidden while asked; the
    // filter keeps a row whose child matches; the pid columns sort as
    // numbers and the others by character code.
    void listOfAllProcesses()
    {
        QVERIFY(scanNodes({{firstNode, AttachScan::listing("a", {Process{9, 1, "mpirun", "/usr/bin/mpirun", "", -6},
                                                             Process{10, 9, "app", "/x/app", "a:9", 0},
                                                             Process{100, 9, "app", "/x/app", "a:9", 1},
                                                             Process{200, 100, "app", "/x/app", "", -6},
                                                             Process{300, 1, "B", "", "", -6}})}}));
        QTreeView *list = tree();
        QCOMPARE(ProcessRows::topLevelCount(list), 3);
        const ProcessRows::Row launcher = row(9);
        QVERIFY(launcher && launcher->childCount() == 2 && launcher->isExpanded());
        QCOMPARE(row(200)->text(4), QStringLiteral("Yes"));
        QCOMPARE(row(10)->text(4), QStringLiteral("No"));
        QVERIFY(row(200)->isHidden());
        child<QCheckBox>("mHideForkedChildren")->click();
        QVERIFY(!row(200)->isHidden());
        child<QCheckBox>("mHideForkedChildren")->click();
        QVERIFY(row(200)->isHidden());

        child<QLineEdit>("mFilterEdit")->setText(QStringLiteral("app"));
        QVERIFY(!launcher->isHidden());
        QVERIFY(!row(10)->isHidden() && !row(100)->isHidden());
        QVERIFY(row(300)->isHidden() && row(300)->isDisabled());
        child<QLineEdit>("mFilterEdit")->clear();

        // A click on a column's header sorts by it.
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        QHeaderView *header = list->header();
        const auto clickHeader = [header](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                     header->height() / 2));
        };
        clickHeader(2);
        QCOMPARE(ProcessRows::topLevel(list, 0)->text(2), QStringLiteral("9"));
        QCOMPARE(ProcessRows::topLevel(list, 1)->text(2), QStringLiteral("200"));
        clickHeader(2);
        QCOMPARE(ProcessRows::topLevel(list, 0)->text(2), QStringLiteral("300"));
        clickHeader(0);
        QCOMPARE(ProcessRows::topLevel(list, 0)->text(0), QStringLiteral("B"));
        QCOMPARE(ProcessRows::topLevel(list, 2)->text(0), QStringLiteral("mpirun"));

        // Nothing selected: every shown row, children for their parent.
        QCOMPARE(m_dialog->attachButton()->text(), QStringLiteral("&Attach to listed processes"));
        QVERIFY(m_dialog->attachButton()->isEnabled());
        QCOMPARE(m_dialog->appName(), QStringLiteral("/x/app"));
        m_dialog->attachButton()->click();
        // (Rows of one name keep the order of the sort before: pid falling.)
        QCOMPARE(targets(), (QStringList{"B a 300 ", "app a 100 a:9", "app a 10 a:9"}));
        QVERIFY(m_dialog->entireJobAttachList().isEmpty());

        // Clicking a selected top-level row selects its children; attaching
        // takes them, not the row.
        list->clearSelection();
        launcher->setSelected(true);
        emit list->clicked(launcher->index());
        QVERIFY(row(10)->isSelected() && row(100)->isSelected());
        QCOMPARE(m_dialog->attachButton()->text(), QStringLiteral("&Attach to selected processes"));
        QVERIFY(child<QPushButton>("mRemoveButton")->isEnabled());
        m_dialog->attachButton()->click();
        QCOMPARE(targets(), (QStringList{"app a 100 a:9", "app a 10 a:9"}));

        // Removed rows leave the list, not the scan's processes.
        list->clearSelection();
        row(300)->setSelected(true);
        child<QPushButton>("mRemoveButton")->click();
        QVERIFY(!row(300));
        QCOMPARE(m_dialog->allProcesses().size(), 5);
    }

    // A filter keystroke and a sort keep the choice on the rows still
    // shown, the current row, and a job row the user collapsed; attaching
    // then takes what was chosen.
    void choiceKeptByFilterAndSort()
    {
        QVERIFY(scanNodes({{firstNode, AttachScan::listing("a", {Process{9, 1, "mpirun", "/usr/bin/mpirun", "", -6},
                                                             Process{10, 9, "app", "/x/app", "a:9", 0},
                                                             Process{100, 9, "app", "/x/app", "a:9", 1},
                                                             Process{300, 1, "apx", "/x/app", "", -6},
                                                             Process{400, 1, "vim", "/usr/bin/vim", "", -6}})}}));
        QTreeView *list = tree();
        const ProcessRows::Row launcher = row(9);
        list->collapse(launcher->index());
        row(100)->setSelected(true);
        row(300)->setSelected(true);
        list->selectionModel()->setCurrentIndex(row(300)->index(), QItemSelectionModel::NoUpdate);
        const auto choiceKept = [&] {
            return row(100)->isSelected() && row(300)->isSelected() && !row(10)->isSelected()
                && !launcher->isExpanded() && list->selectionModel()->currentIndex() == row(300)->index();
        };

        child<QLineEdit>("mFilterEdit")->setText(QStringLiteral("ap"));
        QVERIFY(row(400)->isHidden() && !launcher->isHidden());
        QVERIFY(choiceKept());
        // Pid, then pid falling.
        emit list->header()->sectionClicked(2);
        emit list->header()->sectionClicked(2);
        QCOMPARE(ProcessRows::topLevel(list, 0)->text(2), QStringLiteral("400"));
        QCOMPARE(ProcessRows::topLevel(list, 2)->text(2), QStringLiteral("9"));
        QVERIFY(choiceKept());

        QCOMPARE(m_dialog->attachButton()->text(), QStringLiteral("&Attach to selected processes"));
        m_dialog->attachButton()->click();
        QCOMPARE(targets(), (QStringList{"apx a 300 ", "app a 100 a:9"}));
    }

    // What the selection says about the program: two programs show the
    // "multiple" field; unknown programs let the user name one.
    void applicationOfTheChoice()
    {
        QVERIFY(scanNodes({{firstNode, AttachScan::listing("a", {Process{1, 0, "one", "/bin/one", "", -6},
                                                             Process{2, 0, "two", "/bin/two", "", -6},
                                                             Process{3, 0, "x", "", "", -6},
                                                             Process{4, 0, "y", "", "", -6}})}}));
        row(1)->setSelected(true);
        row(2)->setSelected(true);
        auto *application = child<QWidget>("applicationWidget");
        QVERIFY(!application->isVisibleTo(m_dialog.get()));
        QVERIFY(child<QLineEdit>("mMultipleExes")->isVisibleTo(application));
        QVERIFY(!child<QLineEdit>("mAppNameProcesses")->isVisibleTo(application));
        tree()->clearSelection();
        row(3)->setSelected(true);
        row(4)->setSelected(true);
        QVERIFY(application->isVisibleTo(m_dialog.get()));
        QVERIFY(child<QLineEdit>("mAppNameProcesses")->isVisibleTo(m_dialog.get()));
        QVERIFY(child<QLineEdit>("mAppNameProcesses")->isEnabled());
        QVERIFY(child<QPushButton>("mAppButtonProcesses")->isEnabled());

        // A path typed there filters by its file name.
        m_dialog->setAppName(QStringLiteral("/home/u/app"));
        QCOMPARE(child<QLineEdit>("mFilterEdit")->text(), QStringLiteral("app"));

        // A relative name that does not exist is asked for; cancelling
        // leaves the dialog as it was.
        m_dialog->setAppName(QStringLiteral("bin/nothere"));
        child<QLineEdit>("mFilterEdit")->clear();
        QVERIFY(m_dialog->attachButton()->isEnabled());
        QString caption;
        whenModal<QFileDialog>([&caption](QFileDialog *files) {
            caption = files->windowTitle();
            files->reject();
        });
        QSignalSpy attached(m_dialog.get(), &AttachDialog::attachClicked);
        m_dialog->attachButton()->click();
        QCOMPARE(caption, QStringLiteral("Choose Full Path to Application 'nothere'"));
        QCOMPARE(attached.count(), 0);
        QCOMPARE(m_dialog->result(), 0);
    }

    // A running session disables attaching whatever is chosen.
    void runningSession()
    {
        QVERIFY(scanNodes({{firstNode, AttachScan::listing("a", {Process{1, 0, "one", "/bin/one", "", -6}})}}));
        QVERIFY(m_dialog->attachButton()->isEnabled());
        m_dialog->setRunning(true);
        QVERIFY(!m_dialog->attachButton()->isEnabled());
        m_dialog->setRunning(false);
        QVERIFY(m_dialog->attachButton()->isEnabled());
    }

    // The hosts label, the GPU choice, and the GPU choice recorded on
    // attaching.
    void configurationControls()
    {
        // The configuration announces its changes from the event loop.
        m_config->setNodeMap({{"a", true}, {"b", false}, {"c", true}});
        QTRY_COMPARE(child<QLabel>("mHostsListLabel")->text(), QStringLiteral("a, c"));
        HostInfoMap many;
        for (int i = 0; i < 10; ++i)
            many.insert(QStringLiteral("node-number-%1").arg(i), true);
        m_config->setNodeMap(many);
        QTRY_COMPARE(child<QLabel>("mHostsListLabel")->text(),
                 QStringLiteral("node-number-0, node-number-1, node-number-2, node-number-3..."));

        m_config->setCudaEnabled(true);
        m_config->setRocmEnabled(true);
        m_dialog->configChanged();
        QVERIFY(child<QRadioButton>("mRocmAttach")->isChecked());

        QVERIFY(scanNodes({{firstNode, AttachScan::listing("a", {Process{1, 0, "one", "/bin/one", "", -6}})}}));
        child<QRadioButton>("mDisableGpuAttach")->setChecked(true);
        m_dialog->attachButton()->click();
        QVERIFY(!m_config->isCudaActive());
        QVERIFY(!m_config->isRocmActive());
    }

    // An empty hosts file is refused by the far side's check: the box says
    // why, as plain text, and no scan starts.
    void invalidHostsFile()
    {
        QVERIFY(writeFile(m_home->path() + QStringLiteral("/nodes"), ""));
        QString text;
        Qt::TextFormat format = Qt::RichText;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            format = box->textFormat();
            QCOMPARE(box->windowTitle(), QStringLiteral("Attach file invalid"));
            pressButton(box, QMessageBox::Ok);
        });
        m_dialog->startScan();
        QCOMPARE(text, QStringLiteral("Could not find any host names.\nPlease edit the hosts file \"%1/nodes\" or "
                                      "select another in the options dialog.")
                           .arg(m_home->path()));
        QCOMPARE(format, Qt::PlainText);
        QVERIFY(!m_dialog->isScanning());
    }

    // Two hosts that give no list: the box names both, the command to try
    // names the first; "Help" asks for the help page and shows the box
    // again without it; "Ignore" leaves the host map alone.
    void failedHostsIgnored()
    {
        QVERIFY(m_nodes->behave(QStringLiteral("alpha"), "fail"));
        // beta fails only at the scan's time-out, after alpha.
        QVERIFY(m_nodes->behave(QStringLiteral("beta"), "hang"));
        const ScopedEnv timeout("KYR_NODE_SCAN_TIMEOUT", "1");
        m_config->setNodeMap({{"alpha", true}, {"beta", true}});
        m_config->setNodeListFile(QString());
        QSignalSpy help(m_dialog.get(), &AttachDialog::launchAssistant);
        QStringList texts;
        bool helpEnabledAgain = true;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            texts << box->text();
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QLatin1String("Help"))
                    button->click();
            }
            whenModal<QMessageBox>([&](QMessageBox *again) {
                for (QAbstractButton *button : again->buttons()) {
                    if (button->text() == QLatin1String("Help"))
                        helpEnabledAgain = button->isEnabled();
                    if (button->text() == QLatin1String("Ignore"))
                        button->click();
                }
            });
        });
        QVERIFY(AttachScan::scan(m_dialog.get()));
        QCOMPARE(texts.size(), 1);
        // In the order the hosts failed: beta at the time-out, alpha at once
        // (unless a loaded machine took a second to start alpha's client).
        const bool alphaFirst = texts.first().contains(QLatin1String("from nodes (alpha, beta) using"));
        QVERIFY2(alphaFirst || texts.first().contains(QLatin1String("from nodes (beta, alpha) using")),
                 qPrintable(texts.first()));
        QVERIFY2(texts.first().contains(alphaFirst ? QLatin1String("/remote-exec alpha ") : QLatin1String("/remote-exec beta ")),
                 qPrintable(texts.first()));
        QCOMPARE(help.count(), 1);
        QCOMPARE(help.first().first().toString(),
                 QStringLiteral("tavik_corveth/connecting_to_a_remote_system/index.html#connecting-to-a-remote-system"));
        QVERIFY(!helpEnabledAgain);
        QCOMPARE(m_config->nodeMap(), (HostInfoMap{{"alpha", true}, {"beta", true}}));
    }

    // This machine's listing runs the backend itself, and the installation
    // here holds only the remote-exec script: the scan ends at once with
    // one box, the dialog's own, which says as a run does that the backend
    // and so the remote programs are not installed, and the status no
    // longer says that nodes are being scanned, even while the box is up.
    void backendMissingHere()
    {
        m_config->setNodeMap({{"localhost", true}});
        m_config->setNodeListFile(QString());
        int reported = 0;
        const QMetaObject::Connection reports = connect(BackgroundTaskManager::instance(),
                                                        &BackgroundTaskManager::reportException, this,
                                                        [&reported] { ++reported; });
        QLabel *status = child<QLabel>("mStatusLabel");
        QStringList boxes;
        QString statusWhileShown = QStringLiteral("not shown");
        Qt::TextFormat format = Qt::RichText;
        whenChildShown<QMessageBox>(m_dialog.get(), [&](QMessageBox *box) {
            boxes << box->objectName() + QLatin1Char('|') + box->windowTitle() + QLatin1Char('|') + box->text();
            format = box->textFormat();
            statusWhileShown = status->text();
            pressButton(box, QMessageBox::Abort);
        });
        const bool ended = AttachScan::scan(m_dialog.get());
        disconnect(reports);
        QVERIFY(ended);
        // No second box through the error reports.
        QCOMPARE(reported, 0);
        QCOMPARE(statusWhileShown, QString());
        const QString installation = ProductPaths::instance()->installationDirectory();
        const QString backend = QDir(installation).relativeFilePath(ProductPaths::instance()->libexecDirectory()
                                                                    + QStringLiteral("/corveth-backend"));
        const QString why = QStringLiteral("%1 is not installed in %2: the Tavik Corveth remote programs are not installed.")
                                .arg(backend, installation);
        QCOMPARE(boxes, QStringList{QStringLiteral("scanAbortedBox|Cannot start the backend|") + why});
        QCOMPARE(format, Qt::PlainText);
        QVERIFY(!m_dialog->isScanning());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(status->text(), QString());
        // After the box, neither page reads as a scan that found nothing:
        // the line under both says that the scan could not run and why,
        // and the jobs page says it in place of "No jobs found".
        const QString reason = QStringLiteral("Cannot start the backend: ") + why;
        QLabel *failure = child<QLabel>("mScanFailureLabel");
        QVERIFY(failure);
        for (const int page : {1, 0}) {
            tabs()->setCurrentIndex(page);
            QVERIFY(failure->isVisibleTo(m_dialog.get()));
            QCOMPARE(failure->text(), QStringLiteral("The scan could not run: ") + reason);
            QCOMPARE(failure->textFormat(), Qt::PlainText);
        }
        auto *jobs = child<QToolBox>("mJobToolBox");
        QCOMPARE(jobs->count(), 1);
        QCOMPARE(jobs->itemText(0), QStringLiteral("The scan could not run"));
        auto *label = qobject_cast<QLabel *>(jobs->widget(0));
        QVERIFY(label);
        QCOMPARE(label->text(), reason);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // A scan's abort and its end may reach the task manager in either
    // order: either way the dialog opens its box for the abort, once.
    void aScanAbortOpensItsBoxInEitherOrder_data()
    {
        QTest::addColumn<bool>("abortFirst");
        QTest::newRow("the abort, then the end") << true;
        QTest::newRow("the end, then the abort") << false;
    }

    void aScanAbortOpensItsBoxInEitherOrder()
    {
        QFETCH(bool, abortFirst);
        QVERIFY(m_nodes->behave(secondNode, "hang"));
        m_config->setNodeMap({{secondNode, true}});
        m_config->setNodeListFile(QString());
        QStringList boxes;
        whenChildShown<QMessageBox>(m_dialog.get(), [&boxes](QMessageBox *box) {
            boxes << box->objectName() + QLatin1Char('|') + box->windowTitle() + QLatin1Char('|') + box->text();
            pressButton(box, QMessageBox::Abort);
        });
        QSignalSpy completed(m_dialog.get(), &AttachDialog::scanCompleted);
        m_dialog->startScan();
        auto *scan = m_dialog->findChild<BackgroundTaskProgress *>();
        QVERIFY(scan);
        const int id = scan->taskId;
        BackgroundTaskRunnerImpl *runner = BackgroundTaskManager::instance()->localRunner();
        // The hung listing itself ends when it is cancelled, whatever the
        // outcome; its end finds no scan any more.
        const auto end = qScopeGuard([this, runner, id] {
            QSignalSpy ended(runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
            runner->cancelTask(id);
            waitForSignals(ended);
            m_nodes->behave(secondNode, "");
        });
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("received task finished signal for an unexpected task"));
        const auto abort = [runner, id] {
            emit runner->abortReport(id, QStringLiteral("Scan failed"), QStringLiteral("No backend"));
        };
        if (abortFirst)
            abort();
        emit runner->threadTaskFinished(id, QVariant(), false);
        if (!abortFirst)
            abort();
        QVERIFY(waitUntil([&boxes] { return !boxes.isEmpty(); }));
        QCOMPARE(boxes, QStringList{QStringLiteral("scanAbortedBox|Scan failed|No backend")});
        QCOMPARE(completed.count(), 1);
        QVERIFY(!m_dialog->isScanning());
    }

    // A scan that fails after the dialog was closed (the close cancels it,
    // or its end came and its abort is still on the way) opens no box: the
    // user left the dialog, and a box about its scan would come from
    // nowhere, above whatever they went on to.
    void aScanFailingAfterTheDialogClosesOpensNoBox_data()
    {
        QTest::addColumn<bool>("endBeforeClose");
        QTest::newRow("closed, then the abort and the end") << false;
        QTest::newRow("the end, closed, then the abort") << true;
    }

    void aScanFailingAfterTheDialogClosesOpensNoBox()
    {
        QFETCH(bool, endBeforeClose);
        QVERIFY(m_nodes->behave(secondNode, "hang"));
        m_config->setNodeMap({{secondNode, true}});
        m_config->setNodeListFile(QString());
        QStringList boxes;
        whenModal<QMessageBox>([&boxes](QMessageBox *box) {
            boxes << box->objectName() + QLatin1Char('|') + box->windowTitle() + QLatin1Char('|') + box->text();
            pressButton(box, QMessageBox::Abort);
        });
        m_dialog->show();
        m_dialog->startScan();
        auto *scan = m_dialog->findChild<BackgroundTaskProgress *>();
        QVERIFY(scan);
        const int id = scan->taskId;
        BackgroundTaskRunnerImpl *runner = BackgroundTaskManager::instance()->localRunner();
        const auto end = qScopeGuard([this, runner, id] {
            QSignalSpy ended(runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
            runner->cancelTask(id);
            waitForSignals(ended);
            m_nodes->behave(secondNode, "");
        });
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("received task finished signal for an unexpected task"));
        if (endBeforeClose)
            emit runner->threadTaskFinished(id, QVariant(), false);
        m_dialog->reject();
        QVERIFY(!m_dialog->isVisible());
        emit runner->abortReport(id, QStringLiteral("Scan failed"), QStringLiteral("No backend"));
        if (!endBeforeClose)
            emit runner->threadTaskFinished(id, QVariant(), false);
        QVERIFY(waitUntil([this] { return !m_dialog->isScanning(); }));
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QCOMPARE(boxes, QStringList());
    }

    // The remote-exec script runs, but the far shell finds no backend and
    // exits with 127: the box for the failed host quotes the far side's own
    // complaint, as text, besides the usual advice.
    void backendMissingOnNode()
    {
        QVERIFY(m_nodes->behave(firstNode, "missing"));
        m_config->setNodeMap({{firstNode, true}});
        m_config->setNodeListFile(QString());
        QString text;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QLatin1String("Ignore"))
                    button->click();
            }
        });
        QVERIFY(AttachScan::scan(m_dialog.get()));
        QVERIFY(m_nodes->behave(firstNode, ""));
        const QString backend = ProductPaths::instance()->libexecDirectory() + QStringLiteral("/corveth-backend");
        const QString quoted = QStringLiteral("from the node <tt>%1</tt> using the remote-exec script.</p><p>The node "
                                              "<tt>%1</tt> answered:</p><pre style=\"white-space: pre-wrap\">%2</pre>"
                                              "<p>To test")
                                   .arg(firstNode, htmlEscape(QStringLiteral("sh: 1: %1: not found").arg(backend)));
        QVERIFY2(text.contains(quoted), qPrintable(text));
        QCOMPARE(child<QLabel>("mStatusLabel")->text(), QStringLiteral("1 nodes scanned."));
    }

    // During a scan the hosts cannot be rescanned or chosen; hiding the
    // dialog cancels the scan and gives the cursor back.
    void hidingCancelsTheScan()
    {
        QVERIFY(m_nodes->behave(secondNode, "hang"));
        m_config->setNodeMap({{secondNode, true}});
        m_dialog->show();
        QSignalSpy cancelled(m_dialog.get(), &AttachDialog::scanCancelled);
        m_dialog->startScan();
        QVERIFY(m_dialog->isScanning());
        QVERIFY(!child<QPushButton>("mRescanButton")->isEnabled());
        QVERIFY(!child<QPushButton>("mEditHostsButton")->isEnabled());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(child<QToolBox>("mJobToolBox")->itemText(0), QStringLiteral("Searching..."));
        m_dialog->hide();
        QVERIFY(!QApplication::overrideCursor());

        // Shown and scanned again at once: the new scan starts once the
        // cancelled one has ended, and only its own result counts.
        QVERIFY(m_nodes->behave(secondNode, ""));
        QSignalSpy completed(m_dialog.get(), &AttachDialog::scanCompleted);
        m_dialog->show();
        m_dialog->startScan();
        QVERIFY(waitForSignals(cancelled));
        QVERIFY(waitForSignals(completed));
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(m_dialog->allProcesses().size(), 2);
        QVERIFY(!m_dialog->isScanning());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(child<QPushButton>("mRescanButton")->isEnabled());
    }
};

CORVETH_TEST_SERVICES(TestAttachLists, registerProgramServices();)
CORVETH_TEST_MAIN(TestAttachLists)
#include "tst_attachlists.moc"
