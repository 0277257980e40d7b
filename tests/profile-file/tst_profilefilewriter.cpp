// Saving profiles: the generator still makes the committed example, the
// loaded example saved again reads back equal and unpacks with the system's
// gzip, the parts of the document come out in their order, and a write that
// fails shows one warning and leaves the old file; the file written as
// the document is made is the whole document packed, and a save the disk
// cuts short leaves the old file.

#include "common/tasks/progressobject.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/sample.h"
#include "profilefiletesting.h"
#include "sampletool.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <csignal>
#include <memory>

#include <sys/resource.h>

using namespace ProfileFileTesting;

namespace {

// Every warning the writer shows, instead of the box.
struct ShownWarnings
{
    // Texts pile up over all writes made during the object's life, so a test can check the count
    // after each one.
    QStringList texts;
    ShownWarnings()
    {
        // The presenter holds a pointer to this object, so the object must stay where it is while
        // it is installed: it is not to be copied or moved.
        ProfileFileWriter::setWarningPresenter([this](const QString &text) { texts << text; });
    }
    // Takes the presenter away again, also when a failed check leaves the test early; otherwise a
    // later warning would call into a destroyed object. Use one at a time, as the end of an inner
    // one would also remove the outer one's presenter.
    ~ShownWarnings() { ProfileFileWriter::setWarningPresenter({}); }
};

// The element names of the document's root children, in order.
QStringList rootChildren(const QByteArray &xml)
{
    QStringList names;
    QXmlStreamReader reader(xml);
    // The first call enters the root; the calls in the loop then stop at its children.
    // skipCurrentElement() moves to the end of each child, without which the next call would go
    // down into it.
    reader.readNextStartElement();
    while (reader.readNextStartElement()) {
        names << reader.name().toString();
        reader.skipCurrentElement();
    }
    return names;
}

// A profile of `windows` windows, each a tree of about 1,100 frames with
// texts the writer escapes, made through the profile's own operations.
std::unique_ptr<ProfilerData> generatedProfile(int windows)
{
    ProfilerData::GatheredRun run;
    run.expectedSamples = windows;
    run.target = QStringLiteral("/src/app/app");
    run.targetProcs = 64;
    run.nodes = 4;
    // A fixed time, so that the same number of windows gives the same document in every run.
    run.timestamp = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    run.finishedTimestamp = run.timestamp.addSecs(windows);
    auto profile = std::make_unique<ProfilerData>(run);
    // Opens a node and leaves it open, so that the caller can nest others before adding the
    // closing tag. The function name is filled in first and must hold no %1 to %3 of its own, or
    // the later arg() calls would write into it. The ö in the path makes the document hold a
    // character that takes two bytes in UTF-8.
    const auto frame = [](const QString &function, int line, int cores) {
        return QStringLiteral("<node function=\"%1\" file=\"/src/l\u00f6ser/step.cpp\" line=\"%2\" library=\"app\" "
                              "active_cores=\"%3\" active_main_threads=\"%3\">")
            .arg(function)
            .arg(line)
            .arg(cores);
    };
    // One window has main, 30 calls below it and 36 leaves below each call: 1 + 30 + 30 * 36 =
    // 1,111 frames.
    for (int w = 0; w < windows; ++w) {
        QString text = QStringLiteral("<sample new=\"1\" num_hosts=\"4\" active_cores=\"64\" active_main_threads=\"64\">");
        text += frame(QStringLiteral("main"), 10, 64);
        for (int c = 0; c < 30; ++c) {
            // Escaped here because this is XML text. The profile holds solve<double, 0> and so on,
            // which the writer must escape again.
            const QString call = QStringLiteral("solve&lt;double, %1&gt;").arg(c);
            text += frame(call, 20 + c, 2);
            for (int l = 0; l < 36; ++l)
                text += frame(call, 100 + l + w % 5, 1) + QStringLiteral("</node>");
            text += QStringLiteral("</node>");
        }
        text += QStringLiteral("</node></sample>");
        QXmlStreamReader reader(text);
        // Moves onto the sample element, where the sample's own reading begins.
        reader.readNextStartElement();
        auto sample = std::make_unique<Sample>();
        // A null profile tells the caller that the generated text did not read; the tests check
        // for it before going on.
        if (!sample->readXml(reader, nullptr))
            return nullptr;
        // release() gives up ownership, as the unique_ptr would otherwise delete the sample at the
        // end of this pass while the profile still uses it.
        profile->addSample(sample.release());
    }
    return profile;
}

// An unreadable file and an empty one both give an empty array. The tests compare with contents
// that are not empty, so a missing file still fails them.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The tests compare whole documents byte for byte, which works only because the hash order is
// fixed before anything is loaded or gathered. They share one temporary folder and keep apart by
// using different file names in it.
class TestProfileFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void generatorStillMakesTheFixture();
    void savedFixtureReadsBackEqual();
    void documentOrderAndBuildInfo();
    void emptyProfileWritesNoSamples();
    void entryFunctionRoundTrip();
    void failedWritesShowOneWarning_data();
    void failedWritesShowOneWarning();
    void savedFileIsTheWholeDocumentPacked_data();
    void savedFileIsTheWholeDocumentPacked();
    void saveCutShortLeavesTheOldFile();

private:
    TestSupport::TemporaryHome m_home;
    QTemporaryDir m_dir;
    SampleTool m_tool = SampleTool(QStringLiteral("orq")).withProduct(QStringLiteral("Test Profiler"), QStringLiteral("Profiler"));
};

