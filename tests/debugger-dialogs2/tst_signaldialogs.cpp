// Sending a signal and the signal dispositions, down to the commands the
// scripted launch side records: the send-signal dialog's choices reach
// "send_signal" through the process-group dock, and the dispositions edited
// in their table reach "set signal dispositions" through the
// configuration.

#include "dockfixture.h"
#include "modelsession.h"

#include "debugger/gui/control/sendsignaldialog.h"
#include "debugger/gui/control/signaldispositiondialog.h"
#include "debugger/gui/control/signaldispositionmodel.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "modalanswers.h"
#include "portal/portalservices.h"
#include "testmain.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

using namespace TestSupport;

namespace {

// The dock over a job of four processes, all in the current group "All",
// whose current process is rank 3.
struct SignalJob
{
    SignalJob() : session(4, true)
    {
        // The system model tells a debugger's backend of the dispositions.
        world.tool.asDebugger();
        VProcessGroup::current()->setCurrentProcessByIndex(3);
        world.gui->setActive(true);
        dock = new KyrGroupDockWindow(world.gui.get(), world.window.get(), nullptr);
        dock->setControlsEnabled(true);
        Morphable::morphNow();
    }
    void focus(int mode)
    {
        Morphable::setFocusMode(mode);
        Morphable::morphNow();
    }
    // The commands of that name sent so far, described.
    QStringList sent(const QString &name) const
    {
        QStringList described;
        for (const SentText &entry : session.far->sent)
            if (entry.name == name)
                described << ModelSession::describe(entry.text);
        return described;
    }

    ControlWorld world;
    ModelSession session;
    KyrGroupDockWindow *dock = nullptr;
};

Signal sig(const char *name, const char *disposition = "stop")
{
    return Signal{QString::fromLatin1(name), QStringLiteral("about %1").arg(QLatin1String(name)),
                  QString::fromLatin1(disposition)};
}

QStringList column(SignalDispositionModel *model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

} // namespace

class TestSignalDialogs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void sendSignalListsTheSystemsSignals();
    void sendSignalChoicesBecomeCommands();
    void sendSignalEscapeSendsNothing();
    void dispositionsSortByName();
    void dispositionsSortByAction();
    void reservedSignalsCannotBeEdited();
    void dispositionsBecomeCommands();
};

void TestSignalDialogs::cleanup()
{
    SignalDispositionModel::setKnownSignals({});
}

void TestSignalDialogs::sendSignalListsTheSystemsSignals()
{
    SignalJob job;
    SendSignalDialog dialog(nullptr, VProcessGroup::current());
    auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("signalCombo"));
    auto *spin = dialog.findChild<QSpinBox *>(QStringLiteral("signalSpin"));
    // The local system's first 31 signals by number, then "Other".
    QCOMPARE(combo->count(), 32);
    QCOMPARE(combo->itemText(14), QStringLiteral("15 - SIGTERM"));
    QCOMPARE(combo->itemData(14).toInt(), 15);
    QCOMPARE(combo->itemText(31), QStringLiteral("Other"));
    QVERIFY(spin->isHidden());
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), 127);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("groupLabel"))->text(), QStringLiteral("All (4 processes)"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("sendToProcessesButton"))->text(),
             QStringLiteral("Send to processes"));
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("sendToDebuggersButton"))->isHidden());

    // "Other" shows the number; a listed signal hides it again.
    combo->setCurrentIndex(31);
    QVERIFY(!spin->isHidden());
    spin->setValue(40);
    QCOMPARE(dialog.signal(), 40);
    combo->setCurrentIndex(8);
    QVERIFY(spin->isHidden());
    QCOMPARE(dialog.signal(), 9);

    job.focus(1);
    SendSignalDialog single(nullptr, VProcessGroup::current());
    QCOMPARE(single.findChild<QLabel *>(QStringLiteral("groupLabel"))->text(), QStringLiteral("Process 3"));
    QCOMPARE(single.findChild<QPushButton *>(QStringLiteral("sendToProcessesButton"))->text(),
             QStringLiteral("Send to process"));
}

