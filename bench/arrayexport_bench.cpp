// bench-libs: corveth-debugger-gui
//
// The array viewer's exports of a whole slice, each against what a user
// would write by hand for the same values, in the same iteration. The
// "ratio" counter is our time over the baseline's; the reported time is
// ours.
//
// BM_ExportCSVTable/0, /1: a 2000 x 2000 slice answered by 16 ranks in
//   row-band blocks of 125 rows (/0 one run a row, /1 one run a block, which
//   the export cuts into rows), through MDAExportCSVAction (pieces, then
//   joined); against one QTextStream loop writing the same 4 10^6 values.
// BM_ExportHDF5/side: side x side doubles (1.6 10^5, 6.4 10^5, 4 10^6) in 16 row bands of
//   runs of 1,000 elements (Base64, as the backend sends them), through
//   MDAExportHDF5Action; against one H5Dwrite of the whole decoded buffer.
// BM_DecodeSwapped: Base64 text of 4 10^6 big-endian doubles decoded and
//   turned to this machine's order (decodeRunBytes); against
//   QByteArray::fromBase64 and a qFromBigEndian loop over the same text.

#include "bench/benchsupport.h"
#include "debugger/gui/arrays/mdaexportcsvaction.h"
#include "debugger/gui/arrays/mdaexporthdf5action.h"
#include "gui/actor.h"
#include "protocol/replies/arrayresponse.h"

#include <benchmark/benchmark.h>

#include <QExplicitlySharedDataPointer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <vector>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

// Must be a multiple of kRanks: the bands cover kRanks * kBandRows rows, so with a remainder the
// answers would lack the last rows that the baseline writes. Here 16 * 125 = 2000.
constexpr int kSide = 2000;
constexpr int kRanks = 16;
constexpr int kBandRows = kSide / kRanks;
// Counted in elements, not bytes; a run may start and end in the middle of a row.
constexpr int kHdfRun = 1000;

// The index of an answer in the list is also the rank it comes from.
typedef QList<QExplicitlySharedDataPointer<ArrayResponse>> ExportAnswers;

QExplicitlySharedDataPointer<ArrayResponse> exportAnswerOf(int rank, const ArrayBlock &block)
{
    QExplicitlySharedDataPointer<ArrayResponse> response(new ArrayResponse);
    response->addBlock(block);
    response->setProcesses(ProcessSet(rank));
    return response;
}

// The values of one row, numbered row by row across the slice: row 1 gives 2000,2001,...,3999. The
// text has no comma or newline at its end.
QString csvRowText(int row)
{
    QString text;
    // The largest value, 3999999, has 7 digits; with its comma that makes 8 characters, so the
    // text never outgrows the reservation.
    text.reserve(kSide * 8);
    for (int j = 0; j < kSide; ++j) {
        if (j > 0)
            text += QLatin1Char(',');
        text += QString::number(row * kSide + j);
    }
    return text;
}

// Both sets are built on the first call, whichever is asked for, and live until the program ends,
// so the returned reference stays valid and later calls cost nothing.
const ExportAnswers &csvAnswers(bool runPerBlock)
{
    static const auto make = [](bool perBlock) {
        ExportAnswers answers;
        for (int rank = 0; rank < kRanks; ++rank) {
            // Both ends are inclusive: rank 1 holds rows 125 to 249.
            const quint64 first = quint64(rank * kBandRows), last = first + kBandRows - 1;
            ArrayBlock block(rank, { first, 0 }, { last, kSide - 1 });
            if (perBlock) {
                QStringList rows;
                for (quint64 row = first; row <= last; ++row)
                    rows.append(csvRowText(int(row)));
                // The rows are joined with the same comma that parts the values, so the text does
                // not show where a row ends. The reader has to count: 250,000 values, cut after
                // each 2000.
                block.addRun(ArrayRun({ first, 0 }, { last, kSide - 1 }, ArrayValues(rows.join(','), false, false),
                                      false));
            } else {
                for (quint64 row = first; row <= last; ++row)
                    block.addRun(ArrayRun({ row, 0 }, { row, kSide - 1 },
                                          ArrayValues(csvRowText(int(row)), false, false), false));
            }
            answers.append(exportAnswerOf(rank, block));
        }
        return answers;
    };
    static const ExportAnswers perRow = make(false);
    static const ExportAnswers perBlock = make(true);
    return runPerBlock ? perBlock : perRow;
}

