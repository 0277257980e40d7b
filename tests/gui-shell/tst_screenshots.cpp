/*
 * Tests the screenshot driver from its scene names down to the pixels it saves. Scenes are slots
 * picked by name from an option string, and a recording subclass shows which of them ran. The
 * grabbing tests write PNG files into a temporary directory and load them again, so they judge the
 * saved result and not the calls made. The frame and marker helpers are static and are checked
 * directly on small pixmaps.
 */
#include "gui/mainwindow.h"
#include "gui/screenshots.h"

#include "testmain.h"

#include <QtTest>

#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolTip>

namespace {

// A driver with three scenes; each records that it ran.
class SceneDriver : public Screenshots
{
    Q_OBJECT

public:
    SceneDriver(QObject *owner) : Screenshots(owner, nullptr, nullptr) {}
    using Screenshots::start;
    // Scene names in the order in which the slots ran; the test compares the order too.
    QStringList ran;

public slots:
    void psv() { ran << "psv"; }
    void stackTab() { ran << "stackTab"; }
    // Recording the call makes it visible if start() were ever taken for a scene, by "all" or by
    // its own name.
    void start() { ran << "start"; } // never a scene
    void mainWindow() { ran << "mainWindow"; }
};

// The number of distinct colours in the image (up to a small limit).
int distinctColours(const QImage &image)
{
    // Samples every third pixel in both directions. Once 16 colours are held the inner loop ends
    // at once, so the result is at most 16; an image without rows gives 0.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width() && colours.size() < 16; x += 3)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace

class TestScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void scenesRunByName_data();
    void scenesRunByName();
    void grabsTheMainWindowToAPng();
    void wideWidgetsAreScaledDown_data();
    void wideWidgetsAreScaledDown();
    void annotationOnlyForWindows();
    void installRoot();
    void toolTipsArePaleYellow();
    void aFirstGrabDrawsIconsAsEveryLaterOne();
};

void TestScreenshots::scenesRunByName_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<QString>("unrecognised");
    // The null QString means that no message about unrecognised names is expected.
    QTest::newRow("all") << "all" << QStringList{"psv", "stackTab", "mainWindow"} << QString();
    QTest::newRow("trimmed") << "psv , stackTab,nosuch" << QStringList{"psv", "stackTab"} << "nosuch";
    // The empty piece after the comma counts as an unrecognised name. The "" here is empty but not
    // null, so the test does expect the message, with nothing after its colon.
    QTest::newRow("trailing comma") << "mainWindow," << QStringList{"mainWindow"} << "";
    QTest::newRow("start is no scene") << "start" << QStringList{} << "start";
}

void TestScreenshots::scenesRunByName()
{
    QFETCH(QString, option);
    QFETCH(QStringList, ran);
    QFETCH(QString, unrecognised);
    QWidget owner;
    auto *driver = new SceneDriver(&owner);
    // ignoreMessage() also fails the test if the message never comes, so these calls check the
    // output and have to stand before start().
    if (!unrecognised.isNull())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Unrecognised methods: ") + unrecognised));
    for (const QString &scene : ran)
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Taking screenshots for ") + scene));
    // The qualified call picks the base class function that takes the option; the slot of the same
    // name would only record itself.
    driver->Screenshots::start(option);
    QCOMPARE(driver->ran, ran);
}

void TestScreenshots::grabsTheMainWindowToAPng()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MainWindow *window = MainWindow::instance();
    window->setWindowTitle(QStringLiteral("Main window"));
    auto *centre = new QLabel(QStringLiteral("<h1>Source code</h1>"));
    centre->setAutoFillBackground(true);
    window->setCentralWidget(centre);
    auto *dock = new QDockWidget(QStringLiteral("Locals"), window);
    dock->setWidget(new QLabel(QStringLiteral("i = 3")));
    window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    window->resize(700, 500);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    Screenshots driver(window, nullptr, nullptr);
    driver.setVerbose(false);
    const QString file = dir.filePath(QStringLiteral("mainwindow.png"));
    // A size of -1 by -1 stands for the whole widget, as in QWidget::grab(). The last argument
    // asks for the window frame, which makes 700 + 2 = 702 pixels.
    driver.grabWidget(window, file, false, QRect(QPoint(0, 0), QSize(-1, -1)), true);
    QImage image(file);
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), 702); // framed: two pixels wider
    QVERIFY(image.height() > 500);
    QVERIFY(distinctColours(image) > 4); // not blank
    QCOMPARE(QColor(image.pixel(image.width() / 2, 3)), QColor(85, 152, 215)); // the title bar
    // The frame exists in the image only; the live window must keep its size.
    QCOMPARE(window->size(), QSize(700, 500));
    window->clearContents();
}

