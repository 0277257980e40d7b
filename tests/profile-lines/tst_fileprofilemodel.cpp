// The per-line model over the merged trees of profiles made in code: a
// line counted once however deep its recursion, the program's entry frame
// and an OpenMP region's frame holding their lines and the frames that
// stand for a thread or the program never making lines, the line colour between the plain background and
// the highlight, the tooltip, the header and the regions mode; and the
// lines of a wide tree, whose glyphs are made on the thread pool, and the
// regions glyphs of a line that regions run through on two paths of two
// thread kinds, equal to their frames' glyphs added in walk order.

#include "common/texthelpers.h"
#include "libs/util/pathstring.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/gui/categories/regions/regionsmodelitem.h"
#include "profiler/gui/categories/regionscategorisationpolicy.h"
#include "profiler/gui/graphs/timeglyphdelegate.h"
#include "profiler/gui/orqviewmode.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/fileprofilemodel.h"
#include "testmain.h"
#include "tests/profile-gpu/gputreetesting.h"
#include "tests/profile-lines/linesprofile.h"
#include "tests/profile-lines/plainlineglyphs.h"
#include "tests/profile-regions/regionprofiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QXmlStreamReader>


#include <memory>
#include <optional>
#include <vector>

class FileProfileModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recursionOnOneLineCountsOnce();
    void theEntryFrameHoldsItsLine();
    void framesOfSpecialKinds_data();
    void framesOfSpecialKinds();
    void lineColourRunsFromBaseToHighlight();
    void toolTipAndHeader();
    void regionsModeIsAnnouncedOnChange();
    void gpuLinesCountCudaFramesAsLeaves();
    void sharedLinesEqualTheirFramesAddedInOrder_data();
    void sharedLinesEqualTheirFramesAddedInOrder();
    void regionLinesEqualTheirFramesAddedInOrder_data();
    void regionLinesEqualTheirFramesAddedInOrder();
    void linesChosenTogetherRecordTheFramesTheyNeed();

private:
    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
    std::unique_ptr<ProfilerData> m_profile;
    std::unique_ptr<ProfilerDataSelection> m_selection;
};

void FileProfileModelTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(TestProfiles::writeSources(m_dir.path()));
}

void FileProfileModelTest::init()
{
    QString error;
    m_profile = LinesProfile::gather(m_dir.path(), true, &error);
    QVERIFY2(m_profile, qPrintable(error));
    m_selection = std::make_unique<ProfilerDataSelection>(nullptr, nullptr, nullptr);
    m_selection->setProfilerData(m_profile.get());
    QVERIFY(m_selection->psvRootItem());
}

void FileProfileModelTest::cleanup()
{
    m_selection.reset();
    m_profile.reset();
}

namespace {

// The first node of the tree at that line of that file, depth first.
const MultiSamplePSVModelItem *findNode(const MultiSamplePSVModelItem *node, const QString &file, int line)
{
    if (node->position().line == line && node->position().file.filePath() == file)
        return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (const MultiSamplePSVModelItem *found = findNode(node->multiChild(i), file, line))
            return found;
    return nullptr;
}

} // namespace

void FileProfileModelTest::recursionOnOneLineCountsOnce()
{
    FileProfileModel *model = m_selection->fileProfileModel(file("compute.c"));
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 9);
    QCOMPARE(model->rowCount(model->index(7, 0)), 0);

    const MultiSamplePSVModelItem *outer = findNode(m_selection->psvRootItem(), file("compute.c"), 7);
    QVERIFY(outer);
    const CpuTimeGlyphData expected = outer->cpuTimeGlyphData(0, true);
    const CpuTimeGlyphData line7 = model->cpuTimeGlyphData(7);
    // Three frames of line 7 on one path: the outermost one alone, 3 of
    // the 4 samples, not three times that.
    QCOMPARE(TimeGlyphDelegate::share(line7), TimeGlyphDelegate::share(expected));
    QVERIFY(qAbs(TimeGlyphDelegate::share(line7) - 75.0f) < 0.01f);
    QCOMPARE(line7.selfSamples + line7.childSamples, expected.selfSamples + expected.childSamples);

    // The loop body: two thirds its own, one third in sqrt.
    const CpuTimeGlyphData line8 = model->cpuTimeGlyphData(8);
    QVERIFY(line8.selfSamples > 0);
    QCOMPARE(line8.selfSamples, 2 * line8.childSamples);

    // Lines without frames: no glyph in any role; the empty glyph for sums.
    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), FileProfileModel::LineColourRole}) {
        QVERIFY(!model->index(6, 0).data(role).isValid());
        QVERIFY(model->index(7, 0).data(role).isValid());
    }
    QVERIFY(model->cpuTimeGlyphData(6).isEmpty());
    QVERIFY(model->index(7, 0).data().canConvert<CpuTimeGlyphData>());
}

