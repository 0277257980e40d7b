/*
 * Holds an energy and its total in joules and converts only on the way in or out, so changing the
 * display unit never touches the stored numbers. The object travels through item data inside a
 * QVariant, and reading back a variant of another type yields an object without a value. Bar
 * colours are looked up from a metric's colour text, first as a style of the editor's scheme and
 * then as a colour name.
 */
#include "profiler/gui/stacks/energydatamodel.h"

#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "editor/colorscheme.h"
#include "profiler/data/metric.h"
#include "profiler/data/metricdefinitions.h"

EnergyDataModel::~EnergyDataModel() = default;

QVariant EnergyDataModel::toVariant() const
{
    // Copies the object as an EnergyDataModel; a subclass has to override this to keep its own
    // type in the variant.
    return QVariant::fromValue(*this);
}

EnergyDataModel EnergyDataModel::fromVariant(const QVariant &value)
{
    if (value.canConvert<EnergyDataModel>())
        return value.value<EnergyDataModel>();
    return EnergyDataModel();
}

QString EnergyDataModel::unitText(int unit)
{
    switch (unit) {
    case Percent:
        return QStringLiteral("%");
    case Joules:
        return QStringLiteral("J");
    case WattHours:
        return QStringLiteral("Wh");
    default:
        return QStringLiteral("??");
    }
}

double EnergyDataModel::valueIn(int unit) const
{
    switch (unit) {
    case Percent:
        // 30 J of a total of 120 J gives 25. The test also keeps a total of 0 from being a
        // divisor.
        return m_total > 0 ? m_value / m_total * 100 : 0;
    case Joules:
        return m_value;
    case WattHours:
        return m_value / 3600;
    default:
        return 0;
    }
}

void EnergyDataModel::setValue(double x, int unit)
{
    switch (unit) {
    case Percent:
        // Reads the total, so for a percentage the total must be set first: 25 with a total of 120
        // J stores 30 J.
        m_value = x * m_total / 100;
        break;
    case Joules:
        m_value = x;
        break;
    case WattHours:
        m_value = x * 3600;
        break;
    default:
        break;
    }
}

void EnergyDataModel::setTotal(double x, int unit)
{
    if (unit == Joules)
        m_total = x;
    else if (unit == WattHours)
        m_total = x * 3600;
}

QString EnergyDataModel::text(int unit) const
{
    if (!hasValue())
        return QString();
    const double a = valueIn(unit);
    // The limit applies after conversion: 180 J shows as "180.0 J" but, being 0.05 Wh, as "<0.1
    // Wh".
    if (a < 0.1)
        return tr("<0.1 %1").arg(unitText(unit));
    return tr("%1 %2").arg(QString::number(a, 'f', 1), unitText(unit));
}

QColor EnergyDataModel::colourFromText(const QString &text, const Scrivel::ColorScheme &scheme)
{
    const Scrivel::TextStyle style = Scrivel::Constants::styleFromName(text.toLatin1().constData());
    // C_TEXT counts as no match, so such a text is tried as a colour name below.
    if (style != Scrivel::C_TEXT && scheme.contains(style))
        return scheme.formatFor(style).foreground();
    return QColor(text);
}

void EnergyDataModel::setColourFromMetric(const QString &metricName, const MetricDefinitions &definitions,
                                          const Scrivel::ColorScheme &scheme)
{
    const Metric *metric = definitions.findMetric(metricName);
    m_colour = metric ? colourFromText(metric->colour(), scheme) : QColor();
    m_selectedColour = m_colour;
}

void EnergyDataModel::setColourFromMetric(const QString &metricName, const MetricDefinitions &definitions)
{
    const KyrConfig *config = KyrConfig::instance();
    if (config && config->editorConfig()) {
        setColourFromMetric(metricName, definitions, config->editorConfig()->colourScheme());
        return;
    }
    // Without a configuration the built-in scheme stands in, so style names can still be resolved.
    setColourFromMetric(metricName, definitions, EditorConfig::builtInColourScheme());
}

void EnergyDataModel::setColours(const QColor &colour, const QColor &selectedColour)
{
    m_colour = colour;
    m_selectedColour = selectedColour;
}
