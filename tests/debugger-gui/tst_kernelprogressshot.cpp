// The kernel progress bars on a real X server (xvfbtesting.h): a progress
// reply of two kernels painted by the view's delegate, the window grabbed
// from the X server, and the bar's pixels checked against the painting
// rules: white where no kernel instance is, (0, 240, 90) for one instance,
// (0, 80, 20) for the largest count, span edges from the per mille
// positions, and the selected row's frame fill in the palette's Text colour.

#include "debugger/gui/gpu/kernelprogressitemdelegate.h"
#include "debugger/gui/gpu/kernelprogressview.h"
#include "protocol/replies/kernelprogressresponse.h"
#include "protocol/replies/responsefactory.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QImage>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>

#include <memory>

class TestKernelProgressShot : public QObject
{
    Q_OBJECT

private slots:
    void barsShowTheCountsInTheirColours();
};

void TestKernelProgressShot::barsShowTheCountsInTheirColours()
{
    KernelProgressView view(nullptr, nullptr, nullptr);
    view.setEnabled(true);
    std::unique_ptr<Response> reply(ResponseFactory::createResponse(QStringLiteral(
        "<response name=\"kernel progress\" nodes=\"0-3\">"
        "<kernel name=\"reduce\" progress=\"0-249=1,500-749=4\"/>"
        "<kernel name=\"saxpy\" progress=\"0-499=1\"/></response>")));
    QVERIFY(dynamic_cast<KernelProgressResponse *>(reply.get()));
    view.kernelProgressResponseReceived(nullptr, reply.get());
    QTableWidget *table = view.kernelTable();
    QCOMPARE(table->rowCount(), 2);
    table->setCurrentCell(1, 0);
    view.resize(800, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QRect cell = table->visualItemRect(table->item(0, 2));
    const QRect frame = cell.adjusted(1, 1, -2, -2);
    const int left = frame.left();
    const int width = frame.width();
    const int y = cell.center().y();
    auto xAt = [&](int position) { return left + 1 + (width - 2) * position / 1000; };
    auto pixel = [&](const QImage &shot, int x, int row) {
        const QRect r = table->visualItemRect(table->item(row, 2));
        const QPoint p = table->viewport()->mapTo(&view, QPoint(x, row == 0 ? y : r.center().y()));
        return QColor(shot.pixel(p)).rgb() & 0xffffff;
    };
    const QRgb one = QColor(0, 240, 90).rgb() & 0xffffff;
    const QRgb most = QColor(0, 80, 20).rgb() & 0xffffff;
    const QRgb white = 0xffffff;
    // What the X server shows, once the window has painted.
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT((shot = view.screen()->grabWindow(view.winId()).toImage(),
                              pixel(shot, xAt(125), 0) == one),
                             TestSupport::scaledTimeout(10000));
    QCOMPARE(pixel(shot, xAt(375), 0), white);
    QCOMPARE(pixel(shot, xAt(625), 0), most);
    QCOMPARE(pixel(shot, xAt(875), 0), white);
    // A span ends on the pixel its end position gives, inclusive.
    QCOMPARE(pixel(shot, xAt(250), 0), one);
    QCOMPARE(pixel(shot, xAt(250) + 1, 0), white);
    QCOMPARE(pixel(shot, xAt(500) - 1, 0), white);
    QCOMPARE(pixel(shot, xAt(500), 0), most);
    QCOMPARE(pixel(shot, left + 1, 1), one);
    QCOMPARE(pixel(shot, left + width - 2, 0), white);
    // Right of the white bar the frame's fill shows: the palette's Text
    // colour in the selected row, its Dark colour in the other.
    const QPalette palette = table->palette();
    QCOMPARE(pixel(shot, left + width - 1, 1), palette.color(QPalette::Active, QPalette::Text).rgb() & 0xffffff);
    QCOMPARE(pixel(shot, left + width - 1, 0), palette.color(QPalette::Active, QPalette::Dark).rgb() & 0xffffff);
}

CORVETH_TEST_XVFB_MAIN(TestKernelProgressShot)
#include "tst_kernelprogressshot.moc"
