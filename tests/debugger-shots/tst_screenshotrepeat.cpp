// Every scene of the staged program's screenshot mode, run twice side by
// side: the two runs write the same images, byte for byte. Each run has its
// own X server, home and empty working folder, and the second starts a copy
// of the staged installation in a folder of another name and length. So no
// picture may depend on timing (a scene grabs the state it shows, not one
// on its way there), on hash order, on the run's home or folders, or on
// where the program is installed (a scene shows its pretend job's paths).

#include "testmain.h"
#include "screenshotruns.h"
#include "shotmoderun.h"
#include "testsupport.h"
#include "xvfbserver.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

class TestScreenshotRepeat : public QObject
{
    Q_OBJECT

private slots:
    void twoRunsWriteTheSameImages()
    {
        if (XvfbServer::program().isEmpty())
            SKIP_FOR_MISSING_PROGRAM("Xvfb (Debian xvfb)");
        const QString mpirun = findProgram(QStringLiteral("mpirun"));
        if (mpirun.isEmpty())
            SKIP_FOR_MISSING_PROGRAM("Open MPI's mpirun (Debian openmpi-bin)");

        QTemporaryDir first;
        QTemporaryDir second;
        QVERIFY(first.isValid() && second.isValid());
        const QString copy = second.filePath(QStringLiteral("another place/corveth installed again"));
        QVERIFY(ShotTesting::copyTree(stageDirectory(), copy));
        ShotTesting::ModeProcess runs[2];
        const QString stages[2] = {stageDirectory(), copy};
        const QTemporaryDir *folders[2] = {&first, &second};
        QString work[2];
        for (int i = 0; i < 2; ++i) {
            work[i] = folders[i]->filePath(QStringLiteral("work"));
            const QString home = folders[i]->filePath(QStringLiteral("home"));
            QVERIFY(QDir().mkpath(work[i]) && QDir().mkpath(home));
            QVERIFY(runs[i].start(stages[i], work[i], home, QStringLiteral("all"), mpirun));
        }
        for (int i = 0; i < 2; ++i) {
            // As tst_screenshotmode: a few seconds, the attach scenes' scan
            // up to 30 s.
            const ShotTesting::ModeRun result = runs[i].wait(90000);
            QVERIFY2(result.finished && result.exitCode == 0, qPrintable(result.output));
            QVERIFY2(!result.output.contains(QLatin1String(" failed: ")), qPrintable(result.output));
        }
        QVERIFY(!ScreenshotRuns::images(work[0]).isEmpty());
        const QStringList differences = ScreenshotRuns::differences(work[0], work[1]);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }
};

CORVETH_TEST_MAIN(TestScreenshotRepeat)
#include "tst_screenshotrepeat.moc"
