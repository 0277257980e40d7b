#include "debugger/gui/control/pluginmanager.h"

PluginManager::PluginManager(const QList<int> &extraControlProcessModes) : mModes(extraControlProcessModes)
{
    setObjectName(QStringLiteral("PluginManager"));
}

int PluginManager::extraControlProcessCount(int mode) const
{
    return int(mModes.count(mode));
}
