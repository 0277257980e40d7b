#pragma once

// The process picture when the ranks are stacked in layers along Z: up to
// three slabs side by side (first, middle and last layer) whose sides follow
// the numbers of ranks along X, Y and Z, with the three distributed
// captions.

#include "debugger/gui/arrays/preview/scene.h"

namespace MDAPreview {

class Cube;

class SceneProcessCube : public Scene
{
    Q_OBJECT

public:
    SceneProcessCube();
    ~SceneProcessCube() override;

    void paint(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection,
               const QMatrix4x4 &parent) override;
    // Never: the process pictures accept any extents.
    bool isValid() const override;
    void rebuild() override;

    Cube *firstSlab() const { return m_first; }
    Cube *middleSlab() const { return m_middle; }
    Cube *lastSlab() const { return m_last; }

private:
    Cube *m_first = nullptr;
    Cube *m_middle = nullptr;
    Cube *m_last = nullptr;
};

} // namespace MDAPreview
