#include "debugger/gui/memory/memkindutil.h"

#include <QLocale>

#include <cmath>
#include <iterator>

namespace {

struct MemkindAxisStep
{
    double multiplier;
    int subdivisions;
};

// Tried from the widest step down.
const MemkindAxisStep memkindAxisSteps[] = {{1.0, 4}, {0.5, 5}, {0.25, 5}, {0.2, 4}, {0.1, 4}};

// The decimals a label needs to show the step exactly (as far as six
// significant digits go).
int memkindAxisStepDecimals(double step)
{
    if (step == std::floor(step))
        return 0;
    const QString text = QString::number(step, 'g', 6);
    const int point = text.lastIndexOf(QLatin1Char('.'));
    return point < 0 ? 0 : text.size() - point - 1;
}

} // namespace

QMap<double, QString> MemkindUtil::axisAnnotations(double maximum, double &step, double &subStep)
{
    QMap<double, QString> labels;
    if (!(maximum >= 1.0) || !std::isfinite(maximum))
        return labels;

    const double span = maximum - 0.1;
    // Truncated towards zero: a span below 10 has the magnitude 1.
    const double magnitude = std::pow(10.0, std::trunc(std::log10(span)));
    // The narrowest candidate always fits (the span is at least 0.9); it is
    // the fallback should rounding say otherwise.
    MemkindAxisStep chosen = memkindAxisSteps[std::size(memkindAxisSteps) - 1];
    for (const MemkindAxisStep &candidate : memkindAxisSteps) {
        if (span / (magnitude * candidate.multiplier) + 2.0 >= 8.0) {
            chosen = candidate;
            break;
        }
    }
    step = magnitude * chosen.multiplier;
    subStep = step / chosen.subdivisions;

    const int decimals = memkindAxisStepDecimals(step);
    const QLocale locale;
    for (double value = 0.0; value < maximum + step; value += step)
        labels.insert(value, locale.toString(value, 'f', decimals));
    return labels;
}

QString MemkindUtil::processesLabel(bool memoryKindsShown)
{
    return memoryKindsShown ? tr("processes,") : tr("processes");
}
