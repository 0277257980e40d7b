#pragma once

// The profiler's main GUI in the application window, started as the
// program starts it for a command line, over the scripted launch side and
// a home of the test's own with the installed metric definitions.

#include "common/productpaths.h"
#include "orqguitesting.h"
#include "scriptedlaunchside.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>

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
    OrqGuiTesting::installTools();
}

using OrqGuiTesting::homeConfig;
using OrqGuiTesting::start;
using OrqGuiTesting::stop;

} // namespace ProfilerWindow
