// bench-libs: corveth-gui
//
// The project files tree over 20,000 files in one directory, as a view
// reads it: every index of ProjectFilesModel visited with its parent and
// its display text ("ratio"), against a QStandardItemModel holding the same
// tree (the categories, groups, the directory chain and both lists of the
// files), walked the same way.
//
// Times are the thread's processor time.

#include "bench/guibenchsupport.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/projectfilesmodel.h"
#include "gui/projectfiles/projectfilesnode.h"

#include <benchmark/benchmark.h>

#include <QStandardItemModel>

#include <ctime>

namespace {

constexpr int Files = 20000;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void fillIndex(ProjectFilesIndex &index)
{
    const QString directory = QStringLiteral("/work/src/big");
    index.setInternalDirs({directory});
    emit index.beginChangingTreeModel();
    for (int i = 0; i < Files; ++i) {
        const QString path = directory + QStringLiteral("/file%1.c").arg(i);
        index.addFileToTree(path, path);
    }
    emit index.endChangingTreeModel();
}

// The same tree, node by node, as standard items.
void copyTree(const QAbstractItemModel &from, const QModelIndex &parent, QStandardItem *to)
{
    for (int row = 0; row < from.rowCount(parent); ++row) {
        const QModelIndex child = from.index(row, 0, parent);
        auto *item = new QStandardItem(child.data().toString());
        to->appendRow(item);
        copyTree(from, child, item);
    }
}

// Every index with its parent and display text; the number of characters
// read, or -1 when a parent is wrong.
qint64 walk(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    qint64 characters = 0;
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        if (model.parent(child) != parent)
            return -1;
        characters += model.data(child).toString().size();
        const qint64 below = walk(model, child);
        if (below < 0)
            return -1;
        characters += below;
    }
    return characters;
}

void BM_ProjectFilesModelWalk(benchmark::State &state)
{
    ProjectFilesIndex index(nullptr, QStringList());
    fillIndex(index);
    ProjectFilesModel ours(&index, nullptr);
    QStandardItemModel baseline;
    copyTree(ours, QModelIndex(), baseline.invisibleRootItem());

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
            state.SkipWithError("the walks read different trees");
            break;
        }
    }
    state.counters["ratio"] = baselineTime > 0 ? oursTime / baselineTime : 0;
    state.counters["files"] = Files;
}
BENCHMARK(BM_ProjectFilesModelWalk)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runGuiBenchmarks(argc, argv);
}
