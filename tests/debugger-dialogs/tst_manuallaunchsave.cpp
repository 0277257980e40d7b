// Manual Launch as a user meets it from the debugger's window: it
// shows fewer sections than Run, and the ones it hides (MPI's tick, the
// queue, OpenMP, the program) are not the user's choice there. Pressing
// Listen saves what Manual Launch shows and leaves the rest as Run stored
// it, so that the next Run opens with the user's ticks.

#include "../gui-main/shellsession.h"

#include "app/services.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "libs/util-gui/detailswidget.h"
#include "testmain.h"
#include "screensize.h"
#include "testsupport.h"

#include <QAction>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

// Named: the folder's tests are built as one unit.
namespace manuallaunchsave {

void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

bool isTicked(QDialog *run, const char *name)
{
    auto *section = run->findChild<DetailsWidget *>(QLatin1String(name));
    return section && section->isChecked();
}

} // namespace manuallaunchsave

class TestManualLaunchSave : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    MainGUI *m_gui = nullptr;

    // The dialog as File > New Session's entry opens it.
    QDialog *open(const char *entry)
    {
        QAction *action = ShellFixture::windowAction(m_gui, QLatin1String(entry));
        QDialog *run = m_gui->runDialog();
        if (!action || !action->isEnabled() || !run)
            return nullptr;
        action->trigger();
        if (!TestSupport::waitUntil([run] { return run->isVisible(); }, 10000))
            return nullptr;
        manuallaunchsave::settle();
        return run;
    }

private slots:
    void initTestCase()
    {
        // As the program's start-up does, before the first portal.
        registerProgramServices();
        m_home = std::make_unique<TestSupport::TemporaryHome>();
        m_config = ShellFixture::prepareScriptedSession(m_home->path());
        m_config->setSingleProcessMode(false);
        m_gui = ShellFixture::startTool(DebuggerTool::instance());
        QVERIFY(m_gui);
        m_gui->mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_gui->mainWindow()));
    }

    void cleanupTestCase()
    {
        QVERIFY(ShellFixture::closeWindow(m_gui));
        m_config.reset();
    }

    // MPI and Submit to Queue ticked and saved, a thread count stored for
    // OpenMP and a node count for MPI; Manual Launch's Listen starts a
    // session, which the user ends; then Run again: the ticks and the
    // counts are as the user left them, and the process count Manual Launch
    // shows is saved.
    void listenKeepsWhatManualLaunchHides()
    {
        QVERIFY(TestSupport::useScreen(QSize(1600, 1000)));
        KyrConfig *config = m_config.get();
        config->setMPIName(QStringLiteral("openmpi"));
        config->setMPIEnabled(true);
        config->setQueueSubmitCommand(QStringLiteral("qsub"));
        config->setQueueUsed(true);
        config->setOpenMPEnabled(true);
        config->setNumOpenMPThreads(6);
        config->setSpecifyNumNodes(true);
        config->setNumNodes(2);

        QDialog *run = open("&Run...");
        QVERIFY(run);
        QCOMPARE(run->windowTitle(), QStringLiteral("Run (queue submission mode)"));
        QVERIFY(manuallaunchsave::isTicked(run, "mpiDetailsWidget"));
        QVERIFY(manuallaunchsave::isTicked(run, "queueSubmissionDetailsWidget"));
        run->reject();
        manuallaunchsave::settle();

        QDialog *manual = open("&Manual Launch...");
        QVERIFY(manual);
        QCOMPARE(manual->windowTitle(), QStringLiteral("Manual Launch"));
        auto *processes = manual->findChild<QSpinBox *>(QStringLiteral("numProc"));
        QVERIFY(processes && processes->isVisible());
        processes->setValue(3);
        auto *listen = manual->findChild<QPushButton *>(QStringLiteral("runButton"));
        QVERIFY(listen && listen->isEnabled());
        QTest::mouseClick(listen, Qt::LeftButton);
        QVERIFY(TestSupport::waitUntil([this] { return m_gui->system() != nullptr; }, 10000));
        m_gui->killSession(false);
        QVERIFY(ShellFixture::endSession(m_gui));
        QVERIFY(TestSupport::waitUntil([this] { return !m_gui->isSessionEnding(); }, 10000));
        manuallaunchsave::settle();
        if (manual->isVisible())
            manual->reject();
        manuallaunchsave::settle();

        QVERIFY(config->mpiEnabled());
        QVERIFY(config->queueUsed());
        QCOMPARE(config->numOpenMPThreads(), 6);
        QVERIFY(config->specifyNumNodes());
        QCOMPARE(config->numNodes(), 2);
        QCOMPARE(config->numProcesses(), 3);
        run = open("&Run...");
        QVERIFY(run);
        QVERIFY(manuallaunchsave::isTicked(run, "mpiDetailsWidget"));
        QVERIFY(manuallaunchsave::isTicked(run, "queueSubmissionDetailsWidget"));
        QCOMPARE(run->windowTitle(), QStringLiteral("Run (queue submission mode)"));
        run->reject();
        manuallaunchsave::settle();
    }
};

CORVETH_TEST_MAIN(TestManualLaunchSave)
#include "tst_manuallaunchsave.moc"
