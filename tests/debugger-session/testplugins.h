#pragma once

// The plug-ins the launch tests tick: "probe" with one library to preload and
// "tracer" with two, installed in the configuration folder the portal reaches.

#include "testsupport.h"

#include "portal/portal.h"
#include "portal/portalutils.h"

namespace TestPlugins {

inline bool install()
{
    PortalUtils *utils = Portal::instance() ? Portal::instance()->portalUtils() : nullptr;
    if (!utils)
        return false;
    const Maybe<QString> configDirectory = utils->configDir();
    if (!configDirectory.isValid())
        return false;
    return TestSupport::writeFile(configDirectory.value() + QStringLiteral("/plugins/probe.xml"),
                                  "<plugin name=\"probe\" description=\"the probe plug-in\">"
                                  "<preload name=\"libprobe.so\"/></plugin>\n")
        && TestSupport::writeFile(configDirectory.value() + QStringLiteral("/plugins/tracer.xml"),
                                  "<plugin name=\"tracer\" description=\"the tracer plug-in\">"
                                  "<preload name=\"libtracer.so\"/><preload name=\"libtracer-io.so\"/></plugin>\n");
}

} // namespace TestPlugins
