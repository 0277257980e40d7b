// bench-libs: corveth-debugger-gui
//
// The current-memory-usage window over a large snapshot: one "memory
// usage" reply of 10^2, 10^3, 3·10^3 and 10^4 processes with 100 allocating locations
// each (the same 200 location keys over all processes, sizes spread so
// that many totals tie), handed to memoryUsageResult, which keeps every
// process's table, ranks the locations over all processes, fills both
// chart models and builds the allocation table (one row per process and
// location), then closed (the window deleted). Measured against the bare core of the same work in the same
// iteration: a QHash sum of the items' sizes by location key and
// std::partial_sort of the sums for the top 5 locations. The replies are
// read before the clock starts. "ratio" is our time over the baseline's
// (thread processor time), opening and closing together; "open_ms" and
// "close_ms" are the two parts; "ns_per_item" is ours per process and
// location, flat when the window is linear in the processes.
//
// Showing the window: a window that has taken the snapshot, sized as a
// user would see it, shown and painted whole once (QWidget::grab), then
// deleted unmeasured. Measured against painting the same pie and legend
// plainly into an image of the window's size in the same iteration: one
// antialiased slice per process, and one marker and measured name per
// process set out in a row. "show_ms" is ours, "ratio" ours over the
// baseline's.

#include "bench/guibenchsupport.h"
#include "debugger/gui/memory/memoryusagedialog.h"
#include "protocol/replies/memoryusageresponse.h"
#include "protocol/replies/responsefactory.h"

#include <benchmark/benchmark.h>

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int usageLocations = 100;
constexpr int usageShown = 5;

double usageThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::unique_ptr<MemoryUsageResponse> usageSnapshot(int processes)
{
    QString text = QStringLiteral("<response name=\"memory usage\" nodes=\"0-%1\">").arg(processes - 1);
    text.reserve(processes * usageLocations * 200);
    for (int rank = 0; rank < processes; ++rank) {
        QString items;
        quint64 total = 0;
        for (int i = 0; i < usageLocations; ++i) {
            const int location = (rank + i * 2) % 200;
            const quint64 size = 1024 * quint64(1 + (location * 7 + rank) % 50);
            total += size;
            items += QStringLiteral("<item><key>k%1</key><prettyaddress>f%1 (f.c:%1)</prettyaddress><size>%2</size>"
                                    "<count>1</count><cumulativeSize>%2</cumulativeSize>"
                                    "<cumulativeCount>1</cumulativeCount><memkind></memkind></item>")
                         .arg(location)
                         .arg(size);
        }
        text += QStringLiteral("<memoryusage rank=\"%1\"><total><size>%2</size><count>%3</count></total>"
                               "<other><size>0</size><count>0</count></other>")
                    .arg(rank)
                    .arg(total)
                    .arg(usageLocations)
                + items + QStringLiteral("</memoryusage>");
    }
    text += QStringLiteral("</response>");
    Response *response = ResponseFactory::createResponse(text);
    auto *usage = dynamic_cast<MemoryUsageResponse *>(response);
    if (!usage)
        delete response;
    return std::unique_ptr<MemoryUsageResponse>(usage);
}

const MemoryUsageResponse *snapshotFor(int processes)
{
    static std::map<int, std::unique_ptr<MemoryUsageResponse>> made;
    std::unique_ptr<MemoryUsageResponse> &snapshot = made[processes];
    if (!snapshot)
        snapshot = usageSnapshot(processes);
    return snapshot.get();
}

