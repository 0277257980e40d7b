// The installation's example profiles as a user meets them: explored as the
// window explores a profile (the whole run selected, its metric graphs
// built), each exports to JSON with every value and no warning, and saved
// unchanged it writes the document it was read from, whatever order the
// program's hashes iterate in; the staged ones name sources that are where
// the build put them and carry the node data a run records. In every view
// mode, each line's time in the line panel and each function's in the
// Functions view is the stack views' share for it (the program's entry
// frame and an OpenMP region's frame hold their lines' time too), and no
// time the stacks show under a frame with a source position is left out of
// every line; each line's glyphs are its frames' glyphs added up as the
// plain rule adds them, to the bit; the GPU views show the kernels' samples: the warp
// stall reasons of every window a kernel was sampled in, and in the GPU
// Kernels table each sampled line with its source and shares; the GPU
// Memory Transfers view's glyphs show the share of each window a call
// site's transfers took. Every row of the staged examples names a line of
// the source shipped beside them that holds the call or the statement the
// row stands for.

#include "messagecapture.h"
#include "profilefiletesting.h"
#include "stackshares.h"
#include "plainlineglyphs.h"
#include "portal/portal.h"
#include "profiler/data/profile/glyphs/gpumemorytransfertimeglyphdata.h"
#include "profiler/data/profile/glyphs/gputimeglyphdata.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilejsonexporter.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"
#include "profiler/examples/exampleprofiles.h"
#include "profiler/examples/generatorsession.h"
#include "profiler/gui/orqviewmode.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/fileprofilemodel.h"
#include "profiler/gui/source/instructionsperlinedatamodel.h"
#include "profiler/gui/source/lineinformationwidget.h"
#include "profiler/gui/stacks/orqgpuparallelstackviewmodel.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace ProfileFileTesting;
using namespace TestSupport;

namespace {

// The profile explored as the window explores it: the whole run selected
// in the view mode exploring chooses, then exported.
QByteArray exploreAndExport(ProfilerData *data)
{
    OrqNomenclature nomenclature;
    ProfilerDataSelection selection(nullptr, nullptr, &nomenclature);
    const bool openMp = data->hasThreadActivity() && data->hasOmpRegions();
    selection.setViewMode(openMp ? OrqViewMode::OpenMPView : OrqViewMode::MainThreadOnlyView);
    selection.setProfilerData(data);
    const QByteArray json = ProfileJsonExporter(&selection).toJson();
    selection.setProfilerData(nullptr);
    return json;
}

// The first line where the two texts differ, for a failure message.
QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    const QList<QByteArray> left = a.split('\n');
    const QList<QByteArray> right = b.split('\n');
    for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
        const QByteArray l = left.value(i);
        const QByteArray r = right.value(i);
        if (l != r)
            return QStringLiteral("line %1:\n  read:  %2\n  saved: %3")
                .arg(i + 1)
                .arg(QString::fromUtf8(l.trimmed()), QString::fromUtf8(r.trimmed()));
    }
    return QString();
}


using StackShares::Item;
using StackShares::functionKey;
using StackShares::percent;

// A frame that counts for its own line, as the code viewer counts frames.
bool runsLine(const Item *node)
{
    return FileProfileModel::countsForItsLine(node->specialKind());
}

// What one stack tree shows of its lines and functions.
struct LineShares : StackShares::Shares
{
    LineShares(const Item *root, int scope, double denominator) : Shares(root, scope, denominator, &runsLine) {}
};

// The share of the CPU time the line panel gives one line: its breakdown's
// title, 0.0 without one (no time on the line, or only the GPU's).
QString panelShare(LineInformationWidget &panel, const QString &key)
{
    const int colon = key.lastIndexOf(QLatin1Char(':'));
    const int line = key.mid(colon + 1).toInt();
    panel.setLines(key.left(colon), line, line);
    const QString title = panel.breakdownModel()->title();
    if (title.isEmpty())
        return percent(0, 1);
    static const QRegularExpression share(QStringLiteral("([0-9]+\\.[0-9])%"));
    return share.match(title).captured(1);
}


