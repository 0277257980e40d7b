// The profiler's screenshot mode end to end, from the staged installation:
// `bin/corveth --tool=orq --screenshots all` on an X server of its own
// (xvfbserver.h, a 24-bit 1920 x 1200 screen), with its own home, in a fresh
// working directory, Open MPI's mpirun first on the search path. The scenes
// open the example profiles and sources the build staged; every image they
// list must be saved, not blank, at its scene's size, and the program must
// end by itself. A second run, with a home and a directory of its own,
// must save the same bytes: what a scene shows never depends on timing or
// on the clock. That second run starts a copy of the staged installation in
// a folder of another name, with the build folder still there (the README's
// steps), so the scenes must show their own installation's files, not the
// ones the example profiles name where the build staged them.

#include "orqshotimages.h"
#include "screenshotruns.h"
#include "shotmoderun.h"
#include "shottesting.h"
#include "testmain.h"
#include "testsupport.h"
#include "xvfbserver.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

class TestOrqScreenshotMode : public QObject
{
    Q_OBJECT

private:
    QString m_mpirun;

private slots:
    void initTestCase()
    {
        if (XvfbServer::program().isEmpty())
            SKIP_FOR_MISSING_PROGRAM("Xvfb (Debian xvfb)");
        m_mpirun = findProgram(QStringLiteral("mpirun"));
        if (m_mpirun.isEmpty())
            SKIP_FOR_MISSING_PROGRAM("Open MPI's mpirun (Debian openmpi-bin)");
    }

