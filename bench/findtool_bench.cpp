// bench-libs: corveth-gui corveth-remote
//
// Find in Files on this host: the find tool, reached through its proxy and
// the in-process portal as the dialog reaches it, searches 2,000 files of
// 1,000 lines each for a text that one line in a hundred holds; the event
// loop runs until the tool reports the end. Measured in the same run
// against a plain scan of the same files: QFile, QTextStream::readLine and
// QString::contains, counting the matching lines.
//
// Counter: "ratio" is our time over the plain scan's; the reported time is
// ours. The tree is written once, outside the timed part.

#include "bench/benchsupport.h"
#include "gui/sourceviews/findtool.h"
#include "portal/portalservices.h"
#include "remote/frontendlocalportal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int benchFileCount = 2000;
constexpr int benchLineCount = 1000;

const QString &needle()
{
    static const QString text = QStringLiteral("needle_value");
    return text;
}

// The files of the tree, written on first use.
const QStringList &benchFiles()
{
    static QTemporaryDir dir;
    static const QStringList files = [] {
        QStringList paths;
        QByteArray text;
        for (int line = 0; line < benchLineCount; ++line) {
            if (line % 100 == 42)
                text += "    total += needle_value * factor[" + QByteArray::number(line) + "];\n";
            else
                text += "    int value_" + QByteArray::number(line) + " = compute(index, " +
                        QByteArray::number(line * 7) + ");\n";
        }
        for (int i = 0; i < benchFileCount; ++i) {
            const QString path = dir.filePath(QStringLiteral("source%1.c").arg(i));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
                return QStringList();
            paths << path;
        }
        return paths;
    }();
    return files;
}

// One search through the find tool; the seconds taken, the hits in `hits`.
double findToolSearch(const QStringList &files, int &hits, bool &ok)
{
    const auto start = Clock::now();
    FindTool tool(Portal::activePortal());
    bool finished = false;
    QObject::connect(&tool, &FindTool::hit, [&hits](const QString &, int, const QString &) { ++hits; });
    QObject::connect(&tool, &FindTool::finished, [&finished](int, int, int) { finished = true; });
    ok = tool.init(files, needle(), false, true) && tool.start();
    QElapsedTimer limit;
    limit.start();
    while (ok && !finished) {
        if (limit.elapsed() > 600000) {
            ok = false;
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return secondsSince(start);
}

// The plain scan of the same files.
double plainScan(const QStringList &files, int &hits)
{
    const auto start = Clock::now();
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream stream(&file);
        while (!stream.atEnd()) {
            if (stream.readLine().contains(needle(), Qt::CaseSensitive))
                ++hits;
        }
    }
    return secondsSince(start);
}

void BM_FindInFiles(benchmark::State &state)
{
    const QStringList &files = benchFiles();
    if (files.size() != benchFileCount) {
        state.SkipWithError("the tree could not be written");
        return;
    }
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        int ourHits = 0;
        int plainHits = 0;
        bool ok = false;
        const double seconds = findToolSearch(files, ourHits, ok);
        if (!ok) {
            state.SkipWithError("the find tool did not finish");
            return;
        }
        ratio.ours += seconds;
        ratio.baseline += plainScan(files, plainHits);
        if (ourHits != plainHits || ourHits != benchFileCount * (benchLineCount / 100)) {
            state.SkipWithError("the two searches found different lines");
            return;
        }
        state.SetIterationTime(seconds);
    }
    ratio.report(state);
}
BENCHMARK(BM_FindInFiles)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerPortalServices();
    FrontendLocalPortal::install();
    return benchsupport::runBenchmarks(argc, argv);
}
