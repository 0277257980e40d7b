// The debugger main window's disassembly tab and disassembly windows: the
// viewer is made once, shown as the container's first tab and reset at
// session end; each window belongs to its request object, which goes with
// the session.

#include "debuggerwindow.h"

#include "gui/sourceviews/assemblyviewer.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/disassemblyactor.h"
#include "gui/sourceviews/disassemblywindow.h"
#include "gui/sourceviews/editormanager.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace TestSupport;

namespace {

// Closes every message box that shows, also inside its own event loop.
class MessageBoxCloser : public QObject
{
public:
    MessageBoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (box && box->isVisible()) {
                    seen << box->windowTitle();
                    box->done(QMessageBox::Ok);
                }
            }
        });
        m_timer.start(10);
    }
    QStringList seen;

private:
    QTimer m_timer;
};

} // namespace

class TestKyrMainGUIAssembly : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void viewerIsMadeOnce();
    void tabOpensAndSessionEndResetsIt();
    void windowGoesWithTheSession();

private:
    std::unique_ptr<TemporaryHome> m_home;
    KyrMainGUI *m_gui = nullptr;
};

void TestKyrMainGUIAssembly::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    DebuggerWindow::prepare(m_home->path());
}

void TestKyrMainGUIAssembly::init()
{
    m_gui = DebuggerWindow::start();
    QVERIFY(m_gui);
}

void TestKyrMainGUIAssembly::cleanup()
{
    DebuggerWindow::stop();
    m_gui = nullptr;
}

void TestKyrMainGUIAssembly::viewerIsMadeOnce()
{
    QVERIFY(!m_gui->assemblyViewer());
    m_gui->initializeAssemblyViewer();
    AssemblyViewer *viewer = m_gui->assemblyViewer();
    QVERIFY(viewer);
    QCOMPARE(viewer->getLocalPath(), QStringLiteral("Disassembly"));
    QCOMPARE(viewer->getDebugPath(), QStringLiteral("Disassembly"));
    QVERIFY(!viewer->isSource());
    QVERIFY(viewer->isHidden());
    m_gui->initializeAssemblyViewer();
    QCOMPARE(m_gui->assemblyViewer(), viewer);
}

void TestKyrMainGUIAssembly::tabOpensAndSessionEndResetsIt()
{
    CodeViewContainerProxy *container = m_gui->editorManager()->codeViewContainer();
    QVERIFY(container);
    m_gui->openAssemblyViewer();
    AssemblyViewer *viewer = m_gui->assemblyViewer();
    QVERIFY(viewer);
    QCOMPARE(container->editorForPath(QStringLiteral("Disassembly")), viewer);
    QCOMPARE(container->widget(0), viewer);
    QCOMPARE(container->tabText(viewer), QStringLiteral("Disassembly"));
    QVERIFY(!viewer->isHidden());
    // Opening again keeps one tab.
    const int tabs = container->count();
    m_gui->openAssemblyViewer();
    QCOMPARE(container->count(), tabs);

    emit m_gui->sessionTerminating();
    QVERIFY(!container->editorForPath(QStringLiteral("Disassembly")));
    QVERIFY(viewer->lastPosition().function.isEmpty());
    QCOMPARE(m_gui->assemblyViewer(), viewer);
}

void TestKyrMainGUIAssembly::windowGoesWithTheSession()
{
    QAction *disassemble = nullptr;
    for (QAction *action : m_gui->toolsActions()) {
        if (action->text() == QStringLiteral("&Disassemble"))
            disassemble = action;
    }
    QVERIFY(disassemble);

    // Without a paused process the request is refused with a warning.
    MessageBoxCloser boxes;
    disassemble->trigger();
    QCOMPARE(boxes.seen, QStringList(QStringLiteral("All Processes Busy")));
    QPointer<DisassemblyWindow> window = MainWindow::instance()->findChild<DisassemblyWindow *>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QVERIFY(m_gui->findChild<DisassemblyActor *>());

    m_gui->openDisassemblyWindow(QStringLiteral("main"));
    const QList<DisassemblyWindow *> windows = MainWindow::instance()->findChildren<DisassemblyWindow *>();
    QCOMPARE(windows.size(), 2);
    QCOMPARE(windows.last()->symbolLineEdit()->text(), QStringLiteral("'main'"));

    emit m_gui->sessionTerminating();
    QTRY_VERIFY(!window);
    QTRY_VERIFY(MainWindow::instance()->findChildren<DisassemblyWindow *>().isEmpty());
}

CORVETH_TEST_MAIN(TestKyrMainGUIAssembly)
#include "tst_kyrmainguiassembly.moc"