    // The installation holds every profile and source the scenes open.
    void theExamplesAreStaged_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *path :
             {"examples/slow.orq", "examples/slow.f90", "examples/wave_openmp.c",
              "orq/frontend/screenshots/wave_openmp.orq", "orq/frontend/screenshots/python_profiling.orq",
              "orq/frontend/screenshots/rocm.orq", "orq/frontend/screenshots/hello.orq",
              "orq/frontend/screenshots/gpu-memory-transfers.orq", "orq/frontend/screenshots/only_transfers.orq",
              "orq/frontend/screenshots/file-read.orq", "orq/frontend/screenshots/file-write.orq",
              "kyrdocs/userguide/screenshot-src/gpu/singlegpu.orq",
              "kyrdocs/userguide/screenshot-src/gpu/noanalysis.orq", "kyrdocs/userguide/screenshot-src/gpu/device.cu",
              "kyrdocs/userguide/screenshot-src/gpu/device_hip.cpp",
              "kyrdocs/userguide/screenshot-src/python/python-profiling.py",
              "kyrdocs/userguide/screenshot-src/torsamp/slow_f_cache.orq",
              "kyrdocs/userguide/screenshot-src/torsamp/slow.f90",
              "kyrdocs/userguide/screenshot-src/caliper/slow_caliper.orq",
              // The events the perf metrics dialog's scene lists.
              "orq/metrics/pmu-events/probe/kernel_provided_events.json"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }
    void theExamplesAreStaged()
    {
        QFETCH(QString, path);
        const QFileInfo file(QDir(stageDirectory()).filePath(path));
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(file.filePath()));
    }

    // Two whole runs of some 15 s each, side by side, each with a home and
    // an X server of its own: the reason this test takes 20 s.
    void allScenesSaveTheirImagesTheSameInEveryRun()
    {
        QTemporaryDir folders[2];
        ShotTesting::ModeProcess runs[2];
        QString works[2];
        QVERIFY(folders[1].isValid());
        const QString copy = folders[1].filePath(QStringLiteral("another place/corveth installed again"));
        QVERIFY(ShotTesting::copyTree(stageDirectory(), copy));
        const QString stages[2] = {stageDirectory(), copy};
        for (int i = 0; i < 2; ++i) {
            QVERIFY(folders[i].isValid());
            works[i] = folders[i].filePath(QStringLiteral("work"));
            const QString home = folders[i].filePath(QStringLiteral("home"));
            QVERIFY(QDir().mkpath(works[i]) && QDir().mkpath(home));
            QVERIFY(runs[i].start(stages[i], works[i], home, QStringLiteral("all"), m_mpirun, true,
                                  {QStringLiteral("--tool=orq")}));
        }
        for (auto &run : runs) {
            // The scenes wait for their loads, some 15 s in all unloaded.
            const ShotTesting::ModeRun result = run.wait(240000);
            QVERIFY2(result.finished && result.exitCode == 0, qPrintable(result.output));
            QVERIFY2(!result.output.contains(QLatin1String(" failed: ")), qPrintable(result.output));
        }
        QStringList expected = OrqShotImages::all();
        expected.sort();
        for (const QString &work : works)
            QCOMPARE(QDir(work).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name), expected);
        const int titleBar = ShotTesting::titleBarHeight();
        for (const QString &name : expected) {
            const QImage image(QDir(works[0]).filePath(name));
            QVERIFY2(!image.isNull(), qPrintable(name));
            QVERIFY2(ShotTesting::commonestColourShare(image) <= 0.98, qPrintable(name));
            if (name != QLatin1String("orq_welcome.png"))
                QVERIFY2(image.width() <= 805, qPrintable(name));
        }
        // The welcome page unscaled under its title bar; the main window
        // scaled to 800 from 1282 x (960 + title bar); the thread-mode
        // selector scaled to 805; the running window within 800 x 600.
        QCOMPARE(QImage(QDir(works[0]).filePath(QStringLiteral("orq_welcome.png"))).size(),
                 QSize(1232, 890 + titleBar));
        for (const char *name : {"orq_main_window_unmarked.png", "orq_main_window.png"}) {
            const QImage window(QDir(works[0]).filePath(QString::fromLatin1(name)));
            QCOMPARE(window.width(), 800);
            QVERIFY2(qAbs(window.height() - 800.0 * (960 + titleBar) / 1282) <= 1.0, name);
        }
        QCOMPARE(QImage(QDir(works[0]).filePath(QStringLiteral("orq_thread_mode_selector.png"))).width(), 805);
        // The running window's picture, its title bar included, within the
        // 800 x 600 the scene keeps it to.
        const QSize running = QImage(QDir(works[0]).filePath(QStringLiteral("orq_running_window.png"))).size();
        QVERIFY2(running.width() <= 800 && running.height() <= 600,
                 qPrintable(QStringLiteral("%1 x %2").arg(running.width()).arg(running.height())));

        const QStringList differences = ScreenshotRuns::differences(works[0], works[1]);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }

    // A scene that fails (here: its profile is not installed) leaves its
    // image out, and the program says so in its exit status; the scenes
    // after it still run.
    void aFailedSceneEndsTheModeWithAnError()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = folder.filePath(QStringLiteral("stage"));
        QVERIFY(ShotTesting::copyTree(stageDirectory(), copy));
        QVERIFY(QFile::remove(QDir(copy).filePath(QStringLiteral("orq/frontend/screenshots/python_profiling.orq"))));
        const QString work = folder.filePath(QStringLiteral("work"));
        const QString home = folder.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(work) && QDir().mkpath(home));
        ShotTesting::ModeProcess run;
        QVERIFY(run.start(copy, work, home, QStringLiteral("pythonProfilingExplore,processesAndCoresDialog"), m_mpirun,
                          true, {QStringLiteral("--tool=orq")}));
        const ShotTesting::ModeRun result = run.wait(120000);
        QVERIFY2(result.finished, qPrintable(result.output));
        QVERIFY2(result.exitCode != 0, qPrintable(result.output));
        QVERIFY2(result.output.contains(QLatin1String("scene pythonProfilingExplore failed: ")), qPrintable(result.output));
        QCOMPARE(QDir(work).entryList({QStringLiteral("*.png")}, QDir::Files),
                 QStringList{QStringLiteral("orq_processes_and_cores.png")});
    }
};

CORVETH_TEST_MAIN(TestOrqScreenshotMode)
#include "tst_orqscreenshotmode.moc"
