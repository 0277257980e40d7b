// Reading profile documents: the example profile read whole, then a table
// of edits to its XML, one for each message the reader gives, and the
// cases it takes in its stride (unknown children, old timestamps, missing
// optional parts, the installation's metric definitions, a cancel).

#include "common/productpaths.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/profilefilereader.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"
#include "profilefiletesting.h"
#include "sampletool.h"
#include "testmain.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace ProfileFileTesting;

namespace {

// The tool in the fixture is given this name, and the expected messages splice it in for %1. One
// constant keeps the two sides in step.
const QString product = QStringLiteral("Test Profiler");

// Replaces every match of the regular expression, not just the first, and the replacement may use
// \1 for a captured group. When nothing matches, the text comes back as it was, so callers compare
// the result with the input to see that their edit took hold.
QByteArray edited(const QByteArray &xml, const QString &pattern, const QString &replacement)
{
    return QString::fromUtf8(xml).replace(QRegularExpression(pattern), replacement).toUtf8();
}

} // namespace

// The example is unpacked once into m_xml and never changed afterwards. Each test makes its own
// edited copy and reads it into a fresh profile through readDocument(), so the tests don't depend
// on each other's results. The state they do share is process-wide: the current tool and the
// installation directory.
class TestProfileFileReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs this after each test function and each data row, also when a failed check has
    // returned early. That is why the installation directory is put back here and not at the end
    // of the test that changes it.
    void cleanup();

    void readsTheExample();
    void theExampleStacksStartAtTheEntryFunction();
    void edits_data();
    void edits();
    void truncatedAfterTheDefinitionsFails();
    void unknownChildrenAreSkippedByName_data();
    void unknownChildrenAreSkippedByName();
    void missingDefinitionsComeFromTheInstallation();
    void cancelWhileReadingSamples();
    void hugeSampleCountIsOnlyChecked();

private:
    TestSupport::TemporaryHome m_home;
    QTemporaryDir m_dir;
    // The unpacked example; the patterns in edits_data() are written against its exact attribute
    // values.
    QByteArray m_xml;
    QString m_installation;
    // A member and not a local of initTestCase(), because setCurrent() is given its address and
    // the tests run long after that function has returned.
    SampleTool m_tool = SampleTool(QStringLiteral("orq")).withProduct(product, QStringLiteral("Profiler"));
};

void TestProfileFileReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    MorvaneTool::setCurrent(&m_tool);
    m_xml = fixtureXml();
    // A failed check in initTestCase() makes Qt Test skip the rest of the tests, so an unreadable
    // fixture is reported once and not by every row.
    QVERIFY(!m_xml.isEmpty());
    m_installation = ProductPaths::instance()->installationDirectory();
}

void TestProfileFileReader::cleanup()
{
    if (ProductPaths::instance()->installationDirectory() != m_installation)
        ProductPaths::instance()->setInstallationDirectory(m_installation);
}

