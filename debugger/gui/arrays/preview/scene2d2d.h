#pragma once

// The array picture when every rank lies in one plane of ranks and each
// rank's block is two-dimensional: one flat grid of ranks, X fastest.

#include "debugger/gui/arrays/preview/scene.h"

namespace MDAPreview {

class Grid3D;

class Scene2D2D : public Scene
{
    Q_OBJECT

public:
    Scene2D2D();
    ~Scene2D2D() override;

    bool isValid() const override;
    void rebuild() override;

    Grid3D *grid() const { return m_grid; }

protected:
    // Three-dimensional blocks: the cells get depth and a depth caption.
    explicit Scene2D2D(bool blocks3D);

private:
    const bool m_blocks3D = false;
    Grid3D *m_grid = nullptr;
};

} // namespace MDAPreview