void FileProfileModelTest::theEntryFrameHoldsItsLine()
{
    // main.c only has the "main" frame, at the call of line 9: the line
    // holds every sample, all of them in the functions it calls.
    FileProfileModel *model = m_selection->fileProfileModel(file("main.c"));
    QVERIFY(model);
    QCOMPARE(model->maxLine(), 9);
    const CpuTimeGlyphData line9 = model->cpuTimeGlyphData(9);
    QVERIFY(qAbs(TimeGlyphDelegate::share(line9) - 100.0f) < 0.01f);
    QCOMPARE(line9.selfSamples, 0.0f);
    QVERIFY(line9.childSamples > 0);
    QVERIFY(!model->index(8, 0).data().isValid());
    QVERIFY(model->index(9, 0).data().isValid());
}

void FileProfileModelTest::framesOfSpecialKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("holdsItsLine");
    QTest::newRow("the program's entry") << "main" << true;
    QTest::newRow("an OpenMP region") << "omp" << true;
    QTest::newRow("a Python frame") << "python_node" << true;
    QTest::newRow("a thread") << "thread" << false;
    QTest::newRow("the program") << "program" << false;
    QTest::newRow("OpenMP threads outside regions") << "omp_thread" << false;
    QTest::newRow("MPI worker threads") << "mpi_thread" << false;
}

void FileProfileModelTest::framesOfSpecialKinds()
{
    QFETCH(QString, kind);
    QFETCH(bool, holdsItsLine);
    // A frame of that kind at line 3 calling a frame at line 4.
    QXmlStreamReader reader(QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"2\">"
                                           "<node function=\"outer\" file=\"/src/k.c\" line=\"3\" special=\"%1\" "
                                           "active_cores=\"2\"><node function=\"inner\" file=\"/src/k.c\" "
                                           "line=\"4\" active_cores=\"2\"/></node></sample>")
                                .arg(kind));
    reader.readNextStartElement();
    Sample sample;
    QString error;
    QVERIFY2(sample.readXml(reader, &error), qPrintable(error));
    MultiSamplePSVModelRootItem root(1, QList<Sample *>{&sample}, 0, 0, QSharedPointer<CategoryPhylum>(),
                                     FootprintCategoryPhylumPtr());
    root.categorise(nullptr, nullptr);
    const FileProfileModel model(nullptr, QStringLiteral("/src/k.c"), &root, nullptr, nullptr, nullptr,
                                 DataScope::AllThreads);
    QCOMPARE(!model.cpuTimeGlyphData(3).isEmpty(), holdsItsLine);
    // What it calls is collected all the same.
    QVERIFY(!model.cpuTimeGlyphData(4).isEmpty());
    QCOMPARE(model.maxLine(), 4);
}

void FileProfileModelTest::lineColourRunsFromBaseToHighlight()
{
    FileProfileModel *model = m_selection->fileProfileModel(file("compute.c"));
    QVERIFY(model);
    const QColor base = model->baseColour();
    const QColor high = model->highlightColour();
    QCOMPARE(base.spec(), QColor::Hsv);
    QCOMPARE(high.spec(), QColor::Hsv);
    const QColor colour = model->index(7, 0).data(FileProfileModel::LineColourRole).value<QColor>();
    const double f = double(TimeGlyphDelegate::share(model->cpuTimeGlyphData(7))) / 100.0;
    QCOMPARE(colour.hsvHue(), high.hsvHue());
    QCOMPARE(colour.hsvSaturation(), base.hsvSaturation() - int((base.hsvSaturation() - high.hsvSaturation()) * f));
    QCOMPARE(colour.value(), base.value() - int((base.value() - high.value()) * f));
    QCOMPARE(colour.alpha(), 255);
}

