// bench-libs: corveth-gui
//
// The texts of metric values and byte counts as the views make them, each
// measured against the bare number text of the same values in the same
// iteration. The "ratio" counter is our time over the baseline's; the
// reported time is ours.
//
// BM_ValueFormat: 10^4, 10^5 and 10^6 values, spread over twelve orders of
//   magnitude and a few units (bytes, seconds, rates, free-form units): for
//   each, autoScaleUnit of its unit and formatSiBytes of its count. The
//   baseline makes the same two texts plainly: the unit's prefix chosen by
//   dividing by 1000 and joined to the unit, and QString::number(v, 'f', 2)
//   of the scaled count with a blank, the prefix and "B" appended.

#include "bench/benchsupport.h"
#include "gui/valueformat.h"
#include "profiler/data/metricvalue.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringBuilder>
#include <QStringList>

#include <vector>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int kValueCount = 1000000;

const std::vector<double> &formatValues()
{
    static const std::vector<double> values = [] {
        std::vector<double> out;
        out.reserve(kValueCount);
        quint64 state = 88172645463325252ull;
        for (int i = 0; i < kValueCount; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const double mantissa = 1.0 + double(state % 100000) / 1000.0;
            double value = mantissa;
            for (int e = int(state >> 60) % 12; e > 0; --e)
                value *= 10.0;
            out.push_back(value);
        }
        return out;
    }();
    return values;
}

const QStringList &formatUnits()
{
    static const QStringList units{QStringLiteral("B"), QStringLiteral("seconds"), QStringLiteral("bytes/seconds"),
                                   QStringLiteral("samples"), QStringLiteral("W"), QStringLiteral("%")};
    return units;
}

qint64 formatOurs(const std::vector<double> &values)
{
    const QStringList &units = formatUnits();
    qint64 characters = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        double scale = 1.0;
        const QString unit = autoScaleUnit(units.at(int(i % size_t(units.size()))), MetricValue(values[i]), false,
                                           &scale);
        const QString bytes = formatSiBytes(quint64(values[i]));
        characters += unit.size() + bytes.size();
    }
    return characters;
}

const char *const kPrefixes[] = {"", "k", "M", "G", "T", "P", "E", "Z", "Y"};

// The prefix step of a value by steps of 1000, and the value scaled to it.
int plainStep(double value, double *scaled)
{
    int step = 0;
    while (value >= 1000.0 && step < 8) {
        value /= 1000.0;
        ++step;
    }
    *scaled = value;
    return step;
}

qint64 formatBaseline(const std::vector<double> &values)
{
    const QStringList &units = formatUnits();
    qint64 characters = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        double scaled = 0;
        const int step = plainStep(values[i], &scaled);
        const QString unit = QLatin1String(kPrefixes[step]) % units.at(int(i % size_t(units.size())));
        const QString bytes = QString::number(scaled, 'f', 2) % QLatin1Char(' ') % QLatin1String(kPrefixes[step])
            % QLatin1Char('B');
        characters += unit.size() + bytes.size();
    }
    return characters;
}

void BM_ValueFormat(benchmark::State &state)
{
    const std::vector<double> all = formatValues();
    const std::vector<double> values(all.begin(), all.begin() + state.range(0));
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(formatBaseline(values));
        ratio.baseline += secondsSince(start);

        start = Clock::now();
        benchmark::DoNotOptimize(formatOurs(values));
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
    }
    ratio.report(state);
}

} // namespace

BENCHMARK(BM_ValueFormat)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
