/*
 * Hands GUI code to the layers below in one call: classes under a name, functions as pointers.
 */
#include "gui/guiservices.h"

#include "config/threadfiltersetting.h"
#include "debugger/model/modelhooks.h"
#include "gui/morphable.h"
#include "gui/vcs/gitimpl.h"
#include "gui/vcs/mercurialimpl.h"
#include "gui/vcs/subversionimpl.h"
#include "gui/watchaddcommand.h"
#include "portal/serviceregistry.h"

void registerGuiServices()
{
    // The name is a plain string that does not follow a renamed class; a lookup has to spell it
    // the same way.
    ServiceRegistry::add<version_control::GitImpl>(QStringLiteral("version_control::GitImpl"));
    ServiceRegistry::add<version_control::MercurialImpl>(QStringLiteral("version_control::MercurialImpl"));
    ServiceRegistry::add<version_control::SubversionImpl>(QStringLiteral("version_control::SubversionImpl"));
    // Getter and setter are installed as a pair, so both work on Morphable's filter.
    ThreadFilterSetting::install(&Morphable::threadFilter, &Morphable::setThreadFilter);
    ModelHooks::installWatchAddBuilder(&buildAddWatchCommand);
}
