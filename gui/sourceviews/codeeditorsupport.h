#pragma once

// What the parts of the code editor's implementation share.

#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "portal/portal.h"
#include "remote/remoteportal.h"

namespace codeeditor_support {

inline bool activePortalIsRemote()
{
    return qobject_cast<RemotePortal *>(Portal::activePortal()) != nullptr;
}

// The code viewer's settings; null while there is no configuration.
inline EditorConfig *currentEditorConfig()
{
    KyrConfig *config = KyrConfig::instance();
    return config ? config->editorConfig() : nullptr;
}

} // namespace codeeditor_support
