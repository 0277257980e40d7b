#include "portal/clientmessage.h"

#include "common/wirestream.h"
#include "portal/portaltypes.h"
#include "portal/remotefileinfo.h"

#include <QDataStream>
#include <QDateTime>
#include <QSequentialIterable>
#include <QTimeZone>

#include <algorithm>

namespace {

const QString CommandNameKey = QStringLiteral("command name");
const QString ClassNameKey = QStringLiteral("class name");
const QString ParamKey = QStringLiteral("param");
const int ArgumentCount = 10;

// A type name that names a registered type, or 0.
int registeredType(const QString &name)
{
    if (name.isEmpty())
        return QMetaType::UnknownType;
    const int type = QMetaType::type(name.toLatin1().constData());
    return QMetaType::isRegistered(type) ? type : int(QMetaType::UnknownType);
}

// Reads one value of a registered type from the stream into a variant;
// only the types that cross the wire are read.
bool loadValue(QDataStream &stream, int type, QVariant *value)
{
    const PortalTypes::WireScope portalValues;
    return Wire::load(stream, type, value);
}

// Whether Qt can write the value: a date-time whose zone is not valid (a
// zone unknown to this machine, read from outside) brings its writer down.
bool isWritable(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.timeSpec() != Qt::TimeZone || dateTime.timeZone().isValid();
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), isWritable);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.cbegin(), map.cend(), isWritable);
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        return std::all_of(hash.cbegin(), hash.cend(), isWritable);
    }
    default:
        return true;
    }
}

// A copy of the value in which every date-time that Qt cannot write is a
// null date-time: its zone was not known when it was read, so only the zone
// name, which the reader could not keep, is lost beyond what is already.
QVariant writableCopy(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QDateTime:
        return isWritable(value) ? value : QVariant(QDateTime());
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &item : list)
            item = writableCopy(item);
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (QVariant &item : map)
            item = writableCopy(item);
        return map;
    }
    case QMetaType::QVariantHash: {
        QVariantHash hash = value.toHash();
        for (QVariant &item : hash)
            item = writableCopy(item);
        return hash;
    }
    default:
        return value;
    }
}

// Whether the value can be walked as a sequence. canConvert<QVariantList>()
// also holds for types such as QCborValue that have no sequence iterator,
// whose iteration would call a null function.
bool isSequence(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QByteArrayList:
        return true;
    default:
        return QMetaType::hasRegisteredConverterFunction(value.userType(),
                                                         qMetaTypeId<QtMetaTypePrivate::QSequentialIterableImpl>());
    }
}

} // namespace

ClientMessage::ClientMessage(const QString &commandName)
{
    m_map.insert(CommandNameKey, commandName);
}

ClientMessage::ClientMessage(const QString &commandName, const QVariant &param)
{
    m_map.insert(CommandNameKey, commandName);
    m_map.insert(ParamKey, param);
}

ClientMessage::ClientMessage(const QVariantMap &map) : m_map(map) {}

QString ClientMessage::commandName() const { return m_map.value(CommandNameKey).toString(); }
QString ClientMessage::className() const { return m_map.value(ClassNameKey).toString(); }
bool ClientMessage::hasClassName() const { return m_map.contains(ClassNameKey); }
QVariant ClientMessage::param() const { return m_map.value(ParamKey); }
bool ClientMessage::isException() const { return m_map.value(QStringLiteral("exception")).toBool(); }

QString ClientMessage::encode() const
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        if (std::all_of(m_map.cbegin(), m_map.cend(), isWritable)) {
            stream << m_map;
        } else {
            qWarning("Portal: message \"%s\" holds a date-time in a time zone unknown here; it is sent as a null "
                     "date-time",
                     qPrintable(commandName()));
            stream << writableCopy(m_map).toMap();
        }
    }
    return QString::fromLatin1(bytes.toBase64());
}

