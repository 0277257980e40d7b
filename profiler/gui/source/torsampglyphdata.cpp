/*
 * Turns sample counts into text and picks the colour a table is drawn in. torsampColour tries
 * three sources in order: the style tied to a known event name, the region style for the table's
 * index, and the application palette. foregroundOf reports a missing style and a style without a
 * valid foreground alike, as an invalid colour, and that is what moves the search on.
 */
#include "profiler/gui/source/torsampglyphdata.h"

#include "config/editorconfig.h"
#include "editor/colorscheme.h"

#include <QApplication>
#include <QPalette>

#include <cmath>

namespace {

struct KnownEvent
{
    const char *name;
    Scrivel::TextStyle style;
};

// Names are compared exactly, including case; a table whose name differs at all gets its colour by
// index.
const KnownEvent knownEvents[] = {
    {"com.tavik.corveth.torsamp.tlb-walk", Scrivel::C_ACTIVITY_OPENMP},
    {"com.tavik.corveth.torsamp.branch-mispredict", Scrivel::C_ACTIVITY_COMPUTE},
    {"com.tavik.corveth.torsamp.llc-miss", Scrivel::C_EVENT_LLC_MISS},
    {"com.tavik.corveth.torsamp.l1d-refills", Scrivel::C_EVENT_L1D_REFILL},
    {"com.tavik.corveth.torsamp.torvec-partial", Scrivel::C_ACTIVITY_PTHREAD_SYNC},
    {"com.tavik.corveth.torsamp.torvec-empty", Scrivel::C_EVENT_VECTOR_EMPTY},
};

constexpr int fallbackStyles = 16;

// The valid foreground of a style the scheme has, else an invalid colour.
QColor foregroundOf(const Scrivel::ColorScheme &scheme, Scrivel::TextStyle style)
{
    return scheme.contains(style) ? scheme.formatFor(style).foreground() : QColor();
}

} // namespace

QString torsampCountText(const MetricValue &value, int decimals)
{
    if (value.type() != MetricValue::Double)
        return value.toString();
    const double count = value.doublePayload();
    // With one decimal, 2242.0 gives "2242" and 2242.5 gives "2242.5", while 2.04 gives "2.0"
    // because it does have a fraction.
    const bool whole = std::isfinite(count) && count == std::trunc(count);
    return QString::number(count, 'f', whole ? 0 : decimals);
}

void registerTorsampGlyphDataMetaType()
{
    qRegisterMetaType<TorsampGlyphData>("TorsampGlyphData");
}

QColor torsampColour(int tableIndex, const QString &tableName, EditorConfig *config)
{
    const Scrivel::ColorScheme scheme =
        config ? config->colourScheme() : EditorConfig::builtInColourScheme();
    for (const KnownEvent &event : knownEvents) {
        if (tableName == QLatin1String(event.name)) {
            const QColor colour = foregroundOf(scheme, event.style);
            if (colour.isValid())
                return colour;
            // The event is known but the scheme has no valid colour for it, so the choice passes
            // on to the index.
            break;
        }
    }
    if (tableIndex >= 0 && tableIndex < fallbackStyles) {
        // Relies on the region styles having consecutive values: index 3 takes C_REGION_0 + 3.
        const QColor colour = foregroundOf(scheme, Scrivel::TextStyle(Scrivel::C_REGION_0 + tableIndex));
        if (colour.isValid())
            return colour;
    }
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}
