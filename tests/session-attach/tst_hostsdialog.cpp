// The hosts dialog over this host's files: whether the nodes file can be
// edited, the map it is filled with and gives back, adding and importing
// names, checking, and the import's failure box.

#include "modalanswers.h"
#include "testmain.h"
#include "testsupport.h"

#include "config/kyrconfig.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/sessiondialogs/hostsdialog.h"
#include "portal/portalservices.h"
#include "remote/frontendlocalportal.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// Exercises the dialog that edits a list of host names with check marks, first alone and then as
// opened from the attach dialog. init() gives each test a new configuration that points at a nodes
// file in the shared temporary home, and the dialogs take their file from there. Tests fill the
// list through setHosts(), addHostNamed() or importHostsFrom(), then compare the tree's rows with
// the map from hosts(). The two can differ, since the map holds a name once while the tree may
// hold it twice.
class TestHostsDialog : public QObject
{
    Q_OBJECT

private slots:
    // A failed check here makes Qt Test skip the whole class, so no dialog is tried without the
    // portal.
    void initTestCase() { QVERIFY(FrontendLocalPortal::install()); }
    void init()
    {
        m_config = std::make_unique<KyrConfig>(m_home.path() + QStringLiteral("/system.conf"),
                                               m_home.path() + QStringLiteral("/user.conf"));
        // Set anew before each test, so the missing path that editability() sets does not reach
        // the next one.
        m_config->setNodeListFile(m_home.path() + QStringLiteral("/nodes"));
    }
    void cleanup() { m_config.reset(); }

    void editability()
    {
        // No nodes file yet, in a directory that can be written.
        HostsDialog writable;
        QVERIFY(writable.isEditable());
        // isVisibleTo() tells whether the label would show if the dialog did; isVisible() would be
        // false in both cases, as the dialog is never shown.
        QVERIFY(!writable.findChild<QLabel *>("warningText")->isVisibleTo(&writable));
        QVERIFY(writable.findChild<QPushButton *>("addButton")->isEnabled());

        // The path is changed before the second dialog is built. Its parent directories do not
        // exist, so the file could not be created there.
        m_config->setNodeListFile(m_home.path() + QStringLiteral("/missing/dir/nodes"));
        HostsDialog readOnly;
        QVERIFY(!readOnly.isEditable());
        QVERIFY(readOnly.findChild<QLabel *>("warningText")->isVisibleTo(&readOnly));
        QVERIFY(!readOnly.findChild<QPushButton *>("addButton")->isEnabled());
        QVERIFY(!readOnly.findChild<QPushButton *>("importButton")->isEnabled());
        QVERIFY(!readOnly.findChild<QTreeWidget *>("hostList")->isEnabled());
    }

    void hostsMapAndChecks()
    {
        HostsDialog dialog;
        dialog.setHosts({{"b", false}, {"a", true}});
        // The same name again, unchecked, wins.
        dialog.setHosts({{"a", false}});
        // setHosts() adds rows and does not replace them: the tree now holds a (checked), b and a
        // second a (unchecked). The map is keyed by name, so the later row decides and a reads
        // false.
        QCOMPARE(dialog.hosts(), (QMap<QString, bool>{{"a", false}, {"b", false}}));
        // Nothing is selected, so check() acts on all rows; with a selection, uncheck() below
        // touches only the selected row.
        dialog.check();
        QCOMPARE(dialog.hosts(), (QMap<QString, bool>{{"a", true}, {"b", true}}));

        auto *list = dialog.findChild<QTreeWidget *>("hostList");
        auto *remove = dialog.findChild<QPushButton *>("deleteButton");
        QVERIFY(!remove->isEnabled());
        // Row 1 is b, because the first map was added in key order: a, then b.
        list->topLevelItem(1)->setSelected(true);
        QVERIFY(remove->isEnabled());
        dialog.uncheck();
        QCOMPARE(dialog.hosts(), (QMap<QString, bool>{{"a", true}, {"b", false}}));
        dialog.deleteHost();
        // Three rows less b leaves two, both named a, which the map shows as one key.
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(dialog.hosts().keys(), QStringList{"a"});
    }

