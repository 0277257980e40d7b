#include "launch/launchsafety.h"

namespace launch {
namespace internal {

bool looksLikeSecretName(const QString &name)
{
    for (const char *word : { "TOKEN", "SECRET", "PASS", "KEY", "COOKIE", "CREDENTIAL" }) {
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QStringList maskedEnvironment(const QStringList &environment)
{
    QStringList masked;
    masked.reserve(environment.size());
    for (const QString &entry : environment) {
        const int equals = entry.indexOf(QLatin1Char('='));
        if (equals >= 0 && looksLikeSecretName(entry.left(equals)))
            masked << entry.left(equals + 1) + QStringLiteral("****");
        else
            masked << entry;
    }
    return masked;
}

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
