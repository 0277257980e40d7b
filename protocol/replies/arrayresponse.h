#pragma once

// The backend reply "array": one slice of the values of an array
// expression. Per dimension the window on show ("origin", "extents") and
// the indices for which the reply holds data ("visible" elements), the
// evaluated bounds, and the values in blocks of runs.
//
// XML: <response name="array" origin="0,0" extents="4,8" evaluatedmins=".."
// evaluatedmaxs=".." zcolumnmajor="no"><visible index="0">0-3</visible>...
// <block from=".." to=".." rank="0"><e .../></block></response>. Number
// lists are comma-separated 64-bit integers (numberlist.h).

#include "common/processset.h"
#include "protocol/replies/arrayblock.h"
#include "protocol/replies/numberlist.h"
#include "protocol/replies/response.h"

#include <QList>
#include <QVector>

class ArrayResponse : public Response
{
public:
    ArrayResponse();
    ~ArrayResponse() override;

    const QList<ArrayBlock> &blocks() const { return m_blocks; }
    const IndexVector &origin() const { return m_origin; }
    const IndexVector &extents() const { return m_extents; }
    const QVector<ProcessSet> &visible() const { return m_visible; }
    bool zColumnMajor() const { return m_zColumnMajor; }
    const BoundVector &evaluatedMins() const { return m_evaluatedMins; }
    const BoundVector &evaluatedMaxs() const { return m_evaluatedMaxs; }
    // No blocks and no visible sets.
    bool hasNoData() const { return m_blocks.isEmpty() && m_visible.isEmpty(); }

    // Stores a copy of the block.
    void addBlock(const ArrayBlock &block) { m_blocks.append(block); }
    void setWindow(const IndexVector &origin, const IndexVector &extents);
    void setVisible(int dimension, const ProcessSet &indices);
    void setZColumnMajor(bool columnMajor) { m_zColumnMajor = columnMajor; }
    void setEvaluatedRange(const BoundVector &mins, const BoundVector &maxs);
    // The bounds of the array expression the reply answers.
    void setBounds(const BoundVector &lower, const BoundVector &upper);
    const BoundVector &lowerBounds() const { return m_lowerBounds; }
    const BoundVector &upperBounds() const { return m_upperBounds; }

    // Merges another process's answer: the visible sets unite and are cut
    // to the window, and blocks outside what stays visible are dropped.
    // False when one side has data but no visible sets.
    bool merge(const Command *command, Response *other) override;
    // Per dimension, the first and the last index the merged data shows
    // (the last all bits set for none).
    IndexVector lowestIndices() const;
    IndexVector highestIndices() const;

    bool usesStreamReader() const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    // The response element's own attributes.
    void readHeaderFrom(const QXmlStreamReader &reader);
    static ArrayRun readRun(QXmlStreamReader &reader);

    QList<ArrayBlock> m_blocks;
    IndexVector m_origin;
    IndexVector m_extents;
    QVector<ProcessSet> m_visible;
    bool m_zColumnMajor = false;
    BoundVector m_evaluatedMins;
    BoundVector m_evaluatedMaxs;
    BoundVector m_lowerBounds;
    BoundVector m_upperBounds;
};
