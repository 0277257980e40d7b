// bench-libs: corveth-debugger-gui
//
// The attach dialog's list of all processes for a scan of 10^3, 10^4 and
// 10^5 processes on 1,000 hosts (10 for 10^3): building the list
// (refreshProcessesPage: forked children, job rows under their launcher,
// the filter) and then one keystroke in the filter field, which hides every
// row but the ranks. Against plain insertion of the same rows (eight texts
// each, top-level) into a QTreeWidget in the same run.
// Counter "ratio": our time over the bare time; it stays flat when our cost
// grows linearly in the entries like the insertion's. "keystroke_ms": the
// keystroke's own time.

#include "bench/guibenchsupport.h"
#include "config/kyrconfig.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/control/attachprocessesmodel.h"

#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QVariant>

#include <algorithm>
#include <memory>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

// 1,000 hosts; 10 for 10^3 processes, so that each host still runs a job.
int hostsFor(int entries)
{
    return entries >= 10000 ? 1000 : std::max(1, entries / 100);
}

// On each host: a launcher, ranks of the job it started (listed under it),
// and a few other processes, one of them a forked child.
AttachList scanOf(int entries)
{
    static const char *const others[] = {"bash", "sshd", "python3", "bash"};
    AttachList list;
    list.reserve(entries);
    const int hostCount = hostsFor(entries);
    const int perHost = entries / hostCount;
    for (int h = 0; h < hostCount; ++h) {
        const QString host = QStringLiteral("cn%1").arg(h, 4, 10, QLatin1Char('0'));
        const QString launcher = host + QStringLiteral(":1000");
        list.append(ProcTableEntry(1000, 1, QStringLiteral("orted"), QStringLiteral("/usr/bin/orted"), host, QString(),
                                   -6));
        for (int k = 1; k < perHost; ++k) {
            const int pid = 1000 + k;
            if (k % 2)
                list.append(ProcTableEntry(pid, 1000, QStringLiteral("solver"), QStringLiteral("/apps/solver"), host,
                                           launcher, h * perHost + k));
            else
                list.append(ProcTableEntry(pid, pid - 2, QString::fromLatin1(others[k % 4 ? 1 + (k / 2) % 3 : 0]),
                                           QStringLiteral("/bin/x"), host, QString(), -6));
        }
    }
    return list;
}

void insertPlainly(QTreeWidget *tree, const AttachList &list)
{
    QList<QTreeWidgetItem *> rows;
    rows.reserve(list.size());
    for (const ProcTableEntry &entry : list)
        rows.append(new QTreeWidgetItem(
            {entry.name(), entry.host(), QString::number(entry.pid()), QString::number(entry.parentPid()),
             QStringLiteral("No"), entry.executable(), QString::number(entry.index()), QString()}));
    tree->addTopLevelItems(rows);
}

void BM_RefreshProcessesPage(benchmark::State &state)
{
    benchsupport::keepFreedMemory();
    QTemporaryDir home;
    KyrConfig config(home.filePath(QStringLiteral("system.conf")), home.filePath(QStringLiteral("user.conf")));
    const AttachList list = scanOf(int(state.range(0)));
    int topLevel = 0;
    for (const ProcTableEntry &entry : list)
        topLevel += entry.address().isEmpty() ? 1 : 0;
    benchsupport::Ratio ratio;
    double refresh = 0;
    double keystroke = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<AttachDialog>(nullptr, "AttachDialog", false, Qt::WindowFlags());
        QMetaObject::invokeMethod(dialog.get(), "nodeComplete", Q_ARG(QVariant, QVariant::fromValue(list)));
        auto *filter = dialog->findChild<QLineEdit *>(QStringLiteral("mFilterEdit"));
        auto *ourTree = dialog->findChild<QTreeView *>(QStringLiteral("mTreeWidget"));
        auto *ourRows = qobject_cast<AttachProcessesModel *>(ourTree->model());
        QTreeWidget bareTree;
        bareTree.setColumnCount(6);
        state.ResumeTiming();

        auto start = Clock::now();
        dialog->refreshProcessesPage();
        const double built = secondsSince(start);
        filter->setText(QStringLiteral("v"));
        const double both = secondsSince(start);
        ratio.ours += both;
        refresh += built;
        keystroke += both - built;
        start = Clock::now();
        insertPlainly(&bareTree, list);
        ratio.baseline += secondsSince(start);

        state.PauseTiming();
        if (ourRows->topLevelCount() != topLevel || bareTree.topLevelItemCount() != list.size())
            state.SkipWithError("unexpected rows");
        dialog.reset();
        state.ResumeTiming();
    }
    ratio.report(state);
    // The two steps apart, each over the same baseline.
    state.counters["ratio_refresh"] = ratio.baseline > 0 ? refresh / ratio.baseline : 0;
    state.counters["ratio_keystroke"] = ratio.baseline > 0 ? keystroke / ratio.baseline : 0;
    state.counters["keystroke_ms"] = 1000 * keystroke / double(state.iterations());
}

} // namespace

BENCHMARK(BM_RefreshProcessesPage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return benchsupport::runGuiBenchmarks(argc, argv);
}
