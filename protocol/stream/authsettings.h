#pragma once

// Authentication of TCP stream connections: the mode and session cookie of
// one connection, the words that name the modes, the key and digest of the
// challenge-response login, and the session cookie maker.

#include <QByteArray>
#include <QString>

class QObject;
class QTcpSocket;
class CramTcpServerClientXmlStream;
class CramTcpClientXmlStream;

// The number of a mode, with its word:
//   0 "off"        the login lines are exchanged, nobody checks the peer
//   1 "cram"       both sides prove knowledge of the cookie
//   2 "cram-port"  as "cram", with the server's port appended to the key
//   3 "tls-psk"    TLS with a pre-shared key; not available here
enum AuthMode {
    AuthModeOff = 0,
    AuthModeCram = 1,
    AuthModeCramPort = 2,
    AuthModeTlsPsk = 3,
};

// The built-in default mode: that of default-made settings and the fallback
// for a missing or unknown mode word.
constexpr int DefaultAuthMode = AuthModeTlsPsk;

// The error text of a request for the unavailable TLS-PSK mode.
extern const char *const TlsPskUnavailableMessage;

// The word of a mode number; "unknown" for any other number.
QString authModeName(int mode);

// The mode named by `text` (case-insensitive). An unknown word gives a
// warning listing the accepted words and the default mode.
int parseAuthMode(const QString &text);

class AuthSettings
{
public:
    explicit AuthSettings(int mode = DefaultAuthMode, const QByteArray &cookie = QByteArray());

    // With false: mode "off" and no cookie. With true: the mode named by the
    // switch KYR_AUTH_MODE ("tls-psk" when unset), no cookie.
    static AuthSettings fromEnvironment(bool useEnvironment);

    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    bool isEnabled() const { return m_mode != AuthModeOff; }

    // The cookie is kept as the text's Latin-1 bytes.
    void setCookie(const QString &cookie);
    QByteArray cookie() const { return m_cookie; }
    void clearCookie();

    // The login key: the cookie, followed in "cram-port" mode by `port` in
    // decimal.
    QByteArray key(quint16 port) const;

    // A new accepting-side login stream over an accepted socket (any mode).
    // The stream has the given name and parent and a copy of these settings;
    // the socket becomes its device once the peer has logged in.
    CramTcpServerClientXmlStream *createServerStream(const QString &name, QTcpSocket *socket,
                                                     QObject *parent) const;

    // A new connecting-side login stream; null (with the critical message
    // "TLS-PSK requested when it is unavailable!") in mode "tls-psk".
    CramTcpClientXmlStream *createClientStream(const QString &name, QObject *parent) const;

private:
    int m_mode;
    QByteArray m_cookie;
};

// 40 lowercase hex digits: the first 20 bytes of SHA-256 over a, b and c
// concatenated.
QByteArray cramDigest(const QByteArray &a, const QByteArray &b, const QByteArray &c);

// A new session cookie: 32 bytes from the system's cryptographic random
// source as 64 lowercase hex digits. When the source fails, the process ends
// with exit code 1 after the critical message "Unable to create secure random
// number for cookie"; no cookie is ever made from a weaker source.
QByteArray makeSessionCookie();

// Compares two byte strings in time that depends only on their lengths, not
// on where they differ. Used for every digest check of the logins.
bool digestsEqual(const QByteArray &a, const QByteArray &b);

// True when `challenge` is what a peer's makeSessionCookie gives: exactly 64
// hex digits.
bool isValidChallenge(const QByteArray &challenge);

// Whether the DEBUG_CRAM switch asks for a trace of the login lines.
bool cramTraceEnabled();

// The longest login line accepted, line feed included.
constexpr int MaxLoginLineLength = 4096;

// How long an accepting side waits for a peer to complete its login.
constexpr int DefaultLoginTimeoutMs = 30000;

// Writes the warning that a connection runs with authentication off; `who`
// names the stream or socket.
void warnAuthenticationOff(const QString &who);

// "arch/os name/os version" of this build.
QString buildPlatformString();
