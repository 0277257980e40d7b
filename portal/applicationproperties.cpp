#include "portal/applicationproperties.h"

namespace {

struct FlagKey {
    const char *key;
    bool ApplicationProperties::*flag;
};

const FlagKey flagKeys[] = {
    { "is valid", &ApplicationProperties::isValid },
    { "is mpi", &ApplicationProperties::isMpi },
    { "is cuda", &ApplicationProperties::isCuda },
    { "is rocm", &ApplicationProperties::isRocm },
    { "is open mp", &ApplicationProperties::isOpenMp },
    { "is static orq sampler", &ApplicationProperties::isStaticSampler },
    { "is static orq wrapper", &ApplicationProperties::isStaticWrapper },
    { "is dynamic orq sampler", &ApplicationProperties::isDynamicSampler },
    { "is dynamic orq wrapper", &ApplicationProperties::isDynamicWrapper },
    { "is dynamic orq valid", &ApplicationProperties::isDynamicValid },
    { "is static linked", &ApplicationProperties::isStaticLinked },
    { "is static linked is valid", &ApplicationProperties::isStaticLinkedValid },
    { "is static mpi", &ApplicationProperties::isStaticMpi },
    { "has .eh_frame_hdr section is valid", &ApplicationProperties::hasEhFrameHdrValid },
    { "has .eh_frame_hdr section", &ApplicationProperties::hasEhFrameHdr },
    { "is mpc", &ApplicationProperties::isMpc },
    { "is shmem", &ApplicationProperties::isShmem },
    { "memory debugging linked", &ApplicationProperties::memoryDebuggingLinked },
};

} // namespace

ApplicationProperties::ApplicationProperties(const QVariantMap &map)
{
    for (const FlagKey &entry : flagKeys)
        this->*entry.flag = map.value(QLatin1String(entry.key)).toBool();
}

QVariantMap ApplicationProperties::toMap() const
{
    QVariantMap map;
    for (const FlagKey &entry : flagKeys)
        map.insert(QLatin1String(entry.key), this->*entry.flag);
    return map;
}

bool ApplicationProperties::operator==(const ApplicationProperties &other) const
{
    for (const FlagKey &entry : flagKeys) {
        if (this->*entry.flag != other.*entry.flag)
            return false;
    }
    return pythonVersion == other.pythonVersion;
}