// The windows in which a glyph has something to show.
QSet<int> windowsShown(const TimeGlyphData &glyph)
{
    QSet<int> windows;
    for (const auto &run : glyph.bins.runs()) {
        for (int i = 0; i < run.size(); ++i) {
            if (!run.values[std::size_t(i)].empty)
                windows.insert(run.firstWindow + i);
        }
    }
    return windows;
}

// Every row below `parent`, depth first.
QList<QModelIndex> allRows(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    QList<QModelIndex> rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        rows << index << allRows(model, index);
    }
    return rows;
}

// The sources shipped with the examples, by file name: the installation's
// examples and the documentation scenes' sources.
QHash<QString, QStringList> shippedSources(const QDir &stage)
{
    QHash<QString, QStringList> sources;
    for (const char *folder : {"examples", "kyrdocs/userguide/screenshot-src"}) {
        QDirIterator files(stage.filePath(QLatin1String(folder)), {"*.c", "*.cu", "*.cpp", "*.f90", "*.py"},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            sources.insert(QFileInfo(path).fileName(), QString::fromUtf8(fileContentsOf(path)).split(QLatin1Char('\n')));
        }
    }
    return sources;
}

// How a source writes the call of a callee it does not name: what NumPy
// and the interpreter run for a line of Python, and the body of an OpenMP
// region the compiler outlined.
QString callInSource(const QString &callee)
{
    static const QHash<QString, QString> written = {
        {QStringLiteral("<listcomp>"), QStringLiteral(" for ")},
        {QStringLiteral("PyArray_FromAny"), QStringLiteral("np.array(")},
        {QStringLiteral("npy_aquicksort"), QStringLiteral("argsort(")},
    };
    if (callee.contains(QLatin1String("._omp_fn.")))
        return QStringLiteral("#pragma omp ");
    return written.value(callee);
}

// Whether a line of source holds a call of `callee`: its name as a word
// (Fortran's in any case), or as callInSource() gives it.
bool holdsCall(const QString &line, const QString &callee)
{
    const QString written = callInSource(callee);
    if (!written.isEmpty())
        return line.contains(written);
    const QRegularExpression name(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(callee)),
                                  QRegularExpression::CaseInsensitiveOption);
    return name.match(line).hasMatch();
}

// Whether a line of source holds a statement: no blank, comment or brace
// alone.
bool holdsStatement(const QString &line)
{
    const QString text = line.trimmed();
    static const QStringList notStatements = {QStringLiteral("//"), QStringLiteral("/*"), QStringLiteral("*"),
                                              QStringLiteral("!"), QStringLiteral("#")};
    if (text.isEmpty() || text == QLatin1String("{") || text == QLatin1String("}"))
        return false;
    return std::none_of(notStatements.cbegin(), notStatements.cend(),
                        [&text](const QString &start) { return text.startsWith(start); });
}

// What is wrong with the lines a tree's rows name: a file that is not
// shipped, a line beyond its end, a line that does not call a callee
// below it, or the line of a row without callees that holds no statement.
QStringList lineFaults(const PSVModelItem *root, const QHash<QString, QStringList> &sources)
{
    QStringList faults;
    for (const PSVModelItem *node : StackShares::allNodes(root)) {
        const Position &at = node->position();
        if (node == root || at.file.filePath().isEmpty() || at.line < 1)
            continue;
        const QString where = QStringLiteral("%1@%2:%3").arg(at.function, at.file.fileName()).arg(at.line);
        const auto source = sources.constFind(at.file.fileName());
        if (source == sources.cend()) {
            faults << where + QStringLiteral(": no such source is shipped");
            continue;
        }
        if (at.line > source->size()) {
            faults << where + QStringLiteral(": beyond the end of the file");
            continue;
        }
        const QString line = source->at(at.line - 1);
        QStringList callees;
        for (int i = 0; i < node->childCount(); ++i) {
            if (!node->child(i)->position().function.isEmpty())
                callees << node->child(i)->position().function;
        }
        for (const QString &callee : qAsConst(callees)) {
            if (!holdsCall(line, callee))
                faults << QStringLiteral("%1 calls %2 on \"%3\"").arg(where, callee, line.trimmed());
        }
        if (callees.isEmpty() && !holdsStatement(line))
            faults << QStringLiteral("%1 runs no statement: \"%2\"").arg(where, line.trimmed());
    }
    return faults;
}

} // namespace

class TestExampleProfiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void exploredAndSavedUnchangedWritesTheDocumentItRead_data() { exampleRows(); }
    void exploredAndSavedUnchangedWritesTheDocumentItRead();
    void exportsEveryValueWithoutWarnings_data() { exampleRows(); }
    void exportsEveryValueWithoutWarnings();
    void linesAndFunctionsAgreeWithTheStacks_data();
    void linesAndFunctionsAgreeWithTheStacks();
    void chosenLinesCountEachSampleOnce_data() { linesAndFunctionsAgreeWithTheStacks_data(); }
    void chosenLinesCountEachSampleOnce();
    void theGpuViewsShowTheKernelsSamples_data();
    void theGpuViewsShowTheKernelsSamples();
    void theTransferGlyphsShowTheTimeTransfersTook_data();
    void theTransferGlyphsShowTheTimeTransfersTook();
    void theStagedExamplesFindTheirSourcesBesideThem_data();
    void theStagedExamplesFindTheirSourcesBesideThem();
    void everyRowNamesALineOfItsShippedSource_data() { exampleRows(); }
    void everyRowNamesALineOfItsShippedSource();

private:
    // One row per example profile the build writes.
    void exampleRows();

    QTemporaryDir m_root;
    QList<ExampleProfiles::Entry> m_entries;
};

void TestExampleProfiles::initTestCase()
{
    // Gathered as the build gathers them.
    GeneratorSession::fixHashOrder();
    QVERIFY(m_root.isValid());
    Portal::localPortal(true);
    m_entries = ExampleProfiles::all(m_root.path());
}

void TestExampleProfiles::exampleRows()
{
    QTest::addColumn<int>("entry");
    for (int i = 0; i < m_entries.size(); ++i)
        QTest::newRow(qPrintable(m_entries.at(i).path)) << i;
}

void TestExampleProfiles::exploredAndSavedUnchangedWritesTheDocumentItRead()
{
    QFETCH(int, entry);
    QString error;
    const std::unique_ptr<ProfilerData> gathered = m_entries.at(entry).gather(&error);
    QVERIFY2(gathered, qPrintable(error));
    const QByteArray written = ProfileFileWriter::document(*gathered);
    // Another run of the program hashes with another seed: a few of them.
    for (int seed = 1; seed <= 4; ++seed) {
        qSetGlobalQHashSeed(seed);
        const ReadResult read = readDocument(written);
        QVERIFY2(read.ok, qPrintable(read.error));
        exploreAndExport(read.profile.get());
        const QByteArray saved = ProfileFileWriter::document(*read.profile);
        QVERIFY2(withoutBuildInfo(saved) == withoutBuildInfo(written),
                 qPrintable(QStringLiteral("seed %1, %2").arg(seed).arg(firstDifference(written, saved))));
    }
    GeneratorSession::fixHashOrder();
}

void TestExampleProfiles::exportsEveryValueWithoutWarnings()
{
    QFETCH(int, entry);
    QString error;
    const std::unique_ptr<ProfilerData> gathered = m_entries.at(entry).gather(&error);
    QVERIFY2(gathered, qPrintable(error));
    const ReadResult read = readDocument(ProfileFileWriter::document(*gathered));
    QVERIFY2(read.ok, qPrintable(read.error));
    QByteArray json;
    QStringList warnings;
    {
        MessageCapture messages;
        json = exploreAndExport(read.profile.get());
        warnings = messages.warnings();
    }
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.mid(0, 3).join(QLatin1Char('\n'))));
    const QJsonObject document = QJsonDocument::fromJson(json).object();
    const QJsonObject samples = document.value(QStringLiteral("samples")).toObject();
    const int windows = samples.value(QStringLiteral("count")).toInt();
    QVERIFY(windows > 0);
    const QJsonObject metrics = samples.value(QStringLiteral("metrics")).toObject();
    QVERIFY(!metrics.isEmpty());
    for (auto metric = metrics.constBegin(); metric != metrics.constEnd(); ++metric) {
        const QJsonObject series = metric.value().toObject();
        for (auto statistic = series.constBegin(); statistic != series.constEnd(); ++statistic) {
            const QJsonArray values = statistic.value().toArray();
            QCOMPARE(values.size(), windows);
            for (int i = 0; i < values.size(); ++i)
                QVERIFY2(values.at(i).isDouble(), qPrintable(QStringLiteral("%1 %2[%3] is not a number")
                                                                 .arg(metric.key(), statistic.key())
                                                                 .arg(i)));
        }
    }
    // The node data every run records.
    const QJsonObject info = document.value(QStringLiteral("info")).toObject();
    QVERIFY(info.value(QStringLiteral("metrics")).toObject().value(QStringLiteral("num_cores_per_node")).isObject());
}

