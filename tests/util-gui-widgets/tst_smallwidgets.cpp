/*
 * Exercises small widgets and helpers of the GUI library: flat buttons, side bar, tip label, list
 * editor, fixed-pitch font, file icons, item lists and dock tabs. Painting is checked by rendering
 * into an image or by asking for the chosen colour and geometry directly, behaviour by sending
 * clicks and keys to real widgets. Tests that depend on focus or layout show their window and wait
 * for its exposure first. The tests share no fixture, but the tool tip palette and the pixmap
 * cache are global to the process, so a change to them can reach beyond one test.
 */
#include "libs/util-gui/dockwidgettabmovedhelper.h"
#include "libs/util-gui/fixedheightlistwidget.h"
#include "libs/util-gui/fixedpitchfont.h"
#include "libs/util-gui/flatbutton.h"
#include "libs/util-gui/sidebarwidget.h"
#include "libs/util-gui/stringlisteditdialog.h"
#include "libs/util-gui/tiplabel.h"
#include "libs/util-gui/winiconprovider.h"

#include "tests/support/testmain.h"

#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QMainWindow>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyleOption>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

namespace {

// Renders without DrawWindowBackground, so a pixel the widget does not paint itself stays magenta
// and can be told from a painted one.
QImage paintedOnMagenta(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class TestSmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    void flatColourChoice_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("withPressed");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<bool>("underline");
        const int enabled = QStyle::State_Enabled;
        QTest::newRow("plain") << enabled << true << "raised" << false;
        QTest::newRow("hover") << (enabled | QStyle::State_MouseOver) << true << "hover" << true;
        // Sunken wins over MouseOver when both are set, as they are while the mouse holds a button
        // down.
        QTest::newRow("pressed") << (enabled | QStyle::State_Sunken | QStyle::State_MouseOver) << true << "pressed" << true;
        // With no pressed colour given, the sunken fill stands in for it; the underline stays.
        QTest::newRow("pressed without colour")
            << (enabled | QStyle::State_Sunken | QStyle::State_MouseOver) << false << "sunken" << true;
        QTest::newRow("checked") << (enabled | QStyle::State_On) << true << "sunken" << true;
        // State_Enabled is missing here, and that outranks the hover: disabled fill and no line.
        QTest::newRow("disabled") << int(QStyle::State_MouseOver) << true << "disabled" << false;
    }

    void flatColourChoice()
    {
        QFETCH(int, state);
        QFETCH(bool, withPressed);
        QFETCH(QString, fill);
        QFETCH(bool, underline);
        FlatButtonColours colours;
        colours.raised = Qt::red;
        colours.hover = Qt::green;
        colours.sunken = Qt::blue;
        colours.disabled = Qt::gray;
        if (withPressed)
            colours.pressed = Qt::yellow;
        // Maps the fill names of the data rows to the colours set above, so a failing row can be
        // read by its name.
        const QMap<QString, QColor> names{ { "raised", Qt::red },   { "hover", Qt::green }, { "sunken", Qt::blue },
                                           { "disabled", Qt::gray }, { "pressed", Qt::yellow } };
        QStyleOption option;
        option.state = QStyle::State(state);
        bool line = false;
        // fillFor() returns the fill and reports the underline through its second argument, so it
        // has to run before line is compared.
        QCOMPARE(colours.fillFor(option, line), names.value(fill));
        QCOMPARE(line, underline);

        // Only raised and line set: hovering keeps the raised fill with the line.
        FlatButtonColours sparse;
        sparse.raised = Qt::red;
        option.state = QStyle::State_Enabled | QStyle::State_MouseOver;
        QCOMPARE(sparse.fillFor(option, line), QColor(Qt::red));
        QVERIFY(line);
    }

    void flatButtonsKeepTheirCheckedState()
    {
        FlatButton flat;
        flat.setCheckable(true);
        flat.setText("Tool");
        flat.show();
        // A click on a checkable button would normally toggle it. The flat buttons leave the
        // checked state to setChecked(), so the owner decides when it changes.
        QTest::mouseClick(&flat, Qt::LeftButton);
        QVERIFY(!flat.isChecked());
        flat.setChecked(true);
        QVERIFY(flat.isChecked());
        FlatCommandLinkButton link;
        link.setCheckable(true);
        link.click();
        QVERIFY(!link.isChecked());
    }

