#include "common/wirestream.h"

#include <QDateTime>
#include <QTimeZone>

#include <QIODevice>
#include <QVarLengthArray>
#include <QtDebug>
#include <QtEndian>

namespace Wire {
namespace {

// Type names longer than this are no registered type's.
const quint32 MaxTypeNameBytes = 1024;
// Zone names longer than this (in UTF-16 bytes) are no zone's.
const quint32 MaxZoneNameBytes = 512;

// How a value of one type is read.
enum class Road {
    Qt,            // by its own reader
    VariantList,   // here, element by element
    VariantMap,
    VariantHash,
    StringList,
    ByteArrayList,
    Variant,       // a variant held by a variant (a signal's QVariant argument)
    Points,        // a list of points, checked before its own reader runs
    DateTime,      // its zone name checked before its own reader runs
    Refused
};

struct TypeRoad
{
    int type;
    Road road;
};

const TypeRoad TypeRoads[] = {
    {QMetaType::QVariantList, Road::VariantList},
    {QMetaType::QVariantMap, Road::VariantMap},
    {QMetaType::QVariantHash, Road::VariantHash},
    {QMetaType::QStringList, Road::StringList},
    {QMetaType::QByteArrayList, Road::ByteArrayList},
    {QMetaType::QPolygon, Road::Points},
    {QMetaType::QPolygonF, Road::Points},
    {QMetaType::QDateTime, Road::DateTime},
    {QMetaType::QVariant, Road::Variant},
    {QMetaType::QEasingCurve, Road::Refused},
    // GUI values of fixed size.
    {QMetaType::QColor, Road::Qt},
    {QMetaType::QTextLength, Road::Qt},
    {QMetaType::QMatrix, Road::Qt},
    {QMetaType::QTransform, Road::Qt},
    {QMetaType::QMatrix4x4, Road::Qt},
    {QMetaType::QVector2D, Road::Qt},
    {QMetaType::QVector3D, Road::Qt},
    {QMetaType::QVector4D, Road::Qt},
    {QMetaType::QQuaternion, Road::Qt},
};

Road roadOf(int type)
{
    for (const TypeRoad &entry : TypeRoads) {
        if (entry.type == type)
            return entry.road;
    }
    // The other GUI values.
    if (type >= QMetaType::FirstGuiType && type <= QMetaType::LastGuiType)
        return Road::Refused;
    return Road::Qt;
}

// The filter of the innermost AcceptedTypes of this thread.
thread_local AcceptedTypes::Filter acceptedTypes = nullptr;

bool isAccepted(int type)
{
    return type == QMetaType::UnknownType || !acceptedTypes || acceptedTypes(type);
}

void refuse(QDataStream &stream, int type, const char *why)
{
    qWarning("Refusing a value of type %s from outside: %s", QMetaType::typeName(type), why);
    stream.setStatus(QDataStream::ReadCorruptData);
}

// The stream's next bytes, read without taking them from the stream, and
// the numbers in them in the stream's byte order.
class Lookahead
{
public:
    Lookahead(QDataStream &stream, qint64 size)
        : m_bigEndian(stream.byteOrder() == QDataStream::BigEndian)
    {
        m_bytes.resize(int(size));
        const qint64 got = stream.device() ? stream.device()->peek(m_bytes.data(), size) : 0;
        m_size = qMax<qint64>(got, 0);
    }
    bool has(qint64 offset, qint64 bytes) const { return offset + bytes <= m_size; }
    quint8 u8(qint64 offset) const { return quint8(m_bytes[int(offset)]); }
    quint32 u32(qint64 offset) const
    {
        const uchar *p = reinterpret_cast<const uchar *>(m_bytes.constData() + offset);
        return m_bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
    QByteArray bytes(qint64 offset, qint64 size) const { return QByteArray(m_bytes.constData() + offset, int(size)); }
    // UTF-16 code units in the stream's byte order.
    QString text(qint64 offset, qint64 size) const
    {
        QString text(int(size / 2), Qt::Uninitialized);
        const uchar *p = reinterpret_cast<const uchar *>(m_bytes.constData() + offset);
        for (int i = 0; i < text.size(); ++i, p += 2)
            text[i] = QChar(m_bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p));
        return text;
    }

private:
    bool m_bigEndian;
    QVarLengthArray<char, 64> m_bytes;
    qint64 m_size = 0;
};

// The header of a variant: type, null flag and, for a registered type, its
// name; read ahead, without taking it from the stream.
struct Header
{
    int type = QMetaType::UnknownType; // the type it names
    bool isNull = false;
    qint64 size = 0;                   // its bytes
};

enum class HeaderRead { Whole, Short, NameTooLong, TypeOutOfRange, TypeNotAccepted };

// Qt keeps a variant's type in 30 bits: a larger id read from outside would
// stand for another type once stored, past the checks made for its own.
constexpr quint32 MaxVariantTypeId = (1u << 30) - 1;

// The type is judged as soon as its id is there, also in a header cut off
// after it: Qt's reader makes the variant before it finds the stream short.
HeaderRead peekHeader(QDataStream &stream, Header *header)
{
    const Lookahead ahead(stream, 9);
    if (!ahead.has(0, 4))
        return HeaderRead::Short;
    const quint32 type = ahead.u32(0);
    if (type > MaxVariantTypeId)
        return HeaderRead::TypeOutOfRange;
    header->type = int(type);
    if (type != QMetaType::User && !isAccepted(header->type))
        return HeaderRead::TypeNotAccepted;
    if (!ahead.has(0, 5))
        return HeaderRead::Short;
    header->isNull = ahead.u8(4) != 0;
    header->size = 5;
    if (type != QMetaType::User)
        return HeaderRead::Whole;
    if (!ahead.has(5, 4))
        return HeaderRead::Short;
    const quint32 nameBytes = ahead.u32(5);
    header->size = 9;
    if (nameBytes == 0xffffffffu) {
        header->type = QMetaType::UnknownType;
        return HeaderRead::Whole;
    }
    if (nameBytes > MaxTypeNameBytes)
        return HeaderRead::NameTooLong;
    const Lookahead named(stream, 9 + nameBytes);
    if (!named.has(9, nameBytes))
        return HeaderRead::Short;
    header->size = 9 + nameBytes;
    header->type = QMetaType::type(named.bytes(9, nameBytes).constData());
    return isAccepted(header->type) ? HeaderRead::Whole : HeaderRead::TypeNotAccepted;
}

// Whether `count` elements of at least `minBytes` bytes each fit in what the
// stream holds past its next `offset` bytes.
bool fitsAhead(QDataStream &stream, qint64 offset, quint64 count, qint64 minBytes)
{
    const qint64 left = Wire::bytesLeft(stream) - offset;
    return count == 0 || (left > 0 && count <= quint64(left / minBytes));
}

// Whether the polygon `offset` bytes ahead can hold its point count.
bool pointsFit(QDataStream &stream, qint64 offset)
{
    const Lookahead ahead(stream, offset + 4);
    if (!ahead.has(offset, 4))
        return true; // its own reader finds the stream cut off
    // A point is two 32-bit coordinates or two reals of at least 4 bytes.
    return fitsAhead(stream, offset + 4, ahead.u32(offset), 8);
}

// A zone name that the zone database may look up: no path of its own (no
// leading "/", no "." or ".." part). An empty name is the system's zone.
bool isZoneName(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// Whether the zone of the date-time `offset` bytes ahead may be looked up.
bool zoneMayBeLookedUp(QDataStream &stream, qint64 offset)
{
    if (stream.version() < QDataStream::Qt_5_2)
        return true; // no zone in the older forms
    // Date (64-bit day), time (32-bit), spec (8-bit), then for a zone its name.
    const qint64 specAt = offset + 12;
    const Lookahead ahead(stream, specAt + 5);
    if (!ahead.has(specAt, 5) || ahead.u8(specAt) != Qt::TimeZone)
        return true;
    const quint32 nameBytes = ahead.u32(specAt + 1);
    if (nameBytes == 0xffffffffu)
        return true;
    if (nameBytes > MaxZoneNameBytes)
        return false;
    const Lookahead named(stream, specAt + 5 + nameBytes);
    if (!named.has(specAt + 5, nameBytes))
        return true; // its own reader finds the stream cut off
    const QString name = named.text(specAt + 5, nameBytes);
    return name == QLatin1String("OffsetFromUtc") || isZoneName(name);
}

// Whether a value of the type, `offset` bytes ahead, may go to its own
// reader; when not, the stream fails.
bool mayHandOver(QDataStream &stream, int type, qint64 offset)
{
    switch (roadOf(type)) {
    case Road::Refused:
        refuse(stream, type, "its stream form cannot be checked before it is read");
        return false;
    case Road::Points:
        if (pointsFit(stream, offset))
            return true;
        refuse(stream, type, "its point count does not fit in the bytes left");
        return false;
    case Road::DateTime:
        if (zoneMayBeLookedUp(stream, offset))
            return true;
        refuse(stream, type, "its zone name is a path");
        return false;
    default:
        return true;
    }
}

// A date-time whose zone is not known here (Qt reads the zone name and
// keeps no trace of it) would bring Qt's own writer down when the value is
// written again, as values passed on are: it is read as a null date-time.
void dropUnknownZone(QVariant &value)
{
    if (value.userType() != QMetaType::QDateTime)
        return;
    const QDateTime dateTime = value.toDateTime();
    if (dateTime.timeSpec() != Qt::TimeZone || dateTime.timeZone().isValid())
        return;
    qWarning("A date-time from outside names a time zone unknown here; it is read as a null date-time");
    value = QDateTime();
}

bool isEmpty(const QVariant &variant) { return !variant.isValid(); }
template <typename Container>
bool isEmpty(const Container &container)
{
    return container.isEmpty();
}

template <typename Value>
QVariant variantOf(int type, bool isNull, const Value &value)
{
    // What Qt's reader gives for a null variant as a writer makes it.
    if (isNull && isEmpty(value))
        return QVariant(QVariant::Type(type));
    return QVariant(type, &value);
}

template <typename Container>
bool readInto(QDataStream &stream, int type, bool isNull, QVariant *value)
{
    Container container;
    Wire::read(stream, container);
    if (stream.status() != QDataStream::Ok)
        return false;
    *value = variantOf(type, isNull, container);
    return true;
}

bool isReadHere(int type)
{
    switch (roadOf(type)) {
    case Road::VariantList:
    case Road::VariantMap:
    case Road::VariantHash:
    case Road::StringList:
    case Road::ByteArrayList:
    case Road::Variant:
        return true;
    default:
        return false;
    }
}

// Reads a container that isReadHere(); false when the stream failed.
bool readHere(QDataStream &stream, int type, bool isNull, QVariant *value)
{
    switch (roadOf(type)) {
    case Road::VariantList:
        return readInto<QVariantList>(stream, type, isNull, value);
    case Road::VariantMap:
        return readInto<QVariantMap>(stream, type, isNull, value);
    case Road::VariantHash:
        return readInto<QVariantHash>(stream, type, isNull, value);
    case Road::StringList:
        return readInto<QStringList>(stream, type, isNull, value);
    case Road::ByteArrayList:
        return readInto<QByteArrayList>(stream, type, isNull, value);
    case Road::Variant:
        return readInto<QVariant>(stream, type, isNull, value);
    default:
        return false;
    }
}

thread_local int variantDepth = 0;

struct DepthGuard
{
    DepthGuard() { ++variantDepth; }
    ~DepthGuard() { --variantDepth; }
    bool tooDeep() const { return variantDepth > MaxVariantDepth; }
};

} // namespace
} // namespace Wire

Wire::AcceptedTypes::AcceptedTypes(Filter accepts) : m_outer(acceptedTypes)
{
    acceptedTypes = accepts;
}

Wire::AcceptedTypes::~AcceptedTypes()
{
    acceptedTypes = m_outer;
}

qint64 Wire::bytesLeft(const QDataStream &stream)
{
    return stream.device() ? stream.device()->bytesAvailable() : 0;
}

bool Wire::countFits(QDataStream &stream, quint64 count, qint64 minBytes)
{
    if (stream.status() != QDataStream::Ok)
        return false;
    const qint64 left = bytesLeft(stream);
    if (count <= quint64(left / qMax<qint64>(minBytes, 1)))
        return true;
    stream.setStatus(QDataStream::ReadCorruptData);
    return false;
}

void Wire::read(QDataStream &stream, QStringList &list)
{
    readList(stream, list, minBytes<QString>());
}

void Wire::read(QDataStream &stream, QVariant &value)
{
    value = QVariant();
    if (stream.status() != QDataStream::Ok)
        return;
    if (stream.version() < QDataStream::Qt_5_0) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    const DepthGuard depth;
    if (depth.tooDeep()) {
        qWarning("Refusing variants nested more than %d deep from outside", MaxVariantDepth);
        stream.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    Header header;
    switch (peekHeader(stream, &header)) {
    case HeaderRead::Short:
        // Cut off inside the header: nothing of it is handed to Qt's reader,
        // which would make a variant of a type it never checked.
        stream.skipRawData(int(bytesLeft(stream)));
        stream.setStatus(QDataStream::ReadPastEnd);
        return;
    case HeaderRead::NameTooLong:
        qWarning("Refusing a value of a type whose name is longer than any registered one");
        stream.setStatus(QDataStream::ReadCorruptData);
        return;
    case HeaderRead::TypeOutOfRange:
        qWarning("Refusing a value whose type id is beyond any type's");
        stream.setStatus(QDataStream::ReadCorruptData);
        return;
    case HeaderRead::TypeNotAccepted:
        refuse(stream, header.type, "no value of this type is expected here");
        return;
    case HeaderRead::Whole:
        break;
    }
    if (isReadHere(header.type)) {
        stream.skipRawData(int(header.size));
        readHere(stream, header.type, header.isNull, &value);
        return;
    }
    if (!mayHandOver(stream, header.type, header.size))
        return;
    // The header and the value, by Qt's reader: unknown and unregistered
    // types, null flags and the registered readers as Qt has them.
    stream >> value;
    dropUnknownZone(value);
}

bool Wire::load(QDataStream &stream, int type, QVariant *value)
{
    if (stream.status() != QDataStream::Ok)
        return false;
    if (!isAccepted(type)) {
        refuse(stream, type, "no value of this type is expected here");
        return false;
    }
    if (isReadHere(type))
        return readHere(stream, type, false, value);
    if (!mayHandOver(stream, type, 0))
        return false;
    QVariant v(type, nullptr);
    if (!QMetaType::load(stream, type, v.data())) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    if (stream.status() != QDataStream::Ok)
        return false;
    dropUnknownZone(v);
    *value = v;
    return true;
}
