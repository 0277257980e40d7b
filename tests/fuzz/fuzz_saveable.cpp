// Session documents: the input's text read with Saveable::loadFromString
// into a configuration (the saveable whose element sessions always hold),
// then written again with saveToString and read back.

#include "fuzzsupport.h"
#include "config/kyrconfig.h"
#include "portal/portal.h"

namespace {

const QByteArray plainSystemFile = "Config File\n\n[version]\nversion = 59\ntype = system\n";
const QByteArray plainUserFile = "Config File\n\n[version]\nversion = 59\ntype = user\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv, FuzzSupport::GuiApplication);
    Portal::localPortal(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString system = FuzzSupport::writeScratchFile(QStringLiteral("system.config"), plainSystemFile);
    const QString user = FuzzSupport::writeScratchFile(QStringLiteral("user.config"), plainUserFile);
    KyrConfig config(system, user);
    config.read();
    if (!config.loadFromString(FuzzSupport::text(data, size)))
        return 0;
    config.loadFromString(config.saveToString());
    return 0;
}
