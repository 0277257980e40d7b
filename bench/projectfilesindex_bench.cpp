// bench-libs: corveth-gui corveth-remote
//
// The project files index's two hot reads, each against the plain form a
// user would write instead, in the same run over the same texts:
//
// BM_FindFilesOrFunctions: findFilesOrFunctions("mai") over an index of
// 20,000 mapped files carrying 300,000 tags (15 a file), against a loop of
// QString::contains (case ignored) over a QVector of the same 20,000 file
// names and 300,000 tag texts, collecting the matching texts.
//
// BM_FindLocalPath: findLocalPath (both flags on, as the main GUI calls it)
// of 10^5 mapped debugger paths, against QHash::value of the same keys.
//
// Counter: "ratio" is our time over the baseline's; the reported time is
// ours. The index is built once, outside the timed part.

#include "bench/benchsupport.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "portal/portalservices.h"
#include "remote/frontendlocalportal.h"

#include <QCoreApplication>
#include <QHash>
#include <QVector>

#include <memory>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int benchFiles = 20000;
constexpr int benchTagsPerFile = 15;
constexpr int benchLookups = 100000;

QString benchDebugPath(int i)
{
    return QStringLiteral("/build/host/src/dir%1/%2%3.c")
        .arg(i % 97)
        .arg(i % 100 == 7 ? QStringLiteral("main") : QStringLiteral("file"))
        .arg(i);
}

QString benchLocalPath(int i)
{
    return QStringLiteral("/home/user/src/dir%1/%2").arg(i % 97).arg(benchDebugPath(i).section(QLatin1Char('/'), -1));
}

struct SearchFixture
{
    std::unique_ptr<ProjectFilesIndex> index = std::make_unique<ProjectFilesIndex>(nullptr, QStringList());
    QVector<QString> texts;

    SearchFixture()
    {
        QStringList debugPaths;
        QStringList localPaths;
        QMap<QString, QList<IndexEntry>> tags;
        for (int i = 0; i < benchFiles; ++i) {
            debugPaths << benchDebugPath(i);
            localPaths << benchLocalPath(i);
            texts << localPaths.last().section(QLatin1Char('/'), -1);
            QList<IndexEntry> entries;
            for (int t = 0; t < benchTagsPerFile; ++t) {
                const int n = i * benchTagsPerFile + t;
                const QString name = n % 50 == 3 ? QStringLiteral("main_loop_%1").arg(n)
                                                 : QStringLiteral("compute_%1").arg(n);
                entries << IndexEntry(name, QStringLiteral("int %1(int a, double b)").arg(name), t * 10 + 1,
                                      IndexEntry::Function);
                texts << entries.last().label;
            }
            tags.insert(localPaths.last(), entries);
        }
        index->addPathMappings(debugPaths, localPaths);
        index->addTags(tags);
    }
};

SearchFixture &searchFixture()
{
    static SearchFixture fixture;
    return fixture;
}

void BM_FindFilesOrFunctions(benchmark::State &state)
{
    SearchFixture &fixture = searchFixture();
    const QString text = QStringLiteral("mai");
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        const QList<IndexEntry> ours = fixture.index->findFilesOrFunctions(text);
        const double seconds = secondsSince(start);
        start = Clock::now();
        QStringList plain;
        for (const QString &candidate : qAsConst(fixture.texts))
            if (candidate.contains(text, Qt::CaseInsensitive))
                plain << candidate;
        ratio.baseline += secondsSince(start);
        ratio.ours += seconds;
        if (ours.size() != plain.size() || ours.isEmpty()) {
            state.SkipWithError("the two searches found different matches");
            return;
        }
        state.SetIterationTime(seconds);
        benchmark::DoNotOptimize(plain);
    }
    ratio.report(state);
}
BENCHMARK(BM_FindFilesOrFunctions)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FindLocalPath(benchmark::State &state)
{
    ProjectFilesIndex index(nullptr, QStringList());
    QStringList debugPaths;
    QStringList localPaths;
    QHash<QString, QString> plain;
    for (int i = 0; i < benchLookups; ++i) {
        debugPaths << benchDebugPath(i);
        localPaths << benchLocalPath(i);
        plain.insert(debugPaths.last(), localPaths.last());
    }
    index.addPathMappings(debugPaths, localPaths);
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        int ourHits = 0;
        auto start = Clock::now();
        for (const QString &path : qAsConst(debugPaths))
            ourHits += index.findLocalPath(path, true, true).isEmpty() ? 0 : 1;
        const double seconds = secondsSince(start);
        int plainHits = 0;
        start = Clock::now();
        for (const QString &path : qAsConst(debugPaths))
            plainHits += plain.value(path).isEmpty() ? 0 : 1;
        ratio.baseline += secondsSince(start);
        ratio.ours += seconds;
        if (ourHits != plainHits || ourHits != benchLookups) {
            state.SkipWithError("the lookups found different files");
            return;
        }
        state.SetIterationTime(seconds);
    }
    ratio.report(state);
}
BENCHMARK(BM_FindLocalPath)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerPortalServices();
    FrontendLocalPortal::install();
    return benchsupport::runBenchmarks(argc, argv);
}