void TestProfileFileWriter::initTestCase()
{
    // Must stay first: a hash filled before this call could iterate in another order and change
    // the written document.
    ExampleProfile::fixHashOrder();
    QVERIFY(m_dir.isValid());
    MorvaneTool::setCurrent(&m_tool);
    // Gathering the example needs the local portal, so it is set up before the first test.
    Portal::localPortal(true);
}

void TestProfileFileWriter::generatorStillMakesTheFixture()
{
    QString error;
    const QByteArray generated = ExampleProfile::document(fixturesDirectory(), &error);
    QVERIFY2(!generated.isEmpty(), qPrintable(error));
    const QByteArray committed = fixtureXml();
    QVERIFY(!committed.isEmpty());
    // Only the writing build may differ; make the fixture again
    // (tests/fixtures/README.md) when the example changes.
    QCOMPARE(withoutBuildInfo(generated), withoutBuildInfo(committed));
}

void TestProfileFileWriter::savedFixtureReadsBackEqual()
{
    const auto loaded = ProfilerData::loadFromFile(fixturePath());
    QVERIFY(loaded);
    ShownWarnings warnings;
    const QString saved = m_dir.filePath(QStringLiteral("saved.orq"));
    QVERIFY(loaded->writeToFile(saved));
    QVERIFY(warnings.texts.isEmpty());

    const auto again = ProfilerData::loadFromFile(saved);
    QVERIFY(again);
    // Comparing the two written documents covers everything the writer puts out. The checks after
    // it look at values in the profiles themselves.
    QCOMPARE(ProfileFileWriter::document(*again), ProfileFileWriter::document(*loaded));
    QCOMPARE(again->numSampleWindows(), 3);
    QCOMPARE(again->entryFunctions(), loaded->entryFunctions());
    QCOMPARE(again->hasEntryFunction(), loaded->hasEntryFunction());
    QCOMPARE(again->metricDefinitions().metricIds().keys(), loaded->metricDefinitions().metricIds().keys());
    QCOMPARE(again->ioSummary().firstLines(), loaded->ioSummary().firstLines());
    QCOMPARE(again->ioSummary().firstChannels(), loaded->ioSummary().firstChannels());

    const QString gzipProgram = TestSupport::findProgram(QStringLiteral("gzip"));
    // The skip comes after the project's own read-back checks, so those have run even where the
    // program is missing.
    if (gzipProgram.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("gzip is not installed");
    QProcess unpack;
    // With -c the unpacked text goes to standard output and the saved file stays in place. This
    // proves the file is ordinary gzip, apart from the project's own unpacking.
    unpack.start(gzipProgram, {QStringLiteral("-d"), QStringLiteral("-c"), saved});
    QVERIFY(unpack.waitForFinished(60000));
    QCOMPARE(unpack.exitCode(), 0);
    QCOMPARE(unpack.readAllStandardOutput(), ProfileFileWriter::document(*loaded));
}

void TestProfileFileWriter::documentOrderAndBuildInfo()
{
    const auto loaded = ProfilerData::loadFromFile(fixturePath());
    QVERIFY(loaded);
    const QByteArray xml = ProfileFileWriter::document(*loaded);
    QVERIFY(xml.startsWith("<?xml version=\"1.0\""));
    QVERIFY(xml.contains("<!DOCTYPE profile SYSTEM \"profile.dtd\">"));
    const QStringList expected = {
        QStringLiteral("notes"), QStringLiteral("omp_num_threads"), QStringLiteral("omp_metadata"),
        QStringLiteral("orq_build_info"), QStringLiteral("architecture_info"), QStringLiteral("gpu_profiling"),
        QStringLiteral("prologue"), QStringLiteral("io_summary")};
    // The checks below split the children into four runs: 8 leading elements, 2 metrics, 7 from
    // allsamples on, and 4 metric errors. The last comparison takes all that is left, so a new
    // element anywhere in the document fails one of them.
    const QStringList names = rootChildren(xml);
    QCOMPARE(names.mid(0, expected.size()), expected);
    const QStringList tail = {QStringLiteral("allsamples"), QStringLiteral("files"), QStringLiteral("libraries"),
                              QStringLiteral("footprints_hash_table"), QStringLiteral("metricdefinitions"),
                              QStringLiteral("metric_bundle"), QStringLiteral("metric_bundle")};
    // The samples are the anchor for the later runs. In the example they are at index 10, so the
    // metrics are the two names at 8 and 9, and the errors start at 17.
    const int samplesAt = names.indexOf(QStringLiteral("allsamples"));
    QCOMPARE(names.mid(samplesAt, tail.size()), tail);
    QCOMPARE(names.mid(expected.size(), samplesAt - expected.size()), (QStringList{QStringLiteral("metric"), QStringLiteral("metric")}));
    QCOMPARE(names.mid(samplesAt + tail.size()), QStringList(QVector<QString>(4, QStringLiteral("metric_error")).toList()));
    // Saving records this build and format 13.
    QVERIFY(xml.contains("orq_file_version=\"13\" orq_file_version_oldest_compatible=\"13\""));
    // Files by character code: upper case first.
    QVERIFY(xml.indexOf("<file>/src/solver/Main.c</file>") < xml.indexOf("<file>/src/solver/main.c</file>"));
}

void TestProfileFileWriter::emptyProfileWritesNoSamples()
{
    ProfilerData empty;
    const QByteArray xml = ProfileFileWriter::document(empty);
    QVERIFY(xml.contains("numSamples=\"0\""));
    // Both spellings of an empty element mean the same in XML, so either will do.
    QVERIFY(xml.contains("<allsamples/>") || xml.contains("<allsamples></allsamples>"));
    QVERIFY(xml.contains("<notes><![CDATA[]]></notes>"));
}

void TestProfileFileWriter::entryFunctionRoundTrip()
{
    const QByteArray entry = "entryFunctionLinenum=\"12\" entryFunctionName=\"main\" entryFunctionFile=\"/src/solver/main.c\"";
    QByteArray xml = fixtureXml();
    // Puts the entry function right after the ranks, in the order the writer is expected to use.
    xml.replace("profiledRanks=\"\"", "profiledRanks=\"0-7\" " + entry);
    const ReadResult read = readDocument(xml);
    QVERIFY2(read.ok, qPrintable(read.error));
    QVERIFY(read.profile->hasEntryFunction());
    QCOMPARE(read.profile->entryFunctions().size(), 1);
    const Position main = read.profile->entryFunctions().first();
    QCOMPARE(main.function, QStringLiteral("main"));
    QCOMPARE(main.line, 12);
    // The attributes name no column, and -1 stands for that.
    QCOMPARE(main.column, -1);
    // 0-7 is eight ranks. The unedited example gives 16, so this also shows that the replacement
    // took hold.
    QCOMPARE(read.profile->profiledRankCount(), 8);
    const QByteArray written = ProfileFileWriter::document(*read.profile);
    QVERIFY2(written.contains("profiledRanks=\"0-7\" " + entry), written.left(600).constData());
}

void TestProfileFileWriter::failedWritesShowOneWarning_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("warningStart");
    // /dev/full can be opened, but every write to it fails for lack of space, so this row fails
    // after the opening and the next one at it. %1 in the other rows is the temporary folder,
    // filled in by the test.
    QTest::newRow("full disk") << QStringLiteral("/dev/full") << QStringLiteral("Error writing file (");
    QTest::newRow("a folder in the way") << QStringLiteral("%1/in-the-way.orq")
                                         << QStringLiteral("File could not be opened for writing: ");
    QTest::newRow("folder missing") << QStringLiteral("%1/no/such/folder/x.orq")
                                    << QStringLiteral("Error writing file (Parent directory of ");
}

