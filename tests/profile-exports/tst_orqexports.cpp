// The JSON export of a saved profile by the staged program, started as
// `corveth --tool=orq --export OUT.json FILE.orq`: the file holds the
// document the profile's exporter makes of the explored selection and the
// run ends with exit code 0; a profile that does not read, or an export
// that is not written whole (a full disk, a file size limit), ends it with
// exit code 1, also when the silent setting keeps the console line away,
// and leaves an older file of that name as it was. The exports of a
// profile viewed with --profile end alike, and an export whose folder
// cannot take it ends the run before the profile is read or a job starts.

#include "testprofiles.h"

#include "app/services.h"
#include "portal/portal.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/data/profile/profilejsonexporter.h"
#include "profiler/gui/orqviewmode.h"
#include "profiler/gui/profilerdataselection.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cerrno>
#include <memory>

using namespace TestSupport;

namespace {

struct ExportRun
{
    bool finished = false;
    int exitCode = -1;
    QString err;
};

// The JSON document of the profile as the explored window holds it: the
// whole run selected, in the view mode exploring chooses.
QByteArray exploredJson(const QString &profilePath)
{
    const std::unique_ptr<ProfilerData> data = ProfilerData::loadFromFile(profilePath);
    if (!data)
        return QByteArray();
    OrqNomenclature nomenclature;
    ProfilerDataSelection selection(nullptr, nullptr, &nomenclature);
    const bool openMp = data->hasThreadActivity() && data->hasOmpRegions();
    selection.setViewMode(openMp ? OrqViewMode::OpenMPView : OrqViewMode::MainThreadOnlyView);
    selection.setProfilerData(data.get());
    const QByteArray json = ProfileJsonExporter(&selection).toJson();
    selection.setProfilerData(nullptr);
    return json;
}

} // namespace

class TestOrqExports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void writesTheJsonOfTheExploredProfile_data();
    void writesTheJsonOfTheExploredProfile();
    void aFailedExportEndsWithExitCode1_data();
    void aFailedExportEndsWithExitCode1();
    void theExportsOfAViewedProfileEndWithExitCode0_data();
    void theExportsOfAViewedProfileEndWithExitCode0();
    void anExportItsFolderCannotTakeFailsFirst_data();
    void anExportItsFolderCannotTakeFailsFirst();
    void theFunctionsExportTakesTheViewItIsGiven_data();
    void theFunctionsExportTakesTheViewItIsGiven();
    void aLogIsConvertedWithoutADisplay_data();
    void aLogIsConvertedWithoutADisplay();
    void anUnattendedExportNeedsNoDisplay_data();
    void anUnattendedExportNeedsNoDisplay();

private:
    // The staged program in `m_work` as its working directory; with a file
    // size limit (512-byte blocks) when `limitBlocks` is positive.
    // Without `namedPlatform`, the run names no platform and has no
    // display, as a batch job on a machine without a screen, or the
    // `display` given.
    ExportRun run(const QStringList &arguments, int limitBlocks = 0, bool namedPlatform = true,
                  const QString &display = QString());
    // The absolute path the console lines give for a name relative to
    // `m_work`.
    QString shownPath(const QString &name) const;

    QTemporaryDir m_profilesDir;
    QString m_profiles[3];
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_work;
};

void TestOrqExports::initTestCase()
{
    QVERIFY(m_profilesDir.isValid());
    Portal::localPortal(true);
    QString error;
    QVERIFY2(TestProfiles::writeEachKind(m_profilesDir.path(), m_profiles, &error), qPrintable(error));
}

void TestOrqExports::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_work->isValid());
    QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("config"))));
}

ExportRun TestOrqExports::run(const QStringList &arguments, int limitBlocks, bool namedPlatform,
                              const QString &display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home->path());
    env.insert(QStringLiteral("MORVANE_CONFIG_DIR"), m_home->filePath(QStringLiteral("config")));
    if (namedPlatform) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
    }

    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_work->path());
    process.setStandardInputFile(QProcess::nullDevice());
    const QString program = QDir(stageDirectory()).absoluteFilePath(QStringLiteral("bin/corveth"));
    const QStringList programArguments = QStringList{QStringLiteral("--tool=orq")} + arguments;
    if (limitBlocks > 0) {
        // A write past the limit then fails with EFBIG as on a full disk
        // (the signal it would raise is ignored).
        process.start(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"),
                                  QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"").arg(limitBlocks),
                                  program}
                          + programArguments);
    } else {
        process.start(program, programArguments);
    }
    ExportRun result;
    if (!process.waitForStarted(scaledTimeout(60000)))
        return result;
    // A safety net for a loaded machine: an export of these profiles takes
    // a second or two.
    result.finished = process.waitForFinished(scaledTimeout(120000));
    if (!result.finished)
        endProcess(process);
    result.exitCode = process.exitCode();
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QString TestOrqExports::shownPath(const QString &name) const
{
    return QDir(m_work->path()).canonicalPath() + QLatin1Char('/') + name;
}

