/*
 * Finds the colour scheme the editor uses, with a built-in one when there is no editor
 * configuration, and resolves colour names against it.
 */
#include "profiler/gui/graphs/metricviewcolours.h"

#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "editor/colorscheme.h"
#include "editor/textstyles.h"

const Scrivel::ColorScheme *MetricViewColours::editorColourScheme()
{
    KyrConfig *config = KyrConfig::instance();
    EditorConfig *editor = config ? config->editorConfig() : nullptr;
    if (editor)
        return &editor->colourScheme();
    static const Scrivel::ColorScheme builtIn = EditorConfig::builtInColourScheme();
    return &builtIn;
}

QColor MetricViewColours::colour(const Scrivel::ColorScheme *scheme, const QString &name)
{
    // Style 0, or one the scheme lacks, leaves the name to QColor, which reads "#ff0000" as red.
    const Scrivel::TextStyle style = Scrivel::Constants::styleFromName(name.toLatin1().constData());
    if (scheme && style != 0 && scheme->contains(style))
        return scheme->formatFor(style).foreground();
    return QColor(name);
}
