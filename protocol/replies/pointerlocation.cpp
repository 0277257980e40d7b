/*
 * Translates between location numbers and their wire names through one table, where the index of a
 * name is its number. Both directions use that table, so they cannot drift apart.
 */
#include "protocol/replies/pointerlocation.h"

#include "common/replyvocabulary.h"

#include <QVector>

namespace {

// The names in location order, built on first use (the constants of the
// vocabulary are ready by then).
const QVector<QString> &locationNames()
{
    // The order must follow the PointerLocation values: heap stands at index 3, as PointerHeap is
    // 3. An entry inserted or moved would shift the names of those after it.
    static const QVector<QString> names = {
        PointerLocationKinds::invalid,        PointerLocationKinds::nullPointer,
        PointerLocationKinds::beforeHeap,     PointerLocationKinds::heap,
        PointerLocationKinds::afterHeap,      PointerLocationKinds::beforeFreedHeap,
        PointerLocationKinds::freedHeap,      PointerLocationKinds::afterFreedHeap,
        PointerLocationKinds::stack,          PointerLocationKinds::textSection,
        PointerLocationKinds::dataSection,    PointerLocationKinds::bssSection,
        PointerLocationKinds::otherSection,   PointerLocationKinds::mapped,
        PointerLocationKinds::gpuHeap,        PointerLocationKinds::notPointer,
        PointerLocationKinds::notInScope,     PointerLocationKinds::memkind,
        PointerLocationKinds::pmem,
    };
    return names;
}

} // namespace

QString pointerLocationName(int location)
{
    const QVector<QString> &names = locationNames();
    // The parameter is a plain int, so numbers outside the enum can arrive and are caught before
    // the lookup.
    if (location < 0 || location >= names.size())
        return QString(QLatin1String(""));
    return names.at(location);
}

PointerLocation pointerLocationFromName(const QString &name)
{
    const int index = locationNames().indexOf(name);
    // A failed search gives -1, which maps to PointerNull and not to PointerInvalid.
    return index < 0 ? PointerNull : PointerLocation(index);
}
