#pragma once

// A run of consecutive values of an "array" reply block: the index of its
// first and last value, and either the values' texts or, with a blank count
// above 0, that many empty values. With column order set the run advances
// with the first dimension varying fastest.
//
// XML: <e s="0,1" e="0,3" d="," q="'" m="c">1,2,3</e>, or <e s=".." e=".."
// b="4"/> for a blank run.

#include "protocol/replies/arrayvalues.h"
#include "protocol/replies/numberlist.h"

class ArrayRun
{
public:
    // A run of values; they are copied with their count to be worked out anew.
    ArrayRun(const IndexVector &start, const IndexVector &end, const ArrayValues &values, bool columnOrder);
    // A run of `blankCount` empty values.
    ArrayRun(const IndexVector &start, const IndexVector &end, int blankCount, bool columnOrder);
    ArrayRun(const ArrayRun &other) = default;
    ArrayRun &operator=(const ArrayRun &other) = default;

    const ArrayValues &values() const { return m_values; }
    const IndexVector &start() const { return m_start; }
    const IndexVector &end() const { return m_end; }
    int blankCount() const { return m_blankCount; }
    bool columnOrder() const { return m_columnOrder; }
    bool columnMajor() const { return m_columnOrder; }
    bool commaSpace() const { return m_values.commaSpace(); }
    bool quoted() const { return m_values.quoted(); }
    QString packedText() const { return m_values.packedText(); }
    // A blank run's empty values, else the unpacked values.
    QStringList valueTexts() const;
    int valueCount() const { return m_blankCount > 0 ? m_blankCount : m_values.count(); }
    ArrayValues slice(int position, int length) const;

private:
    ArrayValues m_values;
    IndexVector m_start;
    IndexVector m_end;
    int m_blankCount = 0;
    bool m_columnOrder = false;
};
