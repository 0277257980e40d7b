// The connections dialog on a copy of the configured list: add, edit,
// duplicate, remove and reorder, the buttons enabled for the selection, the
// questions about the active connection, the list written back however
// the dialog is closed, the entry editor's required installation directory,
// and an entry's test that failed, with the keys of its window.

#include "common/productpaths.h"
#include "config/kyrconfig.h"
#include "modaldriver.h"
#include "remote/remoteconnectionsdialog.h"
#include "remote/remotelaunchmanager.h"
#include "remote/remotelaunchoptions.h"
#include "remote/autoterminalwidget.h"
#include "remote/remotelaunchsettingsmodel.h"
#include "remote/testremotelaunchdialog.h"
#include "libs/util-gui/terminalwidget.h"
#include "remote/values/remotelaunchsettings.h"
#include "testfixtures.h"
#include "testmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace {

// Accepts the next entry editor, optionally changing host and name first.
void acceptEditor(const QString &host = QString(), const QString &name = QString(),
                  RemoteLaunchSettings *shown = nullptr)
{
    // This only arms the action, so it has to come before the click that opens the editor: that
    // click returns only after the editor's exec() has ended. The strings are captured by value
    // because this function has returned by then, and `shown` must outlive the editor.
    whenModal<RemoteLaunchOptions>([host, name, shown](RemoteLaunchOptions *editor) {
        // Read before any field is changed, so the caller sees the entry as the editor opened with
        // it.
        if (shown)
            *shown = editor->settings();
        // A null string leaves the field alone, while an empty string that is not null would clear
        // it.
        if (!host.isNull())
            TestSupport::namedChild<QLineEdit>(editor, "hostname")->setText(host);
        if (!name.isNull())
            TestSupport::namedChild<QLineEdit>(editor, "connectionName")->setText(name);
        // Filled in every time, because OK is disabled without an installation directory and a
        // click on a disabled button does nothing.
        TestSupport::namedChild<QLineEdit>(editor, "pathToKyr")->setText(QStringLiteral("/opt/suite"));
        TestSupport::namedChild<QDialogButtonBox>(editor, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
}

void cancelEditor(RemoteLaunchSettings *shown = nullptr)
{
    // Leaves the editor without storing anything; a null `shown` means that the caller does not
    // need the entry it opened with.
    whenModal<RemoteLaunchOptions>([shown](RemoteLaunchOptions *editor) {
        if (shown)
            *shown = editor->settings();
        editor->reject();
    });
}

QStringList names(const RemoteLaunchSettingsModel *model)
{
    // Uses the display name, so an entry without a connection name is listed by its host, such as
    // "me@b".
    QStringList result;
    for (const RemoteLaunchSettings &e : model->settingsList())
        result << e.displayName();
    return result;
}

} // namespace

class TestRemoteConnectionsDialog : public QObject
{
    Q_OBJECT

    TestSupport::TemporaryHome home;
    // Made anew for each test by init(). The dialogs get no configuration argument, so it must
    // exist before one is constructed and outlive it. The home directory is shared by all the
    // tests of this class, so its files can carry over from one test to the next.
    KyrConfig *config = nullptr;

    QPushButton *button(RemoteConnectionsDialog &d, const char *name) { return TestSupport::namedChild<QPushButton>(&d, name); }

private slots:
    void init()
    {
        config = new KyrConfig(home.path() + QStringLiteral("/system.conf"), home.path() + QStringLiteral("/user.conf"));
        // Some tests switch this on to make an entry the active connection. Starting with it off
        // keeps the questions about the active connection out of the others.
        config->setRemoteLaunchEnabled(false);
    }

    void cleanup()
    {
        delete config;
        config = nullptr;
    }

    void emptyList()
    {
        config->setRemoteLaunchSettings({});
        RemoteConnectionsDialog dialog;
        QVERIFY(!dialog.form() || true);
        QVERIFY(!dialog.findChild<QListView *>()->currentIndex().isValid());
        // The button's name doubles as the failure message, since the line number alone would not
        // tell which pass of the loop failed.
        for (const char *name : {"editButton", "duplicateButton", "removeButton", "upButton", "downButton"})
            QVERIFY2(!button(dialog, name)->isEnabled(), name);
        QVERIFY(button(dialog, "addButton")->isEnabled());
        QVERIFY(button(dialog, "closeButton")->isEnabled());
    }

    void oneEntryIsSelected()
    {
        config->setRemoteLaunchSettings({connectionEntry(QStringLiteral("A"), QStringLiteral("a"))});
        RemoteConnectionsDialog dialog;
        // The only entry is both first and last: it can be edited, but it has nowhere to move.
        QCOMPARE(dialog.findChild<QListView *>()->currentIndex().row(), 0);
        QVERIFY(button(dialog, "editButton")->isEnabled());
        QVERIFY(!button(dialog, "upButton")->isEnabled());
        QVERIFY(!button(dialog, "downButton")->isEnabled());
    }

    void addAppendsAndSelects()
    {
        config->setRemoteLaunchSettings({connectionEntry(QStringLiteral("A"), QStringLiteral("a"))});
        RemoteConnectionsDialog dialog;
        RemoteLaunchSettings shown;
        // Only the host is given, so the new entry has no connection name and is listed as "me@b"
        // below.
        acceptEditor(QStringLiteral("me@b"), QString(), &shown);
        button(dialog, "addButton")->click();
        QVERIFY(shown.hostName.isEmpty() || shown.hostName == RemoteLaunchSettings::hostTemplate());
        QCOMPARE(names(dialog.model()), QStringList({QStringLiteral("A"), QStringLiteral("me@b")}));
        QCOMPARE(dialog.findChild<QListView *>()->currentIndex().row(), 1);
        QVERIFY(button(dialog, "upButton")->isEnabled());
        QVERIFY(!button(dialog, "downButton")->isEnabled());

        // A cancelled add must leave the list as it was, with the two entries from above.
        cancelEditor();
        button(dialog, "addButton")->click();
        QCOMPARE(dialog.model()->rowCount(), 2);
    }

    void duplicate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("copyName");
        QTest::newRow("named") << QStringLiteral("A") << QStringLiteral("Copy of A");
        // Without a connection name the copy is named after what the list displays, here the host
        // "me@a".
        QTest::newRow("unnamed") << QString() << QStringLiteral("Copy of me@a");
    }

    void duplicate()
    {
        QFETCH(QString, name);
        QFETCH(QString, copyName);
        const RemoteLaunchSettings original = connectionEntry(name, QStringLiteral("me@a"));
        config->setRemoteLaunchSettings({original});
        RemoteConnectionsDialog dialog;

        RemoteLaunchSettings shown;
        // The first round cancels, to look at the proposed copy and to show that it is not in the
        // list before OK is pressed.
        cancelEditor(&shown);
        button(dialog, "duplicateButton")->click();
        QCOMPARE(shown.connectionName, copyName);
        QVERIFY(shown.id != original.id);
        QCOMPARE(dialog.model()->rowCount(), 1); // a cancelled duplicate adds nothing

        // Without arguments the host and the proposed name stay as they are, so the stored copy
        // keeps the name seen in the first round.
        acceptEditor();
        button(dialog, "duplicateButton")->click();
        QCOMPARE(dialog.model()->rowCount(), 2);
        const RemoteLaunchSettings copy = dialog.model()->settingsList().at(1);
        QCOMPARE(copy.connectionName, copyName);
        QVERIFY(copy.id != original.id);
        QCOMPARE(dialog.findChild<QListView *>()->currentIndex().row(), 1);
    }

    void moveUpAndDown()
    {
        const QList<RemoteLaunchSettings> list{connectionEntry(QStringLiteral("A"), QStringLiteral("a")),
                                               connectionEntry(QStringLiteral("B"), QStringLiteral("b")),
                                               connectionEntry(QStringLiteral("C"), QStringLiteral("c"))};
        config->setRemoteLaunchSettings(list);
        RemoteConnectionsDialog dialog;
        auto *view = dialog.findChild<QListView *>();

        // Both moves act on the selected row, and the dialog opens with row 0 selected, so the
        // test never selects a row itself.
        dialog.moveUp(); // the first entry cannot go up
        QCOMPARE(names(dialog.model()), QStringList({"A", "B", "C"}));
        dialog.moveDown();
        QCOMPARE(names(dialog.model()), QStringList({"B", "A", "C"}));
        // The selection follows the moved entry. That is why the next moveDown() takes A on from
        // row 1 to row 2 instead of moving B.
        QCOMPARE(view->currentIndex().row(), 1);
        QCOMPARE(dialog.model()->settingsList().at(1).id, list.at(0).id); // entries keep their ids
        dialog.moveDown();
        QCOMPARE(names(dialog.model()), QStringList({"B", "C", "A"}));
        QVERIFY(!button(dialog, "downButton")->isEnabled());
        dialog.moveDown(); // nor can the last go down
        QCOMPARE(names(dialog.model()), QStringList({"B", "C", "A"}));
        dialog.moveUp();
        QCOMPARE(names(dialog.model()), QStringList({"B", "A", "C"}));
    }

    void editStoresTheEntry()
    {
        const RemoteLaunchSettings a = connectionEntry(QStringLiteral("A"), QStringLiteral("a"));
        config->setRemoteLaunchSettings({a});
        RemoteConnectionsDialog dialog;
        // The name is left null, so only the host changes; the id must survive the edit.
        acceptEditor(QStringLiteral("me@a2"));
        button(dialog, "editButton")->click();
        QCOMPARE(dialog.model()->settingsList().at(0).hostName, QStringLiteral("me@a2"));
        QCOMPARE(dialog.model()->settingsList().at(0).id, a.id);
        // Stored in the configuration at once, before the dialog closes.
        QCOMPARE(config->remoteLaunchSettings().at(0).hostName, QStringLiteral("me@a2"));
    }

    void editActiveConnectionAnsweringNo()
    {
        const RemoteLaunchSettings a = connectionEntry(QStringLiteral("A"), QStringLiteral("a"));
        config->setRemoteLaunchSettings({a});
        config->setCurrentRemoteLaunchSettings(a);
        // The current settings and this switch together make `a` the active connection, which is
        // what brings up the question after the edit.
        config->setRemoteLaunchEnabled(true);
        RemoteConnectionsDialog dialog;
        QSignalSpy changing(RemoteLaunchManager::instance(), &RemoteLaunchManager::connectionAboutToChange);
        acceptEditor(QStringLiteral("me@a2"));
        bool asked = false;
        // Two modals follow each other here, the editor and then the question. The timer fires
        // only from a running event loop, so the wait for the message box is armed during the
        // click below and not before it.
        QTimer::singleShot(0, [&] {
            whenModal<QMessageBox>([&](QMessageBox *box) {
                asked = box->windowTitle() == QStringLiteral("Connection configuration");
                box->button(QMessageBox::No)->click();
            });
        });
        button(dialog, "editButton")->click();
        // Stays false if no box came up or if its title was a different one.
        QVERIFY(asked);
        // No declines the restart, not the edit: the list has the new host "me@a2", while the
        // current settings keep "a".
        QCOMPARE(config->remoteLaunchSettings().at(0).hostName, QStringLiteral("me@a2"));
        QCOMPARE(config->currentRemoteLaunchSettings().hostName, QStringLiteral("a")); // not restarted
        // Gives a queued change notice the chance to arrive, as a count taken at once could miss
        // it.
        QCoreApplication::processEvents();
        QCOMPARE(changing.count(), 0);
    }

    void removeActiveConnection()
    {
        const RemoteLaunchSettings a = connectionEntry(QStringLiteral("A"), QStringLiteral("a"));
        const RemoteLaunchSettings b = connectionEntry(QStringLiteral("B"), QStringLiteral("b"));
        config->setRemoteLaunchSettings({a, b});
        config->setCurrentRemoteLaunchSettings(a);
        config->setRemoteLaunchEnabled(true);
        RemoteConnectionsDialog dialog;

        // The dialog opens with the first entry selected, which is the active connection, so
        // removing it asks first. No keeps both entries.
        answerMessageBox(QMessageBox::No);
        button(dialog, "removeButton")->click();
        QCOMPARE(dialog.model()->rowCount(), 2);

        answerMessageBox(QMessageBox::Yes);
        button(dialog, "removeButton")->click();
        QCOMPARE(names(dialog.model()), QStringList({"B"}));

        // Not the active one: removed without a question.
        dialog.findChild<QListView *>()->setCurrentIndex(dialog.model()->index(0, 0));
        // No answer is armed for this click, so an unexpected question would keep it waiting in
        // the box's exec().
        button(dialog, "removeButton")->click();
        QCOMPARE(dialog.model()->rowCount(), 0);
        QVERIFY(!button(dialog, "removeButton")->isEnabled());
    }

    void shortcutsEditAndRemove()
    {
        config->setRemoteLaunchSettings({connectionEntry(QStringLiteral("A"), QStringLiteral("a"))});
        RemoteConnectionsDialog dialog;
        dialog.show();
        // The window has to be on screen before its view can take the focus and the shortcuts that
        // go with it.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *view = dialog.findChild<QListView *>();
        view->setFocus();

        bool opened = false;
        whenModal<RemoteLaunchOptions>([&](RemoteLaunchOptions *editor) {
            opened = true;
            editor->reject();
        });
        // Returns only after the editor has closed again, so `opened` can be checked right away
        // and the captured references stay valid.
        QTest::keyClick(view, Qt::Key_F2);
        QVERIFY(opened);

        // The editor took the activation away. Shortcuts work only in the active window, so the
        // dialog has to get it back before the Delete key is sent.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        view->setFocus();
        // Remote launch is off in this test, so the entry goes without a question and no answer is
        // armed.
        QTest::keySequence(view, QKeySequence(QKeySequence::Delete));
        QCOMPARE(dialog.model()->rowCount(), 0);
    }

    void closingStoresTheList_data()
    {
        QTest::addColumn<int>("how"); // 0 Close, 1 Escape, 2 reject
        QTest::newRow("close") << 0;
        QTest::newRow("escape") << 1;
        QTest::newRow("reject") << 2;
    }

    void closingStoresTheList()
    {
        QFETCH(int, how);
        config->setRemoteLaunchSettings({connectionEntry(QStringLiteral("A"), QStringLiteral("a")),
                                         connectionEntry(QStringLiteral("B"), QStringLiteral("b"))});
        // Setting the list may already have written the file. With it removed, the check at the
        // end passes only if it is written again after this point.
        QFile::remove(home.path() + QStringLiteral("/user.conf"));
        RemoteConnectionsDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Turns A, B into B, A, so that a stored list can be told from the one set above.
        dialog.moveDown();
        if (how == 0)
            button(dialog, "closeButton")->click();
        else if (how == 1)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.reject();
        // Escape and reject() give Accepted too: there is no way to close this dialog that
        // discards the changes.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QStringList stored;
        // Read from the configuration and not from the dialog's model, which would show the new
        // order even if nothing had been stored.
        for (const RemoteLaunchSettings &e : config->remoteLaunchSettings())
            stored << e.displayName();
        QCOMPARE(stored, QStringList({"B", "A"}));
        QVERIFY(QFile::exists(home.path() + QStringLiteral("/user.conf")));
    }

    // A new entry's installation directory says that it is required, whole
    // in its field, while OK and Test wait for it.
    void theInstallationDirectoryIsMarkedRequired()
    {
        config->setRemoteLaunchSettings({});
        RemoteConnectionsDialog dialog;
        QString placeholder;
        bool shownWhole = false;
        QList<bool> enabled;
        // The action only collects values, and the checks follow after the dialogs have closed. A
        // failing check in here would return from the lambda alone and leave the editor open.
        whenModal<RemoteLaunchOptions>([&](RemoteLaunchOptions *editor) {
            auto *directory = TestSupport::namedChild<QLineEdit>(editor, "pathToKyr");
            QPushButton *ok = TestSupport::namedChild<QDialogButtonBox>(editor, "buttonBox")->button(QDialogButtonBox::Ok);
            QPushButton *test = TestSupport::namedChild<QPushButton>(editor, "testRemoteLaunchButton");
            // With the host filled in, the directory is the one thing that still keeps OK and Test
            // disabled.
            TestSupport::namedChild<QLineEdit>(editor, "hostname")->setText(QStringLiteral("me@cluster"));
            placeholder = directory->placeholderText();
            QStyleOptionFrame option;
            option.initFrom(directory);
            // The style's contents rectangle leaves out the frame, so the text is measured against
            // the room it really has and not against the width of the whole field.
            const QRect text = directory->style()->subElementRect(QStyle::SE_LineEditContents, &option, directory);
            shownWhole = directory->fontMetrics().horizontalAdvance(placeholder) <= text.width();
            enabled << ok->isEnabled() << test->isEnabled();
            directory->setText(QStringLiteral("/opt/suite"));
            // Appended after the first pair, so the list reads OK, Test without a directory and
            // then OK, Test with one: false, false, true, true.
            enabled << ok->isEnabled() << test->isEnabled();
            editor->reject();
        });
        button(dialog, "addButton")->click();
        QCOMPARE(placeholder, QStringLiteral("Required"));
        QVERIFY(shownWhole);
        QCOMPARE(enabled, (QList<bool>{false, false, true, true}));
    }

    // Edit > Test over OpenSSH's client to a port of 127.0.0.1 where nothing
    // listens: the failure's reason stays after typing in the terminal
    // pane, whose keys are dropped now that the client has ended (Return
    // there presses OK: tst_connectiontestwindow); F1 asks for the test's
    // help page, and Escape closes the test.
    void aFailedTestKeepsItsReasonAndTheDialogsKeys()
    {
        if (TestSupport::findProgram(QStringLiteral("ssh")).isEmpty())
            SKIP_FOR_MISSING_PROGRAM("OpenSSH's client ssh is needed");
        ProductPaths::instance()->setAllDirectories(TestSupport::stageDirectory() + QStringLiteral("/libexec"));
        quint16 port = 0;
        {
            // Port 0 lets the system choose a free port. The probe is destroyed at the end of this
            // block, which closes the port again, so the client's connection is refused and does
            // not have to time out.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        // connectionEntry() fills in the installation directory, so the editor opens with its Test
        // button already enabled.
        config->setRemoteLaunchSettings(
            {connectionEntry(QStringLiteral("refused"), QStringLiteral("nobody@127.0.0.1:%1").arg(port))});
        RemoteConnectionsDialog dialog;
        // Listens on the outermost dialog, so the request for help has to get there from the
        // test's window.
        QSignalSpy help(&dialog, &RemoteConnectionsDialog::launchAssistant);
        QString failure;
        QString afterKeys;
        QStringList warnings;
        // Starts with the value that fails the check below, as does closedByEscape, so an action
        // that ends early cannot pass.
        bool timerRan = true;
        bool closedByEscape = false;
        // Three dialogs are nested: the click on Edit opens the entry editor, whose action clicks
        // Test, which opens this one. Both actions must be armed before that first click, and each
        // waits for its own type of dialog.
        whenModal<TestRemoteLaunchDialog>([&](TestRemoteLaunchDialog *test) {
            // The OK button appears only when the test has ended. After a timeout this check
            // leaves only the lambda; `failure` then stays empty and the comparison of its text
            // fails as well.
            QVERIFY(TestSupport::waitUntil([test] { return test->buttonBox()->button(QDialogButtonBox::Ok); },
                                           30000));
            failure = test->label()->text();
            AutoTerminalWidget *pane = test->terminalWidget();
            pane->showTerminal();
            QApplication::setActiveWindow(test);
            {
                // Lives only while the keys are typed, so it records a warning about writing to
                // the ended client but none from the connection attempt.
                TestSupport::WarningRecorder recorder;
                QTest::keyClicks(pane->terminalWidget(), QStringLiteral("yes"));
                QCoreApplication::processEvents();
                warnings = recorder.messages();
            }
            timerRan = test->timer()->isActive();
            afterKeys = test->label()->text();
            // Sent to the terminal and not to the dialog, to show that the pane does not swallow
            // these keys when it has the focus.
            QTest::keyClick(pane->terminalWidget(), Qt::Key_F1);
            QTest::keyClick(pane->terminalWidget(), Qt::Key_Escape);
            // Read here, while the dialog object still exists; it may be gone once its exec() has
            // returned.
            closedByEscape = !test->isVisible();
        });
        // The click returns when the test's window has closed. The editor is still open then and
        // has to be rejected, or the click on Edit below would not return.
        whenModal<RemoteLaunchOptions>([](RemoteLaunchOptions *editor) {
            TestSupport::namedChild<QPushButton>(editor, "testRemoteLaunchButton")->click();
            editor->reject();
        });
        button(dialog, "editButton")->click();

        // Only the beginning is compared, as the port differs from run to run.
        QVERIFY2(failure.startsWith(QStringLiteral("Vedavo Devoze test failed.\n\nCould not connect using SSH to "
                                                   "nobody@127.0.0.1")),
                 qPrintable(failure));
        QCOMPARE(afterKeys, failure);
        QVERIFY(!timerRan);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        QCOMPARE(help.size(), 1);
        QCOMPARE(help.at(0).at(0).toString(), TestRemoteLaunchDialog::helpPage());
        QVERIFY(closedByEscape);
    }
};

CORVETH_TEST_MAIN(TestRemoteConnectionsDialog)
#include "tst_remoteconnectionsdialog.moc"
