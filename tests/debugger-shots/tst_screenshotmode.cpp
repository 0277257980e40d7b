// The staged program in screenshot mode end to end: `bin/corveth
// --screenshots NAMES` on an X server of its own (xvfb-run, a 24-bit
// 1920 x 1200 screen), with its own home, in a fresh working directory that
// holds a copy of the installation's examples/, Open MPI's mpirun first on
// the search path. It must save the scenes' images there and quit by
// itself.

#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

namespace {

const QRgb kModeTitleColour = qRgb(85, 152, 215);

double modeCommonestShare(const QImage &image)
{
    QHash<QRgb, int> counts;
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            most = qMax(most, ++counts[image.pixel(x, y)]);
    }
    const int pixels = image.width() * image.height();
    return pixels ? double(most) / pixels : 1.0;
}

bool modeCopyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

struct ModeRun
{
    bool finished = false;
    int exitCode = -1;
    QString output;
};

} // namespace

class TestScreenshotMode : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_mpirun;

    // Runs the staged program in screenshot mode in `work`.
    ModeRun run(const QString &work, const QString &names)
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("PATH"),
                   QFileInfo(m_mpirun).path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        // Open MPI answers its version probe as root (CI) only when allowed.
        env.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT"), QStringLiteral("1"));
        env.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"), QStringLiteral("1"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(work);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setStandardInputFile(QProcess::nullDevice());
        program.start(QStringLiteral("xvfb-run"),
                      {QStringLiteral("-a"), QStringLiteral("-s"),
                       QStringLiteral("-screen 0 1920x1200x24 -nolisten tcp"),
                       QDir(stageDirectory()).filePath(QStringLiteral("bin/corveth")),
                       QStringLiteral("--screenshots"), names});
        ModeRun result;
        // The attach scene may wait up to 30 s for a host scan that cannot
        // finish here; the rest takes a few seconds.
        result.finished = program.waitForFinished(scaledTimeout(90000));
        if (!result.finished) {
            program.kill();
            program.waitForFinished(5000);
        }
        result.exitCode = program.exitCode();
        result.output = QString::fromLocal8Bit(program.readAll());
        return result;
    }

    QString freshWorkDirectory(QTemporaryDir &dir)
    {
        const QString examples = QDir(stageDirectory()).filePath(QStringLiteral("examples"));
        if (!dir.isValid() || !modeCopyTree(examples, dir.filePath(QStringLiteral("examples"))))
            return QString();
        return dir.path();
    }

    static QStringList images(const QString &work)
    {
        return QDir(work).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        for (const char *name : {"xvfb-run", "xauth"}) {
            if (findProgram(QString::fromLatin1(name)).isEmpty())
                SKIP_FOR_MISSING_PROGRAM("xvfb-run and xauth (Debian xvfb, xauth)");
        }
        m_mpirun = findProgram(QStringLiteral("mpirun"));
        if (m_mpirun.isEmpty())
            SKIP_FOR_MISSING_PROGRAM("Open MPI's mpirun (Debian openmpi-bin)");
        QVERIFY(m_home.isValid());
        QVERIFY(QFile::exists(QDir(stageDirectory()).filePath(QStringLiteral("examples/hello.c"))));
    }

    // Every scene built so far saves its image: decodable, at most 805
    // pixels wide, not blank, the dialogs under the drawn title bar.
    void scenesSaveTheirImages()
    {
        struct Scene {
            const char *name;
            const char *image;
            bool titleBar;
        };
        const Scene scenes[] = {
            {"addBreakpoint", "kyr_add_breakpoint_dialog.png", true},
            {"attachDialog", "kyr_attach_dialog.png", true},
            {"breakpointsTable", "kyr_breakpoints_tab.png", false},
            {"breakpointsTableFortran", "kyr_breakpoints_tab_fortran.png", false},
            {"complexNumbersFortran", "kyr_complex_numbers_fortran.png", false},
            {"assemblyModeButton", "kyr_assembly_debug_mode_button.png", false},
            {"codeViewerToolTipGroup", "CodeViewerTipGroup.png", false},
            {"codeViewerToolTipProcess", "CodeViewerTipProcess.png", false},
            {"codeViewerToolTipThread", "CodeViewerTipThread.png", false},
        };
        QStringList names;
        QStringList expected;
        for (const Scene &scene : scenes) {
            names << QString::fromLatin1(scene.name);
            expected << QString::fromLatin1(scene.image);
        }
        QTemporaryDir dir;
        const QString work = freshWorkDirectory(dir);
        QVERIFY(!work.isEmpty());
        const ModeRun result = run(work, names.join(QLatin1Char(',')));
        QVERIFY2(result.finished, qPrintable(result.output));
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        expected.sort();
        QCOMPARE(images(work), expected);
        for (const Scene &scene : scenes) {
            const QImage image(QDir(work).filePath(QString::fromLatin1(scene.image)));
            QVERIFY2(!image.isNull(), scene.image);
            QVERIFY2(image.width() <= 805, scene.image);
            QVERIFY2(modeCommonestShare(image) <= 0.98, scene.image);
            QVERIFY2((image.pixel(2, 2) == kModeTitleColour) == scene.titleBar, scene.image);
        }
        QVERIFY2(!result.output.contains(QLatin1String(" failed: ")), qPrintable(result.output));
    }

    // An unknown name does not stop the run: the known scene's one image,
    // and the unknown name reported.
    void unknownNamesAreReported()
    {
        QTemporaryDir dir;
        const QString work = freshWorkDirectory(dir);
        QVERIFY(!work.isEmpty());
        const ModeRun result = run(work, QStringLiteral("breakpointsTable,nosuch"));
        QVERIFY2(result.finished && result.exitCode == 0, qPrintable(result.output));
        QCOMPARE(images(work), QStringList{QStringLiteral("kyr_breakpoints_tab.png")});
        QVERIFY2(result.output.contains(QLatin1String("Unrecognised methods: nosuch")), qPrintable(result.output));
    }
};

CORVETH_TEST_MAIN(TestScreenshotMode)
#include "tst_screenshotmode.moc"
