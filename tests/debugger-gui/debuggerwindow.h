#pragma once

// The debugger's main GUI in the application window with every dock and
// window built, in the order the window builds them, for an empty command
// line.

#include "app/debuggertool.h"
#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/shellservices.h"
#include "gui/mainwindow.h"
#include "gui/morvanetoolwithlogic.h"
#include "profiler/gui/profilertool.h"
#include "testsupport.h"

#include <memory>

namespace DebuggerWindow {

inline void prepare(const QString &home)
{
    ProductPaths::instance()->setUserConfigDirectory(home + QStringLiteral("/.morvane"));
    MainGUI::setDebuggerTool(DebuggerTool::instance());
    MainGUI::setProfilerTool(ProfilerTool::instance());
    ShellServices::install();
}

// The configuration of a test, in the system and user files of its home.
inline std::unique_ptr<KyrConfig> homeConfig(const QString &home)
{
    return std::make_unique<KyrConfig>(home + QStringLiteral("/system.conf"), home + QStringLiteral("/user.conf"));
}

inline KyrMainGUI *start(const QStringList &arguments = {QStringLiteral("corveth")})
{
    MorvaneTool::setCurrent(DebuggerTool::instance());
    ArgParser::setInstance(DebuggerTool::instance()->createArgParser(arguments, 0));
    auto *gui = qobject_cast<KyrMainGUI *>(MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance()));
    if (gui && !gui->localsDock()) {
        // The window's own build has not made them yet.
        gui->createProcessDetails();
        gui->createFortranModulesDock();
        gui->createBreakpointWatchers();
        gui->createStackAndVariableDocks();
        gui->createRegistersDock();
        gui->createGpuDeviceDock();
        gui->createEvaluateDock();
        gui->createBreakpointDocks();
        gui->createProcessGroupDock();
        gui->createCPCActor();
        gui->createParallelStackViewDock();
        gui->createThreadDocks();
        gui->createTracepointDocks();
        gui->createLogbookDock();
        gui->createMessageQueueSystem();
        gui->createRawCommand();
    }
    return gui;
}

inline void stop()
{
    if (MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current())
        tool->deleteMainGUI();
    if (MainWindow *window = MainWindow::existingInstance())
        window->clearContents();
    MorvaneTool::setCurrent(nullptr);
}

} // namespace DebuggerWindow