void FileProfileModelTest::toolTipAndHeader()
{
    FileProfileModel *model = m_selection->fileProfileModel(file("compute.c"));
    QVERIFY(model);
    QCOMPARE(model->index(7, 0).data(Qt::ToolTipRole).toString(),
             htmlNoWrapParagraph(model->cpuTimeGlyphData(7).tooltip(nullptr, TimeGlyphSiteLine)));
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Time Glyph"));
    QCOMPARE(model->headerData(0, Qt::Vertical, FileProfileModel::LineColourRole).toString(),
             QStringLiteral("Line Colour"));
    QVERIFY(!model->headerData(1, Qt::Horizontal, Qt::DisplayRole).isValid());
    QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

void FileProfileModelTest::regionsModeIsAnnouncedOnChange()
{
    FileProfileModel *model = m_selection->fileProfileModel(file("compute.c"));
    QVERIFY(model);
    QSignalSpy toggled(model, &FileProfileModel::regionFocusedTimeGlyphModeToggled);
    model->setRegionsFocusedTimeGlyphModeEnabled(true);
    model->setRegionsFocusedTimeGlyphModeEnabled(true);
    QCOMPARE(toggled.count(), 1);
    // The line shows its regions glyph now, not the CPU one.
    QVERIFY(model->index(7, 0).data().canConvert<RegionsTimeGlyphData>());
    QVERIFY(!model->index(7, 0).data().canConvert<CpuTimeGlyphData>());
    model->setRegionsFocusedTimeGlyphModeEnabled(false);
    QCOMPARE(toggled.count(), 2);
}

void FileProfileModelTest::gpuLinesCountCudaFramesAsLeaves()
{
    using namespace GpuTreeTesting;
    // In k.cu: kernelA at its own line, a leaf of kind "cuda"; kernelB
    // (line 5) of kind "cuda" with a child at line 6.
    const QString withChild = QStringLiteral(
        "<gpu-profile process-hits=\"2\" kernel-hits=\"2\" exec_dep=\"3\">"
        "<node function=\"/opt/app/bin/solver\" special=\"program\" process-hits=\"2\" kernel-hits=\"2\" exec_dep=\"3\">"
        "<node function=\"launch\" file=\"main.cu\" line=\"7\" process-hits=\"2\" kernel-hits=\"2\" exec_dep=\"3\">"
        "<node function=\"kernelA\" file=\"k.cu\" line=\"%1\" special=\"cuda\" process-hits=\"1\" kernel-hits=\"1\" "
        "exec_dep=\"2\"/>"
        "<node function=\"kernelB\" file=\"k.cu\" line=\"5\" special=\"cuda\" process-hits=\"1\" kernel-hits=\"1\" "
        "exec_dep=\"1\"><node function=\"inner\" file=\"k.cu\" line=\"6\" process-hits=\"1\" kernel-hits=\"1\" "
        "exec_dep=\"1\"/></node>"
        "</node></node></gpu-profile>")
                                  .arg(kernelLineOf(QStringLiteral("kernelA")));
    SampleWindows samples;
    samples.add()->setGpuTree(gpuTree(withChild));
    samples.add()->setGpuTree(gpuTree(withChild));
    MultiSampleGpuPSVModelRootItem gpuRoot(4, false, samples.list(), 0, 1, nullptr);
    FileProfileModel model(nullptr, QStringLiteral("k.cu"), m_selection->psvRootItem(), &gpuRoot, nullptr, nullptr,
                           DataScope::AllThreads);
    const int kernelA = kernelLineOf(QStringLiteral("kernelA"));
    QCOMPARE(model.rowCount(), kernelA + 1);
    QVERIFY(model.index(kernelA, 0).data().canConvert<GpuTimeGlyphData>());
    QVERIFY(!model.index(kernelA, 0).data().canConvert<CpuTimeGlyphData>());
    QVERIFY(!model.index(5, 0).data().isValid());
    QVERIFY(model.index(6, 0).data().isValid());
    QVERIFY(model.index(6, 0).data(FileProfileModel::LineColourRole).isValid());
    // A GPU-only line has nothing to show in the regions mode.
    model.setRegionsFocusedTimeGlyphModeEnabled(true);
    QVERIFY(!model.index(6, 0).data().isValid());
    QVERIFY(!model.index(6, 0).data(FileProfileModel::LineColourRole).isValid());
}

namespace {

// The other file of chain c: one of 61 of names as long as a.c's.
QString otherFile(int c)
{
    static const QString names = QStringLiteral("bcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    return names.at(c % names.size()) + QStringLiteral(".c");
}

// Window w of a wide profile: 300 chains of 20 frames alternating between
// a.c and the chain's other file (its lines past a.c's), most chains in two
// windows of three and every fifth chain in one window of four, the counts
// varying by chain, frame and window.
// The lines of a.c repeat within a chain of every third (a recursion
// counted once) and across chains of the same remainder by 7. A window
// samples far more cores than the profile's 1,000: its bins are rescaled.
// Under a caller, the chains hang below one frame of a.c's line 11, which
// is then counted there and not in the chains.
QString wideWindow(int w, bool underCaller)
{
    constexpr int Chains = 300;
    constexpr int Depth = 20;
    QString text;
    int sampled = 0;
    for (int c = 0; c < Chains; ++c) {
        const bool present = c % 5 == 0 ? w % 4 == c % 4 : (c + w) % 3 != 0;
        if (!present)
            continue;
        for (int level = 0; level < Depth; ++level) {
            const bool inA = level % 2 == 0;
            const int line = (c % 3 == 0 ? 10 + (level / 2) % 3 : 10 + level / 2 + (c % 7) * 10) + (inA ? 0 : 500);
            const int cores = (Depth - level) * 4 + (c + level + w) % 3;
            if (level == 0)
                sampled += cores;
            text += QStringLiteral("<node function=\"f%1_%2\" file=\"/src/app/%3\" line=\"%4\" active_cores=\"%5\">")
                        .arg(c)
                        .arg(level)
                        .arg(inA ? QStringLiteral("a.c") : otherFile(c))
                        .arg(line)
                        .arg(cores);
        }
        for (int level = 0; level < Depth; ++level)
            text += QStringLiteral("</node>");
    }
    if (underCaller) {
        text = QStringLiteral("<node function=\"start\" file=\"/src/app/a.c\" line=\"11\" active_cores=\"%1\">")
                   .arg(sampled)
            + text + QStringLiteral("</node>");
    }
    return QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"%1\">").arg(sampled) + text
        + QStringLiteral("</sample>");
}

// The plain sums: each line's frames of the file, counted once on a call
// path, their glyphs added in walk order.
void addPlainLines(const MultiSamplePSVModelItem *node, const QString &file, QSet<int> &onPath,
                   QHash<int, CpuTimeGlyphData> &lines)
{
    const int line = node->position().line;
    const bool counts = !onPath.contains(line) && node->specialKind() == OrqSpecialNone
        && node->position().file.filePath() == file;
    if (counts) {
        lines[line].add(node->cpuTimeGlyphData(0, true));
        onPath.insert(line);
    }
    for (int i = 0; i < node->childCount(); ++i)
        addPlainLines(node->multiChild(i), file, onPath, lines);
    if (counts)
        onPath.remove(line);
}

} // namespace

void FileProfileModelTest::sharedLinesEqualTheirFramesAddedInOrder_data()
{
    QTest::addColumn<bool>("underCaller");
    QTest::addColumn<bool>("interned");

    // The chains' heads are the subtrees shared out; under a caller, they
    // start from a line already counted above them. Read as a profile is
    // read, the frames of one file share one text, which the model's
    // answers are then kept by; read without, each frame has its own.
    QTest::newRow("chains at the top") << false << true;
    QTest::newRow("chains at the top, texts of their own") << false << false;
    QTest::newRow("chains below a frame of a line they repeat") << true << true;
}

void FileProfileModelTest::sharedLinesEqualTheirFramesAddedInOrder()
{
    QFETCH(bool, underCaller);
    QFETCH(bool, interned);
    std::optional<InternStringCache> texts;
    if (interned)
        texts.emplace();
    QCOMPARE(InternStringCache::hasCache(), interned);
    constexpr int Windows = 24;
    std::vector<std::unique_ptr<Sample>> samples;
    QList<Sample *> list;
    for (int w = 0; w < Windows; ++w) {
        QXmlStreamReader reader(wideWindow(w, underCaller));
        reader.readNextStartElement();
        auto sample = std::make_unique<Sample>();
        QString error;
        QVERIFY2(sample->readXml(reader, &error), qPrintable(error));
        list << sample.get();
        samples.push_back(std::move(sample));
    }
    MultiSamplePSVModelRootItem root(1000, list, 0, Windows - 1, QSharedPointer<CategoryPhylum>(),
                                     FootprintCategoryPhylumPtr());
    root.categorise(nullptr, nullptr);
    const QString file = QStringLiteral("/src/app/a.c");
    QSet<int> onPath;
    QHash<int, CpuTimeGlyphData> expected;
    addPlainLines(&root, file, onPath, expected);
    QCOMPARE(expected.size(), 70);

    // Shared over several threads however many cores the machine has.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(4);
    const FileProfileModel model(nullptr, file, &root, nullptr, nullptr, nullptr, DataScope::AllThreads);
    pool->setMaxThreadCount(threads);

    QCOMPARE(model.rowCount(), 10 + 9 + 6 * 10 + 1);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const CpuTimeGlyphData line = model.cpuTimeGlyphData(it.key());
        const CpuTimeGlyphData &plain = it.value();
        QCOMPARE(line.expectedSamples, plain.expectedSamples);
        QCOMPARE(line.childSamples, plain.childSamples);
        QCOMPARE(line.selfSamples, plain.selfSamples);
        QCOMPARE(line.threadKind, plain.threadKind);
        QVERIFY(line.totals == plain.totals);
        QCOMPARE(line.binCount(), Windows);
        for (int w = 0; w < Windows; ++w)
            QVERIFY2(line.bins.valueAt(w) == plain.bins.valueAt(w),
                     qPrintable(QStringLiteral("line %1, window %2").arg(it.key()).arg(w)));
    }

    // Lines chosen together read the frames the model walks for them the
    // first time, each with the frame above it on another line: put in walk
    // order from the threads' walks, they give what one walk on this thread
    // gives.
    pool->setMaxThreadCount(1);
    const FileProfileModel onePass(nullptr, file, &root, nullptr, nullptr, nullptr, DataScope::AllThreads);
    const int last = model.rowCount() - 1;
    onePass.cpuTime(1, last);
    pool->setMaxThreadCount(4);
    model.cpuTime(1, last);
    pool->setMaxThreadCount(threads);
    bool ownRuns = false;
    for (int first = 1; first < last; first += 3) {
        for (int end = first + 1; end <= last; end += 7) {
            const QString lines = QStringLiteral("lines %1-%2").arg(first).arg(end);
            const FileProfileModel::LinesTime shared = model.cpuTime(first, end);
            const FileProfileModel::LinesTime walked = onePass.cpuTime(first, end);
            QVERIFY2(shared.executing == walked.executing && shared.calling == walked.calling, qPrintable(lines));
            QVariant sharedGlyph;
            QVariant walkedGlyph;
            const bool own = model.runGlyph(first, end, sharedGlyph);
            QVERIFY2(own == onePass.runGlyph(first, end, walkedGlyph), qPrintable(lines));
            if (!own)
                continue;
            ownRuns = true;
            const CpuTimeGlyphData a = sharedGlyph.value<CpuTimeGlyphData>();
            const CpuTimeGlyphData b = walkedGlyph.value<CpuTimeGlyphData>();
            QVERIFY2(a.totals == b.totals && a.selfSamples == b.selfSamples && a.childSamples == b.childSamples,
                     qPrintable(lines));
        }
    }
    QVERIFY(ownRuns);
}