void TestExampleProfiles::linesAndFunctionsAgreeWithTheStacks_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("viewMode");
    const struct
    {
        const char *name;
        OrqViewMode::Enum mode;
    } modes[] = {{"main thread", OrqViewMode::MainThreadOnlyView},
                 {"threads", OrqViewMode::ThreadView},
                 {"OpenMP", OrqViewMode::OpenMPView}};
    for (int i = 0; i < m_entries.size(); ++i) {
        for (const auto &mode : modes)
            QTest::addRow("%s, %s", qPrintable(m_entries.at(i).path), mode.name) << i << int(mode.mode);
    }
}

void TestExampleProfiles::linesAndFunctionsAgreeWithTheStacks()
{
    QFETCH(int, entry);
    QFETCH(int, viewMode);
    QString error;
    const std::unique_ptr<ProfilerData> gathered = m_entries.at(entry).gather(&error);
    QVERIFY2(gathered, qPrintable(error));
    const ReadResult read = readDocument(ProfileFileWriter::document(*gathered));
    QVERIFY2(read.ok, qPrintable(read.error));
    OrqNomenclature nomenclature;
    ProfilerDataSelection selection(nullptr, nullptr, &nomenclature);
    selection.setViewMode(viewMode);
    selection.setProfilerData(read.profile.get());
    const int scope = int(selection.dataScope());
    const Item *stacks = selection.psvRootItem();
    QVERIFY(stacks);
    const double denominator = double(qMax<qint64>(1, stacks->expectedSamples(scope)));
    // Docked in a window that is not shown, as before the user opens it.
    QWidget window;
    LineInformationWidget panel(&window);
    panel.setProfile(&selection);

    QStringList faults;
    QList<const Item *> trees{stacks};
    if (selection.ompRegionPsvRootItem())
        trees << selection.ompRegionPsvRootItem();
    const LineShares shown(stacks, scope, denominator);
    for (const Item *tree : qAsConst(trees)) {
        const LineShares shares(tree, scope, denominator);
        faults << shares.unplaced;
        for (auto line = shares.lines.cbegin(); line != shares.lines.cend(); ++line) {
            const QString stackShare = percent(line.value(), denominator);
            const QString lineShare = panelShare(panel, line.key());
            // The OpenMP stacks show the lines run in regions, the other
            // stacks every line.
            if (lineShare != stackShare && (tree == stacks || line.value() != 0))
                faults << QStringLiteral("%1: the stacks show %2%, the line panel %3%")
                              .arg(line.key(), stackShare, lineShare);
        }
    }
    // No line has time in the line panel that the stacks do not show, and
    // each line's glyphs are its frames' added in walk order.
    for (const QString &file : read.profile->sourceFiles()) {
        FileProfileModel *model = selection.fileProfileModel(file);
        if (model)
            faults << PlainLineGlyphs::faults(*model, stacks, file, scope);
        for (int line = 1; model && line < model->rowCount(QModelIndex()); ++line) {
            const QString key = file + QLatin1Char(':') + QString::number(line);
            if (!shown.lines.contains(key) && panelShare(panel, key) != percent(0, 1))
                faults << QStringLiteral("%1: the line panel shows %2% that the stacks do not")
                              .arg(key, panelShare(panel, key));
        }
    }

    const Item *functions = selection.functionProfileRootItem();
    QVERIFY(functions);
    QMap<QString, double> functionTotals;
    QMap<QString, double> functionSelf;
    for (int i = 0; i < functions->childCount(); ++i) {
        const auto *row = static_cast<const Item *>(functions->child(i));
        functionTotals[functionKey(row)] += row->totalTime(scope);
        functionSelf[functionKey(row)] += row->selfTime(scope);
    }
    for (auto function = shown.functions.cbegin(); function != shown.functions.cend(); ++function) {
        const QString stackTotal = percent(function.value(), denominator);
        const QString stackSelf = percent(shown.functionsSelf.value(function.key()), denominator);
        if (!functionTotals.contains(function.key()))
            faults << QStringLiteral("%1: %2% in the stacks, no row in the Functions view").arg(function.key(), stackTotal);
        else if (percent(functionTotals.value(function.key()), denominator) != stackTotal
                 || percent(functionSelf.value(function.key()), denominator) != stackSelf)
            faults << QStringLiteral("%1: the stacks show %2% (self %3%), the Functions view %4% (self %5%)")
                          .arg(function.key(), stackTotal, stackSelf,
                               percent(functionTotals.value(function.key()), denominator),
                               percent(functionSelf.value(function.key()), denominator));
    }
    panel.setProfile(nullptr);
    selection.setProfilerData(nullptr);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// In every view mode, the line panel gives one line the figures of the
// line's own glyph, to the bit, and lines chosen together (a line and the
// next sampled one, the whole file) the time of every sample with a frame
// on them once, as the stacks hold it, split into the time their frames
// execute and the time they call.
void TestExampleProfiles::chosenLinesCountEachSampleOnce()
{
    QFETCH(int, entry);
    QFETCH(int, viewMode);
    QString error;
    const std::unique_ptr<ProfilerData> gathered = m_entries.at(entry).gather(&error);
    QVERIFY2(gathered, qPrintable(error));
    const ReadResult read = readDocument(ProfileFileWriter::document(*gathered));
    QVERIFY2(read.ok, qPrintable(read.error));
    OrqNomenclature nomenclature;
    ProfilerDataSelection selection(nullptr, nullptr, &nomenclature);
    selection.setViewMode(viewMode);
    selection.setProfilerData(read.profile.get());
    const int scope = int(selection.dataScope());
    const Item *stacks = selection.psvRootItem();
    QVERIFY(stacks);
    const double total = double(qMax<qint64>(1, stacks->expectedSamples(scope)));
    QWidget window;
    LineInformationWidget panel(&window);
    panel.setProfile(&selection);
    const InstructionsPerLineDataModel *breakdown = panel.breakdownModel();
    static const QRegularExpression titleShare(QStringLiteral("([0-9]+\\.[0-9])%"));
    const auto shown = [breakdown] {
        QList<double> figures{titleShare.match(breakdown->title()).captured(1).toDouble()};
        for (int row = 0; row < breakdown->rowCount(); ++row)
            figures << breakdown->index(row, 2).data().toDouble();
        return figures;
    };

    const auto text = [](const QList<double> &figures) {
        QStringList texts;
        for (double figure : figures)
            texts << QString::number(figure, 'g', 8);
        return texts.join(QStringLiteral(", "));
    };
    QStringList faults;
    for (const QString &file : read.profile->sourceFiles()) {
        FileProfileModel *model = selection.fileProfileModel(file);
        if (!model)
            continue;
        QList<int> sampled;
        for (int line = 1; line < model->rowCount(QModelIndex()); ++line) {
            const CpuTimeGlyphData glyph = model->cpuTimeGlyphData(line);
            const double exec = glyph.selfSamples;
            const double call = glyph.childSamples;
            if (exec == 0 && call == 0)
                continue;
            sampled << line;
            panel.setLines(file, line, line);
            const QList<double> own{QString::number((exec + call) * 100 / total, 'f', 1).toDouble(),
                                    exec / (exec + call) * 100, call / (exec + call) * 100};
            if (shown() != own)
                faults << QStringLiteral("%1:%2 alone: the panel shows %3 where its glyph gives %4")
                              .arg(file)
                              .arg(line)
                              .arg(text(shown()), text(own));
        }
        if (sampled.isEmpty())
            continue;
        QList<QPair<int, int>> chosen{{1, model->rowCount(QModelIndex()) - 1}};
        for (int i = 0; i + 1 < sampled.size(); ++i)
            chosen << qMakePair(sampled.at(i), sampled.at(i + 1));
        const PathString path(file);
        const auto onLines = [&path](const Item *node) {
            return runsLine(node) && sameSourceFile(node->position().file, path);
        };
        for (const auto &lines : qAsConst(chosen)) {
            const StackShares::RangeTime time(stacks, scope, onLines, lines.first, lines.second);
            panel.setLines(file, lines.first, lines.second);
            const QList<double> figures = shown();
            const QList<double> wanted{time.total * 100 / total, time.executing * 100 / time.total,
                                       (time.total - time.executing) * 100 / time.total};
            // Shown to one decimal.
            bool agrees = figures.size() == wanted.size();
            for (int i = 0; agrees && i < figures.size(); ++i)
                agrees = qAbs(figures.at(i) - wanted.at(i)) < 0.051;
            if (!agrees)
                faults << QStringLiteral("%1:%2-%3: the panel shows %4 where the stacks hold %5")
                              .arg(file)
                              .arg(lines.first)
                              .arg(lines.second)
                              .arg(text(figures), text(wanted));
        }
    }
    panel.setProfile(nullptr);
    selection.setProfilerData(nullptr);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(QLatin1Char('\n'))));
}

