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
#include "gui/featuredockwidget.h"
#include "portal/portal.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>
#include <utility>

namespace {

// The height of each top-level window when it goes to the screen: the
// window is shown (mapped) right after its own show event.
class HeightsOnScreen : public QObject
{
public:
    HeightsOnScreen() { qApp->installEventFilter(this); }
    ~HeightsOnScreen() override { qApp->removeEventFilter(this); }
    Q_DISABLE_COPY(HeightsOnScreen)

    // -1 when the window was not shown while this lived.
    int heightOf(QWidget *window) const { return m_heights.value(window, -1); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (event->type() == QEvent::Show && window) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->windowHandle() == window)
                    m_heights.insert(widget, widget->height());
            }
        }
        return false;
    }

private:
    QHash<QWidget *, int> m_heights;
};

} // namespace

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

    // The main window's picture shows every tab title whole: the docks
    // beside the code view are as wide as the tabs of the docks tabbed
    // with them need, and no tab bar scrolls its tabs. Here the GPU
    // devices join the Locals, Current Line(s) and Current Stack, as on a
    // start with GPU debugging: four titles that need more than the Locals
    // ask.
    void mainWindowShowsEveryTabWhole()
    {
        FeatureDockWidget *gpuDevices = m_gui->gpuDeviceDock();
        QVERIFY(gpuDevices && m_gui->mainWindow()->dockWidgetArea(gpuDevices) == Qt::RightDockWidgetArea);
        const bool gpuDevicesHidden = gpuDevices->isHidden();
        gpuDevices->show();
        QStringList faults{QStringLiteral("nothing grabbed")};
        {
            const ShotTesting::GrabsWatched watched([this, &faults](const QString &) {
                QMainWindow *window = m_gui->mainWindow();
                faults = WindowFit::scrolledTabBars(window) + WindowFit::cutTabTitles(window);
            });
            QVERIFY(ShotTesting::runSceneInCoroutine(m_shots, "mainWindow"));
        }
        gpuDevices->setHidden(gpuDevicesHidden);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void dialogGoesOnScreenAtTheHeightItIsGrabbedAt_data()
    {
        QTest::addColumn<QByteArray>("scene");
        QTest::addColumn<QByteArray>("dialogClass");
        const std::pair<const char *, const char *> rows[] = {
            {"addBreakpoint", "AddBreakpointDialog"}, {"editType", "EditTypeDialog"},
            {"editValue", "EditValueDialog"}, {"viewAsVector", "ViewAsVectorDialog"},
            {"validPointerDetails", "PointerDetailsDialog"}, {"invalidPointerDetails", "PointerDetailsDialog"},
            {"remoteLaunchOptions", "RemoteLaunchOptions"}, {"memoryDebuggerOptions", "MemoryDebuggerOptions"}};
        for (const auto &row : rows)
            QTest::newRow(row.first) << QByteArray(row.first) << QByteArray(row.second);
    }

    // A dialog that sizes itself to its contents (a dialog of fixed
    // height; the pointer's details with their stacks, at least what the
    // stacks need; the memory-debugging options, fitted to the screen)
    // opens at that height: the height the window system was first given
    // is the one the scene grabs. A dialog that opened at its form's
    // height and took its own afterwards jumped in front of the user, and
    // a window system that reports late (a busy machine) could still hand
    // the scene the form's height at the grab.
    void dialogGoesOnScreenAtTheHeightItIsGrabbedAt()
    {
        QFETCH(QByteArray, scene);
        QFETCH(QByteArray, dialogClass);
        QString fault = QStringLiteral("nothing grabbed");
        {
            const HeightsOnScreen heights;
            const ShotTesting::GrabsWatched watched([&](const QString &) {
                QWidget *window = QApplication::activeWindow();
                if (!window || !window->inherits(dialogClass.constData())) {
                    fault = QStringLiteral("the grabbed window is no %1").arg(QString::fromLatin1(dialogClass));
                    return;
                }
                const int opened = heights.heightOf(window);
                fault = opened == window->height() ? QString()
                                                   : QStringLiteral("%1 went on screen %2 px high, grabbed %3 px high")
                                                         .arg(QString::fromLatin1(dialogClass))
                                                         .arg(opened)
                                                         .arg(window->height());
            });
            QVERIFY(ShotTesting::runSceneInCoroutine(m_shots, scene));
        }
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

CORVETH_TEST_XVFB_MAIN_ON_SCREEN(TestKyrScreenshotsFit, "1920x1200x24")
#include "tst_kyrscreenshotsfit.moc"
