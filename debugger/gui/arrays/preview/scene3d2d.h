#pragma once

// The array picture when the ranks are stacked in layers along Z and each
// rank's block is two-dimensional: the first and the last layer of ranks as
// flat grids, each labelled with its Z index.

#include "debugger/gui/arrays/preview/scene.h"

namespace MDAPreview {

class ContinuationDots;
class Grid3D;

class Scene3D2D : public Scene
{
    Q_OBJECT

public:
    Scene3D2D();
    ~Scene3D2D() override;

    bool isValid() const override;
    void rebuild() override;
    QRectF viewRect() const override;

    Grid3D *firstLayer() const { return m_first; }
    Grid3D *middleLayer() const { return m_middle; }
    Grid3D *lastLayer() const { return m_last; }
    ContinuationDots *dots() const { return m_dots; }

protected:
    // Three-dimensional blocks: deep cells, all three captions on the first
    // and the last layer.
    explicit Scene3D2D(bool blocks3D);

private:
    const bool m_blocks3D = false;
    Grid3D *m_first = nullptr;
    Grid3D *m_middle = nullptr;
    ContinuationDots *m_dots = nullptr;
    Grid3D *m_last = nullptr;
};

} // namespace MDAPreview