ClientMessage ClientMessage::decode(const QString &text, QString *error)
{
    // Line breaks and other white space may be folded into the text by a
    // transport; anything else outside the Base64 alphabet is an error (a
    // lenient decoder would quietly turn garbage into a different map).
    QByteArray latin = text.toLatin1();
    latin = latin.simplified();
    latin.replace(' ', QByteArray());
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(latin, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        if (error)
            *error = QStringLiteral("Portal message is not valid Base64 (%1 characters)").arg(text.size());
        return ClientMessage();
    }
    const QByteArray bytes = *decoded;
    QDataStream stream(bytes);
    QVariantMap map;
    {
        const PortalTypes::WireScope portalValues;
        Wire::read(stream, map);
    }
    if (stream.status() != QDataStream::Ok) {
        if (error)
            *error = stream.status() == QDataStream::ReadPastEnd
                         ? QStringLiteral("Portal message is truncated (%1 bytes end inside the message)").arg(bytes.size())
                         : QStringLiteral("Portal message is corrupt (%1 bytes do not read as a message)").arg(bytes.size());
        return ClientMessage();
    }
    if (error)
        error->clear();
    return ClientMessage(map);
}

QByteArray ClientMessage::encodeArguments(QGenericArgument a0, QGenericArgument a1, QGenericArgument a2,
                                          QGenericArgument a3, QGenericArgument a4, QGenericArgument a5,
                                          QGenericArgument a6, QGenericArgument a7, QGenericArgument a8,
                                          QGenericArgument a9)
{
    const QGenericArgument args[ArgumentCount] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9};
    QByteArray blob;
    QDataStream stream(&blob, QIODevice::WriteOnly);
    for (const QGenericArgument &arg : args) {
        const QString name = arg.name() ? QString::fromLatin1(arg.name()) : QString();
        stream << name;
        const int type = registeredType(name);
        if (type != QMetaType::UnknownType && arg.data())
            QMetaType::save(stream, type, arg.data());
    }
    return blob;
}

bool ClientMessage::decodeArguments(const QByteArray &blob, QStringList *typeNames, QVariantList *values,
                                    QString *error)
{
    QDataStream stream(blob);
    QStringList names;
    QVariantList vals;
    for (int i = 0; i < ArgumentCount; ++i) {
        QString name;
        stream >> name;
        if (stream.status() != QDataStream::Ok) {
            if (error)
                *error = QStringLiteral("Argument data ends before argument %1").arg(i);
            return false;
        }
        QVariant value;
        const int type = registeredType(name);
        if (type != QMetaType::UnknownType && !loadValue(stream, type, &value)) {
            if (error)
                *error = QStringLiteral("Argument %1 of type %2 does not read").arg(i).arg(name);
            return false;
        }
        names << name;
        vals << value;
    }
    if (typeNames)
        *typeNames = names;
    if (values)
        *values = vals;
    return true;
}

QByteArray ClientMessage::encodeReturn(const char *typeName, const void *data)
{
    QByteArray blob;
    QDataStream stream(&blob, QIODevice::WriteOnly);
    const QString name = typeName ? QString::fromLatin1(typeName) : QString();
    stream << name;
    const int type = registeredType(name);
    if (type != QMetaType::UnknownType && data)
        QMetaType::save(stream, type, data);
    return blob;
}

QByteArray ClientMessage::encodeReturn(const QVariant &value)
{
    if (!value.isValid())
        return encodeReturn(nullptr, nullptr);
    return encodeReturn(value.typeName(), value.constData());
}

bool ClientMessage::decodeReturn(const QByteArray &blob, bool returnOk, QGenericReturnArgument r)
{
    if (!returnOk || !r.name() || !r.data())
        return false;
    QDataStream stream(blob);
    QString sentName;
    stream >> sentName;
    if (stream.status() != QDataStream::Ok)
        return false;
    const int type = registeredType(QString::fromLatin1(r.name()));
    if (type == QMetaType::UnknownType)
        return false;
    // Read into a scratch value first, so that a value that does not read
    // leaves the caller's storage untouched.
    QVariant value;
    if (!loadValue(stream, type, &value))
        return false;
    QMetaType::destruct(type, r.data());
    QMetaType::construct(type, r.data(), value.constData());
    return true;
}

