#pragma once

// What a model of source lines gives for a run of its rows shown in one
// cell (a folded block of the code editor) when that is not the sum of the
// rows' own glyphs: a sample whose call path passes several of the lines
// is one sample of the run. The time glyph delegate asks the model of the
// indexes it merges for it.

#include <QVariant>

class LineRunGlyphs
{
public:
    virtual ~LineRunGlyphs() = default;
    // The glyph of rows first..last in the display role's form, or an
    // invalid value when they have none of that kind; false when the rows'
    // glyphs are to be merged as they are.
    virtual bool runGlyph(int first, int last, QVariant &glyph) const = 0;

protected:
    LineRunGlyphs() = default;
    LineRunGlyphs(const LineRunGlyphs &) = default;
    LineRunGlyphs &operator=(const LineRunGlyphs &) = default;
};
