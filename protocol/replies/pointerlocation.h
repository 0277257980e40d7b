#pragma once

// Where a pointer value points, as the memory debugger tells it. The numbers
// travel in replies and are stored, so they never change; the wire names
// are those of PointerLocationKinds (common/replyvocabulary.h).

#include <QString>

enum PointerLocation : int {
    PointerInvalid = 0,
    PointerNull = 1,
    PointerBeforeHeap = 2,
    PointerHeap = 3,
    PointerAfterHeap = 4,
    PointerBeforeFreedHeap = 5,
    PointerFreedHeap = 6,
    PointerAfterFreedHeap = 7,
    PointerStack = 8,
    PointerTextSection = 9,
    PointerDataSection = 10,
    PointerBssSection = 11,
    PointerOtherSection = 12,
    PointerMapped = 13,
    PointerGpuHeap = 14,
    PointerNotPointer = 15,
    PointerNotInScope = 16,
    PointerMemkind = 17,
    PointerPmem = 18
};

// The wire name; empty for a number outside 0 to 18.
QString pointerLocationName(int location);
// The location of a wire name (exact); PointerNull for any other text.
PointerLocation pointerLocationFromName(const QString &name);

inline bool isHeapLocation(int location)
{
    return location >= PointerBeforeHeap && location <= PointerAfterHeap;
}
inline bool isFreedHeapLocation(int location)
{
    return location >= PointerBeforeFreedHeap && location <= PointerAfterFreedHeap;
}
inline bool isSectionLocation(int location)
{
    return location >= PointerTextSection && location <= PointerOtherSection;
}