void TestSignalDialogs::sendSignalChoicesBecomeCommands()
{
    SignalJob job;
    // Group focus: a number under "Other" goes to every process.
    whenModal<SendSignalDialog>([](SendSignalDialog *dialog) {
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("signalCombo"));
        combo->setCurrentIndex(combo->count() - 1);
        dialog->findChild<QSpinBox *>(QStringLiteral("signalSpin"))->setValue(40);
        dialog->findChild<QPushButton *>(QStringLiteral("sendToProcessesButton"))->click();
    });
    job.dock->sendSignalClicked();
    QCOMPARE(job.sent(QStringLiteral("send_signal")),
             (QStringList{"send_signal zozaz 0-3 -: all threads=no; signal_target=process; signum=40"}));

    // Process focus: D reveals the hidden button, which sends to the
    // current process's debugger.
    job.focus(1);
    job.session.far->sent.clear();
    whenModal<SendSignalDialog>([](SendSignalDialog *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("signalCombo"))->setCurrentIndex(9);
        auto *debuggers = dialog->findChild<QPushButton *>(QStringLiteral("sendToDebuggersButton"));
        QTest::keyClick(dialog, Qt::Key_D);
        QVERIFY(!debuggers->isHidden());
        debuggers->click();
    });
    job.dock->sendSignalClicked();
    QCOMPARE(job.sent(QStringLiteral("send_signal")),
             (QStringList{"send_signal zozaz 3 -: all threads=no; signal_target=debugger; signum=10"}));
}

void TestSignalDialogs::sendSignalEscapeSendsNothing()
{
    SignalJob job;
    job.session.far->sent.clear();
    bool answered = false;
    whenModal<SendSignalDialog>([&answered](SendSignalDialog *dialog) {
        answered = true;
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    job.dock->sendSignalClicked();
    QVERIFY(answered);
    QVERIFY(job.sent(QStringLiteral("send_signal")).isEmpty());
}

void TestSignalDialogs::dispositionsSortByName()
{
    // Named signals first by name, then the numbered ones by number.
    SignalDispositionModel model({sig("SIGUSR1"), sig("SIG40"), sig("SIGABRT"), sig("SIG34"), sig("SIG4")}, nullptr);
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(column(&model, 0), (QStringList{"SIGABRT", "SIGUSR1", "SIG4", "SIG34", "SIG40"}));
    model.sort(0, Qt::DescendingOrder);
    QCOMPARE(column(&model, 0), (QStringList{"SIG40", "SIG34", "SIG4", "SIGUSR1", "SIGABRT"}));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Action"));
}

void TestSignalDialogs::dispositionsSortByAction()
{
    SignalDispositionModel model({sig("SIGUSR2"), sig("SIGCHLD", "ignore"), sig("SIGUSR1"), sig("SIGHUP"),
                                  sig("SIGPIPE")},
                                 nullptr);
    // A flat table: no row has rows under it, whatever is reset or sorted.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDispositions({{QStringLiteral("SIGHUP"), QStringLiteral("ignore")},
                           {QStringLiteral("SIGPIPE"), QStringLiteral("stop")}});
    model.sort(2, Qt::AscendingOrder);
    // By the action's text; equal texts in name order.
    QCOMPARE(column(&model, 0), (QStringList{"SIGCHLD", "SIGUSR1", "SIGUSR2", "SIGHUP", "SIGPIPE"}));
    QCOMPARE(column(&model, 2),
             (QStringList{"Default (ignore)", "Default (stop)", "Default (stop)", "Ignore", "Stop"}));
    model.sort(2, Qt::DescendingOrder);
    QCOMPARE(column(&model, 0), (QStringList{"SIGPIPE", "SIGHUP", "SIGUSR2", "SIGUSR1", "SIGCHLD"}));
}