void TestProfileFileReader::readsTheExample()
{
    // The expected values below belong to the committed example. When the fixture is generated
    // anew with other contents, they have to change with it.
    const ReadResult read = readDocument(m_xml);
    QVERIFY2(read.ok, qPrintable(read.error));
    const ProfilerData &profile = *read.profile;
    QCOMPARE(profile.numSampleWindows(), 3);
    QCOMPARE(profile.numProcesses(), 16);
    QCOMPARE(profile.profiledRankCount(), 16);
    QCOMPARE(profile.orqFileVersion(), 13);
    QCOMPARE(profile.startTime(), QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
    QCOMPARE(profile.launchHost(), QStringLiteral("login1"));
    // The notes hold markup characters, which must come back as plain text and not as elements or
    // entities.
    QVERIFY(profile.notes().contains(QLatin1String("<markup> & such")));
    QVERIFY(profile.gpuProfilingEnabled());
    QVERIFY(profile.cudaUsed());
    QVERIFY(!profile.rocmUsed());
    QVERIFY(profile.hasNodeMetrics());
    QVERIFY(profile.hasThreadActivity());
    QVERIFY(profile.hasTorsampTables());
    QVERIFY(profile.mpiCallMetrics().size() > 0);
    QVERIFY(!profile.metricErrors().isEmpty());
    QVERIFY(!profile.footprints().isEmpty());
    QCOMPARE(profile.files().size(), 4);
    QVERIFY(!profile.libraries().isEmpty());
    QCOMPARE(profile.prologue().size(), 3);
    QVERIFY(profile.metricDefinitions().metricIds().contains(QStringLiteral("cycles")));
    QVERIFY(profile.hasMetric(QStringLiteral("runtime_ms")));
    QVERIFY(!profile.ioSummary().isEmpty());
    QCOMPARE(profile.systemArch(), QStringLiteral("x86_64"));
    QVERIFY(profile.sourceFiles().contains(QStringLiteral("/src/solver/compute.c")));
}

// The sampler marks the program's entry frame; the stack views head their
// trees with it. Unmarked, the OpenMP stacks of the example began with a
// row named for main's callees ("compute, MPI_Allreduce").
void TestProfileFileReader::theExampleStacksStartAtTheEntryFunction()
{
    const ReadResult read = readDocument(m_xml);
    QVERIFY2(read.ok, qPrintable(read.error));
    const ProfilerData &profile = *read.profile;
    QCOMPARE(profile.entryFunctions().size(), 1);
    QCOMPARE(profile.entryFunctions().first().function, QStringLiteral("main"));
    QCOMPARE(profile.entryFunctions().first().line, 12);
    // The same run is built into a tree for each of the three scopes, and all must agree on the
    // top row. The last window index is the count less one, 2 for the example's three windows.
    for (int scope : {0, 1, 2}) {
        std::unique_ptr<MultiSamplePSVModelRootItem> root(profile.buildCpuTree(
            nullptr, scope, 1, 0, profile.numSampleWindows() - 1, nullptr, nullptr, nullptr, nullptr));
        QVERIFY(root);
        QVERIFY(root->childCount() > 0);
        // The cast is unchecked and holds only while the root's children are of this item type.
        // The pointer is borrowed from the tree, which `root` owns until the end of the loop body.
        const auto *top = static_cast<const MultiSamplePSVModelItem *>(root->child(0));
        QCOMPARE(top->label(), QStringLiteral("main"));
        QCOMPARE(top->specialKind(), quint32(OrqSpecialMain));
        QVERIFY(top->totalTime(scope) > 0);
    }
}

// A row's error has three forms: empty when the edited document must still read, "*" when it must
// fail with some message, and otherwise the exact text of the message. A new row needs a pattern
// that matches the fixture as it stands.
void TestProfileFileReader::edits_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("error"); // empty: the read succeeds

    // The values are streamed in the order of the addColumn() calls above; QFETCH finds them by
    // column name.
    const auto row = [](const char *name, const QString &pattern, const QString &replacement, const QString &error) {
        QTest::newRow(name) << pattern << replacement << error;
    };
    // The captured slash goes back in through \1, so the opening and closing tags are renamed
    // alike. The document stays well formed and only the root's name is wrong.
    row("root is not profile", QStringLiteral("<(/?)profile\\b"), QStringLiteral("<\\1profiles"),
        QStringLiteral("failed to read profile start element"));
    row("file version -1", QStringLiteral("orq_file_version=\"13\""), QStringLiteral("orq_file_version=\"-1\""),
        QStringLiteral("The Orq file cannot be read by this version of %1. The Orq file is too old.").arg(product));
    row("file version not a number", QStringLiteral("orq_file_version=\"13\""), QStringLiteral("orq_file_version=\"13b\""),
        QStringLiteral("orq_file_version attribute invalid: 13b"));
    // A document that states no file version is accepted, unlike one whose version is not a
    // number.
    row("file version absent", QStringLiteral(" orq_file_version=\"13\""), QString(), QString());
    // The pattern matches the end of the longer attribute name orq_file_version_oldest_compatible.
    // 14 is one more than the format the example is written in, and is refused; the next row shows
    // that 13 itself passes.
    row("oldest compatible 14", QStringLiteral("oldest_compatible=\"13\""), QStringLiteral("oldest_compatible=\"14\""),
        QStringLiteral("This Orq file cannot be read by this version of %1. You need a more recent version of Orq.")
            .arg(product));
    row("oldest compatible 13", QStringLiteral("oldest_compatible=\"13\""), QStringLiteral("oldest_compatible=\"13\""),
        QString());
    row("oldest compatible not a number", QStringLiteral("oldest_compatible=\"13\""),
        QStringLiteral("oldest_compatible=\"new\""), QStringLiteral("orq_file_version_oldest_compatible attribute invalid."));
    // Two places change in one replacement: the version, and the attribute further down. The group
    // carries all the text between them over, and [\s\S] is used because a dot would stop at a
    // line end. Version 11 may lack rocmUsed, while the next row shows that 12 may not.
    row("rocmUsed missing in version 11", QStringLiteral("orq_file_version=\"13\"([^>]*>[\\s\\S]*) rocmUsed=\"no\""),
        QStringLiteral("orq_file_version=\"11\"\\1"), QString());
    row("rocmUsed missing in version 12", QStringLiteral("orq_file_version=\"13\"([^>]*>[\\s\\S]*) rocmUsed=\"no\""),
        QStringLiteral("orq_file_version=\"12\"\\1"), QStringLiteral("Attribute 'rocmUsed' missing from 'gpu_profiling'"));
    row("rocmUsed missing in version 13", QStringLiteral(" rocmUsed=\"no\""), QString(),
        QStringLiteral("Attribute 'rocmUsed' missing from 'gpu_profiling'"));
    // With the build info element gone as well, the missing attribute is accepted. The pattern
    // relies on that element coming before gpu_profiling in the document.
    row("rocmUsed missing without build info", QStringLiteral("<orq_build_info [^>]*/>([\\s\\S]*) rocmUsed=\"no\""),
        QStringLiteral("\\1"), QString());
    row("enabled missing", QStringLiteral(" enabled=\"yes\""), QString(),
        QStringLiteral("Attribute 'enabled' missing from 'gpu_profiling'"));
    row("pcSampling missing", QStringLiteral(" pcSampling=\"yes\""), QString(),
        QStringLiteral("Attribute 'pcSampling' missing from 'gpu_profiling'"));
    row("cudaUsed missing", QStringLiteral(" cudaUsed=\"yes\""), QString(),
        QStringLiteral("Attribute 'cudaUsed' missing from 'gpu_profiling'"));
    // Of the gpu_profiling attributes removed in these rows, this is the one the reader can do
    // without at the current version.
    row("memcpyAnalysis may be missing", QStringLiteral(" memcpyAnalysis=\"yes\""), QString(), QString());
    row("systemArch missing", QStringLiteral(" systemArch=\"x86_64\""), QString(),
        QStringLiteral("Attribute 'systemArch' missing from 'architecture_info'"));
    row("processorType missing", QStringLiteral(" processorType=\"Unknown\""), QString(),
        QStringLiteral("Attribute 'processorType' missing from 'architecture_info'"));
    row("one sample fewer than announced", QStringLiteral("numSamples=\"3\""), QStringLiteral("numSamples=\"4\""),
        QStringLiteral("file corrupt - expected 4 sample elements but found 3"));
    // An absent count is taken as 0, so the three samples present are three too many.
    row("no numSamples", QStringLiteral(" numSamples=\"3\""), QString(),
        QStringLiteral("file corrupt - expected 0 sample elements but found 3"));
    // The pattern takes whatever value the fixture has. A missing attribute is reported like an
    // empty one, hence the '' in the message.
    row("has_regions missing", QStringLiteral(" has_regions=\"[a-z]+\""), QString(),
        QStringLiteral("Unexpected value '' for 'has_regions' in 'omp_metadata' element. Expected 'yes', 'no' or 'unknown'"));
    row("has_regions maybe", QStringLiteral("has_regions=\"[a-z]+\""), QStringLiteral("has_regions=\"maybe\""),
        QStringLiteral("Unexpected value 'maybe' for 'has_regions' in 'omp_metadata' element. Expected 'yes', 'no' or 'unknown'"));
    row("too few thread counts", QStringLiteral("distinct_values=\"1\""), QStringLiteral("distinct_values=\"2\""),
        QStringLiteral("too few 'omp_num_threads_value' elements as children to omp_num_threads element"));
    row("prologue with another child", QStringLiteral("<prologue>"), QStringLiteral("<prologue><line/>"),
        QStringLiteral("Failed to read prologue: Expected element 'item', got element 'line'."));
    // The group keeps the attributes while each self-closing library becomes an element with a
    // child. The child is passed over and the read succeeds.
    row("library with a child", QStringLiteral("<library ([^>]*)/>"), QStringLiteral("<library \\1><extra/></library>"),
        QString());
    // The same moment in the older text form. The row checks that it is accepted, not what time it
    // gives.
    row("timestamp in text form", QStringLiteral("timestamp=\"2026-03-01T09:30:00Z\""),
        QStringLiteral("timestamp=\"Sun Mar 1 09:30:00 2026\""), QString());
    row("bad metric", QStringLiteral("<metric name=\"runtime_ms\" "),
        QStringLiteral("<metric name=\"runtime_ms\" histogram=\"zz\" "), QStringLiteral("*"));
    row("bad metric error", QStringLiteral("error_type=\"metric_warning\""), QStringLiteral("error_type=\"bogus\""),
        QStringLiteral("*"));
    row("bad metric definitions", QStringLiteral("<metricdefinitions>"),
        QStringLiteral("<metricdefinitions><metric/>"), QStringLiteral("*"));
    // The space after the name keeps the pattern to elements with that exact name and attributes.
    // A sample holding a bare node goes in before each real one, and the first of them already
    // ends the read.
    row("bad sample", QStringLiteral("<sample "), QStringLiteral("<sample><node/></sample><sample "),
        QStringLiteral("*"));
    row("gpu-profile child is left alone", QStringLiteral("<notes>"),
        QStringLiteral("<gpu-profile><node function=\"k\"/></gpu-profile><notes>"), QString());
    row("bundle of another kind", QStringLiteral("<notes>"),
        QStringLiteral("<metric_bundle bundle_name=\"other\"><x/></metric_bundle><notes>"), QString());
    // Everything after the samples is dropped and the text stops in the middle of a file name, so
    // the reader meets the end inside an element's text.
    row("cut text", QStringLiteral("</allsamples>[\\s\\S]*"), QStringLiteral("</allsamples><files><file>/src/so"),
        QStringLiteral("Premature end of document."));
}

