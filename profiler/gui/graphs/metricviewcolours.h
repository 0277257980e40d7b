#pragma once

// The colours of the metrics panel's rows: a metric's colour is either a
// colour name or the name of a code-viewer text style, which then follows
// the user's editor colour scheme.

#include <QColor>
#include <QString>

namespace Scrivel {
class ColorScheme;
}

namespace MetricViewColours {

// The code viewer's colour scheme from the editor settings; the built-in
// scheme while there is no configuration.
const Scrivel::ColorScheme *editorColourScheme();
// The foreground of the editor style of that name when the scheme (which
// may be null) has it, else the colour QColor reads from the name.
QColor colour(const Scrivel::ColorScheme *scheme, const QString &name);

} // namespace MetricViewColours