void TestScreenshots::wideWidgetsAreScaledDown_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("saved");
    // 805 is the widest image saved: 1000 shrinks to it, 805 stays as it is, and 300 is not
    // enlarged.
    QTest::newRow("1000 wide") << 1000 << 805;
    QTest::newRow("805 wide") << 805 << 805;
    QTest::newRow("300 wide") << 300 << 300;
}

void TestScreenshots::wideWidgetsAreScaledDown()
{
    QFETCH(int, width);
    QFETCH(int, saved);
    QTemporaryDir dir;
    QWidget widget;
    widget.resize(width, 200);
    Screenshots driver(&widget, nullptr, nullptr);
    driver.setVerbose(false);
    const QString file = dir.filePath(QStringLiteral("w.png"));
    // The widget has never been shown, so the grab must work from the size set by resize().
    // Without the last two arguments no frame is added, or 300 would be saved as 302.
    driver.grabWidget(&widget, file, false);
    QCOMPARE(QImage(file).width(), saved);
}

void TestScreenshots::annotationOnlyForWindows()
{
    QTemporaryDir dir;
    QWidget window;
    auto *child = new QLabel(QStringLiteral("child"), &window);
    child->resize(120, 40);
    window.resize(200, 100);
    Screenshots driver(&window, nullptr, nullptr);
    driver.setVerbose(false);
    const QString file = dir.filePath(QStringLiteral("child.png"));
    // The frame is asked for, but the label is a child and not a window, so the image keeps its
    // plain 120 by 40.
    driver.grabWidget(child, file, false, QRect(QPoint(0, 0), QSize(-1, -1)), true);
    QCOMPARE(QImage(file).size(), QSize(120, 40));

    QPixmap shot(50, 20);
    shot.fill(Qt::red);
    const QPixmap framed = Screenshots::annotate(shot, QStringLiteral("Title"));
    QCOMPARE(framed.width(), 52);
    // Of the two extra columns one lies on each side, so column 1 in the second row from the
    // bottom is the lower left corner of the red shot.
    QCOMPARE(framed.toImage().pixelColor(1, framed.height() - 2), QColor(Qt::red));

    QPixmap canvas(60, 60);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    Screenshots::drawMarker(&painter, QPoint(30, 30), 7);
    // Painting has to be ended before the pixmap is read back.
    painter.end();
    // The marker reaches at least ten pixels above its point, from y = 30 up to y = 20.
    QVERIFY(canvas.toImage().pixelColor(30, 20) != QColor(Qt::white));
}

void TestScreenshots::installRoot()
{
    // A path ending in "install" gets "/.." appended and is not shortened to its parent; other
    // paths come back unchanged.
    QCOMPARE(Screenshots::installRoot("/opt/tool/install"), QStringLiteral("/opt/tool/install/.."));
    QCOMPARE(Screenshots::installRoot("/opt/tool"), QStringLiteral("/opt/tool"));
}

void TestScreenshots::toolTipsArePaleYellow()
{
    QWidget owner;
    // The driver looks unused, but constructing it is the step under test: the tooltip palette
    // belongs to the whole application.
    Screenshots driver(&owner, nullptr, nullptr);
    QCOMPARE(QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase), QColor(255, 249, 221));
}

// The style's icons come in files of several sizes, drawn differently the
// first time: a button that the window system never had painted is grabbed
// as it looks once it has been.
void TestScreenshots::aFirstGrabDrawsIconsAsEveryLaterOne()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QWidget widget;
    auto *layout = new QHBoxLayout(&widget);
    auto *button = new QPushButton(QStringLiteral("Ok"));
    button->setIcon(widget.style()->standardIcon(QStyle::SP_DialogApplyButton));
    layout->addWidget(button);
    widget.resize(120, 40);
    Screenshots driver(&widget, nullptr, nullptr);
    driver.setVerbose(false);
    const QString first = dir.filePath(QStringLiteral("first.png"));
    const QString later = dir.filePath(QStringLiteral("later.png"));
    // The order matters: this grab must come before anything has painted the widget. The plain
    // grab() then paints it once, and the second file must equal the first pixel for pixel.
    QVERIFY(driver.grabWidget(&widget, first, false));
    widget.grab();
    QVERIFY(driver.grabWidget(&widget, later, false));
    QCOMPARE(QImage(first), QImage(later));
}

CORVETH_TEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