void TestProfileFileReader::edits()
{
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QString, error);
    const QByteArray xml = edited(m_xml, pattern, replacement);
    // Guards against a pattern that no longer matches the fixture, which would let a success row
    // pass without testing anything. Replacements containing 13 are exempt, because the "oldest
    // compatible 13" row puts back the very value it finds.
    QVERIFY2(xml != m_xml || replacement.contains(QLatin1String("13")), "the edit did not apply");
    const ReadResult read = readDocument(xml);
    if (error.isEmpty()) {
        QVERIFY2(read.ok, qPrintable(read.error));
        return;
    }
    QVERIFY(!read.ok);
    if (error == QLatin1String("*"))
        QVERIFY(!read.error.isEmpty());
    else
        QCOMPARE(read.error, error);
}

void TestProfileFileReader::truncatedAfterTheDefinitionsFails()
{
    // The metric definitions were read, but the document breaks off.
    const int end = m_xml.lastIndexOf("</profile>");
    // Three ways to break off: with just the root's closing tag gone, inside the text of a file
    // element, and in a malformed tag. Each must fail with a message, although all the samples
    // have been read by then.
    for (const QByteArray &cut : {m_xml.left(end), m_xml.left(end) + "<files><file>x", m_xml.left(end) + "<bad attr=>"}) {
        const ReadResult read = readDocument(cut);
        QVERIFY(!read.ok);
        QVERIFY2(!read.error.isEmpty(), cut.right(40).constData());
    }
    QCOMPARE(readDocument(m_xml.left(end)).error, QStringLiteral("Premature end of document."));
}

