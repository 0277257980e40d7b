#pragma once

// Readers of Qt's stream forms for bytes that come from outside the
// process (the far end of a connection), which never trust a count.
//
// Qt's readers of its lists and vectors reserve room for the element count
// they read before they read a single element, so one damaged or hostile
// count asks for gigabytes: an uncaught std::bad_alloc, or a crash inside
// Qt's GUI readers, which are built without exceptions. The readers here
// grow a list one element at a time, after checking its count against the
// bytes that the stream still holds: a count that those bytes could not
// hold fails the stream with ReadCorruptData. Maps, hashes and sets are
// read entry by entry as Qt reads them (Qt allocates nothing from their
// counts), so that a short map still reads as cut off (ReadPastEnd).
//
// A variant is read in Qt's variant form. Its lists and maps of variants,
// texts and byte arrays, and a variant it holds, are read here, element by
// element, together with the variants inside them, at most MaxVariantDepth
// deep. Every other value
// goes to its own reader (Qt's, or the one registered with its type) once
// what that reader would trust has been checked: polygons are lists of
// points; colours, matrices, transforms, vectors, quaternions, text lengths
// and size policies have fixed sizes; a date-time's zone name must name a
// zone, not a path out of the zone database (Qt opens the file it names).
// The values whose forms nest lists, images or variants that only Qt's
// reader could walk fail the stream (ReadCorruptData), and a warning says
// so: pens, brushes, palettes, fonts, images, pixmaps, bitmaps, icons,
// cursors, regions, key sequences, text formats and colour spaces; so do
// easing curves (their form carries a function address). None of them
// crosses a connection of ours.
//
// A reader of one kind of input may name the types that input carries
// (AcceptedTypes): while it does, a variant of any other type fails the
// stream as the refused types do, wherever it sits.
//
// Only the forms of stream versions from Qt 5.0 on are read; a stream of an
// older version fails. Values read from a stream whose status is not Ok
// are left empty.

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <type_traits>

namespace Wire {

// Variants inside variants deeper than this fail the stream.
const int MaxVariantDepth = 64;

// While one lives on its thread, the variants read here (and by the
// readers registered with their types, which read with these) may hold only
// the types that `accepts` accepts, besides the invalid variant; a value of
// any other type fails the stream (ReadCorruptData) with a warning. Scopes
// nest; the innermost counts, and a null filter accepts every type.
class AcceptedTypes
{
public:
    using Filter = bool (*)(int type);
    explicit AcceptedTypes(Filter accepts);
    ~AcceptedTypes();
    AcceptedTypes(const AcceptedTypes &) = delete;
    AcceptedTypes &operator=(const AcceptedTypes &) = delete;

private:
    Filter m_outer = nullptr;
};

// The bytes the stream can still give: what its device holds past the read
// position; 0 without a device.
qint64 bytesLeft(const QDataStream &stream);

// True when `count` elements of at least `minBytes` bytes each fit in what
// the stream still holds. Otherwise false, and the stream fails with
// ReadCorruptData (a stream that has already failed stays as it is).
bool countFits(QDataStream &stream, quint64 count, qint64 minBytes);

// The fewest bytes the stream form of one T takes: numbers their size
// (floating-point ones 4, their single-precision form), texts and byte
// arrays 4 (their length), variants 5 (type and null flag), else 1.
template <typename T>
constexpr qint64 minBytes()
{
    if constexpr (std::is_integral<T>::value)
        return qint64(sizeof(T));
    else if constexpr (std::is_floating_point<T>::value)
        return 4;
    else if constexpr (std::is_same<T, QString>::value || std::is_same<T, QByteArray>::value)
        return 4;
    else if constexpr (std::is_same<T, QVariant>::value)
        return 5;
    else
        return 1;
}

// One value in its stream form. Types without an overload here are read by
// their own operator>>.
template <typename T>
void read(QDataStream &stream, T &value);
void read(QDataStream &stream, QVariant &value);
void read(QDataStream &stream, QStringList &list);
template <typename T>
void read(QDataStream &stream, QList<T> &list);
template <typename T>
void read(QDataStream &stream, QVector<T> &vector);
template <typename T>
void read(QDataStream &stream, QSet<T> &set);
template <typename K, typename V>
void read(QDataStream &stream, QMap<K, V> &map);
template <typename K, typename V>
void read(QDataStream &stream, QHash<K, V> &hash);
template <typename A, typename B>
void read(QDataStream &stream, QPair<A, B> &pair);

// A list in Qt's list form (32-bit count, then the elements) whose elements
// take at least minElementBytes each. Left empty when the stream fails.
template <typename List>
void readList(QDataStream &stream, List &list, qint64 minElementBytes);

// Reads a value of the registered type `type` in the type's own stream
// form (a variant without its header) into *value. False when the stream
// fails, also when the type has no stream form or is one that is refused
// above (the stream then fails with ReadCorruptData).
bool load(QDataStream &stream, int type, QVariant *value);

// A load operator for QMetaType::registerStreamOperators that reads T
// with the readers above.
template <typename T>
void loadOperator(QDataStream &stream, void *value)
{
    read(stream, *static_cast<T *>(value));
}

// --------------------------------------------------------------- templates

template <typename T>
void read(QDataStream &stream, T &value)
{
    stream >> value;
}

template <typename List>
void readList(QDataStream &stream, List &list, qint64 minElementBytes)
{
    list.clear();
    quint32 count = 0;
    stream >> count;
    if (!countFits(stream, count, minElementBytes))
        return;
    for (quint32 i = 0; i < count; ++i) {
        typename List::value_type element{};
        read(stream, element);
        if (stream.status() != QDataStream::Ok) {
            list.clear();
            return;
        }
        list.append(element);
    }
}

template <typename T>
void read(QDataStream &stream, QList<T> &list)
{
    readList(stream, list, minBytes<T>());
}

template <typename T>
void read(QDataStream &stream, QVector<T> &vector)
{
    readList(stream, vector, minBytes<T>());
}

template <typename T>
void read(QDataStream &stream, QSet<T> &set)
{
    set.clear();
    quint32 count = 0;
    stream >> count;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        T element{};
        read(stream, element);
        if (stream.status() != QDataStream::Ok) {
            set.clear();
            return;
        }
        set.insert(element);
    }
}

// As Qt reads them: an entry whose key comes again is added beside the
// first (a multi-map), as Qt's own reader adds it.
template <typename Map>
void readMap(QDataStream &stream, Map &map)
{
    map.clear();
    quint32 count = 0;
    stream >> count;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        typename Map::key_type key{};
        typename Map::mapped_type value{};
        read(stream, key);
        read(stream, value);
        if (stream.status() != QDataStream::Ok) {
            map.clear();
            return;
        }
        map.insert(key, value);
    }
}

template <typename K, typename V>
void read(QDataStream &stream, QMap<K, V> &map)
{
    readMap(stream, static_cast<QMultiMap<K, V> &>(map));
}

template <typename K, typename V>
void read(QDataStream &stream, QHash<K, V> &hash)
{
    readMap(stream, static_cast<QMultiHash<K, V> &>(hash));
}

template <typename A, typename B>
void read(QDataStream &stream, QPair<A, B> &pair)
{
    read(stream, pair.first);
    read(stream, pair.second);
}

} // namespace Wire
