/*
 * Reads environment variables as switches, numbers, texts and paths, and keeps a change counter
 * and a dirty flag for the whole process. The typed readers get their value through lookup(),
 * where a null result means unset and an empty one means set to nothing. Values are not cached, so
 * a changed variable is seen at the next call. The readers do not touch the counter or the flag;
 * callers must report changes themselves.
 */
#include "common/envswitches.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

int s_environmentChangeCount = 0;
// Starting as true makes the first takeEnvironmentDirty() report a change unless the flag was
// cleared before.
bool s_environmentDirty = true;

// Only the letters A to Z are folded, so the result does not depend on the locale. Texts of
// different length differ at the terminator of the shorter one.
bool asciiEqualNoCase(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z')
            ca = char(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = char(cb - 'A' + 'a');
        if (ca != cb)
            return false;
        if (ca == '\0')
            return true;
    }
}

// A copy of the variable's value, null when it is not set, read under the
// lock that Qt's own readers and writers of the environment take (another
// thread may set a variable at the same moment).
QByteArray lookup(const char *name)
{
    if (!name || !*name)
        return QByteArray();
    return qgetenv(name);
}

} // namespace

// The first prefix that is set wins, even with an empty value, so an empty KYR_ variable hides an
// ORQ_ one. With neither set, the MORVANE_ name is returned whether or not it exists.
QByteArray envSwitchName(const char *suffix)
{
    const QByteArray x(suffix ? suffix : "");
    QByteArray name = "KYR_" + x;
    if (qEnvironmentVariableIsSet(name.constData()))
        return name;
    name = "ORQ_" + x;
    if (qEnvironmentVariableIsSet(name.constData()))
        return name;
    return "MORVANE_" + x;
}

// Words outside the list count as positive, so "false" and the empty text both leave a switch on.
bool isNegativeSwitchWord(const char *value)
{
    static const char *const words[] = {"no", "off", "disable", "disabled", "0"};
    if (!value)
        return false;
    for (const char *word : words) {
        if (asciiEqualNoCase(value, word))
            return true;
    }
    return false;
}

bool envIsSet(const char *name)
{
    return !lookup(name).isNull();
}

bool envIsEnabled(const char *name)
{
    const QByteArray value = lookup(name);
    return !value.isNull() && !isNegativeSwitchWord(value.constData());
}

bool envFlag(const char *name, bool defaultValue)
{
    const QByteArray value = lookup(name);
    if (value.isNull())
        return defaultValue;
    return !isNegativeSwitchWord(value.constData());
}

int envInt(const char *name, int defaultValue)
{
    const QByteArray value = lookup(name);
    if (value.isNull())
        return defaultValue;
    char *end = nullptr;
    errno = 0;
    // Beyond the range of long, strtol() returns the nearest limit, so even huge numbers reach the
    // clamping below.
    const long parsed = std::strtol(value.constData(), &end, 10);
    // Text without digits or with anything after the number, such as "12abc", gives the default.
    // Leading blanks are accepted, and "010" is ten because the base is fixed.
    if (end == value.constData() || *end != '\0')
        return defaultValue;
    // long is wider than int here: saturate the way a 32-bit strtol would.
    if (parsed > INT_MAX)
        return INT_MAX;
    if (parsed < INT_MIN)
        return INT_MIN;
    return int(parsed);
}

// Latin-1 turns each byte into one character, so a non-ASCII UTF-8 value does not survive;
// envPath() decodes file names instead.
QString envString(const char *name)
{
    const QByteArray value = lookup(name);
    if (value.isNull())
        return QString();
    QString text = QString::fromLatin1(value);
    // Keeps a variable that is set to nothing distinct from an unset one, which returns null.
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

// The default applies only when the variable is unset; an empty value overrides it.
QString envStringOr(const char *name, const QString &defaultValue)
{
    return lookup(name).isNull() ? defaultValue : envString(name);
}

QString envPath(const char *name)
{
    const QByteArray value = lookup(name);
    if (value.isNull())
        return QString();
    QString path = QFile::decodeName(value);
    if (path.isNull())
        path = QLatin1String("");
    return path;
}

QString envPathOr(const char *name, const QString &defaultValue)
{
    return lookup(name).isNull() ? defaultValue : envPath(name);
}

QString envAutoYesNo(const char *name)
{
    const QByteArray value = lookup(name);
    if (value.isNull())
        return QStringLiteral("auto");
    return isNegativeSwitchWord(value.constData()) ? QStringLiteral("no") : QStringLiteral("yes");
}

// Presence alone counts here, so even a value of "0" turns debugging on, for the general variables
// as for the given name.
bool debugEnabled(const char *name)
{
    if (qEnvironmentVariableIsSet("MORVANE_DEBUG") || qEnvironmentVariableIsSet("ORQ_DEBUG")
        || qEnvironmentVariableIsSet("KYR_DEBUG"))
        return true;
    return envIsSet(name);
}

bool hasFeatureFlag(const QString &flag)
{
    const QString value = envString(envSwitchName("FEATURE_FLAGS"));
    if (value.isEmpty())
        return false;
    const QStringList parts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Whole pieces are compared and blanks are not trimmed: "a, b" contains "a" and " b", but not
    // "b".
    return parts.contains(flag, Qt::CaseSensitive);
}

void markEnvironmentChanged()
{
    ++s_environmentChangeCount;
}

int environmentChangeCount()
{
    return s_environmentChangeCount;
}

void setEnvironmentDirty()
{
    s_environmentDirty = true;
}

void clearEnvironmentDirty()
{
    s_environmentDirty = false;
}

void setEnvironmentDirtyIf(bool condition)
{
    // A false condition leaves the flag as it is and does not clear it.
    if (condition)
        s_environmentDirty = true;
}

// Reading also resets the flag, so of several callers only the first one after a change sees true.
bool takeEnvironmentDirty()
{
    const bool wasDirty = s_environmentDirty;
    s_environmentDirty = false;
    return wasDirty;
}