void TestProfileFileReader::unknownChildrenAreSkippedByName_data()
{
    QTest::addColumn<QString>("parent");
    // The notes tag serves as the anchor for the root, being one of its children.
    QTest::newRow("profile") << QStringLiteral("<notes>");
    QTest::newRow("allsamples") << QStringLiteral("<allsamples>");
    QTest::newRow("files") << QStringLiteral("<files>");
    QTest::newRow("libraries") << QStringLiteral("<libraries>");
}

void TestProfileFileReader::unknownChildrenAreSkippedByName()
{
    QFETCH(QString, parent);
    // The nested sample shows that the whole subtree is skipped. If the reader went inside, it
    // could take that element for a fourth window.
    const QString stranger = QStringLiteral("<stranger><inner><sample/></inner></stranger>");
    // Before the notes, the stranger becomes a child of the root; after the other opening tags, it
    // becomes the first child of that element.
    QString replacement = parent.startsWith(QLatin1String("<notes")) ? stranger + parent : parent + stranger;
    const QByteArray xml = edited(m_xml, QRegularExpression::escape(parent), replacement);
    QVERIFY(xml != m_xml);
    // Has to exist before the read, since it is the read that gives the warning.
    TestSupport::WarningRecorder warnings;
    const ReadResult read = readDocument(xml);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.profile->numSampleWindows(), 3);
    QVERIFY(warnings.messages().contains(QStringLiteral("Skipping unexpected element: stranger")));
}