void TestOrqExports::writesTheJsonOfTheExploredProfile_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("namedPlatform");
    QTest::newRow("CPU only") << int(TestProfiles::CpuOnly) << true;
    QTest::newRow("GPU without kernels") << int(TestProfiles::GpuNoKernels) << true;
    QTest::newRow("OpenMP regions") << int(TestProfiles::OpenMpRegions) << true;
    // An unattended export needs no screen.
    QTest::newRow("no display") << int(TestProfiles::CpuOnly) << false;
}

void TestOrqExports::writesTheJsonOfTheExploredProfile()
{
    QFETCH(int, kind);
    QFETCH(bool, namedPlatform);
    const QString profile = m_profiles[kind];
    const QByteArray expected = exploredJson(profile);
    QVERIFY(!expected.isEmpty());

    const ExportRun result = run({QStringLiteral("--export"), QStringLiteral("out.json"), profile}, 0, namedPlatform);
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral(" generated %1\n").arg(shownPath(QStringLiteral("out.json")))),
             qPrintable(result.err));
    // It shows no window, and prints nothing of the platform it draws its
    // window on.
    QVERIFY2(!result.err.contains(QStringLiteral("This plugin does not support")), qPrintable(result.err));
    QCOMPARE(fileContentsOf(m_work->filePath(QStringLiteral("out.json"))), expected);
}

void TestOrqExports::aFailedExportEndsWithExitCode1_data()
{
    QTest::addColumn<QString>("profile"); // "good", "bad" or "missing"
    // "new", "full" (/dev/full), "old" (an older file) or "no folder" (in
    // a folder that does not exist)
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("limitBlocks");
    QTest::addColumn<bool>("lineShown");
    // The system's reason the failed line gives after the file's name (%1):
    // the file device's text for the error, as the program reports it in
    // the same language.
    QTest::addColumn<QString>("reason");
    const QString unableToWrite = QStringLiteral("Unable to write to file \"%1\": ");

    QTest::newRow("profile not compressed") << "bad" << "new" << QStringList{} << 0 << false << QString();
    QTest::newRow("missing profile") << "missing" << "new" << QStringList{} << 0 << false << QString();
    QTest::newRow("full disk") << "good" << "full" << QStringList{} << 0 << true
                               << unableToWrite + qt_error_string(ENOSPC);
    QTest::newRow("full disk, silent") << "good" << "full" << QStringList{"--silent"} << 0 << false << QString();
    QTest::newRow("file size limit over an older file")
        << "good" << "old" << QStringList{} << 4 << true << unableToWrite + qt_error_string(EFBIG);
    QTest::newRow("folder that does not exist")
        << "good" << "no folder" << QStringList{} << 0 << true << qt_error_string(ENOENT);
}

void TestOrqExports::aFailedExportEndsWithExitCode1()
{
    QFETCH(QString, profile);
    QFETCH(QString, output);
    QFETCH(QStringList, options);
    QFETCH(int, limitBlocks);
    QFETCH(bool, lineShown);
    QFETCH(QString, reason);

    QString profilePath = m_profiles[TestProfiles::CpuOnly];
    if (profile == QLatin1String("bad")) {
        profilePath = m_home->filePath(QStringLiteral("bad.orq"));
        QVERIFY(writeFile(profilePath, "This is no profile.\n"));
    } else if (profile == QLatin1String("missing")) {
        profilePath = m_home->filePath(QStringLiteral("missing.orq"));
    }
    const QString name = output == QLatin1String("full")        ? QStringLiteral("full.json")
                         : output == QLatin1String("no folder") ? QStringLiteral("nonexistentdir/out.json")
                                                                : QStringLiteral("out.json");
    const QString path = m_work->filePath(name);
    const QByteArray old = "{ \"an\": \"older export\" }\n";
    if (output == QLatin1String("full"))
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
    if (output == QLatin1String("old")) {
        QVERIFY(writeFile(path, old));
        // The limit must cut the export short.
        QVERIFY(exploredJson(profilePath).size() > limitBlocks * 1024);
    }

    const ExportRun result = run(options + QStringList{QStringLiteral("--export"), name, profilePath}, limitBlocks);
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 1, qPrintable(result.err));
    // The line names the file by its absolute path, the system's reason
    // as the file was named.
    const QString shown = shownPath(name);
    const QString line = reason.isEmpty()
        ? QStringLiteral(" failed to write to %1\n").arg(shown)
        : QStringLiteral(" failed to write to %1: %2\n").arg(shown, QString(reason).replace(QLatin1String("%1"), name));
    QVERIFY2(result.err.contains(line) == lineShown, qPrintable(result.err));
    QVERIFY2(!result.err.contains(QLatin1String(" failed to write to ")) || lineShown, qPrintable(result.err));
    // Viewing a profile, nobody was asked for a profile to write.
    QVERIFY2(!result.err.contains(QLatin1String("-o option")), qPrintable(result.err));
    QVERIFY2(!result.err.contains(QStringLiteral(" generated ")), qPrintable(result.err));

    // Nothing but what was there before is left in the directory.
    const QStringList left = QDir(m_work->path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    if (output == QLatin1String("new") || output == QLatin1String("no folder")) {
        QCOMPARE(left, QStringList{});
    } else {
        QCOMPARE(left, QStringList{name});
        if (output == QLatin1String("old"))
            QCOMPARE(fileContentsOf(path), old);
    }
}

