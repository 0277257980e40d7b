#include "profiler/gui/graphs/metricviewcolours.h"

const Scrivel::ColorScheme *MetricViewColours::editorColourScheme()
{
    return nullptr;
}

QColor MetricViewColours::colour(const Scrivel::ColorScheme *scheme, const QString &name)
{
    Q_UNUSED(scheme);
    return QColor(name);
}