    void commandLinkGeometry()
    {
        const QString description = "A long description that must fit on a single line of the button";
        WiderCommandLinkButton wide("Title", description);
        // The width hint has to hold the whole description on one line plus 17 pixels for what
        // surrounds it.
        QVERIFY(wide.sizeHint().width() >= wide.fontMetrics().horizontalAdvance(description) + 17);

        FlatCommandLinkButton link;
        link.setText("Only a title");
        // The icon is made taller than the title so that the vertical centring gives a visible
        // shift.
        QPixmap tall(32, 48);
        tall.fill(Qt::blue);
        link.setIcon(QIcon(tall));
        link.setIconSize(QSize(32, 48));
        link.resize(300, 70);
        // Rebuilds the title font of the button, bold at 9 points. The expected shift depends on
        // its height, so a change of the title font must be repeated here.
        QFont title = link.font();
        title.setWeight(75);
        title.setPointSizeF(9.0);
        // Without a description the title is centred on the icon: a title 16 pixels high would
        // move down by (48 - 16) / 2 = 16 and start at 26.
        const int shift = (48 - QFontMetrics(title).height()) / 2;
        QCOMPARE(link.titleRect().top(), 10 + shift);
        // The text starts 13 pixels right of the icon, at 32 + 13 = 45.
        QCOMPARE(link.titleRect().left(), 32 + 13);
        link.setDescription("desc");
        // A description needs the room below, so the title goes back to the top margin of 10.
        QCOMPARE(link.titleRect().top(), 10);
    }

    void closeButton()
    {
        CloseButton close;
        QCOMPARE(close.focusPolicy(), Qt::NoFocus);
        QCOMPARE(close.toolTip(), QString("Close"));
        QCOMPARE(close.minimumSizeHint(), close.sizeHint());
        QCOMPARE(close.size(), close.sizeHint());
    }

    void sideBar()
    {
        SideBarWidget bar;
        bar.resize(20, 10);
        QImage image = paintedOnMagenta(bar);
        // Until a line or background colour is set the bar paints nothing, neither at its edge nor
        // inside.
        QCOMPARE(image.pixel(19, 0), qRgb(255, 0, 255));
        QCOMPARE(image.pixel(5, 5), qRgb(255, 0, 255));
        bar.setLineColour(Qt::black);
        image = paintedOnMagenta(bar);
        // The line is on the right by default and one pixel wide: column 19 of 20 is black, column
        // 18 untouched.
        for (int y = 0; y < 10; ++y)
            QCOMPARE(image.pixel(19, y), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(18, 5), qRgb(255, 0, 255));
        bar.setBackgroundColour(Qt::white);
        bar.setLinePosition(SideBarWidget::South);
        image = paintedOnMagenta(bar);
        QCOMPARE(image.pixel(5, 9), qRgb(0, 0, 0));
        // South moves the line to the bottom row, so the right column now shows the plain
        // background.
        QCOMPARE(image.pixel(19, 5), qRgb(255, 255, 255));
    }

    void tipLabel()
    {
        QWidget parent;
        TipLabel plain("just text", &parent);
        QVERIFY(!plain.wordWrap());
        QVERIFY(plain.windowFlags() & Qt::ToolTip);
        TipLabel rich("<b>bold</b> text", &parent);
        // Rich text turns word wrap on, plain text leaves it off.
        QVERIFY(rich.wordWrap());
        QVERIFY(plain.width() >= plain.sizeHint().width() + 1);
        // Drawn on the tool tips' base colour, not the palette's window
        // colour behind it.
        const QPalette before = QToolTip::palette();
        QPalette tips = before;
        // The two roles get different colours, so the pixel read below tells which of them was
        // used.
        tips.setColor(QPalette::ToolTipBase, QColor(255, 249, 221));
        tips.setColor(QPalette::Window, QColor(239, 239, 239));
        QToolTip::setPalette(tips);
        TipLabel coloured("just text", &parent);
        // The tool tip palette is global, so it is put back at once. The grab comes afterwards,
        // which means the label must keep the colours it found when it was built.
        QToolTip::setPalette(before);
        QCOMPARE(QColor(coloured.grab().toImage().pixel(0, 0)), QColor(255, 249, 221));
    }