void TestExampleProfiles::theGpuViewsShowTheKernelsSamples_data()
{
    QTest::addColumn<QString>("profile");
    // Kernel analysis samples the lines in the kernels and their stalls.
    QTest::addColumn<bool>("analysed");
    QTest::newRow("CUDA") << "kyrdocs/userguide/screenshot-src/gpu/singlegpu.orq" << true;
    QTest::newRow("CUDA without kernel analysis") << "kyrdocs/userguide/screenshot-src/gpu/noanalysis.orq" << false;
    QTest::newRow("ROCm") << "orq/frontend/screenshots/rocm.orq" << true;
}

void TestExampleProfiles::theGpuViewsShowTheKernelsSamples()
{
    QFETCH(QString, profile);
    QFETCH(bool, analysed);
    const auto entry = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&profile](const ExampleProfiles::Entry &e) { return e.path == profile; });
    QVERIFY(entry != m_entries.cend());
    QString error;
    const std::unique_ptr<ProfilerData> gathered = entry->gather(&error);
    QVERIFY2(gathered, qPrintable(error));
    const ReadResult read = readDocument(ProfileFileWriter::document(*gathered));
    QVERIFY2(read.ok, qPrintable(read.error));
    OrqNomenclature nomenclature;
    ProfilerDataSelection selection(nullptr, nullptr, &nomenclature);
    selection.setProfilerData(read.profile.get());
    MultiSampleGpuPSVModelRootItem *kernels = selection.gpuPsvRootItem();
    QVERIFY(kernels);

    // "Warp stall reasons" shows the windows in which any kernel line has
    // stall samples.
    QSet<int> sampled;
    std::vector<const MultiSampleGpuPSVModelItem *> pending{kernels};
    while (!pending.empty()) {
        const MultiSampleGpuPSVModelItem *node = pending.back();
        pending.pop_back();
        sampled.unite(windowsShown(node->gpuTimeGlyphData()));
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(static_cast<const MultiSampleGpuPSVModelItem *>(node->child(i)));
    }
    QCOMPARE(sampled.isEmpty(), !analysed);
    QCOMPARE(windowsShown(selection.gpuTimeGlyphData()), sampled);

    // The GPU Kernels table: a row for each kernel, with its lines below it
    // when they were sampled, each line with its source and shares.
    OrqGpuParallelStackViewModel table(&selection, nullptr);
    table.setRootItem(kernels, true, QFontMetrics(QFont()));
    const auto cell = [&table](const QModelIndex &row, int column) {
        return table.cellText(row.siblingAtColumn(column));
    };
    int kernelRows = 0;
    int lineRows = 0;
    for (const QModelIndex &row : allRows(table)) {
        const auto *node = dynamic_cast<const MultiSampleGpuPSVModelItem *>(ParallelStackViewModel::itemOf(row));
        QVERIFY(node);
        const QString name = table.cellText(row);
        if (node->isProgram()) {
            QVERIFY2(!cell(row, OrqGpuParallelStackViewModel::SourceColumn).isEmpty(), qPrintable(name));
            continue;
        }
        if (node->isCuda()) {
            ++kernelRows;
            QCOMPARE(node->childCount() > 0, analysed);
        } else {
            ++lineRows;
            QVERIFY2(!cell(row, OrqGpuParallelStackViewModel::SourceColumn).isEmpty(), qPrintable(name));
        }
        for (int column : {int(OrqGpuParallelStackViewModel::BreakdownColumn), int(OrqGpuParallelStackViewModel::SelectedColumn),
                           int(OrqGpuParallelStackViewModel::BlockedColumn)})
            QVERIFY2(cell(row, column).isEmpty() != analysed,
                     qPrintable(QStringLiteral("%1, column %2: \"%3\"").arg(name).arg(column).arg(cell(row, column))));
    }
    QCOMPARE(kernelRows, 2);
    QCOMPARE(lineRows > 0, analysed);
    selection.setProfilerData(nullptr);
}

