// bench-libs: kyr-util-gui Qt5::Widgets
//
// The file dialogs' model on a local directory of 20,000 files: a new
// RemoteFileSystemModel is given the directory as its root and the event
// loop runs until the directory is loaded, every row is in and the delayed
// sort has run. Measured in the same run against
//   - a bare pass over the same directory: QDirIterator and each entry's
//     QFileInfo (size, kind, time), no model;
//   - QFileSystemModel loading and sorting the same directory.
//
// Counters: "ratio_bare" is our time over the bare pass, "ratio_qfsmodel"
// our time over QFileSystemModel's; the reported time is ours. Models are
// destroyed outside the timed part.

#include "bench/guibenchsupport.h"
#include "libs/util-gui/remotefilesystemmodel.h"
#include "libs/util-gui/remotefilesystemmodel_p.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>

#include <memory>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int benchFileCount = 20000;

const QTemporaryDir &benchDirectory()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        for (int i = 0; i < benchFileCount; ++i) {
            QFile file(dir.filePath(QStringLiteral("file%1.txt").arg(i)));
            if (!file.open(QIODevice::WriteOnly))
                return false;
        }
        return true;
    }();
    Q_UNUSED(made);
    return dir;
}

// Runs the event loop until `done` holds (at most a minute).
template <typename Done>
bool spinUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Gives a new model of type Model the directory as its root and runs the
// event loop until it has loaded it and `sorted` holds; the seconds taken.
template <typename Model, typename Sorted>
double modelLoad(const QString &path, bool &ok, Sorted sorted)
{
    const auto start = Clock::now();
    auto model = std::make_unique<Model>();
    bool loaded = false;
    QObject::connect(model.get(), &Model::directoryLoaded, [&](const QString &p) { loaded = loaded || p == path; });
    model->setRootPath(path);
    ok = spinUntil([&] { return loaded && model->rowCount(model->index(path)) == benchFileCount && sorted(*model); });
    const double seconds = secondsSince(start);
    model.reset();
    return seconds;
}

double ourLoad(const QString &path, bool &ok)
{
    return modelLoad<RemoteFileSystemModel>(path, ok, [](const RemoteFileSystemModel &model) {
        const RemoteFileSystemModelPrivate *d = model.privateState();
        return !d->resortPending && !d->sortTimer.isActive();
    });
}

double qtModelLoad(const QString &path, bool &ok)
{
    // Its delayed sort runs on the next turn of the event loop.
    bool turned = false;
    return modelLoad<QFileSystemModel>(path, ok, [&turned](const QFileSystemModel &) {
        const bool done = turned;
        turned = true;
        return done;
    });
}

double bareLoad(const QString &path, qint64 &checksum)
{
    const auto start = Clock::now();
    QDirIterator it(path, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        checksum += info.size() + (info.isDir() ? 1 : 0) + info.lastModified().toMSecsSinceEpoch() % 2;
    }
    return secondsSince(start);
}

void BM_ModelLoadAndSort(benchmark::State &state)
{
    const QString path = benchDirectory().path();
    double ours = 0;
    double bare = 0;
    double qtModel = 0;
    qint64 checksum = 0;
    for (auto _ : state) {
        bool ok = false;
        const double seconds = ourLoad(path, ok);
        if (!ok) {
            state.SkipWithError("the model did not load the directory");
            return;
        }
        ours += seconds;
        bare += bareLoad(path, checksum);
        qtModel += qtModelLoad(path, ok);
        if (!ok) {
            state.SkipWithError("QFileSystemModel did not load the directory");
            return;
        }
        state.SetIterationTime(seconds);
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["ratio_bare"] = bare > 0 ? ours / bare : 0;
    state.counters["ratio_qfsmodel"] = qtModel > 0 ? ours / qtModel : 0;
}
BENCHMARK(BM_ModelLoadAndSort)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The models' icon providers need an application with a GUI.
    return benchsupport::runGuiBenchmarks(argc, argv);
}
