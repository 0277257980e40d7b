#pragma once

// The array picture when every rank lies in one plane of ranks and each
// rank's block is three-dimensional: one grid of ranks with deep cells,
// turned a little.

#include "debugger/gui/arrays/preview/scene2d2d.h"

namespace MDAPreview {

class Scene2D3D : public Scene2D2D
{
    Q_OBJECT

public:
    Scene2D3D();
    ~Scene2D3D() override;

    bool isValid() const override;
};

} // namespace MDAPreview
