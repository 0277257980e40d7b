#include "launch/launchsafety.h"

namespace launch {
namespace internal {

bool isValidQueueJobId(const QString &id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
            || u == '.' || u == '[' || u == ']' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace internal
} // namespace launch
