#pragma once

// The profiler's main window as the program builds it, with a home of its
// own, for the benchmarks that open profiles in it.

#include "app/debuggertool.h"
#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/shellservices.h"
#include "gui/mainwindow.h"
#include "gui/morvanetoolwithlogic.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilertool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace benchsupport {

struct ProfilerWindow
{
    QTemporaryDir home;
    std::unique_ptr<KyrConfig> config;
    OrqMainGUI *gui = nullptr;

    ProfilerWindow()
    {
        ProductPaths::instance()->setUserConfigDirectory(home.filePath(QStringLiteral(".morvane")));
        config = std::make_unique<KyrConfig>(home.filePath(QStringLiteral("system.conf")),
                                             home.filePath(QStringLiteral("user.conf")));
        MainGUI::setDebuggerTool(DebuggerTool::instance());
        MainGUI::setProfilerTool(ProfilerTool::instance());
        ShellServices::install();
        MorvaneTool::setCurrent(ProfilerTool::instance());
        ArgParser::setInstance(
            ProfilerTool::instance()->createArgParser({QStringLiteral("corveth"), QStringLiteral("--tool=orq")}, 0));
        gui = qobject_cast<OrqMainGUI *>(MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance()));
        MainWindow::instance()->show();
        // What the window queues for its start (its workflow's first state
        // among it) runs before the first open, as it does in the program,
        // where a file is opened from the running event loop.
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    ~ProfilerWindow()
    {
        if (MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current())
            tool->deleteMainGUI();
    }

    ProfilerWindow(const ProfilerWindow &) = delete;
    ProfilerWindow &operator=(const ProfilerWindow &) = delete;
};

// The window, noting when exploring starts; open() returns once it has and
// the window has handled what that queued, its first paint of the views
// among it (false where the file did not open or exploring never came).
struct ExploringProfilerWindow : ProfilerWindow
{
    bool explored = false;

    ExploringProfilerWindow()
    {
        if (gui)
            QObject::connect(gui, &OrqMainGUI::explorePhaseStarted, gui, [this] { explored = true; });
    }

    bool open(const QString &path)
    {
        explored = false;
        if (!gui->openProfileFile(path))
            return false;
        // The wait sleeps between events, as the program's own event loop
        // does: a loop that only polled would take a core from the load.
        if (!explored) {
            QEventLoop wait;
            const QMetaObject::Connection started =
                QObject::connect(gui, &OrqMainGUI::explorePhaseStarted, &wait, &QEventLoop::quit);
            QTimer::singleShot(1200000, &wait, &QEventLoop::quit);
            wait.exec();
            QObject::disconnect(started);
        }
        settle();
        return explored;
    }

    // Handles what is queued now: the paints and layouts a change asked for.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace benchsupport
