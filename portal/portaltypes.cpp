#include "portaltypes.h"

#include "applicationproperties.h"
#include "filesystemerror.h"
#include "mpiversioninfo.h"
#include "remotefileinfo.h"
#include "systeminfo.h"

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
