/*
 * Holds the building blocks that both login implementations share: mode words, the key,
 * challenges, digests and their comparison. A side makes its challenge with makeSessionCookie,
 * checks the peer's with isValidChallenge, and compares the received digest with its own
 * cramDigest result through digestsEqual. Both peers must build the same key, so cookie, mode and
 * port have to agree on the two sides.
 */
#include "protocol/stream/authsettings.h"

#include "common/envswitches.h"
#include "common/productinfo.h"
#include "platform/securerandom.h"

#include <QCryptographicHash>
#include <QList>
#include <QStringList>
#include <QtDebug>

#include <cstdio>
#include <cstdlib>

bool cramTraceEnabled()
{
    return debugEnabled(envSwitchName("DEBUG_CRAM"));
}

const char *const TlsPskUnavailableMessage = "TLS-PSK requested when it is unavailable!";

QString authModeName(int mode)
{
    switch (mode) {
    case AuthModeOff:
        return QStringLiteral("off");
    case AuthModeCram:
        return QStringLiteral("cram");
    case AuthModeCramPort:
        return QStringLiteral("cram-port");
    case AuthModeTlsPsk:
        return QStringLiteral("tls-psk");
    default:
        return QStringLiteral("unknown");
    }
}

int parseAuthMode(const QString &text)
{
    static const QList<int> acceptedModes{AuthModeOff, AuthModeCram, AuthModeCramPort, AuthModeTlsPsk};
    const QString lower = text.toLower();
    QStringList words;
    // The words are gathered while searching, so the list is complete by the time the warning is
    // reached.
    for (int mode : acceptedModes) {
        const QString word = authModeName(mode);
        words.append(word);
        if (lower == word)
            return mode;
    }
    qWarning("Invalid authentication mode '%s' - accepted modes: %s. Falling back to '%s'.",
             text.toLocal8Bit().constData(),
             words.join(QStringLiteral(", ")).toLocal8Bit().constData(),
             authModeName(DefaultAuthMode).toLocal8Bit().constData());
    return DefaultAuthMode;
}

AuthSettings::AuthSettings(int mode, const QByteArray &cookie)
    : m_mode(mode), m_cookie(cookie)
{
}

AuthSettings AuthSettings::fromEnvironment(bool useEnvironment)
{
    if (!useEnvironment)
        return AuthSettings(AuthModeOff);
    // The fallback is the default mode's own word, which parses without a warning.
    const QString word = envStringOr(envSwitchName("AUTH_MODE"), authModeName(DefaultAuthMode));
    return AuthSettings(parseAuthMode(word));
}

void AuthSettings::setCookie(const QString &cookie)
{
    m_cookie = cookie.toLatin1();
}

void AuthSettings::clearCookie()
{
    // Overwrites the bytes before letting them go. Writing to a shared QByteArray detaches it
    // first, so settings this object was copied from keep their cookie.
    m_cookie.fill('\0');
    m_cookie.clear();
}

QByteArray AuthSettings::key(quint16 port) const
{
    QByteArray result = m_cookie;
    // With cookie "ab" and port 4711 the key is "ab4711".
    if (m_mode == AuthModeCramPort)
        result += QByteArray::number(port);
    return result;
}

QByteArray cramDigest(const QByteArray &a, const QByteArray &b, const QByteArray &c)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // No separator is added, and the order of the arguments matters: the logins swap the two
    // challenges between the directions, so one side's digest cannot serve as the other's.
    hash.addData(a);
    hash.addData(b);
    hash.addData(c);
    // The first five 32-bit words of the hash, as eight hex digits each.
    return hash.result().left(20).toHex();
}

QByteArray makeSessionCookie()
{
    unsigned char bytes[32];
    if (!SecureRandom::fill(bytes, sizeof bytes)) {
        qCritical("Unable to create secure random number for cookie");
        std::fflush(stderr);
        std::exit(1);
    }
    QByteArray cookie;
    cookie.reserve(64);
    static const char digits[] = "0123456789abcdef";
    for (unsigned char byte : bytes) {
        // High half first: the byte 0x3f becomes "3f", and 32 bytes give 64 digits.
        cookie.append(digits[byte >> 4]);
        cookie.append(digits[byte & 0xf]);
    }
    // Leave no copy of the secret on the stack.
    volatile unsigned char *wipe = bytes;
    // Writes through a volatile pointer may not be optimized away, though the array is not read
    // again.
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        wipe[i] = 0;
    return cookie;
}

bool digestsEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    const int n = a.size();
    const char *pa = a.constData();
    const char *pb = b.constData();
    // Differing bits pile up instead of ending the loop: 'a' against 'c' leaves 0x02, and later
    // equal bytes cannot clear it.
    for (int i = 0; i < n; ++i)
        difference |= static_cast<unsigned char>(pa[i] ^ pb[i]);
    return difference == 0;
}

bool isValidChallenge(const QByteArray &challenge)
{
    if (challenge.size() != 64)
        return false;
    for (char ch : challenge) {
        // Upper case passes too, but the digest covers the bytes as received, so the case must not
        // be changed.
        const bool hex = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
        if (!hex)
            return false;
    }
    return true;
}

void warnAuthenticationOff(const QString &who)
{
    qWarning("Authentication mode 'off': %s does not check its peer; any program that can reach "
             "this connection is accepted.",
             who.toLocal8Bit().constData());
}

QString buildPlatformString()
{
    // One arg() call fills the three places in a single pass, so a "%1" inside a value stays as it
    // is.
    return QStringLiteral("%1/%2/%3")
        .arg(QString::fromLatin1(ProductInfo::buildArchitecture),
             QString::fromLatin1(ProductInfo::buildOsName),
             QString::fromLatin1(ProductInfo::buildOsVersion));
}
