#include "portal/portaltypes.h"

#include "portal/applicationproperties.h"
#include "portal/filesystemerror.h"
#include "portal/mpiversioninfo.h"
#include "portal/remotefileinfo.h"
#include "portal/systeminfo.h"

#include <mutex>

void PortalTypes::registerValueTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerStreamableType<FileOperation>("FileOperation");
        registerStreamableType<FileSystemError>("FileSystemError");
        registerStreamableType<MPIVersionInfo>("MPIVersionInfo");
        registerStreamableType<RemoteDirectoryInfo>("RemoteDirectoryInfo");
        registerStreamableType<SystemInfo>("SystemInfo");
        registerStreamableType<SystemInfo::TargetArchitecture>("SystemInfo::TargetArchitecture");
        // Travels in its map form or inside a directory; no stream form.
        qRegisterMetaType<RemoteFileInfo>("RemoteFileInfo");
        qRegisterMetaType<ApplicationProperties>("ApplicationProperties");
        qRegisterMetaType<ApplicationProperties::Types>("ApplicationProperties::Types");
    });
}
