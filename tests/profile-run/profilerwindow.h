#pragma once

// The profiler's main GUI in the application window, started as the
// program starts it for a command line, over the scripted launch side and
// a home of the test's own with the installed metric definitions.

#include "app/debuggertool.h"
#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/shellservices.h"
#include "gui/mainwindow.h"
#include "gui/morvanetoolwithlogic.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilertool.h"
#include "scriptedlaunchside.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <memory>

namespace ProfilerWindow {

// The metrics the installation offers: a core metric always sampled and
// one the user may turn off.
inline QByteArray installedMetrics()
{
    return "<?xml version=\"1.0\"?>\n<metricdefinitions version=\"1.1\">\n"
           "<metric id=\"cycles\"><display><displayName>Cycles</displayName><description>CPU cycles</description>"
           "</display><enabled>always</enabled></metric>\n"
           "<metric id=\"rss\"><display><displayName>RSS</displayName><description>Resident memory</description>"
           "</display><enabled>default_yes</enabled></metric>\n"
           "<metricGroup id=\"core\"><displayName>Core</displayName><metric ref=\"cycles\"/><metric ref=\"rss\"/>"
           "</metricGroup>\n</metricdefinitions>\n";
}

// The installation at `home`/install, its metrics when `withMetrics`.
inline void prepare(const QString &home, bool withMetrics = true)
{
    installScriptedLaunchSide();
    const QString metrics = home + QStringLiteral("/install/orq/metrics/core.xml");
    if (withMetrics)
        TestSupport::writeFile(metrics, installedMetrics());
    else
        QDir(QFileInfo(metrics).path()).removeRecursively();
    ProductPaths::instance()->setUserConfigDirectory(home + QStringLiteral("/.morvane"));
    ProductPaths::instance()->setInstallationDirectory(home + QStringLiteral("/install"));
    MainGUI::setDebuggerTool(DebuggerTool::instance());
    MainGUI::setProfilerTool(ProfilerTool::instance());
    ShellServices::install();
}

inline std::unique_ptr<KyrConfig> homeConfig(const QString &home)
{
    return std::make_unique<KyrConfig>(home + QStringLiteral("/system.conf"), home + QStringLiteral("/user.conf"));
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

inline void stop()
{
    if (MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current())
        tool->deleteMainGUI();
    if (MainWindow *window = MainWindow::existingInstance())
        window->clearContents();
    MorvaneTool::setCurrent(nullptr);
}

} // namespace ProfilerWindow