void TestProfileFileWriter::failedWritesShowOneWarning()
{
    QFETCH(QString, path);
    QFETCH(QString, warningStart);
    // Only paths with the mark go through arg(), which gives a warning of its own when there is
    // nothing to replace.
    if (path.contains(QLatin1String("%1")))
        path = path.arg(m_dir.path());
    // A folder with the name of the target keeps the file from being opened.
    if (path.endsWith(QLatin1String("in-the-way.orq")))
        QDir().mkpath(path);
    const auto loaded = ProfilerData::loadFromFile(fixturePath());
    QVERIFY(loaded);
    ShownWarnings warnings;
    QVERIFY(!loaded->writeToFile(path));
    QCOMPARE(warnings.texts.size(), 1);
    QVERIFY2(warnings.texts.first().startsWith(warningStart), qPrintable(warnings.texts.first()));
    QVERIFY(warnings.texts.first().endsWith(path));

    // The same through writeBytesToFile, which the JSON export uses.
    QVERIFY(!ProfilerData::writeBytesToFile(path, "bytes"));
    // One more than before: the second failed write also shows a single warning.
    QCOMPARE(warnings.texts.size(), 2);
}

void TestProfileFileWriter::savedFileIsTheWholeDocumentPacked_data()
{
    QTest::addColumn<int>("windows");
    // 0 stands for the committed example; any other number is the count of windows to generate.
    QTest::newRow("the example profile") << 0;
    // Many times the compressor's pieces.
    QTest::newRow("a generated profile") << 40;
}

