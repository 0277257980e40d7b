#pragma once

// A block of an "array" reply: the box of indices it covers (first and last
// index, both inclusive), the process that produced it and its runs of
// values. Copies are deep.
//
// XML: <block from="0,0" to="1,2" rank="3"> holding one <e> per run.

#include "protocol/replies/arrayrun.h"
#include "protocol/replies/numberlist.h"

#include <QList>

class ArrayBlock
{
public:
    ArrayBlock(int rank, const IndexVector &from, const IndexVector &to);
    ArrayBlock(const ArrayBlock &other) = default;
    ArrayBlock &operator=(const ArrayBlock &other) = default;

    const IndexVector &from() const { return m_from; }
    const IndexVector &to() const { return m_to; }
    const QList<ArrayRun> &runs() const { return m_runs; }
    int rank() const { return m_rank; }

    // Stores a copy of the run.
    void addRun(const ArrayRun &run) { m_runs.append(run); }

private:
    IndexVector m_from;
    IndexVector m_to;
    QList<ArrayRun> m_runs;
    int m_rank = 0;
};
