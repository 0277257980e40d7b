#pragma once

// The program-wide error value.
//
// An error carries a code path: decimal error codes joined by ", ", the first
// being the code the error was raised with and every later one the code of a
// context the error passed on its way out (for example "5016, 5803"). Codes
// come in families of a thousand; error reporting explains an error by the
// family of its first code. Each level adds one message and, when raised with
// a source position, one "file:line" location.
//
// The value is copyable, travels through queued signals and through the
// portal (its data-stream form below), and is the error part of the
// backend's "exception" reply.

#include <QMetaType>
#include <QString>
#include <QStringList>

class QDataStream;

class ExceptionBase
{
public:
    ExceptionBase();
    ExceptionBase(const QString &codePath, const QStringList &messages);
    // Raises or wraps an error. With a cause, its source, messages, code
    // path and manual-launch flag are copied first (not its run output and
    // not its locations); then one level is added with push().
    ExceptionBase(int code, const QString &message, const ExceptionBase *cause = nullptr,
                  const char *file = nullptr, int line = 0);
    ExceptionBase(const ExceptionBase &other) = default;
    ExceptionBase &operator=(const ExceptionBase &other) = default;
    virtual ~ExceptionBase();

    // Adds one level: the code to the path, the message to the messages and,
    // when `file` is given and `line` is not 0, "file:line" to the locations.
    void push(int code, const QString &message, const char *file, int line);

    // The first code of the path; 0 for an empty or non-numeric path.
    int firstCode() const;

    // Moves the last level out of a path of several codes: `into` (when
    // given) is reset to hold only the last code and the last message, then
    // both are removed here and the result is true. With a single code only
    // `into` is filled and the result is false. Without any code or without
    // any message nothing changes and the result is false.
    bool takeLastLevel(ExceptionBase *into);

    QString codePath() const { return m_codePath; }
    QStringList messages() const { return m_messages; }
    QStringList locations() const { return m_locations; }
    QString source() const { return m_source; }
    const QString &runOutput() const { return m_runOutput; }
    bool manualLaunch() const { return m_manualLaunch; }

    void setCodePath(const QString &codePath) { m_codePath = codePath; }
    void setRunOutput(const QString &runOutput) { m_runOutput = runOutput; }
    void setSource(const QString &source) { m_source = source; }
    void setManualLaunch(bool manualLaunch) { m_manualLaunch = manualLaunch; }
    // Used by the readers of the exception reply.
    void setMessages(const QStringList &messages) { m_messages = messages; }
    void setLocations(const QStringList &locations) { m_locations = locations; }

    // Raised by the debugger itself (source "zozaz" or "debugger").
    bool isDebuggerError() const;

    bool operator==(const ExceptionBase &other) const;
    bool operator!=(const ExceptionBase &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &stream, const ExceptionBase &error);
    friend QDataStream &operator>>(QDataStream &stream, ExceptionBase &error);

    QString m_codePath;
    QString m_runOutput;
    QString m_source;
    QStringList m_messages;
    QStringList m_locations;
    bool m_manualLaunch = false;
};

// The decimal form of c0, then ", " and each further code up to the first
// zero; at most thirteen codes.
QString makeCodePath(int c0, int c1 = 0, int c2 = 0, int c3 = 0, int c4 = 0, int c5 = 0, int c6 = 0,
                     int c7 = 0, int c8 = 0, int c9 = 0, int c10 = 0, int c11 = 0, int c12 = 0);

// Code path, run output, source (QStrings), messages, locations
// (QStringLists), manual-launch flag (bool), in this order both ways.
QDataStream &operator<<(QDataStream &stream, const ExceptionBase &error);
QDataStream &operator>>(QDataStream &stream, ExceptionBase &error);

Q_DECLARE_METATYPE(ExceptionBase)

// Registers "ExceptionBase" and its stream operators. Safe to call
// repeatedly; it also runs once at start-up. Returns the meta-type id.
int registerExceptionBaseMetaType();
