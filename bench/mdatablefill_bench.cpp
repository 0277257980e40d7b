// bench-libs: corveth-debugger-gui
//
// Filling the array viewer's table from one answer: a view of 100 rows by
// 50 columns arriving as one block of 100 row runs (the first rank's rows,
// "100·i + j"), placed by MDArrayActor::fillTable (the odometer over the
// block, the valid region, the column width and the window's state);
// against a plain loop of MDATable::setText over the same value texts, row
// by row. Both start from an emptied table each round.

#include "bench/guibenchsupport.h"
#include "debugger/gui/arrays/mdarrayactor.h"
#include "libs/util-gui/mdatable.h"
#include "protocol/replies/arrayresponse.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

constexpr int FillRows = 100;
constexpr int FillColumns = 50;

ArrayResponse viewAnswer()
{
    ArrayResponse answer;
    answer.setWindow(IndexVector{0, 0}, IndexVector{FillRows, FillColumns});
    ArrayBlock block(0, IndexVector{0, 0}, IndexVector{FillRows - 1, FillColumns - 1});
    for (int row = 0; row < FillRows; ++row) {
        QStringList values;
        for (int column = 0; column < FillColumns; ++column)
            values << QString::number(100 * row + column);
        block.addRun(ArrayRun(IndexVector{quint64(row), 0}, IndexVector{quint64(row), FillColumns - 1},
                              ArrayValues(values.join(QLatin1Char(',')), false, false), false));
    }
    answer.addBlock(block);
    return answer;
}

void BM_TableFillFromOneAnswer(benchmark::State &state)
{
    MDArrayActor actor(nullptr, QString());
    MDATable *table = actor.table();
    table->setSparse(true);
    table->setNumRows(FillRows);
    table->setNumCols(FillColumns);
    ArrayResponse answer = viewAnswer();
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        table->clearData();
        auto start = benchsupport::Clock::now();
        actor.fillTable(&answer);
        ratio.ours += benchsupport::secondsSince(start);
        if (table->text(FillRows - 1, FillColumns - 1) != QString::number(100 * (FillRows - 1) + FillColumns - 1)) {
            state.SkipWithError("the fill missed the last cell");
            break;
        }

        table->clearData();
        start = benchsupport::Clock::now();
        for (const ArrayBlock &block : answer.blocks()) {
            for (const ArrayRun &run : block.runs()) {
                const qint64 row = qint64(run.start().at(0));
                qint64 column = 0;
                for (const QString &value : run.valueTexts())
                    table->setText(row, column++, value);
            }
        }
        ratio.baseline += benchsupport::secondsSince(start);
        benchmark::DoNotOptimize(table->text(0, 0));
    }
    ratio.report(state);
}

BENCHMARK(BM_TableFillFromOneAnswer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runGuiBenchmarks(argc, argv);
}