void TestExampleProfiles::theTransferGlyphsShowTheTimeTransfersTook_data()
{
    QTest::addColumn<QString>("profile");
    QTest::newRow("with stacks") << "orq/frontend/screenshots/gpu-memory-transfers.orq";
    QTest::newRow("only transfers") << "orq/frontend/screenshots/only_transfers.orq";
}

void TestExampleProfiles::theTransferGlyphsShowTheTimeTransfersTook()
{
    QFETCH(QString, profile);
    const auto entry = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&profile](const ExampleProfiles::Entry &e) { return e.path == profile; });
    QVERIFY(entry != m_entries.cend());
    QString error;
    const std::unique_ptr<ProfilerData> gathered = entry->gather(&error);
    QVERIFY2(gathered, qPrintable(error));
    const ReadResult read = readDocument(ProfileFileWriter::document(*gathered));
    QVERIFY2(read.ok, qPrintable(read.error));
    const ProfilerData &data = *read.profile;
    QVERIFY(data.numSampleWindows() > 0);
    const double windowSeconds = data.startTime().secsTo(data.finishedTimestamp()) / double(data.numSampleWindows());
    QVERIFY(windowSeconds > 0);
    OrqNomenclature nomenclature;
    ProfilerDataSelection selection(nullptr, nullptr, &nomenclature);
    selection.setProfilerData(read.profile.get());
    const MultiSampleGpuMemoryTransferPSVModelRootItem *transfers = selection.gpuMemPsvRootItem();
    QVERIFY(transfers);
    QVERIFY(transfers->childCount() > 0);

    // Each row's bar in a window is the share of that window its transfers
    // took (the process's time spent over the window's length), so the
    // windows with transfers show them and no others do.
    int rows = 0;
    for (const MultiSampleGpuMemoryTransferPSVModelItem *node :
         StackShares::allNodes<MultiSampleGpuMemoryTransferPSVModelItem>(transfers)) {
        if (node == transfers)
            continue;
        const QString name = node->position().function + QLatin1Char(':') + QString::number(node->position().line);
        QMap<int, double> busy;
        const auto &cells = node->windowMetrics();
        for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
            const MetricValue seconds = cell->value(QStringLiteral("orq_gpu_mem_time")).sum();
            if (!seconds.isUndefined() && seconds.toDouble() > 0)
                busy.insert(cell.window(), std::min(1.0, seconds.toDouble() / windowSeconds));
        }
        // The frames above a call site hold no transfers of their own.
        if (busy.isEmpty())
            continue;
        ++rows;
        const GpuMemoryTransferTimeGlyphData glyph = node->timeGlyphData();
        const QList<int> windows = busy.keys();
        QCOMPARE(windowsShown(glyph), QSet<int>(windows.cbegin(), windows.cend()));
        for (const auto &run : glyph.bins.runs()) {
            for (int i = 0; i < run.size(); ++i) {
                const TimeGlyphBin &bin = run.values[std::size_t(i)];
                if (bin.empty)
                    continue;
                const int window = run.firstWindow + i;
                const double shown = bin.sumOfValues() / bin.total;
                QVERIFY2(qAbs(shown - busy.value(window)) <= 0.002,
                         qPrintable(QStringLiteral("%1, window %2: the bar shows %3 of the window, the transfers took %4")
                                        .arg(name)
                                        .arg(window)
                                        .arg(shown)
                                        .arg(busy.value(window))));
            }
        }
    }
    QCOMPARE(rows, 2);
    selection.setProfilerData(nullptr);
}

