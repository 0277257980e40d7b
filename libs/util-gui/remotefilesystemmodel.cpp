#include "libs/util-gui/remotefilesystemmodel.h"

#include <atomic>

namespace {
std::atomic<RemoteFileInfoGathererHandler *> installedHandler{nullptr};
}

RemoteFileInfoGathererHandler::~RemoteFileInfoGathererHandler() = default;

void RemoteFileSystemModel::setRemoteFileInfoGathererHandler(RemoteFileInfoGathererHandler *handler)
{
    installedHandler.store(handler);
}

RemoteFileInfoGathererHandler *RemoteFileSystemModel::remoteFileInfoGathererHandler()
{
    return installedHandler.load();
}
