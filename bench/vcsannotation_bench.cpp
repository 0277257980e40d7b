// bench-libs: corveth-gui
//
// Reading version-control annotations.
//
// BM_GitBlameParse: GitImplWorker's reader of porcelain blame output, over
// the saved output of the real "git blame -p" of a 10^5-line file whose
// lines come from 2,000 revisions (made here once with git fast-import: a
// first commit of the whole file, then 1,999 commits that each change every
// 2,000th line, so that neighbouring lines come from different revisions).
// Baseline: a bare QByteArray::split('\n') pass over the same bytes, in
// the same iteration. Counters: "ratio" (reader over split) and
// "share_of_blame" (reader over the wall time of the real git run, timed
// once). Skipped when git is not on PATH.
//
// BM_SvnPraiseParse: SubversionPraiseSaxHandler through Qt's SAX reader over
// a 10^5-entry praise document of 2,000 revisions, against a bare
// QXmlStreamReader token pass over the same bytes ("ratio").
//
// Times are the thread's processor time; the reported time is ours.

#include "bench/benchsupport.h"
#include "gui/vcs/gitimplworker.h"
#include "gui/vcs/subversionimplworker.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <ctime>
#include <memory>

namespace {

constexpr int LineCount = 100000;
constexpr int RevisionCount = 2000;

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double threadSecondsSince(double start)
{
    return threadSeconds() - start;
}

// The fast-import stream of the history described above.
QByteArray fastImportStream()
{
    QVector<char> marks(LineCount, 'a');
    QByteArray stream;
    for (int k = 0; k < RevisionCount; ++k) {
        for (int i = k; k > 0 && i < LineCount; i += RevisionCount)
            marks[i] = 'b';
        QByteArray content;
        content.reserve(LineCount * 8);
        for (int i = 0; i < LineCount; ++i) {
            content += marks[i];
            content += QByteArray::number(i);
            content += '\n';
        }
        const QByteArray message = "revision " + QByteArray::number(k) + '\n';
        stream += "commit refs/heads/main\nmark :" + QByteArray::number(k + 1) + "\ncommitter e <e@example.org> "
            + QByteArray::number(1500000000 + k * 60) + " +0100\ndata " + QByteArray::number(message.size()) + '\n'
            + message;
        if (k > 0)
            stream += "from :" + QByteArray::number(k) + '\n';
        stream += "M 100644 inline f.c\ndata " + QByteArray::number(content.size()) + '\n' + content + '\n';
    }
    return stream;
}

bool runGit(const QString &dir, const QStringList &args, const QByteArray &input = QByteArray(),
            QByteArray *output = nullptr)
{
    QProcess git;
    git.setWorkingDirectory(dir);
    git.start(QStringLiteral("git"), args);
    if (!git.waitForStarted())
        return false;
    git.write(input);
    git.closeWriteChannel();
    if (!git.waitForFinished(-1) || git.exitCode() != 0)
        return false;
    if (output)
        *output = git.readAllStandardOutput();
    return true;
}

// The saved blame output and the wall time of the git run that made it.
struct SavedBlame
{
    QByteArray output;
    double gitSeconds = 0;
    QString error;
};

const SavedBlame &savedBlame()
{
    static const SavedBlame saved = [] {
        SavedBlame result;
        QTemporaryDir dir;
        if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty()) {
            result.error = QStringLiteral("git is not on PATH");
            return result;
        }
        if (!runGit(dir.path(), {"init", "-q", "."}) || !runGit(dir.path(), {"fast-import", "--quiet"}, fastImportStream())
            || !runGit(dir.path(), {"checkout", "-q", "main"})) {
            result.error = QStringLiteral("the repository could not be made");
            return result;
        }
        QElapsedTimer timer;
        timer.start();
        if (!runGit(dir.path(), {"--no-pager", "blame", "-p", "--", "f.c"}, QByteArray(), &result.output))
            result.error = QStringLiteral("git blame failed");
        result.gitSeconds = double(timer.nsecsElapsed()) * 1e-9;
        return result;
    }();
    return saved;
}

void BM_GitBlameParse(benchmark::State &state)
{
    const SavedBlame &saved = savedBlame();
    if (!saved.error.isEmpty()) {
        state.SkipWithError(qPrintable(saved.error));
        return;
    }
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        double t0 = threadSeconds();
        QString error;
        const version_control::Info info = GitImplWorker::parseBlame(saved.output, error);
        const double oursNow = threadSecondsSince(t0);
        ours += oursNow;
        state.SetIterationTime(oursNow);
        if (!error.isEmpty() || info.lineRevisions.size() != LineCount || info.revisions.size() != RevisionCount) {
            state.SkipWithError("the blame output did not read as expected");
            return;
        }
        t0 = threadSeconds();
        const QList<QByteArray> lines = saved.output.split('\n');
        baseline += threadSecondsSince(t0);
        benchmark::DoNotOptimize(lines.size());
    }
    const double perIteration = ours / double(state.iterations());
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["share_of_blame"] = saved.gitSeconds > 0 ? perIteration / saved.gitSeconds : 0;
    state.counters["git_blame_s"] = saved.gitSeconds;
    state.counters["output_MB"] = double(saved.output.size()) / 1e6;
}
BENCHMARK(BM_GitBlameParse)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

QByteArray praiseDocument()
{
    QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<blame>\n<target path=\"f.c\">\n";
    for (int line = 1; line <= LineCount; ++line) {
        const int revision = 1 + (line * 7919) % RevisionCount;
        document += "<entry\n   line-number=\"" + QByteArray::number(line) + "\">\n<commit\n   revision=\""
            + QByteArray::number(revision) + "\">\n<author>\xc3\xa9l\xc3\xa9onore</author>\n<date>2016-"
            + QByteArray::number(1 + revision % 12).rightJustified(2, '0') + "-14T10:"
            + QByteArray::number(revision % 60).rightJustified(2, '0') + ":00.123456Z</date>\n</commit>\n</entry>\n";
    }
    document += "</target>\n</blame>\n";
    return document;
}

void BM_SvnPraiseParse(benchmark::State &state)
{
    const QByteArray document = praiseDocument();
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        double t0 = threadSeconds();
        QString error;
        const version_control::Info info = SubversionImplWorker::parsePraise(document, error);
        const double oursNow = threadSecondsSince(t0);
        ours += oursNow;
        state.SetIterationTime(oursNow);
        if (!error.isEmpty() || info.lineRevisions.size() != LineCount || info.revisions.size() != RevisionCount) {
            state.SkipWithError("the praise document did not read as expected");
            return;
        }
        t0 = threadSeconds();
        QXmlStreamReader reader(document);
        qint64 tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        baseline += threadSecondsSince(t0);
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["document_MB"] = double(document.size()) / 1e6;
}
BENCHMARK(BM_SvnPraiseParse)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
