// bench-libs: corveth-debugger-model
//
// Drawing the breakpoint marks of one code view: for each of 500 visible
// lines, the enabled breakpoints there that cover the focus.
// 2,000 breakpoints over 10 files (200 a file, lines 1 to 2,000), each
// scoped to one of 8 groups of a 10^5-process job (the whole job, blocks of
// it, every other rank); the current group is the whole job, group focus
// (a breakpoint covers it when its group shares a process with it).
// Ours: BreakpointModel::enabledAtForFocus for each line. Baseline: the
// breakpoints indexed beforehand in a QHash on (file, line), then for each
// line the same enabled, kind and focus checks on the hash's list.
//
// Counter "ratio" is our time over the baseline's; the reported time is ours.
// Counter "marks" is the number of marks found, the same on both sides.

#include "bench/benchsupport.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/model/vprocessgroup.h"

#include <QCoreApplication>
#include <QHash>
#include <QPair>

#include <random>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int processCount = 100000;
constexpr int fileCount = 10;
constexpr int breakpointCount = 2000;
constexpr int linesPerFile = 2000;
constexpr int firstVisible = 700;
constexpr int visibleLines = 500;

QString fileName(int index)
{
    return QStringLiteral("/home/user/src/solver/module%1.c").arg(index);
}

// The group-focus rule of the debugger's window.
bool sharesTheCurrentGroup(const Breakpoint *breakpoint)
{
    VProcessGroup *current = VProcessGroup::current();
    VProcessGroup *group = breakpoint->group();
    return current && group && group->processes().intersects(current->processes());
}

bool enabledHere(const Breakpoint *breakpoint, int kind)
{
    return breakpoint->isEnabled() && breakpoint->type() == kind && breakpoint->appliesToFocus();
}

struct Job
{
    Job()
    {
        auto *all = new VProcessGroup(QStringLiteral("All"), Qt::black);
        all->addProcesses(ProcessRankSet(0, processCount - 1));
        groups.append(all);
        const int block = processCount / 4;
        for (int i = 0; i < 4; ++i) {
            auto *group = new VProcessGroup(QStringLiteral("block%1").arg(i), Qt::blue);
            group->addProcesses(ProcessRankSet(i * block, (i + 1) * block - 1));
            groups.append(group);
        }
        ProcessRankSet even;
        for (int rank = 0; rank < processCount; rank += 2)
            even.add(rank);
        auto *evenGroup = new VProcessGroup(QStringLiteral("even"), Qt::red);
        evenGroup->addProcesses(even);
        groups.append(evenGroup);
        auto *first = new VProcessGroup(QStringLiteral("first"), Qt::green);
        first->addProcesses(ProcessRankSet(0, 0));
        groups.append(first);
        auto *last = new VProcessGroup(QStringLiteral("last"), Qt::green);
        last->addProcesses(ProcessRankSet(processCount - 1, processCount - 1));
        groups.append(last);
        VProcessGroup::setCurrent(all);
        Breakpoint::setFocusTest(&sharesTheCurrentGroup);

        std::mt19937 random(11);
        std::uniform_int_distribution<int> lines(1, linesPerFile);
        std::uniform_int_distribution<int> groupIndex(0, int(groups.size()) - 1);
        for (int i = 0; i < breakpointCount; ++i) {
            auto *breakpoint = new Breakpoint;
            breakpoint->setId(i + 1);
            breakpoint->setFileName(fileName(i % fileCount));
            breakpoint->setLine(lines(random));
            breakpoint->setGroup(groups.at(groupIndex(random)));
            if (i % 7 == 0)
                breakpoint->SimpleBreakpoint::setEnabled(false);
            model.insertBreakpoint(breakpoint, false);
        }
    }

    ~Job()
    {
        Breakpoint::setFocusTest(nullptr);
        model.clear(false, true, 3);
        VProcessGroup::deleteAll();
    }

    QList<VProcessGroup *> groups;
    BreakpointModel model;
};

void BM_EnabledAtForFocus(benchmark::State &state)
{
    Job job;
    const QString file = fileName(3);
    double ours = 0;
    double baseline = 0;
    qint64 oursMarks = 0;
    qint64 baselineMarks = 0;
    for (auto _ : state) {
        oursMarks = 0;
        auto start = Clock::now();
        for (int line = firstVisible; line < firstVisible + visibleLines; ++line)
            oursMarks += job.model.enabledAtForFocus(file, line, SimpleBreakpoint::BreakpointType).size();
        ours += secondsSince(start);

        state.PauseTiming();
        QHash<QPair<QString, int>, QList<Breakpoint *>> index;
        for (Breakpoint *breakpoint : job.model.breakpoints())
            index[qMakePair(breakpoint->fileName(), breakpoint->line())].append(breakpoint);

        baselineMarks = 0;
        start = Clock::now();
        for (int line = firstVisible; line < firstVisible + visibleLines; ++line) {
            QList<Breakpoint *> found;
            for (Breakpoint *breakpoint : index.value(qMakePair(file, line)))
                if (enabledHere(breakpoint, SimpleBreakpoint::BreakpointType))
                    found.append(breakpoint);
            baselineMarks += found.size();
        }
        baseline += secondsSince(start);
        benchmark::DoNotOptimize(baselineMarks);
        state.ResumeTiming();
    }
    if (oursMarks != baselineMarks)
        state.SkipWithError("the two sides found different marks");
    state.counters["marks"] = double(oursMarks);
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}

BENCHMARK(BM_EnabledAtForFocus)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