void TestExampleProfiles::theStagedExamplesFindTheirSourcesBesideThem_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("sources");
    QTest::newRow("slow") << "examples/slow.orq" << "examples";
    QTest::newRow("wave_openmp") << "orq/frontend/screenshots/wave_openmp.orq" << "examples";
}

void TestExampleProfiles::theStagedExamplesFindTheirSourcesBesideThem()
{
    QFETCH(QString, profile);
    QFETCH(QString, sources);
    const QDir stage(stageDirectory());
    const std::unique_ptr<ProfilerData> data = ProfilerData::loadFromFile(stage.filePath(profile));
    QVERIFY(data);
    QStringList files = data->files().values() + data->sourceFiles().values();
    files.removeAll(QString());
    QVERIFY(!files.isEmpty());
    for (const QString &file : qAsConst(files)) {
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(stage.filePath(sources)).absoluteFilePath());
    }
    // The processes and cores window tells the node's cores.
    QVERIFY(data->hasValidMetric(QStringLiteral("num_cores_per_node")));
    QVERIFY(data->scalarMetric(QStringLiteral("num_cores_per_node")).max().toInt64() > 0);
    QVERIFY(data->hasValidMetric(QStringLiteral("num_physical_cores_per_node")));
    QVERIFY(data->scalarMetric(QStringLiteral("num_physical_cores_per_node")).max().toInt64() > 0);
}

