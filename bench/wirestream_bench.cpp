// bench-libs: corveth-common
//
// Reading values from outside with the bounded readers, each measured
// against Qt's own reader of the same bytes in the same iteration: a
// directory-listing-like map (1000 entries, each a map of texts, numbers
// and flags) and a list of 10000 texts. The "ratio" counter is our time
// over Qt's; the reported time is ours.

#include "common/wirestream.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QByteArray listingBytes()
{
    QVariantList entries;
    for (int i = 0; i < 1000; ++i) {
        entries << QVariantMap{{QStringLiteral("name"), QStringLiteral("file%1.cpp").arg(i)},
                               {QStringLiteral("size"), qint64(i) * 1024},
                               {QStringLiteral("isDir"), i % 10 == 0},
                               {QStringLiteral("modified"), QStringLiteral("2024-01-01T00:00:00")}};
    }
    const QVariantMap listing{{QStringLiteral("path"), QStringLiteral("/home/user/src")},
                              {QStringLiteral("entries"), entries}};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << listing;
    return bytes;
}

QByteArray textsBytes()
{
    QStringList texts;
    for (int i = 0; i < 10000; ++i)
        texts << QStringLiteral("/usr/lib/x86_64-linux-gnu/lib%1.so").arg(i);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << QVariant(texts);
    return bytes;
}

template <typename Value>
void compare(benchmark::State &state, const QByteArray &bytes)
{
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            QDataStream in(bytes);
            Value value;
            Wire::read(in, value);
            benchmark::DoNotOptimize(value);
        }
        ours += secondsSince(t0);
        t0 = std::chrono::steady_clock::now();
        {
            QDataStream in(bytes);
            Value value;
            in >> value;
            benchmark::DoNotOptimize(value);
        }
        baseline += secondsSince(t0);
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}

void BM_ReadListing(benchmark::State &state)
{
    compare<QVariantMap>(state, listingBytes());
}
BENCHMARK(BM_ReadListing)->Unit(benchmark::kMicrosecond);

void BM_ReadTexts(benchmark::State &state)
{
    compare<QVariant>(state, textsBytes());
}
BENCHMARK(BM_ReadTexts)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
