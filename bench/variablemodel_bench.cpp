// bench-libs: corveth-debugger-gui
//
// A Locals answer of 10^4 variables in the variable model, as the view
// shows it after a stop: VariableModel::setChildren with the reply
// ("ratio" of BM_SetChildren), and a full walk of the rows as a view and
// its delegate read them, index, parent and the display data of both
// columns ("ratio" of BM_Walk); each against a QStandardItemModel with the
// same two columns, filled with the same rows and walked the same way, the
// model a view would use without ours.
//
// Times are the thread's processor time.

#include "bench/guibenchsupport.h"
#include "debugger/gui/variables/variablemodel.h"
#include "protocol/replies/pointerlocation.h"
#include "protocol/replies/variablesresponse.h"

#include <benchmark/benchmark.h>

#include <QStandardItemModel>

#include <ctime>

namespace {

constexpr int ReplyVariables = 10000;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QString variableName(int i)
{
    return QStringLiteral("value_%1").arg(i);
}

QString variableText(int i)
{
    return QString::number(i * 37 % 100003);
}

VariablesResponse *makeLocals()
{
    auto *reply = new VariablesResponse;
    reply->setLanguage(1);
    for (int i = 0; i < ReplyVariables; ++i)
        reply->addVariable(variableName(i), nullptr, variableText(i), QStringLiteral("int"), QString(), 0, 0,
                           PointerNotPointer);
    return reply;
}

void fillStandardModel(QStandardItemModel &model)
{
    model.clear();
    model.setColumnCount(2);
    for (int i = 0; i < ReplyVariables; ++i)
        model.appendRow({new QStandardItem(variableName(i)), new QStandardItem(variableText(i))});
}

// What a view and its delegate read of every row.
qint64 walk(const QAbstractItemModel &model)
{
    qint64 characters = 0;
    const int rows = model.rowCount();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QModelIndex index = model.index(row, column);
            if (model.parent(index).isValid())
                return -1;
            characters += model.data(index).toString().size();
        }
    }
    return characters;
}

void BM_SetChildren(benchmark::State &state)
{
    VariableModel ours;
    QStandardItemModel baseline;
    double oursTime = 0;
    double baselineTime = 0;
    for (auto _ : state) {
        VariablesResponse *reply = makeLocals();
        double t0 = threadSeconds();
        ours.setChildren(reply, QModelIndex());
        const double oursNow = threadSeconds() - t0;
        oursTime += oursNow;
        state.SetIterationTime(oursNow);
        if (ours.rowCount() != ReplyVariables) {
            state.SkipWithError("the reply was not installed");
            break;
        }
        t0 = threadSeconds();
        fillStandardModel(baseline);
        baselineTime += threadSeconds() - t0;
        benchmark::DoNotOptimize(baseline.rowCount());
    }
    state.counters["ratio"] = baselineTime > 0 ? oursTime / baselineTime : 0;
    state.counters["variables"] = ReplyVariables;
}
BENCHMARK(BM_SetChildren)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

void BM_Walk(benchmark::State &state)
{
    VariableModel ours;
    ours.setChildren(makeLocals(), QModelIndex());
    QStandardItemModel baseline;
    fillStandardModel(baseline);
    double oursTime = 0;
    double baselineTime = 0;
    for (auto _ : state) {
        double t0 = threadSeconds();
        const qint64 oursCharacters = walk(ours);
        const double oursNow = threadSeconds() - t0;
        oursTime += oursNow;
        state.SetIterationTime(oursNow);
        t0 = threadSeconds();
        const qint64 baselineCharacters = walk(baseline);
        baselineTime += threadSeconds() - t0;
        if (oursCharacters != baselineCharacters || oursCharacters <= 0) {
            state.SkipWithError("the walks read different rows");
            break;
        }
    }
    state.counters["ratio"] = baselineTime > 0 ? oursTime / baselineTime : 0;
    state.counters["variables"] = ReplyVariables;
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runGuiBenchmarks(argc, argv);
}
