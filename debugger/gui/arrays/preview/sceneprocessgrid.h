#pragma once

// The process picture when the ranks lie in one plane: a block whose sides
// follow the numbers of ranks along X and Y, a marker on rank 0's place,
// and the two distributed captions beside it.

#include "debugger/gui/arrays/preview/scene.h"

namespace MDAPreview {

class Cube;

class SceneProcessGrid : public Scene
{
    Q_OBJECT

public:
    SceneProcessGrid();
    ~SceneProcessGrid() override;

    void paint(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection,
               const QMatrix4x4 &parent) override;
    // Never: the process pictures accept any extents.
    bool isValid() const override;
    void rebuild() override;

    Cube *block() const { return m_block; }
    Cube *marker() const { return m_marker; }

private:
    Cube *m_block = nullptr;
    Cube *m_marker = nullptr;
};

} // namespace MDAPreview