void FileProfileModelTest::regionLinesEqualTheirFramesAddedInOrder_data()
{
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<bool>("regions");

    QTest::newRow("all threads, regions") << int(OrqViewMode::ThreadView) << true;
    QTest::newRow("all threads, no region enabled") << int(OrqViewMode::ThreadView) << false;
    QTest::newRow("main threads, regions") << int(OrqViewMode::MainThreadOnlyView) << true;
}

void FileProfileModelTest::regionLinesEqualTheirFramesAddedInOrder()
{
    QFETCH(int, viewMode);
    QFETCH(bool, regions);
    RegionProfiles::Labels labels;
    labels.otherThread = true;
    labels.workerComputes = true;
    QString error;
    const std::unique_ptr<ProfilerData> data = RegionProfiles::gather(&error, labels);
    QVERIFY2(data, qPrintable(error));
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setViewMode(viewMode);
    selection.setProfilerData(data.get());
    if (regions)
        selection.regionsCategorisationPolicy()->regionsModel()->setEnabledRecursively(true, true);
    const QString file = QStringLiteral("/src/compute.c");
    FileProfileModel *model = selection.fileProfileModel(file);
    QVERIFY(model);
    const int scope = int(selection.dataScope());
    const QStringList faults = PlainLineGlyphs::faults(*model, selection.psvRootItem(), file, scope);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The line's sums are of frames of both kinds, the regions' of rescaled
    // windows.
    const PlainLineGlyphs::Lines plain = PlainLineGlyphs::of(selection.psvRootItem(), file, scope);
    QCOMPARE(plain.cpu.value(7).threadKind, 0u);
    QCOMPARE(plain.regions.value(7).rescaledBinCount() > 0, regions);
}