// Writes the values that csvRowText produces, with a newline after each row including the last,
// since the caller compares the file sizes.
qint64 csvBaseline(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&file);
    for (int i = 0; i < kSide; ++i) {
        for (int j = 0; j < kSide; ++j) {
            if (j > 0)
                out << ',';
            out << i * kSide + j;
        }
        out << '\n';
    }
    // Pushes the text still buffered in the stream out to the file, so that the size is complete
    // and the writing falls within the measured time.
    out.flush();
    return file.size();
}

// Feeds one export from start to end. The expected ranks are announced before the first answer.
// The list keeps its own reference to each answer, so the same answers serve all iterations.
template <typename Export>
void runExport(Export *action, const ExportAnswers &answers)
{
    ProcessSet ranks;
    ranks.addRange(0, answers.size());
    action->addExpectedProcesses(ranks);
    for (const auto &answer : answers)
        action->addResponse(nullptr, answer.data());
}

void BM_ExportCSVTable(benchmark::State &state)
{
    const ExportAnswers &answers = csvAnswers(state.range(0) == 1);
    QTemporaryDir dir;
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(csvBaseline(dir.filePath(QStringLiteral("baseline.csv"))));
        ratio.baseline += secondsSince(start);

        start = Clock::now();
        {
            Actor actor;
            auto *action = new MDAExportCSVAction(&actor);
            action->open(dir.filePath(QStringLiteral("ours.csv")));
            runExport(action, answers);
            // Deleted while the actor still exists and before the clock is read, so whatever the
            // destructor does counts as export time.
            delete action;
        }
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        // Only our share is handed over as the iteration's time; the baseline run shows up in the
        // ratio alone.
        state.SetIterationTime(elapsed);
    }
    // Checked once, outside the timing, on the files of the last iteration. It compares byte
    // counts, not contents.
    if (QFileInfo(dir.filePath(QStringLiteral("ours.csv"))).size()
        != QFileInfo(dir.filePath(QStringLiteral("baseline.csv"))).size())
        state.SkipWithError("the two files differ");
    ratio.report(state);
}

// Row-major: element (r, c) is (r * side + c) * 0.5. Halves are exact in a double, so values can
// be compared with ==.
std::vector<double> hdfValues(quint64 side)
{
    std::vector<double> values(size_t(side) * side);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double(i) * 0.5;
    return values;
}

// The answers for a side x side slice (each band a whole number of runs).
ExportAnswers hdfAnswers(quint64 side)
{
    const std::vector<double> values = hdfValues(side);
    // Needs side to be a multiple of 16 and bandRows * side a multiple of kHdfRun, or the last run
    // would read beyond its band. For side 400: 25 rows * 400 = 10,000 elements, 10 runs.
    const quint64 bandRows = side / kRanks;
    ExportAnswers made;
    for (int rank = 0; rank < kRanks; ++rank) {
        const quint64 first = quint64(rank) * bandRows, last = first + bandRows - 1;
        ArrayBlock block(rank, { first, 0 }, { last, side - 1 });
        // The offset counts elements from the start of the whole slice, not of the band.
        for (quint64 offset = first * side; offset < (last + 1) * side; offset += kHdfRun) {
            const QByteArray bytes(reinterpret_cast<const char *>(values.data() + offset), kHdfRun * 8);
            const quint64 endOffset = offset + kHdfRun - 1;
            // Turns linear offsets into inclusive { row, column } corners. With side 400 the first
            // run goes from { 0, 0 } to offset 999, which is { 2, 199 }.
            block.addRun(ArrayRun({ offset / side, offset % side }, { endOffset / side, endOffset % side },
                                  ArrayValues(QString::fromLatin1(bytes.toBase64()), false, false), false));
        }
        made.append(exportAnswerOf(rank, block));
    }
    return made;
}

