#pragma once

// The value of an energy cell of the Functions view: a row's CPU energy, the
// whole tree's energy it is a share of, the unit it is shown in and the
// colours of its bar. A copyable value registered as "EnergyDataModel", so
// that it travels in item data.

#include <QColor>
#include <QCoreApplication>
#include <QMetaType>
#include <QString>
#include <QVariant>

class MetricDefinitions;

namespace Scrivel {
class ColorScheme;
}

class EnergyDataModel
{
    Q_DECLARE_TR_FUNCTIONS(EnergyDataModel)

public:
    enum Unit { Percent = 0, Joules = 1, WattHours = 2 };

    EnergyDataModel() = default;
    EnergyDataModel(const EnergyDataModel &other) = default;
    EnergyDataModel &operator=(const EnergyDataModel &other) = default;
    virtual ~EnergyDataModel();

    // A QVariant of the registered type holding a copy.
    virtual QVariant toVariant() const;
    // The value a cell holds; the default value (no value) when it holds
    // none.
    static EnergyDataModel fromVariant(const QVariant &value);

    // "%", "J", "Wh"; "??" for any other unit.
    static QString unitText(int unit);

    // The value in a unit: percent of the total (0 without a total above
    // 0), joules, watt-hours; 0 for any other unit.
    double valueIn(int unit) const;
    // Sets the value given in a unit (another unit leaves it).
    void setValue(double x, int unit);
    // Sets the total given in joules or watt-hours (other units leave it).
    void setTotal(double x, int unit);
    // "" without a value; "<0.1 J" below 0.1 in the unit; else the value
    // with one decimal, a blank and the unit ("1234.6 J").
    QString text(int unit) const;

    // The bar colours from the metric's colour text (a style name of the
    // code viewer's colour scheme, else a colour name); invalid when the
    // definitions do not know the metric. Both colours are set alike.
    void setColourFromMetric(const QString &metricName, const MetricDefinitions &definitions);
    void setColourFromMetric(const QString &metricName, const MetricDefinitions &definitions,
                             const Scrivel::ColorScheme &scheme);
    // 0: the bar colour; 1: the bar colour of a selected cell.
    QColor colour(int index) const { return index == 1 ? m_selectedColour : m_colour; }
    void setColours(const QColor &colour, const QColor &selectedColour);

    // A colour text as the profiler reads it: the foreground of the scheme's
    // style of that name when the scheme has one, else the text as a Qt
    // colour name.
    static QColor colourFromText(const QString &text, const Scrivel::ColorScheme &scheme);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    double value() const { return m_value; }
    double total() const { return m_total; }
    bool hasValue() const { return m_value != -1; }
    int unit() const { return m_unit; }
    void setUnit(int unit) { m_unit = unit; }

private:
    QString m_name;
    // Joules; -1 means no value.
    double m_value = -1;
    double m_total = 0;
    int m_unit = Percent;
    QColor m_colour;
    QColor m_selectedColour;
};

Q_DECLARE_METATYPE(EnergyDataModel)
