#pragma once

// The profiler's whole window in process, as the tests start it: the tools
// and services the program installs, the window for a command line with
// its start-up actions tied, and the window taken down again between cases.

#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "app/debuggertool.h"
#include "common/productpaths.h"
#include "debugger/gui/shellservices.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "portal/portal.h"
#include "profiler/gui/graphs/abstractmetricviewgraph.h"
#include "profiler/gui/graphs/metricview.h"
#include "profiler/gui/graphs/metricviewentry.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilertool.h"
#include "testsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

#include <memory>

namespace OrqGuiTesting {

// The user's and the system's settings under `home`.
inline std::unique_ptr<KyrConfig> homeConfig(const QString &home)
{
    return std::make_unique<KyrConfig>(home + QStringLiteral("/system.conf"), home + QStringLiteral("/user.conf"));
}

// The tools and shell services the program installs before its window.
inline void installTools()
{
    MainGUI::setDebuggerTool(DebuggerTool::instance());
    MainGUI::setProfilerTool(ProfilerTool::instance());
    ShellServices::install();
}

// A test's own home as the program's: its settings folder, the settings
// under it, the tools and services, and the in-process portal.
inline std::unique_ptr<KyrConfig> prepareHome(const QString &home)
{
    ProductPaths::instance()->setUserConfigDirectory(home + QStringLiteral("/.morvane"));
    std::unique_ptr<KyrConfig> config = homeConfig(home);
    installTools();
    Portal::localPortal(true);
    return config;
}

// The window for this command line, its start-up actions tied as the
// program ties them (an unattended run starts itself once the event loop
// runs).
inline OrqMainGUI *start(const QStringList &arguments)
{
    MorvaneTool::setCurrent(ProfilerTool::instance());
    ArgParser::setInstance(ProfilerTool::instance()->createArgParser(arguments, 0));
    auto *gui = qobject_cast<OrqMainGUI *>(MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance()));
    if (!gui)
        return nullptr;
    MainWindow::instance()->resize(1200, 800);
    MainWindow::instance()->show();
    gui->setupStartupActions();
    return gui;
}

// As start(), with the start page shown once the event loop runs, as the
// program shows it after its start-up.
inline OrqMainGUI *startWithWelcomePage(const QStringList &arguments)
{
    OrqMainGUI *gui = start(arguments);
    if (gui)
        QMetaObject::invokeMethod(gui, [gui] { gui->showWelcomePage(); }, Qt::QueuedConnection);
    return gui;
}

// The project files index searches and indexes the profile's sources in
// background tasks (at the start, and again for a folder a located file
// adds); the views refresh when it maps new files. Waits for it to finish,
// so that a test's own steps are the only ones left.
inline bool waitForProjectFiles(OrqMainGUI *gui)
{
    if (ProjectFilesIndex *index = gui->projectFilesIndex()) {
        // Between two of its tasks the index is briefly not busy; it is done
        // when no task of any kind is held either.
        const auto settled = [index] {
            if (!index->hasReportedFiles() || index->isBusy())
                return false;
            for (int task = ProjectFilesIndex::ListSourceDirs; task < ProjectFilesIndex::AllTasks; ++task)
                if (index->taskProgress(ProjectFilesIndex::ProjectFilesTask(task)))
                    return false;
            return true;
        };
        if (!QTest::qWaitFor(settled, 60000))
            return false;
        // Its last change reaches the views through a queued call.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    return true;
}

// Waits for the window to begin exploring its profile, then lets what the
// exploration queued (the docks' raising) run, and the project files index
// finish.
inline bool waitForExploring(OrqMainGUI *gui)
{
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    if (!TestSupport::waitForSignals(exploring))
        return false;
    QCoreApplication::processEvents();
    return waitForProjectFiles(gui);
}

// Runs `action` once, from whichever event loop runs when `ready` first
// holds (checked every few milliseconds); the timer goes with `owner`.
inline void onceWhen(QObject *owner, const std::function<bool()> &ready, const std::function<void()> &action)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, action] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

// The first shown graph of a metric (not a big glyph) in the panel.
inline AbstractMetricViewGraph *shownMetricGraph(MetricView *panel)
{
    for (MetricViewEntry *entry : panel->entries()) {
        if (entry->graph && !entry->graph->isTimeGlyph() && entry->graph->isVisible())
            return entry->graph;
    }
    return nullptr;
}

// A left-button drag across a graph from one window to another; returns
// once the selection it makes has been built (or its build cancelled).
inline void drag(AbstractMetricViewGraph *graph, int fromWindow, int toWindow)
{
    QWidget *viewport = graph->viewport();
    const int y = viewport->height() / 2;
    const QPoint from((graph->xForIndex(fromWindow) + graph->xForIndex(fromWindow + 1)) / 2, y);
    const QPoint to((graph->xForIndex(toWindow) + graph->xForIndex(toWindow + 1)) / 2, y);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
}

inline void stop()
{
    if (MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current())
        tool->deleteMainGUI();
    if (MainWindow *window = MainWindow::existingInstance())
        window->clearContents();
    MorvaneTool::setCurrent(nullptr);
}

} // namespace OrqGuiTesting
