/*
 * A sink that stores drawing calls so that tests can compare them: begin() appends a record and
 * later calls fill the last one, so begin() must come first.
 */
#pragma once

// The geometry a data surface sends, recorded call by call.

#include "debugger/gui/arrays/graph/primitivesink.h"

#include <QVector>
#include <QVector3D>

struct RecordedPrimitive
{
    unsigned int mode = 0;
    // Stays at -1 when no color() call came.
    QVector3D colour{-1, -1, -1};
    QVector<QVector3D> normals;
    QVector<QVector3D> vertices;
};

class RecordingSink : public PrimitiveSink
{
public:
    void begin(unsigned int mode) override
    {
        primitives.append(RecordedPrimitive());
        primitives.last().mode = mode;
        ++open;
    }
    void end() override { --open; }
    void color(float red, float green, float blue) override { primitives.last().colour = QVector3D(red, green, blue); }
    void normal(float x, float y, float z) override { primitives.last().normals.append(QVector3D(x, y, z)); }
    void vertex(float x, float y, float z) override { primitives.last().vertices.append(QVector3D(x, y, z)); }

    QVector<RecordedPrimitive> primitives;
    // Returns to 0 once begin() and end() calls balance.
    int open = 0;
};