double hdfBaseline(const QString &path, const std::vector<double> &values, quint64 side)
{
    const hid_t file = H5Fcreate(QFile::encodeName(path).constData(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    const hsize_t sizes[2] = { side, side };
    const hid_t space = H5Screate_simple(2, sizes, nullptr);
    const hid_t dataset = H5Dcreate2(file, "a", H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    // The dataset and its space are closed before the file, because HDF5 puts off the real closing
    // of a file while objects in it are open.
    H5Sclose(space);
    H5Dclose(dataset);
    H5Fclose(file);
    return values.back();
}

void BM_ExportHDF5(benchmark::State &state)
{
    const quint64 side = quint64(state.range(0));
    const ExportAnswers answers = hdfAnswers(side);
    const std::vector<double> values = hdfValues(side);
    QTemporaryDir dir;
    // The upper bounds of the slice are inclusive, hence side - 1.
    const qint64 last = qint64(side) - 1;
    const ArrayExpression definition(QStringLiteral("a[$i][$j]"), { "i", "j" }, 0, { 0, 0 }, { last, last }, {},
                                     false, {}, {}, QString(), QString());
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(hdfBaseline(dir.filePath(QStringLiteral("baseline.h5")), values, side));
        ratio.baseline += secondsSince(start);

        start = Clock::now();
        {
            Actor actor;
            auto *action = new MDAExportHDF5Action(&actor, definition);
            action->open(dir.filePath(QStringLiteral("ours.h5")));
            // The Base64 runs do not say what their bytes mean, so the element type is given
            // before the first answer arrives.
            action->setType(QStringLiteral("double"));
            runExport(action, answers);
            if (action->hasFailed())
                state.SkipWithError("the export failed");
            delete action;
        }
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
    }
    ratio.report(state);
}

void BM_DecodeSwapped(benchmark::State &state)
{
    const std::vector<double> values = hdfValues(kSide);
    // May stay uninitialized because the loop below fills all 32,000,000 bytes, 8 for each value.
    QByteArray bigEndian(int(values.size() * 8), Qt::Uninitialized);
    for (size_t i = 0; i < values.size(); ++i)
        qToBigEndian(values[i], bigEndian.data() + i * 8);
    const QString text = QString::fromLatin1(bigEndian.toBase64());
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        {
            // The conversion from QString is part of the baseline, since decodeRunBytes is given
            // the same QString.
            const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
            std::vector<double> decoded(size_t(bytes.size()) / 8);
            for (size_t i = 0; i < decoded.size(); ++i)
                decoded[i] = qFromBigEndian<double>(bytes.constData() + i * 8);
            benchmark::DoNotOptimize(decoded.data());
        }
        ratio.baseline += secondsSince(start);

        start = Clock::now();
        const QByteArray ours = MDAExportHDF5Action::decodeRunBytes(text, 8, true);
        benchmark::DoNotOptimize(ours.constData());
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
        // Looks at element 1 (0.5) because element 0 is 0.0, whose bytes are the same in either
        // order and would hide a missing swap. The check runs after the time is taken.
        if (qFromUnaligned<double>(ours.constData() + 8) != values[1])
            state.SkipWithError("wrong bytes");
    }
    ratio.report(state);
}

} // namespace

// UseManualTime makes the library report what SetIterationTime was given, so each benchmark
// registered with it must call that in every iteration.
BENCHMARK(BM_ExportCSVTable)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// A new side must meet the divisibility rules of hdfAnswers.
BENCHMARK(BM_ExportHDF5)->Arg(400)->Arg(800)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeSwapped)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
