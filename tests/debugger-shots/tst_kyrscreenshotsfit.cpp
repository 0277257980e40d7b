// The windows of the debugger's documentation scenes as their images show
// them, on an X server of the test's own with the screen the build takes
// the images on (1920 x 1200): at the moment a scene grabs its window, the
// window shows what it holds, as windowfit.h judges it. Nothing is below
// its minimum size, no scroll bar hides what the screen has the room for,
// columns fit their headers and texts, no band of empty space. The windows
// that grow to what they receive (the array viewer's slice, the message
// queues' receives, the list of all processes) or open as large as their
// contents (the signals, a function's instructions) are judged where a
// large screen lets them: on the offscreen platform's small screen they
// could not grow far enough to show it.

#include "../gui-main/shellfixture.h"
#include "../window-sizes/windowfit.h"
#include "kyrshotsession.h"
#include "shottesting.h"

#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrscreenshots.h"
#include "portal/portal.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestKyrScreenshotsFit : public QObject
{
    Q_OBJECT

private:
    ShotTesting::KyrShotSession m_session;
    std::unique_ptr<TestSupport::TemporaryWorkingDirectory> m_work;
    KyrMainGUI *m_gui = nullptr;
    KyrScreenshots *m_shots = nullptr;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1920, 1200));
        QVERIFY(m_session.start());
        m_gui = m_session.gui();
        m_shots = m_session.shots();
        m_work = std::make_unique<TestSupport::TemporaryWorkingDirectory>();
        QVERIFY(m_work->isValid());
    }

    void cleanupTestCase()
    {
        m_work.reset();
        m_session.stop();
    }

    void windowShowsWhatItHolds_data()
    {
        QTest::addColumn<QByteArray>("scene");
        for (const char *scene : {"mdaData", "messageQueues", "signalDispositionsDialog", "disassembly",
                                  "attachDialog", "remoteConnectionsDialog", "addBreakpoint", "editType",
                                  "editValue", "viewAsVector", "validPointerDetails", "invalidPointerDetails",
                                  "memoryDebuggerOptions", "manualLaunch1", "runDialogMultiproc",
                                  "runDialogSingleProc", "remoteLaunchOptions", "findFilesOrFunctions"})
            QTest::newRow(scene) << QByteArray(scene);
    }

    // The window the scene grabs: the driver activates it and then names
    // the file.
    void windowShowsWhatItHolds()
    {
        QFETCH(QByteArray, scene);
        QStringList faults{QStringLiteral("nothing grabbed")};
        {
            const ShotTesting::GrabsWatched watched([&faults](const QString &) {
                QWidget *window = QApplication::activeWindow();
                faults = window ? WindowFit::faultsOf(window) : QStringList{QStringLiteral("no active window")};
            });
            QVERIFY(ShotTesting::runSceneInCoroutine(m_shots, scene));
        }
        for (const QString &fault : qAsConst(faults))
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
    }
};

CORVETH_TEST_XVFB_MAIN_ON_SCREEN(TestKyrScreenshotsFit, "1920x1200x24")
#include "tst_kyrscreenshotsfit.moc"