// A file whose frames lie below each other on every path (a program whose
// hot code is one file) gives its lines' figures without a record of its
// frames: only lines chosen together read them, walking the tree again the
// first time, so that the open keeps a small part of what that record
// takes, and the run's figures are every sample once.
void FileProfileModelTest::linesChosenTogetherRecordTheFramesTheyNeed()
{
    constexpr int Chains = 10000;
    constexpr int Depth = 10;
    QString text = QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"%1\">").arg(Chains);
    for (int c = 0; c < Chains; ++c) {
        for (int level = 0; level < Depth; ++level)
            text += QStringLiteral("<node function=\"f%1_%2\" file=\"/src/app/a.c\" line=\"%3\" active_cores=\"1\">")
                        .arg(c)
                        .arg(level)
                        .arg(10 + level);
        for (int level = 0; level < Depth; ++level)
            text += QStringLiteral("</node>");
    }
    text += QStringLiteral("</sample>");
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    Sample sample;
    QString error;
    QVERIFY2(sample.readXml(reader, &error), qPrintable(error));
    MultiSamplePSVModelRootItem root(Chains, QList<Sample *>{&sample}, 0, 0, QSharedPointer<CategoryPhylum>(),
                                     FootprintCategoryPhylumPtr());
    root.categorise(nullptr, nullptr);

    const FileProfileModel model(nullptr, QStringLiteral("/src/app/a.c"), &root, nullptr, nullptr, nullptr,
                                 DataScope::AllThreads);
    QCOMPARE(model.recordedFrameCount(), std::size_t(0));
    // One line alone reads its glyph.
    const FileProfileModel::LinesTime single = model.cpuTime(10, 10);
    QCOMPARE(model.recordedFrameCount(), std::size_t(0));
    QCOMPARE(single.executing + single.calling, root.totalTime(0));
    const FileProfileModel::LinesTime time = model.cpuTime(1, model.rowCount() - 1);
    QCOMPARE(model.recordedFrameCount(), std::size_t(Chains * Depth));
    const CpuTimeGlyphData leaves = model.cpuTimeGlyphData(10 + Depth - 1);
    QCOMPARE(time.executing, double(leaves.selfSamples));
    QCOMPARE(time.executing + time.calling, root.totalTime(0));
}

CORVETH_TEST_MAIN(FileProfileModelTest)

#include "tst_fileprofilemodel.moc"
