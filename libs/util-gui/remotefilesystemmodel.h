#pragma once

// The item model behind the file dialogs. So far only the process-wide
// factory of its directory-listing gatherers lives here: every model asks
// the installed RemoteFileInfoGathererHandler for its gatherer.

#include <QObject>

#include "libs/util-gui/kyrutilgui_global.h"

class RemoteFileInfoGatherer;

class KYR_UTIL_GUI_EXPORT RemoteFileInfoGathererHandler
{
public:
    virtual ~RemoteFileInfoGathererHandler();
    // A new gatherer owned by `parent`.
    virtual RemoteFileInfoGatherer *createGatherer(QObject *parent) = 0;
};

class KYR_UTIL_GUI_EXPORT RemoteFileSystemModel
{
public:
    // Installs the factory (not owned; the installer keeps it alive). Models
    // constructed afterwards use it.
    static void setRemoteFileInfoGathererHandler(RemoteFileInfoGathererHandler *handler);
    // The installed factory, or null.
    static RemoteFileInfoGathererHandler *remoteFileInfoGathererHandler();
};