void BM_MemoryUsageSnapshot(benchmark::State &state)
{
    const int processes = int(state.range(0));
    const MemoryUsageResponse *snapshot = snapshotFor(processes);
    if (!snapshot || snapshot->items().size() != processes) {
        state.SkipWithError("the snapshot did not read");
        return;
    }
    double ours = 0;
    double opening = 0;
    double closing = 0;
    double baseline = 0;
    for (auto _ : state) {
        auto dialog = std::make_unique<MemoryUsageDialog>();
        double t0 = usageThreadSeconds();
        dialog->memoryUsageResult(snapshot);
        const double openNow = usageThreadSeconds() - t0;
        const bool taken = dialog->receivedCount() == processes && dialog->stackedLegendCount() >= usageShown;
        const QString first = dialog->stackedLegendText(0);
        t0 = usageThreadSeconds();
        dialog.reset();
        const double closeNow = usageThreadSeconds() - t0;
        ours += openNow + closeNow;
        opening += openNow;
        closing += closeNow;
        state.SetIterationTime(openNow + closeNow);
        if (!taken) {
            state.SkipWithError("the window did not take the snapshot");
            break;
        }

        t0 = usageThreadSeconds();
        QHash<QString, quint64> sums;
        for (const MemoryUsageRow &row : snapshot->items())
            for (const MemoryUsageResponse::UsageItem &item : row.usageItems)
                sums[item.key] += item.size;
        std::vector<std::pair<quint64, QString>> ranked;
        ranked.reserve(size_t(sums.size()));
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            ranked.emplace_back(it.value(), it.key());
        std::partial_sort(ranked.begin(), ranked.begin() + usageShown, ranked.end(),
                          [](const auto &a, const auto &b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
        baseline += usageThreadSeconds() - t0;
        benchmark::DoNotOptimize(ranked.data());
        if (first != ranked.front().second) {
            state.SkipWithError("the window ranked another location first");
            break;
        }
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    const double perIteration = state.iterations() > 0 ? 1e3 / double(state.iterations()) : 0;
    state.counters["open_ms"] = opening * perIteration;
    state.counters["close_ms"] = closing * perIteration;
    state.counters["ns_per_item"] = state.iterations() > 0
        ? ours * 1e9 / double(state.iterations()) / double(processes) / double(usageLocations)
        : 0;
}
BENCHMARK(BM_MemoryUsageSnapshot)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

void BM_MemoryUsageShow(benchmark::State &state)
{
    const int processes = int(state.range(0));
    const MemoryUsageResponse *snapshot = snapshotFor(processes);
    if (!snapshot || snapshot->items().size() != processes) {
        state.SkipWithError("the snapshot did not read");
        return;
    }
    const QSize windowSize(1210, 650);
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        auto dialog = std::make_unique<MemoryUsageDialog>();
        dialog->memoryUsageResult(snapshot);
        dialog->resize(windowSize);
        double t0 = usageThreadSeconds();
        dialog->show();
        const QImage shot = dialog->grab().toImage();
        const double showNow = usageThreadSeconds() - t0;
        ours += showNow;
        state.SetIterationTime(showNow);
        dialog.reset();
        if (shot.size() != windowSize) {
            state.SkipWithError("the window did not paint");
            break;
        }

        t0 = usageThreadSeconds();
        QImage plain(windowSize, QImage::Format_ARGB32_Premultiplied);
        plain.fill(Qt::white);
        {
            QPainter painter(&plain);
            painter.setRenderHint(QPainter::Antialiasing);
            quint64 total = 0;
            for (const MemoryUsageRow &row : snapshot->items())
                total += row.totalSize;
            const QRectF pie(20, 200, 60, 60);
            qreal angle = 0;
            int i = 0;
            for (const MemoryUsageRow &row : snapshot->items()) {
                const qreal span = total > 0 ? 360.0 * double(row.totalSize) / double(total) : 0;
                painter.setBrush(QColor::fromHsv((i++ * 37) % 360, 255, 255));
                painter.drawPie(pie, int(angle * 16), int(span * 16));
                angle += span;
            }
            painter.setRenderHint(QPainter::Antialiasing, false);
            QFont font(QStringLiteral("Sans"));
            font.setPointSizeF(8);
            painter.setFont(font);
            const QFontMetricsF metrics(font);
            qreal x = 90;
            for (const MemoryUsageRow &row : snapshot->items()) {
                const QString name = QStringLiteral("Rank %1").arg(row.rank);
                painter.fillRect(QRectF(x, 150, 10, 10), Qt::red);
                x += 12;
                painter.drawText(QPointF(x, 160), name);
                x += metrics.horizontalAdvance(name) + 4;
            }
        }
        baseline += usageThreadSeconds() - t0;
        benchmark::DoNotOptimize(plain.constBits());
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["show_ms"] = state.iterations() > 0 ? ours * 1e3 / double(state.iterations()) : 0;
}
BENCHMARK(BM_MemoryUsageShow)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runGuiBenchmarks(argc, argv);
}