// A profile viewed with --profile for its functions export (CSV or XML)
// or its JSON export: the run that wrote its file whole ends with exit
// code 0, and its line names the file by its absolute path.
void TestOrqExports::theExportsOfAViewedProfileEndWithExitCode0_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("profile");
    QTest::newRow("functions, CSV") << "--export-functions=%1" << "functions.csv" << true;
    QTest::newRow("functions, XML") << "--export-functions=%1" << "functions.xml" << true;
    QTest::newRow("JSON") << "--export=%1" << "out.json" << true;
    QTest::newRow("JSON without --profile") << "--export=%1" << "out.json" << false;
}

void TestOrqExports::theExportsOfAViewedProfileEndWithExitCode0()
{
    QFETCH(QString, option);
    QFETCH(QString, name);
    QFETCH(bool, profile);
    const QString profilePath = m_profiles[TestProfiles::CpuOnly];
    QStringList arguments{option.arg(name), profilePath};
    if (profile)
        arguments.prepend(QStringLiteral("--profile"));
    const ExportRun result = run(arguments);
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral(" generated %1\n").arg(shownPath(name))), qPrintable(result.err));

    // The file is whole.
    const QByteArray written = fileContentsOf(m_work->filePath(name));
    if (name.endsWith(QLatin1String(".json"))) {
        QCOMPARE(written, exploredJson(profilePath));
    } else if (name.endsWith(QLatin1String(".xml"))) {
        QXmlStreamReader reader(written);
        int elements = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        }
        QVERIFY2(!reader.hasError() && elements > 1, qPrintable(reader.errorString()));
    } else {
        const QList<QByteArray> lines = written.split('\n');
        QVERIFY2(lines.size() > 2 && lines.last().isEmpty(), written.constData());
    }
}

// An export to a folder that does not exist, or to one that is a file,
// ends the run at once with its line and exit code 1: the profile it names
// is not read (there is none: its reading would say so), and no job
// starts for a program it names.
void TestOrqExports::anExportItsFolderCannotTakeFailsFirst_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target"); // "profile" or "program"
    QTest::addColumn<QString>("reason");
    const QString functions = QStringLiteral("--export-functions=%1");
    const QString json = QStringLiteral("--export=%1");
    const QString missing = qt_error_string(ENOENT);
    QTest::newRow("functions, no folder") << QStringList{"--profile", functions} << "missing/functions.csv"
                                          << "profile" << missing;
    QTest::newRow("functions, a file for the folder")
        << QStringList{"--profile", functions} << "plain/functions.xml" << "profile" << qt_error_string(ENOTDIR);
    QTest::newRow("JSON, no folder") << QStringList{json} << "missing/out.json" << "profile" << missing;
    QTest::newRow("JSON with --profile, no folder") << QStringList{"--profile", json} << "missing/out.json"
                                                    << "profile" << missing;
    QTest::newRow("functions of a run, no folder") << QStringList{"--profile", functions} << "missing/functions.csv"
                                                   << "program" << missing;
}

void TestOrqExports::anExportItsFolderCannotTakeFailsFirst()
{
    QFETCH(QStringList, options);
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("plain")), "a file\n"));
    options.last() = options.last().arg(name);
    const QString targetPath = target == QLatin1String("profile") ? m_home->filePath(QStringLiteral("missing.orq"))
                                                                  : QStringLiteral("/bin/true");
    const ExportRun result = run(options + QStringList{targetPath});
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 1, qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral(" failed to write to %1: %2\n").arg(shownPath(name), reason)),
             qPrintable(result.err));
    // Nothing was read, started or written.
    QVERIFY2(!result.err.contains(QLatin1String("File does not exist")), qPrintable(result.err));
    QVERIFY2(!result.err.contains(QLatin1String("treeserver")), qPrintable(result.err));
    QVERIFY2(!result.err.contains(QLatin1String(" generated ")), qPrintable(result.err));
    QCOMPARE(QDir(m_work->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("plain")});
}