void TestSignalDialogs::reservedSignalsCannotBeEdited()
{
    SignalDispositionModel model({sig("SIGINT"), sig("SIGTRAP"), sig("SIGUSR1")}, nullptr);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            QCOMPARE(model.flags(model.index(row, col)), Qt::ItemFlags(Qt::ItemIsSelectable));
    QCOMPARE(model.flags(model.index(2, 2)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    QCOMPARE(model.flags(model.index(2, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(!model.index(3, 0).data().isValid());
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
}

void TestSignalDialogs::dispositionsBecomeCommands()
{
    SignalJob job;
    KyrConfig *config = KyrConfig::instance();
    QVERIFY(config);
    SignalDispositionModel::setKnownSignals({sig("SIGUSR1"), sig("SIGSEGV"), sig("SIGALRM", "ignore")});
    job.session.far->sent.clear();
    // What the main window does with the dialog.
    const auto edit = [config](const std::function<void(SignalDispositionDialog *)> &answer) {
        whenModal<SignalDispositionDialog>(answer);
        SignalDispositionDialog dialog(nullptr);
        dialog.setDispositions(config->signalDispositions());
        if (dialog.exec() == QDialog::Accepted)
            config->setSignalDispositions(dialog.dispositions());
    };

    edit([](SignalDispositionDialog *dialog) {
        // Sorted by name, the first row's action is being edited.
        auto *opened = qobject_cast<QComboBox *>(dialog->treeView()->indexWidget(dialog->model()->index(0, 2)));
        QVERIFY(opened);
        QCOMPARE(dialog->model()->index(0, 0).data().toString(), QStringLiteral("SIGALRM"));
        QCOMPARE(opened->itemText(0), QStringLiteral("Default (ignore)"));
        opened->setCurrentIndex(2);
        dialog->actionEditor(2)->setCurrentIndex(1);
        dialog->accept();
    });
    // The configuration tells of its change from the event loop.
    QTRY_COMPARE(job.sent(QStringLiteral("set signal dispositions")).size(), 1);
    QVERIFY2(job.sent(QStringLiteral("set signal dispositions")).first().endsWith(
                 QLatin1String("dispositions=SIGALRM stop,SIGUSR1 ignore")),
             qPrintable(job.sent(QStringLiteral("set signal dispositions")).join(QLatin1Char('\n'))));

    // The default entry takes a signal out of the map; the backend is told
    // to go back to its default.
    job.session.far->sent.clear();
    edit([](SignalDispositionDialog *dialog) {
        QCOMPARE(dialog->actionEditor(0)->currentText(), QStringLiteral("Stop"));
        dialog->actionEditor(0)->setCurrentIndex(0);
        dialog->accept();
    });
    const QMap<QString, QString> left{{QStringLiteral("SIGUSR1"), QStringLiteral("ignore")}};
    QCOMPARE(config->signalDispositions(), left);
    QTRY_COMPARE(job.sent(QStringLiteral("set signal dispositions")).size(), 1);
    QVERIFY2(job.sent(QStringLiteral("set signal dispositions")).value(0).endsWith(
                 QLatin1String("dispositions=SIGUSR1 ignore,SIGALRM default")),
             qPrintable(job.sent(QStringLiteral("set signal dispositions")).join(QLatin1Char('\n'))));

    // Cancel stores nothing and sends nothing.
    job.session.far->sent.clear();
    edit([](SignalDispositionDialog *dialog) {
        dialog->actionEditor(1)->setCurrentIndex(2);
        dialog->reject();
    });
    QCOMPARE(config->signalDispositions(), left);
    ModelSession::settle();
    QVERIFY(job.sent(QStringLiteral("set signal dispositions")).isEmpty());
}

// The portal's own services answer the target system's description.
CORVETH_TEST_SERVICES(TestSignalDialogs, registerPortalServices();)
CORVETH_TEST_MAIN(TestSignalDialogs)
#include "tst_signaldialogs.moc"
