/*
 * Moves the end of a text range as it is scanned and prints ranges in a short form. Both moves
 * leave the beginning alone until step() is called.
 */
#include "profiler/data/perfspeclocation.h"

#include <algorithm>
#include <ostream>
#include <sstream>

namespace {

// A line or column moved below 1 stays at 1.
uint32_t movedOn(uint32_t value, int64_t count)
{
    const int64_t moved = static_cast<int64_t>(value) + count;
    return static_cast<uint32_t>(std::clamp<int64_t>(moved, 1, UINT32_MAX));
}

} // namespace

void SpecLocation::columns(int64_t count)
{
    end.column = movedOn(end.column, count);
}

void SpecLocation::lines(int64_t count)
{
    // Moving by no lines must keep the column, which is otherwise set back to 1.
    if (count == 0)
        return;
    end.line = movedOn(end.line, count);
    end.column = 1;
}

std::ostream &operator<<(std::ostream &out, const SpecPosition &position)
{
    if (position.fileName)
        out << *position.fileName << ':';
    return out << position.line << '.' << position.column;
}

std::ostream &operator<<(std::ostream &out, const SpecLocation &location)
{
    out << location.begin;
    // The end lies one past the last byte, but the printed form includes that byte: columns 5 to 8
    // print as "1.5-7", and 2 to 3 as just "1.2".
    const uint32_t lastColumn = location.end.column > 0 ? location.end.column - 1 : 0;
    if (location.end.fileName && !(location.begin.fileName && *location.begin.fileName == *location.end.fileName))
        out << '-' << *location.end.fileName << ':' << location.end.line << '.' << lastColumn;
    else if (location.begin.line < location.end.line)
        out << '-' << location.end.line << '.' << lastColumn;
    else if (location.begin.column < lastColumn)
        out << '-' << lastColumn;
    return out;
}

std::string toString(const SpecLocation &location)
{
    std::ostringstream out;
    out << location;
    return out.str();
}
