// bench-libs: corveth-launch
//
// The topology file of a job on 10^3, 10^4 and 10^5 hosts (IPv4 literals,
// so that nothing is looked up), measured against a bare version of the
// same work in the same iteration:
//   - BM_TopologyCreateAndRead: creating the file (the tree arranged, the
//     records written under a ".tmp" name and moved), then one lookup of a
//     random host with readEntry for every ten hosts (each opens the file
//     and searches it),
//     against sorting the same names, writing the same records (name,
//     process count, parent name) with a plain QDataStream to a file, and
//     10^4 std::lower_bound searches over the sorted names.
//
// Counter "ratio" is our time over the bare time; the reported time is ours.

#include "bench/benchsupport.h"
#include "common/proctableentry.h"
#include "launch/topologyfile.h"

#include <QDataStream>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;
using launch::internal::TopologyFile;

QString literalHost(int i)
{
    return QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255);
}

bool writeBareRecords(const QString &path, const std::vector<QString> &sortedNames, const QString &root,
                      size_t degree)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    out << quint32(sortedNames.size());
    for (size_t i = 0; i < sortedNames.size(); ++i)
        out << sortedNames[i] << qint32(1) << (i < degree ? root : sortedNames[i / degree]);
    file.close();
    return file.error() == QFileDevice::NoError;
}

void BM_TopologyCreateAndRead(benchmark::State &state)
{
    const int Hosts = int(state.range(0));
    const int Lookups = Hosts / 10;
    QTemporaryDir dir;
    const QString root = QStringLiteral("10.200.0.1");
    AttachList table;
    QStringList names;
    for (int i = 0; i < Hosts; ++i) {
        names << literalHost(i);
        table.append(ProcTableEntry(1000 + i, 1, QStringLiteral("a.out"), QStringLiteral("/a.out"), names.last(),
                                    QString(), i));
    }
    std::vector<int> probes;
    std::uint32_t s = 3;
    for (int i = 0; i < Lookups; ++i) {
        s = s * 1103515245u + 12345u;
        probes.push_back(int((s >> 8) % Hosts));
    }

    // Parents for the plain records: one name a record, as the file has;
    // they need not follow the file's tree.
    const size_t degree = size_t(std::ceil(std::sqrt(double(Hosts))));
    benchsupport::Ratio ratio;
    const QString oursPath = dir.filePath(QStringLiteral("topology"));
    const QString barePath = dir.filePath(QStringLiteral("records"));
    for (auto _ : state) {
        QFile::remove(oursPath);
        auto start = Clock::now();
        TopologyFile topology(oursPath);
        topology.setLiteralOnly(true);
        bool ok = topology.create(table, root, false).code == 0;
        int oursFound = 0;
        for (int probe : probes)
            oursFound += topology.readEntry({ names.at(probe) }, true).valid;
        const double seconds = secondsSince(start);
        ratio.ours += seconds;

        QFile::remove(barePath);
        start = Clock::now();
        std::vector<QString> sorted(names.begin(), names.end());
        std::sort(sorted.begin(), sorted.end());
        ok = writeBareRecords(barePath, sorted, root, degree) && ok;
        int bareFound = 0;
        for (int probe : probes) {
            const auto it = std::lower_bound(sorted.begin(), sorted.end(), names.at(probe));
            bareFound += it != sorted.end() && *it == names.at(probe);
        }
        ratio.baseline += secondsSince(start);
        if (!ok || oursFound != Lookups || bareFound != Lookups) {
            state.SkipWithError("a file could not be written or a host was not found");
            break;
        }
        state.SetIterationTime(seconds);
    }
    ratio.report(state);
}
BENCHMARK(BM_TopologyCreateAndRead)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