// The functions export of an OpenMP profile takes the main thread view, as
// --help says, or the view --view selects: the OpenMP view holds the
// worker threads' entry too.
void TestOrqExports::theFunctionsExportTakesTheViewItIsGiven_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("workers");
    QTest::newRow("main thread view") << QStringList{} << false;
    QTest::newRow("--view=openmp") << QStringList{"--view=openmp"} << true;
}

void TestOrqExports::theFunctionsExportTakesTheViewItIsGiven()
{
    QFETCH(QStringList, options);
    QFETCH(bool, workers);
    const QString profile = QDir(stageDirectory()).filePath(QStringLiteral("orq/frontend/screenshots/wave_openmp.orq"));
    const ExportRun result =
        run(QStringList{QStringLiteral("--profile"), QStringLiteral("--export-functions=f.csv")} + options + QStringList{profile});
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    const QByteArray csv = fileContentsOf(m_work->filePath(QStringLiteral("f.csv")));
    QVERIFY2(csv.contains("\"run._omp_fn.1\""), csv.constData());
    QVERIFY2(csv.contains("\"gomp_thread_start\"") == workers, csv.constData());
}

// The exports of a run nobody watches draw their window offscreen whatever
// DISPLAY names: with a display that is not running, the export is written
// or refused as without one, and nothing is said of a display or its
// window system.
void TestOrqExports::anUnattendedExportNeedsNoDisplay_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("profile"); // "good" or "random" (bytes that are no profile)
    QTest::addColumn<int>("exitCode");
    // What standard error says; %1: the absolute path of the file written.
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("file");
    QTest::newRow("JSON") << QStringList{"--export=out.json"} << "good" << 0 << " generated %1\n" << "out.json";
    QTest::newRow("functions") << QStringList{"--profile", "--export-functions=out.csv"} << "good" << 0
                               << " generated %1\n" << "out.csv";
    QTest::newRow("JSON of random bytes") << QStringList{"--export=out.json"} << "random" << 1
                                          << "File is not a profile" << "out.json";
}

void TestOrqExports::anUnattendedExportNeedsNoDisplay()
{
    QFETCH(QStringList, options);
    QFETCH(QString, profile);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QString, file);
    const QString display = displayNotRunning();
    QVERIFY(!display.isEmpty());
    QString profilePath = m_profiles[TestProfiles::CpuOnly];
    if (profile == QLatin1String("random")) {
        profilePath = m_home->filePath(QStringLiteral("random.orq"));
        QByteArray bytes(4096, '\0');
        quint32 seed = 2027;
        for (char &byte : bytes) {
            seed = seed * 1664525u + 1013904223u;
            byte = char(seed >> 24);
        }
        QVERIFY(writeFile(profilePath, bytes));
    }
    const ExportRun result = run(options + QStringList{profilePath}, 0, false, display);
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
    if (said.contains(QLatin1String("%1")))
        said = said.arg(shownPath(file));
    QVERIFY2(result.err.contains(said), qPrintable(result.err));
    QCOMPARE(QFileInfo::exists(m_work->filePath(file)), exitCode == 0);
    for (const char *spoken : {"display", "xcb", "XCB", "This plugin does not support"})
        QVERIFY2(!result.err.contains(QLatin1String(spoken)), qPrintable(result.err));
}

CORVETH_TEST_SERVICES(TestOrqExports, registerProgramServices();)
CORVETH_TEST_MAIN(TestOrqExports)
// The log conversion (--log2orq) on a machine without a display: what its
// boxes would say goes to the console, and the run ends with the file
// written, or with exit code 1 when there is nothing to convert.
void TestOrqExports::aLogIsConvertedWithoutADisplay_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("converted") << true << 0
                               << QStringLiteral("Converted first session (of 2) from log file to %1.orq");
    QTest::newRow("missing") << false << 1 << QStringLiteral("Unable to open log file: file does not exist: %1");
}

void TestOrqExports::aLogIsConvertedWithoutADisplay()
{
    QFETCH(bool, present);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    const QString log = m_work->filePath(QStringLiteral("two-sessions.log"));
    if (present)
        QVERIFY(QFile::copy(fixturePath(QStringLiteral("profiler-session/two-sessions.log")), log));
    const ExportRun result = run({QStringLiteral("--log2orq"), log}, 0, false);
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
    QVERIFY2(result.err.contains(said.arg(log)), qPrintable(result.err));
    QCOMPARE(QFileInfo::exists(log + QStringLiteral(".orq")), present);
}

#include "tst_orqexports.moc"