    void stringListEditor()
    {
        StringListEditDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *add = dialog.findChild<QPushButton *>("addPushButton");
        auto *remove = dialog.findChild<QPushButton *>("removePushButton");
        auto *clear = dialog.findChild<QPushButton *>("clearPushButton");
        auto *view = dialog.findChild<QListView *>("listView");
        // The children are looked up by object name, so renaming one in the dialog stops the test
        // here.
        QVERIFY(add && remove && clear && view);
        QVERIFY(!remove->isEnabled());
        QVERIFY(!clear->isEnabled());
        add->click();
        QVERIFY(clear->isEnabled());
        QCOMPARE(dialog.stringList(), QStringList{ QString() });
        add->click(); // one empty entry is waiting already
        QCOMPARE(dialog.stringList().size(), 1);

        // Confirming the empty edit removes the entry.
        QWidget *editor = view->viewport()->focusWidget() ? QApplication::focusWidget() : nullptr;
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        // Polled, since the entry may be removed only after the key press has returned.
        QTRY_COMPARE(dialog.stringList(), QStringList());

        dialog.setStringList({ "a", "b" });
        QVERIFY(clear->isEnabled());
        QTest::keyClick(view, Qt::Key_Delete); // nothing selected
        QCOMPARE(dialog.stringList().size(), 2);
        // Only the selection changes here, not the current item, so the remove button has to
        // follow the selection.
        view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select);
        QVERIFY(remove->isEnabled());
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(dialog.stringList(), QStringList{ "a" });
        clear->click();
        QVERIFY(dialog.stringList().isEmpty());
        QVERIFY(!clear->isEnabled());
        QCOMPARE(dialog.windowTitle(), QString("Dialog"));
    }

    void fixedPitchFont()
    {
        const QFont font = findGoodFont(11);
        // The size asked for must survive the search for a family.
        QCOMPARE(font.pointSize(), 11);
        QVERIFY(!font.family().isEmpty());
        const QFontMetrics fm(font);
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QString lastResort = QFont().lastResortFamily();
        QT_WARNING_POP
        QVERIFY(fm.inFont(QLatin1Char('0')) || font.family() == lastResort);
    }

    void fileTypeIcons()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto touch = [&](const QString &name) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        };
        touch("a.out");
        touch("b.OUT");
        touch("Makefile");
        touch("run.sh");
        // The execute permission takes run.sh out of the sharing by suffix: its cache key is
        // empty, as such a file may have an icon of its own.
        QFile(dir.filePath("run.sh")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The suffix is upper-cased in the key, so a.out and b.OUT share one cache entry.
        QCOMPARE(WinIconProvider::cacheKey(QFileInfo(dir.filePath("a.out"))), QString("qt_.OUT"));
        QCOMPARE(WinIconProvider::cacheKey(QFileInfo(dir.filePath("b.OUT"))), QString("qt_.OUT"));
        QCOMPARE(WinIconProvider::cacheKey(QFileInfo(dir.filePath("run.sh"))), QString());
        WinIconProvider provider;
        // A file without a suffix and a directory get a null icon from this provider.
        QVERIFY(provider.icon(QFileInfo(dir.filePath("Makefile"))).isNull());
        QVERIFY(provider.icon(QFileInfo(dir.path())).isNull());
        // A type icon found once is served from the cache under both keys.
        const QIcon first = provider.icon(QFileInfo(dir.filePath("a.out")));
        QPixmap cached;
        // Whether the system has an icon for this type is left open. The cache must hold an entry
        // exactly when an icon was returned.
        QCOMPARE(QPixmapCache::find("qt_.OUT", &cached), !first.isNull());
    }

    void fixedHeightList()
    {
        FixedHeightListWidget list;
        list.setFlow(QListView::LeftToRight);
        // The qualified call reaches the base class version, which gives the width the list should
        // keep.
        const QSize base = list.QAbstractScrollArea::minimumSizeHint();
        // Adds up the height the list needs besides its items: the horizontal scroll bar, the
        // frame on both sides, one spare pixel and, depending on the style, the bar's container
        // and spacing. With a bar of 16 and a frame of 1 that is 16 + 2 + 1 = 19.
        const auto extras = [&] {
            int h = list.horizontalScrollBar()->sizeHint().height() + 2 * list.frameWidth() + 1;
            if (const QWidget *c = list.findChild<QWidget *>("qt_scrollarea_hcontainer"))
                h += c->sizeHint().height();
            if (list.frameStyle() != QFrame::NoFrame
                && list.style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, &list))
                h += list.style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, &list);
            return h;
        };
        // An empty list counts as one pixel of item height.
        QCOMPARE(list.sizeHint().height(), 1 + extras());
        // The tallest item stands in the middle, so taking the first, the last or the sum of 60
        // instead of the maximum of 22 would fail.
        for (int h : { 18, 22, 20 }) {
            auto *item = new QListWidgetItem("x", &list);
            item->setSizeHint(QSize(30, h));
        }
        QCOMPARE(list.sizeHint().height(), 22 + extras());
        QCOMPARE(list.sizeHint().width(), base.width());
    }

    void dimensionListDrops()
    {
        MdaDimensionListWidget list;
        // A highlight without a brush keeps the selection from being filled.
        QCOMPARE(list.palette().brush(QPalette::Active, QPalette::Highlight).style(), Qt::NoBrush);
        list.setFlow(QListView::LeftToRight);
        list.resize(400, 60);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(!list.acceptsDropAt(QPoint(390, 5))); // empty list
        auto *fixed = new QListWidgetItem("i", &list);
        // An item that cannot be dragged is fixed in its place, and a drop onto it is refused.
        fixed->setFlags(fixed->flags() & ~Qt::ItemIsDragEnabled);
        new QListWidgetItem("j", &list);
        auto *last = new QListWidgetItem("k", &list);
        const QPoint onFixed = list.visualItemRect(fixed).center();
        QVERIFY(!list.acceptsDropAt(onFixed));
        QVERIFY(list.acceptsDropAt(list.visualItemRect(last).center()));
        QVERIFY(list.acceptsDropAt(QPoint(390, 5))); // after the last item
        // The free space behind the items follows the last item: once that one is fixed, nothing
        // may be dropped after it either.
        last->setFlags(last->flags() & ~Qt::ItemIsDragEnabled);
        QVERIFY(!list.acceptsDropAt(QPoint(390, 5)));
    }

    void dockTabsMove()
    {
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        // The window owns the helper, which is created before there are any docks and so has to
        // notice the tab bar when it appears.
        new DockWidgetTabMovedHelper(&window);
        QList<QDockWidget *> docks;
        for (const char *title : { "Alpha", "Beta", "Gamma" }) {
            auto *dock = new QDockWidget(title, &window);
            dock->setWidget(new QWidget);
            window.addDockWidget(Qt::LeftDockWidgetArea, dock);
            docks << dock;
        }
        window.tabifyDockWidget(docks[0], docks[1]);
        window.tabifyDockWidget(docks[0], docks[2]);
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTabBar *tabBar = window.findChild<QTabBar *>();
        QVERIFY(tabBar);
        // Polled, because the tab bar may be made movable only once the event loop has run.
        QTRY_VERIFY(tabBar->isMovable());
        auto tabTexts = [&] {
            QStringList texts;
            for (int i = 0; i < tabBar->count(); ++i)
                texts << tabBar->tabText(i);
            return texts;
        };
        QCOMPARE(tabTexts(), (QStringList{ "Alpha", "Beta", "Gamma" }));
        // Tab 0 goes to position 2 and the other two move up by one.
        tabBar->moveTab(0, 2);
        QCOMPARE(tabTexts(), (QStringList{ "Beta", "Gamma", "Alpha" }));
        // The window's own order follows the tabs.
        QStringList order;
        // tabifiedDockWidgets() leaves out the dock it is asked about, so Beta is missing from the
        // expected order.
        for (QDockWidget *dock : window.tabifiedDockWidgets(docks[1]))
            order << dock->windowTitle();
        QCOMPARE(order, (QStringList{ "Gamma", "Alpha" }));
        // A relayout keeps the moved order.
        window.removeDockWidget(docks[2]);
        // Taking Gamma out and adding it again forces the relayout. Had the old order come back,
        // Alpha would be first instead of Beta.
        window.addDockWidget(Qt::LeftDockWidgetArea, docks[2]);
        window.tabifyDockWidget(docks[1], docks[2]);
        QCoreApplication::processEvents();
        QCOMPARE(tabTexts().first(), QString("Beta"));
    }
};

CORVETH_TEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
