#pragma once

// The type of an array as the backend reports it in the "array definition"
// reply: its kind, element type, pointer depth and the bounds of up to 30
// dimensions, of which the first `dimensionCount` are in use. Bounds are
// 64-bit; an unbounded upper bound is written "*".

#include <QString>
#include <QtGlobal>

#include <array>
#include <limits>

struct ArrayDimension
{
    qint64 lowerBound = 0;
    qint64 upperBound = -1;
    bool distributed = false;

    bool operator==(const ArrayDimension &other) const
    {
        return lowerBound == other.lowerBound && upperBound == other.upperBound && distributed == other.distributed;
    }
};

struct ArrayDefinition
{
    enum ArrayType { CArray = 0, FortranArray = 1, CPointer = 2, StlVector = 3 };

    static constexpr int MaxDimensions = 30;
    // The upper bound written "*".
    static constexpr qint64 Unbounded = std::numeric_limits<qint64>::max();

    std::array<ArrayDimension, MaxDimensions> dimensions{};
    int arrayType = CArray;
    int depth = 0;
    QString baseType;
    int dimensionCount = 0;
    bool valid = false;

    // The reply's word of an array type ("C", "Fortran", "C Pointer", "STL
    // Vector"); empty outside the four.
    static QString arrayTypeName(int type);
    // -1 for a word that is none of the four.
    static int arrayTypeFromName(const QString &name);

    bool operator==(const ArrayDefinition &other) const;
};
