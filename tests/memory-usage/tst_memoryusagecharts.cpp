// The current memory usage window's charts on a real X server (xvfbtesting.h):
// four ranks' answers with sites above a megabyte, the window shown, and a
// screenshot of it taken from the X server, saved as a PNG and read back,
// holding the pie's and the stacked bars' colours.

#include "debugger/gui/memory/memoryusagedialog.h"
#include "protocol/replies/memoryusageresponse.h"
#include "protocol/replies/responsefactory.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <KChartBarDiagram>
#include <KChartPieDiagram>

#include <memory>

namespace {

// Ranks 0 to 3, each with three sites; "grid" is the largest everywhere.
std::unique_ptr<MemoryUsageResponse> fourRanks()
{
    const struct
    {
        const char *key;
        const char *place;
        quint64 size;
    } sites[] = {{"grid", "make_grid (grid.c:40)", 3000000}, {"halo", "make_halo (halo.c:7)", 1500000},
                 {"buf", "alloc_buffer (io.c:12)", 1100000}};
    QString body;
    for (int rank = 0; rank < 4; ++rank) {
        QString items;
        quint64 total = 0;
        for (const auto &site : sites) {
            const quint64 size = site.size + quint64(rank) * 100000;
            total += size;
            items += QStringLiteral("<item><key>%1</key><prettyaddress>%2</prettyaddress><size>%3</size>"
                                    "<count>1</count><cumulativeSize>%3</cumulativeSize>"
                                    "<cumulativeCount>1</cumulativeCount><memkind></memkind></item>")
                         .arg(QLatin1String(site.key), QLatin1String(site.place))
                         .arg(size);
        }
        body += QStringLiteral("<memoryusage rank=\"%1\"><total><size>%2</size><count>3</count></total>"
                               "<other><size>0</size><count>0</count></other>%3</memoryusage>")
                    .arg(rank)
                    .arg(total)
                    .arg(items);
    }
    Response *response = ResponseFactory::createResponse(
        QStringLiteral("<response name=\"memory usage\" nodes=\"0-3\">%1</response>").arg(body));
    auto *usage = dynamic_cast<MemoryUsageResponse *>(response);
    if (!usage)
        delete response;
    return std::unique_ptr<MemoryUsageResponse>(usage);
}

bool hasColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

} // namespace

class TestMemoryUsageCharts : public QObject
{
    Q_OBJECT

private slots:
    void aScreenshotOfTheChartsReadsBack()
    {
        MemoryUsageDialog dialog;
        const std::unique_ptr<MemoryUsageResponse> reply = fourRanks();
        QVERIFY(reply);
        dialog.memoryUsageResult(reply.get());
        dialog.resize(1210, 650);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *bars = dialog.findChild<KChart::BarDiagram *>();
        auto *pie = dialog.findChild<KChart::PieDiagram *>();
        QVERIFY(bars && pie);
        // What the X server shows, once the window has painted.
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(
            (shot = dialog.screen()->grabWindow(dialog.winId()).toImage(), hasColour(shot, bars->brush(0).color())),
            TestSupport::scaledTimeout(10000));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("charts.png"));
        QVERIFY(shot.save(path, "PNG"));
        const QImage read(path);
        QCOMPARE(read.size(), dialog.size());
        QCOMPARE(read.convertToFormat(QImage::Format_RGB32), shot.convertToFormat(QImage::Format_RGB32));
        // The largest sites in the stacked bars and in the pie.
        QVERIFY(hasColour(read, bars->brush(0).color()));
        QVERIFY(hasColour(read, bars->brush(1).color()));
        QVERIFY(hasColour(read, pie->brush(0).color()));
        if (!qEnvironmentVariableIsEmpty("CORVETH_SAVE_SCREENSHOT"))
            read.save(qEnvironmentVariable("CORVETH_SAVE_SCREENSHOT"));
    }
};

CORVETH_TEST_XVFB_MAIN(TestMemoryUsageCharts)
#include "tst_memoryusagecharts.moc"
