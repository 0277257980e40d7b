// The profiler's screenshot mode end to end, from the staged installation:
// `bin/corveth --tool=orq --screenshots all` on an X server of its own
// (xvfbserver.h, a 24-bit 1920 x 1200 screen), with its own home, in a fresh
// working directory, Open MPI's mpirun first on the search path. The scenes
// open the example profiles and sources the build staged; every image they
// list must be saved, not blank, at its scene's size, and the program must
// end by itself. A second run, with a home and a directory of its own,
// must save the same bytes: what a scene shows never depends on timing or
// on the clock.

#include "orqshotimages.h"
#include "shottesting.h"
#include "testmain.h"
#include "testsupport.h"
#include "xvfbserver.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

class TestOrqScreenshotMode : public QObject
{
    Q_OBJECT

private:
    // Runs the mode with its own home and X server, the images going into
    // `work`; the program's output in `output`.
    bool runMode(const QString &work, QString *output);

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

    // Two whole runs of some 45 s each: the reason this test takes a
    // minute and a half.
    void allScenesSaveTheirImagesTheSameInEveryRun()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        QString output;
        QVERIFY2(runMode(work.path(), &output), qPrintable(output));

        QStringList expected = OrqShotImages::all();
        expected.sort();
        QCOMPARE(QDir(work.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name), expected);
        const int titleBar = ShotTesting::titleBarHeight();
        for (const QString &name : expected) {
            const QImage image(QDir(work.path()).filePath(name));
            QVERIFY2(!image.isNull(), qPrintable(name));
            QVERIFY2(ShotTesting::commonestColourShare(image) <= 0.98, qPrintable(name));
            if (name != QLatin1String("orq_welcome.png"))
                QVERIFY2(image.width() <= 805, qPrintable(name));
        }
        // The welcome page unscaled under its title bar; the main window
        // scaled to 800 from 1282 x (960 + title bar); the thread-mode
        // selector scaled to 805; the running window within 800 x 600.
        QCOMPARE(QImage(QDir(work.path()).filePath(QStringLiteral("orq_welcome.png"))).size(),
                 QSize(1232, 890 + titleBar));
        for (const char *name : {"OrqMainWindow.png", "orq_main_window.png"}) {
            const QImage window(QDir(work.path()).filePath(QString::fromLatin1(name)));
            QCOMPARE(window.width(), 800);
            QVERIFY2(qAbs(window.height() - 800.0 * (960 + titleBar) / 1282) <= 1.0, name);
        }
        QCOMPARE(QImage(QDir(work.path()).filePath(QStringLiteral("orq_thread_mode_selector.png"))).width(), 805);
        const QSize running = QImage(QDir(work.path()).filePath(QStringLiteral("orq_running_window.png"))).size();
        QVERIFY(running.width() <= 802 && running.height() <= 600 + titleBar);

        QTemporaryDir again;
        QVERIFY(again.isValid());
        QVERIFY2(runMode(again.path(), &output), qPrintable(output));
        QStringList differing;
        for (const QString &name : expected) {
            if (fileContentsOf(QDir(work.path()).filePath(name)) != fileContentsOf(QDir(again.path()).filePath(name)))
                differing << name;
        }
        QVERIFY2(differing.isEmpty(), qPrintable(QStringLiteral("differ between runs: ") + differing.join(QStringLiteral(", "))));
    }
};

bool TestOrqScreenshotMode::runMode(const QString &work, QString *output)
{
    QTemporaryDir home;
    XvfbServer server;
    QString error;
    if (!home.isValid() || !server.start(QStringLiteral("1920x1200x24"), &error)) {
        *output = error.isEmpty() ? QStringLiteral("no home for the run") : error;
        return false;
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("PATH"), QFileInfo(m_mpirun).path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    // Open MPI answers its version probe as root (CI) only when allowed.
    env.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT"), QStringLiteral("1"));
    env.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"), QStringLiteral("1"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env = server.environment(env);
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!asan.isEmpty())
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral(":strict_string_checks=0:detect_leaks=0"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardInputFile(QProcess::nullDevice());
    program.start(QDir(stageDirectory()).filePath(QStringLiteral("bin/corveth")),
                  {QStringLiteral("--tool=orq"), QStringLiteral("--screenshots"), QStringLiteral("all")});
    // The scenes wait some 40 s in all (their fixed pauses and loads).
    const bool finished = program.waitForFinished(scaledTimeout(240000));
    if (!finished) {
        program.kill();
        program.waitForFinished(5000);
    }
    *output = QString::fromLocal8Bit(program.readAll());
    return finished && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0
           && !output->contains(QLatin1String(" failed: "));
}

CORVETH_TEST_MAIN(TestOrqScreenshotMode)
#include "tst_orqscreenshotmode.moc"
