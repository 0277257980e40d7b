#pragma once

// What the code editor's information bar says about a --jump-to argument
// that names no usable position: a heading with the argument, the reason
// (empty when the text's state has none of its own) and the advice.

#include "gui/positionstring.h"

#include <QString>

struct InvalidJumpToExplanation
{
    QString heading;
    QString reason;
    QString advice;

    // "heading  reason" (two blanks), the bar's message.
    QString message() const { return heading + QStringLiteral("  ") + reason; }
};

InvalidJumpToExplanation explainInvalidJumpTo(const PositionString &position);

// The information bar's identifier in the code editor.
inline QString invalidJumpToBannerKey()
{
    return QStringLiteral("invalid-jump-to-argument");
}
