/*
 * Builds up and takes apart an error made of levels, each with a code and a message. Codes live in
 * one joined string and messages in a list; push() extends both together and takeLastLevel()
 * shortens both, which keeps them aligned. The stream operators and the meta-type registration let
 * the same value travel inside a QVariant or a data stream.
 */
#include "protocol/exceptionbase.h"

#include "common/wirestream.h"

#include <QDataStream>
#include <QFile>

ExceptionBase::ExceptionBase() = default;

// Stores both as given; the caller must supply one message per code.
ExceptionBase::ExceptionBase(const QString &codePath, const QStringList &messages)
    : m_codePath(codePath), m_messages(messages)
{
}

ExceptionBase::ExceptionBase(int code, const QString &message, const ExceptionBase *cause,
                             const char *file, int line)
{
    // The cause is copied before push(), so the new code lands last: wrapping "5016" with 5803
    // gives "5016, 5803", and firstCode() still returns 5016.
    if (cause) {
        m_source = cause->m_source;
        m_messages = cause->m_messages;
        m_codePath = cause->m_codePath;
        m_manualLaunch = cause->m_manualLaunch;
    }
    push(code, message, file, line);
}

ExceptionBase::~ExceptionBase() = default;

void ExceptionBase::push(int code, const QString &message, const char *file, int line)
{
    if (!m_codePath.isEmpty())
        m_codePath += QLatin1String(", ");
    m_codePath += QString::number(code);
    m_messages.append(message);
    // Levels without a position add no location, so the index of a location need not match that of
    // its message.
    if (file && line != 0)
        m_locations.append(QFile::decodeName(file) + QLatin1Char(':') + QString::number(line));
}

int ExceptionBase::firstCode() const
{
    // KeepEmptyParts makes an empty path split into one empty part, so first() has an element to
    // return and toInt() turns it into 0.
    const QStringList parts = m_codePath.split(QLatin1String(", "), Qt::KeepEmptyParts);
    return parts.first().toInt(nullptr, 10);
}

bool ExceptionBase::takeLastLevel(ExceptionBase *into)
{
    // Here empty parts are skipped, so that an empty path counts as having no codes.
    QStringList codes = m_codePath.split(QLatin1String(", "), Qt::SkipEmptyParts);
    if (codes.isEmpty() || m_messages.isEmpty())
        return false;
    if (into) {
        into->m_codePath = codes.last();
        into->m_messages = QStringList(m_messages.last());
        into->m_runOutput.clear();
        into->m_source.clear();
        into->m_locations.clear();
        into->m_manualLaunch = false;
    }
    // The only level stays in place, though into already holds a copy of it. A loop that runs
    // while the result is true must therefore still handle the last copy.
    if (codes.size() < 2)
        return false;
    codes.removeLast();
    m_codePath = codes.join(QLatin1String(", "));
    m_messages.removeLast();
    return true;
}

bool ExceptionBase::isDebuggerError() const
{
    return m_source == QLatin1String("zozaz") || m_source == QLatin1String("debugger");
}

bool ExceptionBase::operator==(const ExceptionBase &other) const
{
    return m_codePath == other.m_codePath && m_runOutput == other.m_runOutput
        && m_source == other.m_source && m_messages == other.m_messages
        && m_locations == other.m_locations && m_manualLaunch == other.m_manualLaunch;
}

QString makeCodePath(int c0, int c1, int c2, int c3, int c4, int c5, int c6, int c7, int c8,
                     int c9, int c10, int c11, int c12)
{
    const int rest[] = { c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12 };
    QString path = QString::number(c0);
    for (int code : rest) {
        // Zero marks the end, so codes 5016, 5803, 0, 7 give "5016, 5803". The first code is
        // exempt and is written even when it is 0.
        if (code == 0)
            break;
        path += QLatin1String(", ");
        path += QString::number(code);
    }
    return path;
}

QDataStream &operator<<(QDataStream &stream, const ExceptionBase &error)
{
    stream << error.m_codePath << error.m_runOutput << error.m_source << error.m_messages
           << error.m_locations << error.m_manualLaunch;
    return stream;
}

// Fields must be read in exactly the order operator<< writes them, since the stream holds no field
// names.
QDataStream &operator>>(QDataStream &stream, ExceptionBase &error)
{
    stream >> error.m_codePath >> error.m_runOutput >> error.m_source;
    Wire::read(stream, error.m_messages);
    Wire::read(stream, error.m_locations);
    stream >> error.m_manualLaunch;
    return stream;
}

int registerExceptionBaseMetaType()
{
    static const int id = [] {
        const int type = qRegisterMetaType<ExceptionBase>("ExceptionBase");
        qRegisterMetaTypeStreamOperators<ExceptionBase>("ExceptionBase");
        return type;
    }();
    return id;
}

namespace {
// Initializing this constant performs the registration during static initialization, without an
// explicit call.
const int exceptionBaseTypeAtStartup = registerExceptionBaseMetaType();
}
