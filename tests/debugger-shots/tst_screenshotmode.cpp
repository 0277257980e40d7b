// The staged program in screenshot mode end to end: `bin/corveth
// --screenshots NAMES` on an X server of its own (xvfbserver.h, a 24-bit
// 1920 x 1200 screen), with its own home, in a fresh working directory that
// holds a copy of the installation's examples/, Open MPI's mpirun first on
// the search path. It must save the scenes' images there and quit by
// itself.

#include "testmain.h"
#include "shotmoderun.h"
#include "shottesting.h"
#include "testsupport.h"
#include "xvfbserver.h"

#include <QDir>
#include <QMap>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <unistd.h>

using namespace TestSupport;
using ShotTesting::ModeRun;

namespace {

const QRgb kModeTitleColour = ShotTesting::titleBarColour();
using ShotTesting::commonestColourShare;

// Near the title bar's colour: scaled images blend it a little.
bool nearTitleColour(QRgb pixel)
{
    return qAbs(qRed(pixel) - qRed(kModeTitleColour)) <= 12 && qAbs(qGreen(pixel) - qGreen(kModeTitleColour)) <= 12
           && qAbs(qBlue(pixel) - qBlue(kModeTitleColour)) <= 12;
}

// Darker than any frame or grid line: text and glyphs.
bool darkPixel(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 100;
}

// The rows [first, last] of each line of dark text, top to bottom.
QList<QPair<int, int>> darkTextLines(const QImage &image)
{
    QList<QPair<int, int>> lines;
    for (int y = 0; y < image.height(); ++y) {
        bool any = false;
        for (int x = 0; x < image.width() && !any; ++x)
            any = darkPixel(image, x, y);
        if (any && (lines.isEmpty() || lines.last().second != y - 1))
            lines.append(qMakePair(y, y));
        else if (any)
            lines.last().second = y;
    }
    return lines;
}

// The rows [first, last] of the first line of text at or below `from`
// that reaches into the left and the right quarters of the image (the
// headings of a table as wide as its window); first > last when none.
QPair<int, int> textLineAcross(const QImage &image, int from)
{
    const auto across = [&image](int y) {
        bool left = false;
        bool right = false;
        for (int x = 0; x < image.width(); ++x) {
            if (darkPixel(image, x, y)) {
                left = left || x < image.width() / 4;
                right = right || x > image.width() * 3 / 4;
            }
        }
        return left && right;
    };
    int first = from;
    while (first < image.height() && !across(first))
        ++first;
    int last = first;
    while (last + 1 < image.height() && across(last + 1))
        ++last;
    return first < image.height() ? qMakePair(first, last) : qMakePair(1, 0);
}

} // namespace

class TestScreenshotMode : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_mpirun;

    // Runs the staged program in screenshot mode in `work`.
    // `launcher` is the mpirun first on the search path (Open MPI's when
    // empty).
    ModeRun run(const QString &work, const QString &names, bool allowMpiAsRoot = true,
                const QString &launcher = QString())
    {
        ShotTesting::ModeProcess program;
        program.start(stageDirectory(), work, m_home.path(), names, launcher.isEmpty() ? m_mpirun : launcher,
                      allowMpiAsRoot);
        // The attach scene may wait up to 30 s for a host scan that cannot
        // finish here; the rest takes a few seconds.
        return program.wait(90000);
    }

    QString freshWorkDirectory(QTemporaryDir &dir)
    {
        const QString examples = QDir(stageDirectory()).filePath(QStringLiteral("examples"));
        if (!dir.isValid() || !ShotTesting::copyTree(examples, dir.filePath(QStringLiteral("examples"))))
            return QString();
        return dir.path();
    }

    static QStringList images(const QString &work)
    {
        return QDir(work).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    }

    // One run of every scene, in a working folder without examples/, shared
    // by the image checks below; empty when the run failed.
    QTemporaryDir m_everySceneDir;
    QString m_everySceneWork;
    QString m_everySceneOutput;
    bool m_everySceneRan = false;
    QString everySceneRun()
    {
        if (!m_everySceneRan) {
            m_everySceneRan = true;
            const ModeRun result = run(m_everySceneDir.path(), QStringLiteral("all"));
            m_everySceneOutput = result.output;
            if (result.finished && result.exitCode == 0 && images(m_everySceneDir.path()).size() == 55)
                m_everySceneWork = m_everySceneDir.path();
            else
                qWarning("%s", qPrintable(result.output));
        }
        return m_everySceneWork;
    }

    // The image one scene writes when run alone, from an empty folder.
    QImage aloneImage(QTemporaryDir &dir, const QString &scene, const QString &file)
    {
        const ModeRun result = run(dir.path(), scene);
        if (!result.finished || result.exitCode != 0)
            qWarning("%s", qPrintable(result.output));
        return QImage(QDir(dir.path()).filePath(file));
    }