void TestProfileFileReader::missingDefinitionsComeFromTheInstallation()
{
    // The document now has no definitions of its own, so whatever the reads below find must come
    // from the installation directory.
    const QByteArray xml = edited(m_xml, QStringLiteral("<metricdefinitions[\\s\\S]*</metricdefinitions>"), QString());
    QVERIFY(!xml.contains("<metricdefinitions"));

    // No installation: the message names both places looked in.
    const QString nowhere = m_dir.filePath(QStringLiteral("empty-install"));
    // The folder exists but is empty, so the failure is about the missing definitions and not
    // about a missing installation folder.
    QDir().mkpath(nowhere);
    ProductPaths::instance()->setInstallationDirectory(nowhere);
    const ReadResult missing = readDocument(xml);
    QVERIFY(!missing.ok);
    QVERIFY2(missing.error.startsWith(QStringLiteral("<p>%1 failed to locate the metric definition XML files").arg(product)),
             qPrintable(missing.error));
    QVERIFY(missing.error.contains(QDir(nowhere).filePath(QStringLiteral("orq/metrics"))));
    QVERIFY(missing.error.contains(QStringLiteral("please try reinstalling %1.</p>").arg(product)));

    // An installation with the definitions.
    const QString installed = m_dir.filePath(QStringLiteral("install"));
    QDir().mkpath(installed + QStringLiteral("/orq/metrics"));
    // QFile::copy() does not create folders, which is why the path is made first.
    QVERIFY(QFile::copy(TestSupport::fixturePath(QStringLiteral("profiles/metrics/solver.xml")),
                        installed + QStringLiteral("/orq/metrics/solver.xml")));
    ProductPaths::instance()->setInstallationDirectory(installed);
    const ReadResult found = readDocument(xml);
    QVERIFY2(found.ok, qPrintable(found.error));
    QVERIFY(found.profile->metricDefinitions().metricIds().contains(QStringLiteral("cycles")));
}

void TestProfileFileReader::cancelWhileReadingSamples()
{
    int asked = 0;
    // The first question is answered with no and the second with yes, so exactly one window is in
    // the profile when the read stops. A cancelled read counts as a failure, but what was read
    // before it stays in the profile.
    const ReadResult read = readDocument(m_xml, [&asked] { return ++asked > 1; });
    QVERIFY(!read.ok);
    QCOMPARE(read.error, QStringLiteral("cancelled"));
    QCOMPARE(read.profile->numSampleWindows(), 1);
}

void TestProfileFileReader::hugeSampleCountIsOnlyChecked()
{
    // 2147483647 is the largest 32-bit signed integer. A reader that reserved room for the
    // announced count would ask for that many entries up front; here the number must matter only
    // in the comparison at the end, with the 3 samples found.
    const QByteArray xml = edited(m_xml, QStringLiteral("numSamples=\"3\""), QStringLiteral("numSamples=\"2147483647\""));
    const ReadResult read = readDocument(xml);
    QVERIFY(!read.ok);
    QCOMPARE(read.error, QStringLiteral("file corrupt - expected 2147483647 sample elements but found 3"));
}

CORVETH_TEST_MAIN(TestProfileFileReader)

#include "tst_profilefilereader.moc"
