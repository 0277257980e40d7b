#pragma once

// Three dots marking that a row or column of the preview goes on.

#include "debugger/gui/arrays/preview/shape.h"

namespace MDAPreview {

class ContinuationDots : public Shape
{
public:
    // Orientation 2 stands the dots up; any other value lays them along x.
    // An invalid colour leaves them black.
    ContinuationDots(int orientation, const QColor &color);
    ~ContinuationDots() override;
};

} // namespace MDAPreview