private slots:
    void initTestCase()
    {
        if (XvfbServer::program().isEmpty())
            SKIP_FOR_MISSING_PROGRAM("Xvfb (Debian xvfb)");
        m_mpirun = findProgram(QStringLiteral("mpirun"));
        if (m_mpirun.isEmpty())
            SKIP_FOR_MISSING_PROGRAM("Open MPI's mpirun (Debian openmpi-bin)");
        QVERIFY(m_home.isValid());
        QVERIFY(QFile::exists(QDir(stageDirectory()).filePath(QStringLiteral("examples/hello.c"))));
    }

    // "all" runs every scene once: 55 images, each decodable and not blank
    // (no colour over 98 % of its pixels), at most 805 pixels wide but the
    // direct grabs, the Parts' sizes where they give them (h: the height of
    // the title bar's 10-point bold "Sans" line), and the drawn title bar on
    // the windows grabbed with it.
    void allScenesSaveTheirImages()
    {
        QTemporaryDir dir;
        const QString work = freshWorkDirectory(dir);
        QVERIFY(!work.isEmpty());
        const ModeRun result = run(work, QStringLiteral("all"));
        QVERIFY2(result.finished, qPrintable(result.output));
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        QVERIFY2(!result.output.contains(QLatin1String(" failed: ")), qPrintable(result.output));
        QVERIFY2(!result.output.contains(QLatin1String("Unrecognised methods")), qPrintable(result.output));
        const QStringList written = images(work);
        QCOMPARE(written.size(), 55);
        // The mode prints its own messages alone: no helper program that
        // failed to run, no X error of a window it never grabs.
        static const QRegularExpression own(QStringLiteral(
            "^(Created temporary (system|user) config: true|Taking screenshots for \\w+|  [\\w.-]+\\.png"
            "|  answered \"[^\"]+\" of the scan)$"));
        // The memory checker's build adds its runtime's remark where the fibres switch stacks
        // ("==PID==WARNING: ASan is ignoring requested __asan_handle_no_return" and its two
        // lines): the checker's, not the mode's.
        static const QRegularExpression checkerRuntime(
            QStringLiteral("^(==\\d+==WARNING: .*|False positive error reports may follow"
                           "|For details see https://github\\.com/google/sanitizers/issues/\\d+)$"));
        for (const QString &line : result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(own.match(line).hasMatch() || checkerRuntime.match(line).hasMatch(),
                     qPrintable(QStringLiteral("not the mode's own: ") + line));

        const int h = ShotTesting::titleBarHeight() - 7;
        const QMap<QString, QSize> sizes = {
            {QStringLiteral("kyr_rocm_psv.png"), QSize(700, 250)},
            {QStringLiteral("kyr_parallel_stack_view.png"), QSize(242, 117 + h)},
            {QStringLiteral("kyr_welcome.png"), QSize(1232, 897 + h)},
        };
        const QStringList directGrabs = {QStringLiteral("kyr_welcome.png"), QStringLiteral("apx_set_mpi_options.png")};
        const QStringList titled = {QStringLiteral("kyr_add_breakpoint_dialog.png"),
                                    QStringLiteral("kyr_attach_dialog.png"), QStringLiteral("kyr_welcome.png"),
                                    QStringLiteral("kyr_main_window.png")};
        const QStringList untitled = {QStringLiteral("kyr_breakpoints_tab.png"),
                                      QStringLiteral("kyr_assembly_debug_mode_button.png"),
                                      QStringLiteral("CodeViewerTipGroup.png")};
        for (const QString &name : written) {
            const QImage image(QDir(work).filePath(name));
            QVERIFY2(!image.isNull(), qPrintable(name));
            QVERIFY2(commonestColourShare(image) <= 0.98, qPrintable(name));
            if (!directGrabs.contains(name))
                QVERIFY2(image.width() <= 805, qPrintable(name));
            if (sizes.contains(name))
                QCOMPARE(image.size(), sizes.value(name));
            if (titled.contains(name))
                QVERIFY2(nearTitleColour(image.pixel(2, 2)), qPrintable(name));
            if (untitled.contains(name))
                QVERIFY2(image.pixel(2, 2) != kModeTitleColour, qPrintable(name));
        }
        // The README's comment on "kyr --screenshots all" gives their
        // number and every name they have.
        const QString readme = QString::fromUtf8(fileContentsOf(
            QDir(qEnvironmentVariable("CORVETH_SOURCE_DIR")).filePath(QStringLiteral("README.md"))));
        const int promised = readme.indexOf(QLatin1String("/bin/kyr\" --screenshots all"));
        QVERIFY(promised >= 0);
        const QString promise = readme.mid(promised, readme.indexOf(QLatin1String("/bin/orq"), promised) - promised);
        QVERIFY2(promise.contains(QStringLiteral("# %1 images").arg(written.size())), qPrintable(promise));
        static const QRegularExpression namePattern(QStringLiteral("[A-Za-z_*]+\\.png"));
        QList<QRegularExpression> patterns;
        for (auto it = namePattern.globalMatch(promise); it.hasNext();)
            patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(it.next().captured()));
        QVERIFY(!patterns.isEmpty());
        for (const QString &name : written) {
            const bool named = std::any_of(patterns.cbegin(), patterns.cend(),
                                           [&name](const QRegularExpression &p) { return p.match(name).hasMatch(); });
            QVERIFY2(named, qPrintable(QStringLiteral("%1 is not among the README's %2").arg(name, promise)));
        }

        // The main window, scaled to 800 pixels wide from 1282 x (967 + h).
        const QImage window(QDir(work).filePath(QStringLiteral("kyr_main_window.png")));
        QCOMPARE(window.width(), 800);
        QVERIFY2(qAbs(window.height() - 800.0 * (967 + h) / 1282) <= 1.0, qPrintable(QString::number(window.height())));
    }

    // Two scenes whose images once lacked what their scenes give them: the
    // watchpoint's processes ("All") in its table's Processes column, and
    // the GPU stack's drawn tool tip whose lines ran into its border.
    void sceneImagesShowTheirContent()
    {
        QTemporaryDir dir;
        const QString work = freshWorkDirectory(dir);
        QVERIFY(!work.isEmpty());
        const ModeRun result = run(work, QStringLiteral("watchpointsTable,rocm_psv"));
        QVERIFY2(result.finished && result.exitCode == 0, qPrintable(result.output));

        // The dock's title, the headings and the watchpoint's row are the
        // three lines of dark text; in the row the check box is followed
        // closely by the Processes cell's text, not by the empty Processes
        // and Scope columns.
        const QImage watchpoints(QDir(work).filePath(QStringLiteral("kyr_watchpoints_view.png")));
        QVERIFY(!watchpoints.isNull());
        const auto dark = [&watchpoints](int x, int y) { return darkPixel(watchpoints, x, y); };
        const QList<QPair<int, int>> lines = darkTextLines(watchpoints);
        QCOMPARE(lines.size(), 3);
        const auto darkColumn = [&](int x) {
            for (int y = lines.at(2).first; y <= lines.at(2).second; ++y) {
                if (dark(x, y))
                    return true;
            }
            return false;
        };
        int x = 0;
        while (x < watchpoints.width() && !darkColumn(x))
            ++x;
        int blank = 0;
        while (x < watchpoints.width() && blank <= 3)
            blank = darkColumn(x++) ? 0 : blank + 1;
        const int checkBoxEnd = x - blank;
        while (x < watchpoints.width() && !darkColumn(x))
            ++x;
        // Two empty columns leave a gap of a tenth of the width or more.
        QVERIFY2(x - checkBoxEnd < watchpoints.width() / 20, qPrintable(QStringLiteral("%1 %2").arg(checkBoxEnd).arg(x)));

        // The tool tip's box, (82, 82) 450 x 140 with its outline: no text
        // in the last pixels inside its right and bottom borders.
        const QImage stacks(QDir(work).filePath(QStringLiteral("kyr_rocm_psv.png")));
        QVERIFY(!stacks.isNull());
        const QRgb base = stacks.pixel(100, 218);
        for (int y = 84; y < 220; ++y) {
            for (int x = 527; x < 531; ++x)
                QVERIFY2(stacks.pixel(x, y) == base, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
        for (int x = 84; x < 531; ++x)
            QVERIFY2(stacks.pixel(x, 219) == base, qPrintable(QString::number(x)));
    }

    // After every earlier scene (docks shown, error boxes of the attach
    // scans) the start page looks as on a fresh start: the same image as
    // the scene run alone.
    void welcomeImageAsOnAFreshStart()
    {
        const QString every = everySceneRun();
        QVERIFY(!every.isEmpty());
        QTemporaryDir alone;
        const QImage fresh = aloneImage(alone, QStringLiteral("welcomeDialog"), QStringLiteral("kyr_welcome.png"));
        QVERIFY(!fresh.isNull());
        const QImage afterAll(QDir(every).filePath(QStringLiteral("kyr_welcome.png")));
        QCOMPARE(afterAll.size(), fresh.size());
        QVERIFY(afterAll.convertToFormat(QImage::Format_RGB32) == fresh.convertToFormat(QImage::Format_RGB32));
    }

    // The docks at their scenes' sizes: the body limits reached (the
    // dock's title bar comes on top), the views' rows all in view.
    void docksAtTheirScenesSizes()
    {
        const QString every = everySceneRun();
        QVERIFY(!every.isEmpty());
        struct Expected {
            const char *file;
            int width;      // exact, or 0
            int minimumWidth;
            int minimumHeight;
        };
        // Locals: nineteen rows of at least 18 pixels; the arrays: 21 and 19;
        // the breakpoint tables: as many columns as 805 pixels hold, over
        // the title, the header and two rows.
        const Expected expected[] = {
            {"kyr_evaluate_expressions.png", 343, 343, 354},
            {"kyr_complex_numbers_fortran.png", 343, 343, 324},
            {"kyr_locals_tab.png", 0, 343, 19 * 18},
            {"kyr_cuda_gpu_devices_tab.png", 0, 350, 301},
            {"kyr_rocm_gpu_devices_tab.png", 0, 0, 201},
            {"kyr_stacks_tab.png", 0, 343, 40},
            {"kyr_2d_array_c.png", 500, 500, 21 * 18},
            {"kyr_2d_array_fortran.png", 500, 500, 400},
            {"kyr_breakpoints_tab.png", 805, 805, 3 * 18},
            {"kyr_breakpoints_tab_fortran.png", 805, 805, 3 * 18},
        };
        for (const Expected &shot : expected) {
            const QImage image(QDir(every).filePath(QString::fromLatin1(shot.file)));
            const QString what = QStringLiteral("%1 %2x%3").arg(QLatin1String(shot.file)).arg(image.width()).arg(image.height());
            QVERIFY2(!image.isNull(), qPrintable(what));
            if (shot.width)
                QVERIFY2(image.width() == shot.width, qPrintable(what));
            QVERIFY2(image.width() >= shot.minimumWidth && image.height() >= shot.minimumHeight, qPrintable(what));
        }
    }

    // Scenes that once showed an empty or wrong state after the scenes
    // before them: the Stacks tab shows its two stacks under its title and
    // headings (four lines of text, not two), and the code viewer's tool
    // tips are drawn on the tool tips' colour, with no warning that they
    // are not.
    void scenesShowTheirStateAfterTheOthers()
    {
        const QString every = everySceneRun();
        QVERIFY(!every.isEmpty());
        const QImage stacks(QDir(every).filePath(QStringLiteral("kyr_stacks_tab.png")));
        QVERIFY(!stacks.isNull());
        QCOMPARE(darkTextLines(stacks).size(), 4);
        for (const char *file : {"CodeViewerTipGroup.png", "CodeViewerTipProcess.png", "CodeViewerTipThread.png"}) {
            const QImage tip(QDir(every).filePath(QLatin1String(file)));
            QVERIFY2(!tip.isNull(), file);
            QVERIFY2(ShotTesting::commonestColour(tip) == qRgb(255, 249, 221), file);
        }
        QVERIFY2(!m_everySceneOutput.contains(QLatin1String("tooltip palette")), qPrintable(m_everySceneOutput));
    }

    // The red frames of the GPU attach dialog and of the MPI options page
    // surround their targets whatever the fonts put them: a whole outline,
    // a plain margin inside it (the frame cuts across nothing) and the
    // target within.
    void redFramesSurroundTheirTargets()
    {
        const QString every = everySceneRun();
        QVERIFY(!every.isEmpty());
        for (const char *file : {"kyr_gpu_attach_dialog.png", "apx_set_mpi_options.png"}) {
            const QImage image =
                QImage(QDir(every).filePath(QLatin1String(file))).convertToFormat(QImage::Format_RGB32);
            QVERIFY2(!image.isNull(), file);
            const QRect frame = ShotTesting::redFrame(image);
            QVERIFY2(frame.width() > 8 && frame.height() > 8, file);
            QSet<QRgb> margin;
            for (int d = 1; d <= 3; ++d) {
                const QRect ring = frame.adjusted(d, d, -d, -d);
                for (int x = ring.left(); x <= ring.right(); ++x)
                    margin << image.pixel(x, ring.top()) << image.pixel(x, ring.bottom());
                for (int y = ring.top(); y <= ring.bottom(); ++y)
                    margin << image.pixel(ring.left(), y) << image.pixel(ring.right(), y);
            }
            QVERIFY2(margin.size() == 1, qPrintable(QStringLiteral("%1: %2 colours next to the frame")
                                                        .arg(QLatin1String(file)).arg(margin.size())));
            bool target = false;
            const QRect inside = frame.adjusted(4, 4, -4, -4);
            for (int y = inside.top(); y <= inside.bottom() && !target; ++y) {
                for (int x = inside.left(); x <= inside.right() && !target; ++x)
                    target = !margin.contains(image.pixel(x, y));
            }
            QVERIFY2(target, file);
        }
    }

    // The GPU thread selector's title shows whole: its last letter is the
    // closing parenthesis (as tall as the text), not the dots of an
    // ellipsis.
    void gpuThreadSelectorTitleWhole()
    {
        const QString every = everySceneRun();
        QVERIFY(!every.isEmpty());
        const QImage image(QDir(every).filePath(QStringLiteral("kyr_gpu_thread_selector.png")));
        QVERIFY(!image.isNull());
        const auto columnRows = [&image](int x, int *top, int *bottom) {
            bool any = false;
            for (int y = 0; y < image.height(); ++y) {
                if (darkPixel(image, x, y)) {
                    *top = any ? qMin(*top, y) : y;
                    *bottom = any ? qMax(*bottom, y) : y;
                    any = true;
                }
            }
            return any;
        };
        // The title runs from the left up to the fixed gap before "Block".
        int textTop = image.height();
        int textBottom = -1;
        int x = 0;
        int top = 0;
        int bottom = 0;
        while (x < image.width() && !columnRows(x, &top, &bottom))
            ++x;
        int lastGlyph = x;
        for (int blank = 0; x < image.width() && blank < 15; ++x) {
            if (!columnRows(x, &top, &bottom)) {
                ++blank;
                continue;
            }
            if (blank > 0)
                lastGlyph = x;
            blank = 0;
            textTop = qMin(textTop, top);
            textBottom = qMax(textBottom, bottom);
        }
        QVERIFY(textBottom > textTop);
        int glyphTop = image.height();
        int glyphBottom = -1;
        for (int g = lastGlyph; g < x && columnRows(g, &top, &bottom); ++g) {
            glyphTop = qMin(glyphTop, top);
            glyphBottom = qMax(glyphBottom, bottom);
        }
        QVERIFY2(glyphBottom - glyphTop + 1 > (textBottom - textTop + 1) * 2 / 3,
                 qPrintable(QStringLiteral("last letter %1 of %2 rows").arg(glyphBottom - glyphTop + 1)
                                .arg(textBottom - textTop + 1)));
    }

    // The message-queue table's heading at its right edge shows whole: in
    // the headings' row, the last text before the vertical scroll bar's
    // arrow stays clear of the line that follows it (its section's end at
    // the table's edge; a cut heading runs into it).
    void messageQueueHeadingsWhole()
    {
        const QString every = everySceneRun();
        QVERIFY(!every.isEmpty());
        const QImage image(QDir(every).filePath(QStringLiteral("kyr_message_queues.png")));
        QVERIFY(!image.isNull());
        const QPair<int, int> headings = textLineAcross(image, image.height() / 2);
        QVERIFY(headings.first <= headings.second && headings.first > 3);
        QList<QPair<int, int>> runs;
        for (int x = 0; x < image.width(); ++x) {
            bool dark = false;
            for (int y = headings.first; y <= headings.second && !dark; ++y)
                dark = darkPixel(image, x, y);
            if (dark && (runs.isEmpty() || runs.last().second < x - 3))
                runs.append(qMakePair(x, x));
            else if (dark)
                runs.last().second = x;
        }
        QVERIFY(runs.size() >= 2);
        const int textEnd = runs.at(runs.size() - 2).second;
        int line = -1;
        for (int x = textEnd + 1; x < image.width() && line < 0; ++x) {
            bool through = true;
            for (int y = headings.first - 3; y <= headings.second && through; ++y)
                through = qGray(image.pixel(x, y)) < 235;
            if (through)
                line = x;
        }
        QVERIFY2(line - textEnd > 3, qPrintable(QStringLiteral("text to %1, line at %2").arg(textEnd).arg(line)));
    }

    // The watchpoint table shows every column whole and no horizontal
    // scroll bar: under the watchpoint's row, nothing dark (a scroll bar's
    // arrows), and the last heading clear of the image's right edge.
    void watchpointTableWhole()
    {
        const QString every = everySceneRun();
        QVERIFY(!every.isEmpty());
        const QImage image(QDir(every).filePath(QStringLiteral("kyr_watchpoints_view.png")));
        QVERIFY(!image.isNull());
        QVERIFY(image.width() <= 805);
        const QList<QPair<int, int>> lines = darkTextLines(image);
        // The title, the headings and the row; the dock's buttons share the
        // title's line.
        QCOMPARE(lines.size(), 3);
        int textEnd = -1;
        for (int y = lines.at(1).first; y <= lines.at(1).second; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (darkPixel(image, x, y))
                    textEnd = qMax(textEnd, x);
            }
        }
        QVERIFY2(image.width() - textEnd > 4, qPrintable(QStringLiteral("%1 of %2").arg(textEnd).arg(image.width())));
    }

    // The logbook scene reads the installation's example logbooks: run
    // from an empty folder, both images show their entries (text on about
    // half the pixel rows; an empty logbook has it on its header alone,
    // under 15 %), and no page is reported unreadable.
    void logbookReadsTheInstallationsExamples()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        const ModeRun result = run(empty.path(), QStringLiteral("logbook"));
        QVERIFY2(result.finished && result.exitCode == 0, qPrintable(result.output));
        QVERIFY2(!result.output.contains(QLatin1String("Cannot open")), qPrintable(result.output));
        for (const QString &file :
             {QStringLiteral("kyr_logbook_example_debug_session.png"), QStringLiteral("kyr_logbook_compare.png")}) {
            const QImage image(QDir(empty.path()).filePath(file));
            QVERIFY2(!image.isNull(), qPrintable(file));
            int textRows = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    if (qRed(pixel) < 100 && qGreen(pixel) < 100 && qBlue(pixel) < 100) {
                        ++textRows;
                        break;
                    }
                }
            }
            QVERIFY2(textRows > image.height() * 3 / 10, qPrintable(QStringLiteral("%1: %2 of %3 rows")
                                                                      .arg(file).arg(textRows).arg(image.height())));
        }
    }

    // As root, without the two variables Open MPI's launcher wants, the
    // run stops with a message that says so and what to set (not that Open
    // MPI is missing), and writes no image. A user who is not root meets
    // the same refusal from a stand-in that answers as Open MPI's launcher
    // answers root.
    void rootWithoutOpenMpiPermissionSaysWhatToSet()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString launcher = m_mpirun;
        if (geteuid() != 0) {
            launcher = QDir(dir.path()).filePath(QStringLiteral("bin/mpirun"));
            QVERIFY(QDir().mkpath(QFileInfo(launcher).path()));
            QFile script(launcher);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n"
                         "echo 'mpirun has detected an attempt to run as root.'\n"
                         "echo 'Running as root is *strongly* discouraged as any mistake (e.g., in'\n"
                         "echo 'defining TMPDIR) or bug can result in catastrophic damage to the OS'\n"
                         "echo 'We strongly suggest that you run mpirun as a non-root user.'\n"
                         "echo 'You can override this protection by adding the --allow-run-as-root option'\n"
                         "echo 'to the cmd line or by setting two environment variables in the following way:'\n"
                         "echo 'the variable OMPI_ALLOW_RUN_AS_ROOT=1 to indicate the desire to override this'\n"
                         "echo 'protection, and OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 to confirm the choice and'\n"
                         "echo 'add one more layer of certainty that you want to do so.'\n"
                         "exit 1\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QString work = QDir(dir.path()).filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work));
        const ModeRun result = run(work, QStringLiteral("psv"), false, launcher);
        QVERIFY2(result.finished && result.exitCode != 0, qPrintable(result.output));
        QVERIFY2(result.output.contains(QStringLiteral("%1 refuses to run as root").arg(launcher)),
                 qPrintable(result.output));
        QVERIFY2(result.output.contains(QLatin1String(
                     "Set OMPI_ALLOW_RUN_AS_ROOT=1 and OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 to take them as root.")),
                 qPrintable(result.output));
        QVERIFY2(!result.output.contains(QLatin1String("You need OpenMPI")), qPrintable(result.output));
        QVERIFY(images(work).isEmpty());
    }

    // An unknown name does not stop the run: the known scene's one image,
    // and the unknown name reported.
    void unknownNamesAreReported()
    {
        QTemporaryDir dir;
        const QString work = freshWorkDirectory(dir);
        QVERIFY(!work.isEmpty());
        const ModeRun result = run(work, QStringLiteral("psv,nosuch"));
        QVERIFY2(result.finished && result.exitCode == 0, qPrintable(result.output));
        QCOMPARE(images(work), QStringList{QStringLiteral("kyr_parallel_stack_view.png")});
        QVERIFY2(result.output.contains(QLatin1String("Unrecognised methods: nosuch")), qPrintable(result.output));
    }
};

CORVETH_TEST_MAIN(TestScreenshotMode)
#include "tst_screenshotmode.moc"
