#pragma once

// Positions and ranges in a perf metrics description text. Lines and
// columns count from 1; columns count bytes (a tab is one column). A range
// ends one column past its last byte, so an empty range begins where it
// ends.

#include <cstdint>
#include <iosfwd>
#include <string>

class SpecPosition
{
public:
    SpecPosition() = default;
    SpecPosition(const std::string *fileName, uint32_t line, uint32_t column)
        : fileName(fileName), line(line), column(column)
    {
    }

    bool operator==(const SpecPosition &other) const
    {
        return line == other.line && column == other.column && sameFile(other);
    }
    bool operator!=(const SpecPosition &other) const { return !(*this == other); }
    bool sameFile(const SpecPosition &other) const
    {
        return fileName == other.fileName || (fileName && other.fileName && *fileName == *other.fileName);
    }

    const std::string *fileName = nullptr; // the description's file name, or none
    uint32_t line = 1;
    uint32_t column = 1;
};

class SpecLocation
{
public:
    SpecLocation() = default;
    explicit SpecLocation(const SpecPosition &at) : begin(at), end(at) {}
    SpecLocation(const SpecPosition &begin, const SpecPosition &end) : begin(begin), end(end) {}

    // Moves the end on by `count` columns.
    void columns(int64_t count);
    // Moves the end on by `count` lines, to column 1.
    void lines(int64_t count);
    // Makes the range empty at its end.
    void step() { begin = end; }

    bool operator==(const SpecLocation &other) const { return begin == other.begin && end == other.end; }
    bool operator!=(const SpecLocation &other) const { return !(*this == other); }

    SpecPosition begin;
    SpecPosition end;
};

// "file:line.column" (no "file:" without a file name).
std::ostream &operator<<(std::ostream &out, const SpecPosition &position);
// The begin position, then as much of the end as differs: "1.5-7", "1.2",
// "2.3-4.1", "a:1.1-b:1.4".
std::ostream &operator<<(std::ostream &out, const SpecLocation &location);
std::string toString(const SpecLocation &location);