// Each staged example's frames, as every window of its samples holds them
// (the stacks of every thread, the GPU kernels and memory transfers), and
// the tables of its sampling units name a line of the source shipped
// beside the examples: one that calls each callee below it, or, for a
// frame without callees, runs a statement.
void TestExampleProfiles::everyRowNamesALineOfItsShippedSource()
{
    QFETCH(int, entry);
    const QDir stage(stageDirectory());
    const QHash<QString, QStringList> sources = shippedSources(stage);
    QVERIFY(!sources.isEmpty());
    const std::unique_ptr<ProfilerData> data = ProfilerData::loadFromFile(stage.filePath(m_entries.at(entry).path));
    QVERIFY(data);
    QSet<QString> faults;

    for (const Sample *sample : data->samples()) {
        for (const PSVModelItem *tree : std::initializer_list<const PSVModelItem *>{
                 sample->cpuTree(), sample->gpuTree(), sample->gpuMemoryTransferTree()}) {
            if (!tree)
                continue;
            const QStringList found = lineFaults(tree, sources);
            faults.unite(QSet<QString>(found.begin(), found.end()));
        }
    }
    const PositionMetricTables tables = data->torsampTables();
    for (const QString &name : tables.tableNames()) {
        for (const Position &at : tables.table(name).positions()) {
            const QStringList lines = sources.value(at.file.fileName());
            if (at.line < 1 || at.line > lines.size() || !holdsStatement(lines.at(at.line - 1)))
                faults << QStringLiteral("%1: %2@%3:%4 runs no statement").arg(name, at.function, at.file.fileName()).arg(at.line);
        }
    }
    QStringList sorted = faults.values();
    sorted.sort();
    QVERIFY2(sorted.isEmpty(), qPrintable(sorted.join(QLatin1Char('\n'))));
}

CORVETH_TEST_MAIN(TestExampleProfiles)
#include "tst_exampleprofiles.moc"