void TestProfileFileWriter::savedFileIsTheWholeDocumentPacked()
{
    // The file written as the document is made holds the very bytes of the
    // whole document compressed in one go.
    QFETCH(int, windows);
    const auto profile = windows == 0 ? ProfilerData::loadFromFile(fixturePath()) : generatedProfile(windows);
    QVERIFY(profile);
    const QByteArray document = ProfileFileWriter::document(*profile);
    // Makes sure the generated document stays above 4 MiB (4,194,304 bytes). If the frames were
    // made smaller, the row would otherwise go on passing without testing a large document.
    if (windows > 0)
        QVERIFY(document.size() > (4 << 20));
    ShownWarnings warnings;
    const QString saved = m_dir.filePath(QStringLiteral("whole.orq"));
    QVERIFY(profile->writeToFile(saved));
    QVERIFY(warnings.texts.isEmpty());
    // Equal packed bytes ask for more than equal contents: both ways of writing must use the same
    // compression settings and the same header.
    QVERIFY(contentsOf(saved) == gzip::gzip(document));
}

void TestProfileFileWriter::saveCutShortLeavesTheOldFile()
{
    // The disk takes the first 64 KiB of the new file and refuses the rest:
    // the save fails with the reason and the old file stays as it was, with
    // no temporary file left beside it.
    const auto profile = generatedProfile(40);
    QVERIFY(profile);
    const QString path = m_dir.filePath(QStringLiteral("kept.orq"));
    QVERIFY(TestSupport::writeFile(path, "the old file"));
    ShownWarnings warnings;
    rlimit original = {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &original), 0);
    rlimit limited = original;
    // Only the soft limit is lowered, to 65,536 bytes. The hard limit stays, so the process may
    // raise the soft one again afterwards.
    limited.rlim_cur = 64 * 1024;
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error the writer can report, so this must come before the limit is set.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked later, because a failing QVERIFY returns at once and would
    // leave the limit in force for the rest of the process.
    const bool written = profile->writeToFile(path);
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!written);
    QCOMPARE(warnings.texts.size(), 1);
    QVERIFY2(warnings.texts.first().startsWith(QLatin1String("Error writing file (Unable to write to file")),
             qPrintable(warnings.texts.first()));
    QCOMPARE(contentsOf(path), QByteArray("the old file"));
    // The temporary names begin with a dot, so they are listed only with QDir::Hidden; without it
    // the list would be empty whatever was left behind.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".morvane-*")}, QDir::Files | QDir::Hidden), QStringList());
}

CORVETH_TEST_SERVICES(TestProfileFileWriter, registerPortalServices();)
CORVETH_TEST_MAIN(TestProfileFileWriter)

#include "tst_profilefilewriter.moc"
