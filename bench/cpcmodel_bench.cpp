// bench-libs: corveth-debugger-gui
//
// Reading every row of a comparison table as a view does: CPCItemModel::data
// for the value column ("ratio") and the process column ("ratio_processes")
// over a comparison of 10^3 to 10^6 processes, each with a value of its own,
// loaded in pages of 1,000 rows (1,000 pages at 10^6); against reading the
// same records straight from one QVector<CPCVariableData> (the value text;
// the process text made by the same processSetToString call).

#include "bench/guibenchsupport.h"
#include "debugger/gui/variables/cpcitemmodel.h"
#include "gui/processsettext.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int RowsPerPage = 1000;

QVector<CPCVariableData> distinctValues(int processes)
{
    QVector<CPCVariableData> rows;
    rows.reserve(processes);
    for (int rank = 0; rank < processes; ++rank)
        rows.append(CPCVariableData{QString::number(rank * 7 + 3), ProcessSet(rank), PointerNotPointer});
    return rows;
}

void loadPages(CPCItemModel &model, const QVector<CPCVariableData> &rows)
{
    const int pages = qMax(1, (rows.size() + RowsPerPage - 1) / RowsPerPage);
    model.setPageCount(pages, RowsPerPage);
    for (int page = 0; page < pages; ++page)
        model.setPage(page, rows.mid(page * RowsPerPage, RowsPerPage));
}

void BM_CPCItemModelData(benchmark::State &state)
{
    const int processes = int(state.range(0));
    const QVector<CPCVariableData> rows = distinctValues(processes);
    CPCItemModel model;
    loadPages(model, rows);
    if (model.rowCount() != processes || model.hasMissingPages()) {
        state.SkipWithError("the pages were not loaded");
        return;
    }
    benchsupport::Ratio values;
    benchsupport::Ratio processTexts;
    for (auto _ : state) {
        qint64 length = 0;
        auto start = benchsupport::Clock::now();
        for (int row = 0; row < processes; ++row)
            length += model.data(model.index(row, 1)).toString().size();
        values.ours += benchsupport::secondsSince(start);
        benchmark::DoNotOptimize(length);

        qint64 baseLength = 0;
        start = benchsupport::Clock::now();
        for (int row = 0; row < processes; ++row)
            baseLength += QVariant(rows.at(row).text).toString().size();
        values.baseline += benchsupport::secondsSince(start);
        benchmark::DoNotOptimize(baseLength);
        if (length != baseLength) {
            state.SkipWithError("the model and the records disagree");
            break;
        }

        start = benchsupport::Clock::now();
        for (int row = 0; row < processes; ++row)
            length += model.data(model.index(row, 2)).toString().size();
        processTexts.ours += benchsupport::secondsSince(start);
        start = benchsupport::Clock::now();
        for (int row = 0; row < processes; ++row)
            baseLength += processSetToString(rows.at(row).processes, 30, 0, true, nullptr, true).size();
        processTexts.baseline += benchsupport::secondsSince(start);
        benchmark::DoNotOptimize(length + baseLength);
    }
    values.report(state);
    state.counters["ratio_processes"] =
        processTexts.baseline > 0 ? processTexts.ours / processTexts.baseline : 0;
    state.counters["pages"] = model.pageCount();
    state.counters["ns_per_row"] = values.ours * 1e9 / (double(processes) * state.iterations());
}
BENCHMARK(BM_CPCItemModelData)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runGuiBenchmarks(argc, argv);
}