QByteArray ClientMessage::objectEmitBytes(const ClientMessage &message)
{
    const QVariantList arguments = message.value(QStringLiteral("arguments")).toList();
    if (!isWritable(arguments)) {
        qWarning("Portal: refusing to write the emission of %s again: an argument is a date-time whose zone is "
                 "not valid here",
                 qPrintable(message.value(QStringLiteral("signal")).toString()));
        return QByteArray();
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(message.value(QStringLiteral("id")).toInt())
           << message.value(QStringLiteral("signal")).toString() << arguments;
    return bytes;
}

QString ClientMessage::traceText() const
{
    QVariantMap map = m_map;
    QString text;
    static const char *const pipeKeys[] = {"MessagePipe command id", "MessagePipe response id"};
    for (const char *key : pipeKeys) {
        const QString k = QString::fromLatin1(key);
        if (map.contains(k)) {
            text += QStringLiteral("#%1 ").arg(map.value(k).toString());
            map.remove(k);
        }
    }
    const QString receiver = QStringLiteral("MessagePipe receiver id");
    if (map.contains(receiver)) {
        text += QStringLiteral("<%1> ").arg(map.value(receiver).toString());
        map.remove(receiver);
    }
    if (map.contains(ClassNameKey)) {
        text += map.value(ClassNameKey).toString() + QLatin1String("::");
        map.remove(ClassNameKey);
    }
    text += map.value(CommandNameKey).toString();
    map.remove(CommandNameKey);
    const QString password = QStringLiteral("password");
    if (map.contains(password))
        map.insert(password, QStringLiteral("***"));
    static const char *const orderedKeys[] = {"id", "slot", "param", "exception", "signal", "args", "ret"};
    for (const char *key : orderedKeys) {
        const QString k = QString::fromLatin1(key);
        if (map.contains(k)) {
            text += QLatin1Char(' ') + tracePair(k, map.value(k));
            map.remove(k);
        }
    }
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        text += QLatin1Char(' ') + tracePair(it.key(), it.value());
    return text;
}

QString ClientMessage::tracePair(const QString &key, const QVariant &value)
{
    QString text = key + QLatin1Char('=');
    if (key == QLatin1String("args"))
        text += traceArguments(value.toByteArray());
    else if (key == QLatin1String("r"))
        text += traceReturn(value.toByteArray());
    else if (key == QLatin1String("password"))
        text += traceValue(QStringLiteral("***"));
    else
        text += traceValue(value);
    return text;
}

QString ClientMessage::traceArguments(const QByteArray &blob)
{
    QString text = QStringLiteral("(");
    QDataStream stream(blob);
    bool first = true;
    for (int i = 0; i < ArgumentCount; ++i) {
        QString name;
        stream >> name;
        if (stream.status() != QDataStream::Ok)
            break;
        const int type = registeredType(name);
        if (type == QMetaType::UnknownType)
            continue;
        QVariant value;
        if (!loadValue(stream, type, &value))
            break;
        if (!first)
            text += QLatin1String(", ");
        first = false;
        text += traceValue(value);
    }
    return text + QLatin1Char(')');
}

QString ClientMessage::traceReturn(const QByteArray &blob)
{
    QDataStream stream(blob);
    QString name;
    stream >> name;
    const int type = registeredType(name);
    if (stream.status() != QDataStream::Ok || type == QMetaType::UnknownType)
        return QString();
    QVariant value;
    if (!loadValue(stream, type, &value))
        return QString();
    return traceValue(value);
}

QString ClientMessage::traceValue(const QVariant &value)
{
    if (value.isNull() && value.userType() != QMetaType::QByteArray && value.userType() != QMetaType::QString)
        return QStringLiteral("NULL");
    const QByteArray typeName = value.typeName() ? QByteArray(value.typeName()) : QByteArray();
    if (typeName == "RemoteDirectoryInfo")
        return traceValue(value.value<RemoteDirectoryInfo>().toMap());
    if (typeName == "RemoteFileInfo")
        return traceValue(value.value<RemoteFileInfo>().toMap());
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.userType() == QMetaType::QString) {
        QString text = value.toString();
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    if (isSequence(value)) {
        QStringList items;
        const QSequentialIterable iterable = value.value<QSequentialIterable>();
        for (const QVariant &item : iterable)
            items << traceValue(item);
        return QLatin1Char('{') + items.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    if (value.canConvert<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        QStringList pairs;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            pairs << tracePair(it.key(), it.value());
        return QLatin1Char('[') + pairs.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    const QString text = value.toString();
    if (!text.isEmpty())
        return text;
    if (value.userType() == QMetaType::QByteArray)
        return QStringLiteral("<%0 bytes>").arg(value.toByteArray().size());
    return QString::fromLatin1(typeName);
}

bool ClientMessagePredicate::test(const ClientMessage &message) const
{
    const QVariantMap &pattern = m_pattern.map();
    for (auto it = pattern.constBegin(); it != pattern.constEnd(); ++it) {
        if (!message.contains(it.key()))
            return false;
        if (message.value(it.key()).toString() != it.value().toString())
            return false;
    }
    return true;
}
