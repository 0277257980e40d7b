#pragma once

// A place in the debugged program: function, source file, line, column and
// code address. Stack frames, breakpoints, merged stack trees and profile
// samples are built on it.

#include "libs/util/pathstring.h"

#include <QList>
#include <QMetaType>
#include <QString>

class QDebug;

class Position
{
public:
    // Function and file empty, line and column -1, address 0.
    Position();
    Position(const QString &function, const QString &file, int line, int column, quint64 address);
    Position(const QString &function, const PathString &file, int line, int column, quint64 address);
    Position(const QString &file, int line, int column);
    Position(const PathString &file, int line, int column);
    explicit Position(const QString &function);

    // Function (exact), line, column and address equal, files equal by
    // PathString::fileNamesEqual.
    bool operator==(const Position &other) const;
    bool operator!=(const Position &other) const { return !(*this == other); }
    // As operator== without comparing the addresses.
    bool equalIgnoringAddress(const Position &other) const;
    bool sameFileAndLine(const Position &other) const;
    bool sameFile(const Position &other) const;
    // With an address on both sides, operator==; otherwise the same
    // function, line and column in the same file.
    bool matches(const Position &other) const;

    // "main (hello.c:12)", "main", "(hello.c)"; "<unknown stack frame>"
    // when neither function nor file is known.
    QString toString() const;
    // toString() and, when there is an address, " at 0x" and 16 hex digits.
    QString toStringWithAddress() const;
    // A frame of the memory-debugging allocator.
    bool isAllocatorFrame() const;
    bool isPythonFrame() const;

    QString function;  // interned by the constructors
    PathString file;
    int line = -1;     // 1-based; -1 unknown
    int column = -1;   // -1 unknown
    quint64 address = 0;
};

// Whether two paths name the same source file (PathString::fileNamesEqual on
// the whole path texts).
bool sameSourceFile(const PathString &a, const PathString &b);

QDebug operator<<(QDebug debug, const Position &position);

// Hashes function, line, column and address only: file names that compare
// equal may be spelled differently, so the file cannot take part.
uint qHash(const Position &position, uint seed = 0);

Q_DECLARE_METATYPE(Position)

// Registers Position and "QList<Position>" for queued signals. Safe to call
// repeatedly; it also runs once at start-up.
void registerPositionMetaTypes();