    void addAndImport()
    {
        HostsDialog dialog;
        dialog.setHosts({{"node1", false}});
        dialog.addHostNamed("NODE1");
        dialog.addHostNamed("");
        dialog.addHostNamed("node2");
        auto *list = dialog.findChild<QTreeWidget *>("hostList");
        // "NODE1" counts as the known node1 when typed, and the empty name is ignored, so only
        // node2 was added.
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("node2"));
        // A typed name loses the blanks around it: no new host for a known
        // one, none for blanks alone.
        dialog.addHostNamed(" node2\t");
        dialog.addHostNamed("  ");
        QCOMPARE(list->topLevelItemCount(), 2);
        dialog.addHostNamed(" node9 ");
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("node9"));
        // Deleting a tree item also takes it out of its tree, which leaves node1 and node2 for the
        // import.
        delete list->currentItem();

        // Blank lines, CRLF, blanks around names and repeats: each new name
        // once, checked, at the end.
        const QString file = m_home.path() + QStringLiteral("/hosts.txt");
        QVERIFY(TestSupport::writeFile(file, "NODE1\r\n\n  node3 \r\nnode2\n\t\nnode3\nnode4"));
        QVERIFY(dialog.importHostsFrom(file));
        QStringList names;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            names << list->topLevelItem(i)->text(0);
        // Unlike typing, importing compares names with case, so "NODE1" becomes a row beside
        // node1. The blank lines, the known node2 and the second node3 add nothing, and node4
        // counts although no line feed ends it.
        QCOMPARE(names, (QStringList{"node1", "node2", "NODE1", "node3", "node4"}));
        QCOMPARE(dialog.hosts().value("node3"), true);
        // The import leaves the check mark of a host already listed alone.
        QCOMPARE(dialog.hosts().value("node1"), false);
    }

    void importFailureIsReported()
    {
        HostsDialog dialog;
        dialog.setHosts({{"node1", true}});
        QString title;
        QString text;
        // Arranged before the import, which waits in the modal box until Ok is pressed.
        TestSupport::whenModal<QMessageBox>([&](QMessageBox *box) {
            title = box->windowTitle();
            text = box->text();
            TestSupport::pressButton(box, QMessageBox::Ok);
        });
        const QString file = m_home.path() + QStringLiteral("/absent.txt");
        QVERIFY(!dialog.importHostsFrom(file));
        QCOMPARE(title, QStringLiteral("Import Hosts"));
        QVERIFY2(text.startsWith(QStringLiteral("Unable to open '%1' for reading: ").arg(file)), qPrintable(text));
        // Only the presence of a reason after the colon is checked, as its wording comes from the
        // system.
        QVERIFY(text.size() > QStringLiteral("Unable to open '%1' for reading: ").arg(file).size());
        // A failed import leaves the list as it was.
        QCOMPARE(dialog.hosts().keys(), QStringList{"node1"});
    }

    void helpPage()
    {
        HostsDialog dialog;
        QSignalSpy pages(&dialog, &HostsDialog::launchAssistant);
        dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Help)->click();
        QCOMPARE(pages.count(), 1);
        QCOMPARE(pages.first().first().toString(),
                 QStringLiteral("kyr/get_started_kyr/attaching_to_running_programs.html#choose-hosts"));
    }

    // The attach dialog edits the configuration's node map through it; a
    // cancelled dialog changes nothing. (No host is enabled, so the scan
    // that follows an accepted dialog asks no host.)
    void attachDialogStoresAcceptedHosts()
    {
        m_config->setNodeMap({{"node1", false}});
        AttachDialog attach(nullptr, "attach", false, Qt::WindowFlags());
        // The click further down blocks while the hosts dialog is open, so the steps to take
        // inside it are set up first. The dialog starts with node1 from the configuration, and
        // accepting it stores both names.
        TestSupport::whenModal<HostsDialog>([](HostsDialog *dialog) {
            dialog->addHostNamed("node2");
            dialog->uncheck();
            dialog->accept();
        });
        QPushButton *chooseHosts = attach.findChild<QPushButton *>("mEditHostsButton");
        QVERIFY(chooseHosts);
        chooseHosts->click();
        QCOMPARE(m_config->nodeMap(), (QMap<QString, bool>{{"node1", false}, {"node2", false}}));

        TestSupport::whenModal<HostsDialog>([](HostsDialog *dialog) {
            dialog->addHostNamed("node3");
            dialog->reject();
        });
        // click() does nothing on a disabled button. Without this wait the second dialog might not
        // open, and the size check below would pass without testing the cancel.
        QVERIFY(QTest::qWaitFor([&] { return chooseHosts->isEnabled(); }, 10000));
        chooseHosts->click();
        // Still node1 and node2: the rejected node3 was not stored.
        QCOMPARE(m_config->nodeMap().size(), 2);
    }

private:
    TestSupport::TemporaryHome m_home;
    std::unique_ptr<KyrConfig> m_config;
};

CORVETH_TEST_SERVICES(TestHostsDialog, registerPortalServices();)
CORVETH_TEST_MAIN(TestHostsDialog)
#include "tst_hostsdialog.moc"
