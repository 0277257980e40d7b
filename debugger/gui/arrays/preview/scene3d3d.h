#pragma once

// The array picture when the ranks are stacked in layers along Z and each
// rank's block is three-dimensional: as the layered picture of flat blocks,
// with deep cells.

#include "debugger/gui/arrays/preview/scene3d2d.h"

namespace MDAPreview {

class Scene3D3D : public Scene3D2D
{
    Q_OBJECT

public:
    Scene3D3D();
    ~Scene3D3D() override;

    bool isValid() const override;
    QRectF viewRect() const override;
};

} // namespace MDAPreview
