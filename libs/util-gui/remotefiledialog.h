#pragma once

// The file dialog that browses the local or the remote host's file system.
// So far only its process-wide remote-path prefix lives here: remote paths
// are ordinary path texts that begin with the prefix ("remote:" until a
// remote system is connected), followed by the path on the remote host.

#include <QString>

#include "libs/util-gui/kyrutilgui_global.h"

class KYR_UTIL_GUI_EXPORT RemoteFileDialog
{
public:
    // Both read and write the prefix under the dialogs' process-wide
    // read-write lock; safe on any thread.
    static QString remotePrefix();
    static void setRemotePrefix(const QString &prefix);
};
