// The debugger's documentation scenes of its views and docks (variables,
// expressions and pointers; the main window, stacks, tool bar and raw
// command; the stack, array and watchpoint docks; sources, find and project
// files), each run by its slot inside a coroutine as the screenshot mode
// runs it, in a working directory of its own, over the debugger's whole
// window (offscreen) and an installation root the test fills with example
// sources. Every image is read back; what a scene shows is checked at the
// moment it grabs (the driver names the file just before), and what it
// changed is checked after it.

#include "../gui-main/shellfixture.h"
#include "../window-sizes/windowfit.h"
#include "shottesting.h"

#include "app/services.h"
#include "common/productpaths.h"
#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/kyrscreenshots.h"
#include "debugger/gui/processes/focuscontrol.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/screenshots/screenshotlinecolours.h"
#include "debugger/gui/sessiondialogs/kyrrawcommand.h"
#include "debugger/gui/stacks/stackargslistview.h"
#include "debugger/gui/variables/kyrcurrentlineview.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "editor/find.h"
#include "gui/featuredockwidget.h"
#include "gui/groupcolours.h"
#include "gui/morphable.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/projectfiles/findfileorfunction.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/projectfilesmodel.h"
#include "gui/projectfiles/projectfilesnode.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/findinfilesdialog.h"
#include "libs/util/coroutine.h"
#include "portal/portal.h"
#include "remote/frontendlocalportal.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace TestSupport;

namespace {

// Called with the file name when a scene is about to grab (the driver's
// "  <file>" line); the test looks at the windows then.
std::function<void(const QString &)> &viewsAtGrab = ShotTesting::atGrab();

// The longest run of a marker's black along a row of the picture within
// `rect`: a letter's stroke makes none of 8 pixels.
int longestBlackRun(const QImage &shot, const QRect &rect)
{
    const QRect area = rect & shot.rect();
    int longest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int run = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            run = qGray(shot.pixel(x, y)) <= 8 ? run + 1 : 0;
            longest = qMax(longest, run);
        }
    }
    return longest;
}

bool viewsWriteText(const QString &path, const QString &text)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0;
}

// A greeting long enough for the lines the scenes name (141, 148).
QString viewsHelloSource()
{
    QString text = QStringLiteral("#include <mpi.h>\n#include <stdio.h>\n");
    for (int line = 3; line < 130; ++line)
        text += QStringLiteral("/* line %1 of the greeting */\n").arg(line);
    text += QStringLiteral("int main(int argc, char **argv)\n{\n");
    for (int line = 132; line <= 160; ++line)
        text += QStringLiteral("    x = x + %1; /* line %1 */\n").arg(line);
    text += QStringLiteral("}\n");
    return text;
}

bool viewsNearColour(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}


VariableModel *viewsModelOf(VariableView *view)
{
    return view ? view->variableModel() : nullptr;
}

} // namespace

class TestKyrScreenshotsDocks : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    QTemporaryDir m_root;
    QString m_installation;
    KyrMainGUI *m_gui = nullptr;
    KyrScreenshots *m_shots = nullptr;
    std::unique_ptr<QTemporaryDir> m_images;

    // Runs the scene in a coroutine, as the driver does, with a fresh
    // working directory; the names of the files it wrote.
    QStringList runScene(const char *scene)
    {
        m_images = std::make_unique<QTemporaryDir>();
        const QString previous = QDir::currentPath();
        QDir::setCurrent(m_images->path());
        bool done = false;
        KyrScreenshots *shots = m_shots;
        Coroutine *coroutine = Coroutine::build([shots, scene, &done] {
            QMetaObject::invokeMethod(shots, scene, Qt::DirectConnection);
            done = true;
        });
        coroutine->setAutoDelete(true);
        coroutine->cont();
        // The find in files scene waits for its search on the event loop.
        // Whether it did is looked at below.
        (void)QTest::qWaitFor([&done] { return done; }, 30000);
        QDir::setCurrent(previous);
        viewsAtGrab = nullptr;
        if (!done)
            return {QStringLiteral("scene did not finish")};
        const QStringList files = QDir(m_images->path()).entryList(QDir::Files);
        // Kept beside the test program, to be looked at.
        const QString kept = QCoreApplication::applicationDirPath() + QStringLiteral("/tst_kyrscreenshotsviews-images");
        QDir().mkpath(kept);
        for (const QString &file : files) {
            QFile::remove(QDir(kept).filePath(file));
            QFile::copy(QDir(m_images->path()).filePath(file), QDir(kept).filePath(file));
        }
        return files;
    }

    QImage image(const QString &name) const { return QImage(QDir(m_images->path()).filePath(name)); }

    void checkNoSession()
    {
        QCOMPARE(VProcessGroup::count(), 0);
        QCOMPARE(VProcess::processCount(), 0);
        QVERIFY(!m_gui->isSessionStarted());
        QVERIFY(!m_gui->editorManager()->getActiveEditor());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_home = std::make_unique<TemporaryHome>();
        ShellFixture::prepare(m_home->path());
        m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.conf"),
                                               m_home->path() + QStringLiteral("/user.conf"));
        // The program's own in-process portal, whose far objects' signals
        // (the find tool's) come back to their proxies.
        QVERIFY(Portal::setLocalPortal(new FrontendLocalPortal));

        const QDir root(m_root.path());
        QVERIFY(viewsWriteText(root.filePath(QStringLiteral("examples/hello.c")), viewsHelloSource()));
        const QString linear = QStringLiteral("test/kyrscripts/base/kyr/variables/f90/f_linear/");
        QVERIFY(viewsWriteText(root.filePath(linear + QStringLiteral("f_linear.f90")),
                          QStringLiteral("program f_linear\n  integer :: iarr2d(3, 4)\n  iarr2d = 1\n"
                                         "  call show(iarr2d)\nend program f_linear\n")));
        QVERIFY(viewsWriteText(root.filePath(linear + QStringLiteral("show.f90")),
                          QStringLiteral("subroutine show(iarr2d)\n  integer :: iarr2d(3, 4)\n"
                                         "  print *, iarr2d\nend subroutine show\n")));
        m_installation = ProductPaths::instance()->installationDirectory();
        ProductPaths::instance()->setInstallationDirectory(m_root.path());

        m_gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
        QVERIFY(m_gui);
        QMainWindow *window = m_gui->mainWindow();
        window->resize(1100, 800);
        window->show();
        m_shots = qobject_cast<KyrScreenshots *>(DebuggerTool::instance()->createScreenshots(window, m_gui, nullptr));
        QVERIFY(m_shots);
        ShotTesting::watchGrabs();
    }

    void cleanupTestCase()
    {
        ShotTesting::stopWatchingGrabs();
        ShellFixture::stopTool();
        m_config.reset();
        if (!m_installation.isEmpty())
            ProductPaths::instance()->setInstallationDirectory(m_installation);
    }

    // Each scene writes its one image: it decodes, shows something, is at
    // most 805 wide, and a dialog carries the drawn title bar.
    void sceneSavesItsImage_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("editType") << "editType" << "kyr_edit_type_window.png" << true;
        QTest::newRow("editValue") << "editValue" << "kyr_edit_variables.png" << true;
        QTest::newRow("expressions") << "expressions" << "kyr_evaluate_expressions.png" << false;
        QTest::newRow("localsTab") << "localsTab" << "kyr_locals_tab.png" << false;
        QTest::newRow("invalidPointerDetails") << "invalidPointerDetails"
                                               << "kyr_evaluate_invalid_pointer_details.png" << true;
        QTest::newRow("psv") << "psv" << "kyr_parallel_stack_view.png" << true;
        QTest::newRow("focusToolbar") << "focusToolbar" << "kyr_focus_control_options.png" << false;
        QTest::newRow("rawCommand") << "rawCommand" << "kyr_raw_command.png" << false;
        QTest::newRow("stackTab") << "stackTab" << "kyr_stacks_tab.png" << false;
        QTest::newRow("twoDArrayC") << "twoDArrayC" << "kyr_2d_array_c.png" << false;
        QTest::newRow("twoDArrayFortran") << "twoDArrayFortran" << "kyr_2d_array_fortran.png" << false;
        QTest::newRow("watchpointsTable") << "watchpointsTable" << "kyr_watchpoints_view.png" << false;
        QTest::newRow("fileEditedBanner") << "fileEditedBanner" << "kyr_orq_file_edited_warning.png" << false;
        QTest::newRow("find") << "find" << "Find.png" << false;
        QTest::newRow("findFilesOrFunctions") << "findFilesOrFunctions" << "kyr_find_files_or_functions.png"
                                              << true;
        QTest::newRow("findInFiles") << "findInFiles" << "kyr_find_in_files.png" << true;
    }

    void sceneSavesItsImage()
    {
        QFETCH(QString, scene);
        QFETCH(QString, file);
        QFETCH(bool, titleBar);
        const QByteArray slot = scene.toLatin1();
        QCOMPARE(runScene(slot.constData()), QStringList{file});
        const QImage shot = image(file);
        QVERIFY(!shot.isNull());
        QVERIFY2(shot.width() <= 805, qPrintable(QString::number(shot.width())));
        QVERIFY2(ShotTesting::commonestColourShare(shot) <= 0.98, "blank");
        QCOMPARE(viewsNearColour(shot.pixel(2, 2), QColor(ShotTesting::titleBarColour()), 8), titleBar);
        checkNoSession();
    }

    // The new type, in declaration form, is not selected when grabbed.
    void editTypeShowsNoSelection()
    {
        QString text;
        bool selected = true;
        viewsAtGrab = [&](const QString &) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *field = widget->isVisible() ? widget->findChild<QLineEdit *>(QStringLiteral("newTypeLineEdit"))
                                                  : nullptr;
                if (field) {
                    text = field->text();
                    selected = field->hasSelectedText();
                }
            }
        };
        QCOMPARE(runScene("editType"), QStringList{"kyr_edit_type_window.png"});
        QCOMPARE(text, QStringLiteral("integer arr(kind=4)(10,10)"));
        QVERIFY(!selected);
    }

    // The whole-process view's window is cut to 240 x 110 under its bar.
    void parallelStackViewIsCut()
    {
        QCOMPARE(runScene("psv"), QStringList{"kyr_parallel_stack_view.png"});
        QCOMPARE(image(QStringLiteral("kyr_parallel_stack_view.png")).size(), QSize(242, 110 + ShotTesting::titleBarHeight()));
    }

    void blendedLineColour_data()
    {
        QTest::addColumn<QColor>("group");
        QTest::addColumn<QColor>("blended");
        QTest::newRow("black") << QColor(0, 0, 0) << QColor(128, 128, 128);
        QTest::newRow("white") << QColor(255, 255, 255) << QColor(213, 213, 213);
        // Rounded toward zero.
        QTest::newRow("mixed") << QColor(10, 100, 200) << QColor(131, 161, 194);
    }

    void blendedLineColour()
    {
        QFETCH(QColor, group);
        QFETCH(QColor, blended);
        QCOMPARE(screenshotBlendedLineColour(group), blended);
        QCOMPARE(screenshotBlendedLineColour(group).alpha(), 255);
    }

    // The annotated window, scaled to 800 wide; the window, the views and
    // the session are given back, but for the title.
    void mainWindowScene()
    {
        QMainWindow *window = m_gui->mainWindow();
        // Larger than the window's least size with every dock shown.
        window->resize(1250, 900);
        QCoreApplication::processEvents();
        const QSize before = window->size();
        bool localsShown = false;
        int evaluated = 0;
        QMap<int, QColor> highlighted;
        viewsAtGrab = [&](const QString &) {
            localsShown = m_gui->localsView()->isVisibleTo(m_gui->localsDock());
            evaluated = viewsModelOf(m_gui->evaluateView())->rowCount();
            if (CodeEditor *editor = m_gui->editorManager()->getActiveEditor())
                highlighted = editor->textWidget()->highlightLines();
        };
        QCOMPARE(runScene("mainWindow"), QStringList{"kyr_main_window.png"});
        const QImage shot = image(QStringLiteral("kyr_main_window.png"));
        QCOMPARE(shot.width(), 800);
        const double height = 800.0 * (960 + ShotTesting::titleBarHeight()) / 1282;
        QVERIFY2(qAbs(shot.height() - height) <= 1.0, qPrintable(QString::number(shot.height())));
        QVERIFY(viewsNearColour(shot.pixel(2, 2), QColor(ShotTesting::titleBarColour()), 16));
        QVERIFY(ShotTesting::commonestColourShare(shot) <= 0.98);
        // A marker: a black disc.
        QVERIFY(viewsNearColour(shot.pixel(90, 160 + 8), QColor(0, 0, 0), 40)
                || viewsNearColour(shot.pixel(90 + 8, 160), QColor(0, 0, 0), 40));
        QVERIFY(localsShown);
        QCOMPARE(evaluated, 3);
        QCOMPARE(highlighted.keys(), (QList<int>{141, 148}));
        QCOMPARE(highlighted.value(141), groupColor(1));
        QCOMPARE(highlighted.value(148), screenshotBlendedLineColour(groupColor(1)));

        QCOMPARE(window->size(), before);
        QVERIFY(window->windowTitle().contains(QLatin1String(" - ")));
        checkNoSession();
        QCOMPARE(viewsModelOf(m_gui->localsView())->rowCount(), 0);
        QCOMPARE(viewsModelOf(m_gui->evaluateView())->rowCount(), 0);
        QCOMPARE(viewsModelOf(m_gui->currentLineView())->rowCount(), 0);
        QVERIFY(m_gui->projectFilesIndex()->indexedFiles().isEmpty());
        QVERIFY(m_gui->projectFilesIndex()->manualFilePaths().isEmpty());
    }

    // The numbered markers leave the titles of the window's tabs readable.
    // When the scene grabs, the docks below the code view are made as high
    // as puts their tab bar under the sixth marker's place (as the window
    // of the documentation has it); that marker goes beside the tabs, and
    // within no tab's title has the picture a run of a marker's black that
    // no letter's stroke makes.
    void mainWindowMarkersHideNoTabTitle()
    {
        // The picture: the window under the drawn title bar, in a frame of
        // a pixel, 800 pixels wide; the sixth marker's place on it.
        const qreal scale = 800.0 / (1280 + 2);
        const QPoint offset(1, ShotTesting::titleBarHeight() - 1);
        const QPoint sixth(90, 510);
        const auto inPicture = [&](const QRect &rect) {
            const QRect moved = rect.translated(offset);
            return QRect(QPoint(qRound(moved.left() * scale), qRound(moved.top() * scale)),
                         QPoint(qRound(moved.right() * scale), qRound(moved.bottom() * scale)));
        };
        struct Tab
        {
            QString title;
            QRect rect;
        };
        QList<Tab> tabs;
        QStringList below;
        QSize grabbed;
        viewsAtGrab = [&](const QString &) {
            QMainWindow *window = m_gui->mainWindow();
            grabbed = window->size();
            // The dock shown under the tab bar of the docks below the code
            // view.
            for (QTabBar *bar : window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
                QDockWidget *shown = nullptr;
                for (QDockWidget *dock : window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                    if (bar->isVisibleTo(window) && window->dockWidgetArea(dock) == Qt::BottomDockWidgetArea
                        && dock->isVisible() && dock->x() == bar->x() && qAbs(dock->y() - bar->geometry().bottom()) <= 2)
                        shown = dock;
                }
                if (!shown)
                    continue;
                // As low as the dock goes, then the window taller by what
                // is left.
                const int wanted = qRound(sixth.y() / scale) - offset.y();
                window->resizeDocks({shown}, {shown->height() + bar->geometry().center().y() - wanted}, Qt::Vertical);
                QCoreApplication::processEvents();
                for (int round = 0; round < 3 && bar->geometry().center().y() < wanted; ++round) {
                    window->resize(window->width(), window->height() + wanted - bar->geometry().center().y());
                    QCoreApplication::processEvents();
                }
                for (int tab = 0; tab < bar->count(); ++tab)
                    below << bar->tabText(tab);
                break;
            }
            for (QTabBar *bar : window->findChildren<QTabBar *>()) {
                if (!bar->isVisibleTo(window))
                    continue;
                for (int tab = 0; tab < bar->count(); ++tab)
                    tabs.append({bar->tabText(tab), inPicture(QRect(bar->mapTo(window, bar->tabRect(tab).topLeft()),
                                                                    bar->tabRect(tab).size()))});
            }
        };
        QCOMPARE(runScene("mainWindow"), QStringList{"kyr_main_window.png"});
        const QImage shot = image(QStringLiteral("kyr_main_window.png"));
        QCOMPARE(grabbed.width(), 1280);
        QCOMPARE(shot.width(), 800);
        // The sixth marker's place is on a tab below the code view.
        QVERIFY2(std::any_of(tabs.cbegin(), tabs.cend(),
                             [&](const Tab &tab) { return below.contains(tab.title) && tab.rect.contains(sixth); }),
                 qPrintable(below.join(QStringLiteral(", "))));
        QStringList hidden;
        for (const Tab &tab : qAsConst(tabs)) {
            const int longest = longestBlackRun(shot, tab.rect.adjusted(1, 1, -1, -1));
            if (longest >= 8)
                hidden << QStringLiteral("%1 (%2 px of black in a row)").arg(tab.title).arg(longest);
        }
        QCOMPARE(hidden, QStringList());
    }

    // Nor do they hide a value or a title: where the window, as it is
    // grabbed, shows the ink of a row of its views, of a column's title or
    // of a dock's title, the picture has no run of a marker's black.
    void mainWindowMarkersHideNoValueOrTitle()
    {
        const qreal scale = 800.0 / (1280 + 2);
        const QPoint offset(1, ShotTesting::titleBarHeight() - 1);
        struct Ink
        {
            QString text;
            QRect rect;
        };
        QList<Ink> inks;
        viewsAtGrab = [&](const QString &) {
            QMainWindow *window = m_gui->mainWindow();
            const QImage drawn = window->grab().toImage();
            const qreal ratio = drawn.devicePixelRatio();
            // Where the window's rectangle has ink (dark pixels), in the
            // picture's pixels.
            const auto addInk = [&](const QString &text, const QWidget *widget, const QRect &rect) {
                const QRect inWindow(widget->mapTo(window, rect.topLeft()), rect.size());
                const QRect pixels =
                    QRect(inWindow.topLeft() * ratio, inWindow.size() * ratio) & drawn.rect();
                QRect ink;
                for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
                    for (int x = pixels.left(); x <= pixels.right(); ++x) {
                        if (qGray(drawn.pixel(x, y)) < 128)
                            ink |= QRect(x, y, 1, 1);
                    }
                }
                if (ink.isEmpty())
                    return;
                const QRect moved = QRect(ink.topLeft() / ratio, ink.size() / ratio).translated(offset);
                inks.append({text, QRect(QPoint(qRound(moved.left() * scale), qRound(moved.top() * scale)),
                                         QPoint(qRound(moved.right() * scale), qRound(moved.bottom() * scale)))});
            };
            for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
                if (!view->isVisibleTo(window) || !view->model() || qobject_cast<QHeaderView *>(view))
                    continue;
                for (int y = 0; y < view->viewport()->height();) {
                    const QModelIndex row = view->indexAt(QPoint(0, y));
                    if (!row.isValid())
                        break;
                    for (int column = 0; column < view->model()->columnCount(row.parent()); ++column) {
                        const QModelIndex cell = row.sibling(row.row(), column);
                        addInk(cell.data().toString(), view->viewport(),
                               view->visualRect(cell) & view->viewport()->rect());
                    }
                    y = qMax(y + 1, view->visualRect(row).bottom() + 1);
                }
            }
            for (QHeaderView *header : window->findChildren<QHeaderView *>()) {
                if (!header->isVisibleTo(window) || header->orientation() != Qt::Horizontal || !header->model())
                    continue;
                for (int section = 0; section < header->count(); ++section)
                    addInk(header->model()->headerData(section, Qt::Horizontal).toString(), header,
                           QRect(header->sectionViewportPosition(section), 0, header->sectionSize(section),
                                 header->height()));
            }
            for (QDockWidget *dock : window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (dock->isVisible() && window->rect().intersects(dock->geometry()) && dock->widget())
                    addInk(dock->windowTitle(), dock, QRect(0, 0, dock->width(), dock->widget()->y()));
            }
        };
        QCOMPARE(runScene("mainWindow"), QStringList{"kyr_main_window.png"});
        const QImage shot = image(QStringLiteral("kyr_main_window.png"));
        QVERIFY(!inks.isEmpty());
        QStringList hidden;
        for (const Ink &ink : qAsConst(inks)) {
            const int longest = longestBlackRun(shot, ink.rect);
            if (longest >= 8)
                hidden << QStringLiteral("\"%1\" (%2 px of black in a row)").arg(ink.text).arg(longest);
        }
        QCOMPARE(hidden.join(QStringLiteral(", ")), QString());
    }

    // The code view gets the picture's room: each dock beside it as wide as
    // it asks (the project files' search field whole) and its view's
    // columns need (the Locals values whole), the code view at least as
    // wide as any of them. The stack scene before it limits the stack's
    // dock, tabbed with the Locals, for its own picture.
    void mainWindowSceneGivesTheCodeViewItsRoom()
    {
        QCOMPARE(runScene("stackTab"), QStringList{"kyr_stacks_tab.png"});
        QStringList faults;
        struct SideDock
        {
            QString name;
            int width;
            int asked;
        };
        QList<SideDock> docks;
        int codeWidth = 0;
        viewsAtGrab = [&](const QString &) {
            QMainWindow *window = m_gui->mainWindow();
            faults = WindowFit::squeezedCentralWidget(window);
            for (const QString &fault : WindowFit::cutColumns(window)) {
                if (fault.contains(QLatin1String("LocalVariableDockWidget")))
                    faults << fault;
            }
            codeWidth = window->centralWidget()->width();
            for (QDockWidget *dock : window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                const Qt::DockWidgetArea area = window->dockWidgetArea(dock);
                if (dock->isVisible() && window->rect().intersects(dock->geometry())
                    && (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea))
                    docks.append({dock->objectName(), dock->width(), dock->sizeHint().width()});
            }
        };
        QCOMPARE(runScene("mainWindow"), QStringList{"kyr_main_window.png"});
        QCOMPARE(faults, QStringList());
        QCOMPARE(docks.size(), 2);
        for (const SideDock &dock : qAsConst(docks)) {
            QVERIFY2(dock.width + WindowFit::slack >= dock.asked && dock.width <= codeWidth,
                     qPrintable(QStringLiteral("%1 is %2 px, asks %3, beside a code view of %4")
                                    .arg(dock.name)
                                    .arg(dock.width)
                                    .arg(dock.asked)
                                    .arg(codeWidth)));
        }
    }

    // The window shows the example once: the project files' jump to line
    // 141 goes to the tab already open, the only editor when the picture
    // is taken.
    void mainWindowSceneShowsTheExampleOnce()
    {
        QStringList pathsAtGrab;
        int lineAtGrab = 0;
        viewsAtGrab = [&](const QString &) {
            for (CodeEditor *editor : m_gui->editorManager()->openEditors())
                pathsAtGrab << editor->getDebugPath();
            if (CodeEditor *editor = m_gui->editorManager()->getActiveEditor())
                lineAtGrab = editor->getLine();
        };
        QCOMPARE(runScene("mainWindow"), QStringList{"kyr_main_window.png"});
        QCOMPARE(pathsAtGrab.size(), 1);
        QVERIFY2(pathsAtGrab.first().endsWith(QLatin1String("/examples/hello.c")), qPrintable(pathsAtGrab.first()));
        QCOMPARE(lineAtGrab, 141);
        QVERIFY(m_gui->editorManager()->openEditors().isEmpty());
    }

    // The project files pane lists the pretend job's files where the job
    // built them, found or not, and nothing of the installation whose copy
    // the code view reads: its tree, and with it the picture, is the same
    // wherever the program is installed (its top folder read "/" for an
    // installation outside /home and "/home" for one under it).
    void mainWindowScenePaneShowsTheJobsFolders()
    {
        QStringList folders;
        QStringList files;
        viewsAtGrab = [&](const QString &) {
            const ProjectFilesModel *model = m_gui->projectFilesPane()->model();
            std::function<void(const QModelIndex &)> listFiles = [&](const QModelIndex &parent) {
                for (int row = 0; row < model->rowCount(parent); ++row) {
                    const QModelIndex child = model->index(row, 0, parent);
                    if (model->isFile(child) && model->isDirectory(parent)) {
                        const bool found = child.data(ProjectFilesModel::FoundRole).toBool();
                        files << ProjectFilesModel::nodeOf(child)->path + (found ? "" : " (missing)");
                    }
                    listFiles(child);
                }
            };
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex category = model->index(row, 0);
                if (category.data().toString() != QLatin1String("Application Code"))
                    continue;
                for (int child = 0; child < model->rowCount(category); ++child) {
                    const QModelIndex top = model->index(child, 0, category);
                    if (model->isDirectory(top))
                        folders << top.data().toString();
                }
            }
            listFiles(QModelIndex());
            files.sort();
        };
        QCOMPARE(runScene("mainWindow"), QStringList{"kyr_main_window.png"});
        QCOMPARE(folders, QStringList{"/home"});
        QCOMPARE(files, (QStringList{"/home/user/kyr/examples/hello.c", "/home/users/kyr/examples/hello (missing)"}));
        QVERIFY(m_gui->projectFilesIndex()->indexedFiles().isEmpty());
    }

    // Running it twice gives the same picture: the model is emptied and the
    // processes removed after each run; the docks get their states back.
    void localsSceneRepeats()
    {
        const bool dockEnabled = m_gui->localsDock()->isEnabled();
        const bool viewEnabled = m_gui->localsView()->isEnabled();
        QWidget *body = m_gui->localsDock()->widget();
        const QSize bodyLimit = body->maximumSize();
        int rowsAtGrab = 0;
        viewsAtGrab = [this, &rowsAtGrab](const QString &) { rowsAtGrab = viewsModelOf(m_gui->localsView())->rowCount(); };
        QCOMPARE(runScene("localsTab"), QStringList{"kyr_locals_tab.png"});
        QCOMPARE(rowsAtGrab, 19);
        const QImage first = image(QStringLiteral("kyr_locals_tab.png"));
        QCOMPARE(runScene("localsTab"), QStringList{"kyr_locals_tab.png"});
        QCOMPARE(image(QStringLiteral("kyr_locals_tab.png")), first);
        QCOMPARE(viewsModelOf(m_gui->localsView())->rowCount(), 0);
        QCOMPARE(m_gui->localsDock()->isEnabled(), dockEnabled);
        QCOMPARE(m_gui->localsView()->isEnabled(), viewEnabled);
        QCOMPARE(body->maximumSize(), bodyLimit);
        checkNoSession();
    }

    void expressionsSceneLimitsTheDockOnlyWhileItGrabs()
    {
        QWidget *body = m_gui->evaluateDock()->widget();
        const QSize bodyLimit = body->maximumSize();
        QSize limitAtGrab;
        int rowsAtGrab = 0;
        viewsAtGrab = [&](const QString &) {
            limitAtGrab = body->maximumSize();
            rowsAtGrab = viewsModelOf(m_gui->evaluateView())->rowCount();
        };
        QCOMPARE(runScene("expressions"), QStringList{"kyr_evaluate_expressions.png"});
        QCOMPARE(limitAtGrab, QSize(343, 353).boundedTo(bodyLimit));
        QCOMPARE(rowsAtGrab, 3);
        QCOMPARE(body->maximumSize(), bodyLimit);
        QCOMPARE(viewsModelOf(m_gui->evaluateView())->rowCount(), 0);
    }

    // The Stacks tab of the lower dock area, not the Current Stack dock:
    // raised and shown when grabbed, with the example job's two stacks
    // (511 processes at hello.c:141, rank 0 at line 148), however often the
    // scene runs. The first run follows a change of the session's mode
    // whose update of the views is still to come, as the single-process
    // run dialog's scene leaves it when it switches back to multi-process:
    // the update must not empty the stacks the scene shows.
    void stackSceneShowsTheStacksTab()
    {
        FeatureDockWidget *dock = m_gui->parallelStackViewDock();
        KyrParallelStackView *view = m_gui->parallelStackView();
        QVERIFY(dock && view);
        QVERIFY(Morphable::isMultiProcess());
        Morphable::setMultiProcess(false);
        Morphable::morphNow();
        Morphable::setMultiProcess(true);
        QVERIFY(Morphable::isMorphPending());
        for (int run = 0; run < 2; ++run) {
            QStringList rows;
            QString title;
            bool shown = false;
            viewsAtGrab = [&](const QString &) {
                title = dock->windowTitle();
                shown = dock->isVisible() && view->isVisible() && !view->visibleRegion().isEmpty();
                const QAbstractItemModel *model = view->model();
                for (int row = 0; model && row < model->rowCount(); ++row) {
                    QStringList cells;
                    for (int column = 0; column < model->columnCount(); ++column)
                        cells << model->index(row, column).data().toString();
                    rows << cells.join(QLatin1Char('|'));
                }
            };
            QCOMPARE(runScene("stackTab"), QStringList{"kyr_stacks_tab.png"});
            QCOMPARE(title, QStringLiteral("Stacks (All)"));
            QVERIFY(shown);
            QCOMPARE(rows.size(), 2);
            QVERIFY2(rows.at(0).startsWith(QLatin1String("main (hello.c:141)")), qPrintable(rows.join(QLatin1Char('\n'))));
            QVERIFY2(rows.at(1).startsWith(QLatin1String("main (hello.c:148)")), qPrintable(rows.join(QLatin1Char('\n'))));
            QVERIFY(image(QStringLiteral("kyr_stacks_tab.png")).width() >= 343);
        }
    }

    // The array, expanded, and its last cell 15; nothing left in the view,
    // and a second run the same picture.
    void arrayScenes_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("lastRow");
        QTest::addColumn<QString>("lastCell");
        QTest::newRow("C") << "twoDArrayC" << "kyr_2d_array_c.png" << "array" << 5 << 3 << "[4]" << "[2]";
        QTest::newRow("Fortran") << "twoDArrayFortran" << "kyr_2d_array_fortran.png" << "twodee" << 3 << 5 << "[3]"
                                 << "[5]";
    }

    void arrayScenes()
    {
        QFETCH(QString, scene);
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QString, lastRow);
        QFETCH(QString, lastCell);
        KyrCurrentLineView *view = m_gui->currentLineView();
        VariableModel *model = viewsModelOf(view);
        QString seenName;
        int seenRows = 0;
        int seenColumns = 0;
        QString seenRowName;
        QString seenCellName;
        QString seenValue;
        bool expanded = false;
        viewsAtGrab = [&](const QString &) {
            const QModelIndex top = model->index(0, 0);
            seenName = top.data().toString();
            seenRows = model->rowCount(top);
            const QModelIndex row = model->index(seenRows - 1, 0, top);
            seenColumns = model->rowCount(row);
            const QModelIndex cell = model->index(seenColumns - 1, 0, row);
            seenRowName = row.data().toString();
            seenCellName = cell.data().toString();
            seenValue = cell.sibling(cell.row(), 1).data().toString();
            expanded = view->isExpanded(top) && view->isExpanded(row);
        };
        const QByteArray slot = scene.toLatin1();
        QCOMPARE(runScene(slot.constData()), QStringList{file});
        QCOMPARE(seenName, name);
        QCOMPARE(seenRows, rows);
        QCOMPARE(seenColumns, columns);
        QCOMPARE(seenRowName, lastRow);
        QCOMPARE(seenCellName, lastCell);
        QCOMPARE(seenValue, QStringLiteral("15"));
        QVERIFY(expanded);
        QCOMPARE(model->rowCount(), 0);
        const QImage first = image(file);
        QCOMPARE(runScene(slot.constData()), QStringList{file});
        if (image(file) != first) {
            first.save(QCoreApplication::applicationDirPath() + QStringLiteral("/first-") + file);
            image(file).save(QCoreApplication::applicationDirPath() + QStringLiteral("/second-") + file);
        }
        QCOMPARE(image(file), first);
    }

    // One watchpoint in the table while it grabs; after it, none of any
    // kind, also none that was there before, and no processes.
    void watchpointSceneLeavesNoPoints()
    {
        BreakpointModel *points = BreakpointModel::instance();
        QVERIFY(points);
        points->insertBreakpoint(Breakpoint::createWatchpoint(0, QStringLiteral("earlier"), QStringLiteral("All"),
                                                              QString(), 0, true),
                                 false);
        QStringList seen;
        viewsAtGrab = [&](const QString &) {
            for (Breakpoint *point : points->breakpointsOfType(1))
                seen << point->expression();
        };
        QCOMPARE(runScene("watchpointsTable"), QStringList{"kyr_watchpoints_view.png"});
        QVERIFY2(seen.contains(QStringLiteral("beingWatched")), qPrintable(seen.join(',')));
        QVERIFY(points->breakpoints().isEmpty());
        checkNoSession();
    }

    // The command and process 0's answer are on show, a second after they
    // came.
    void rawCommandSceneWaitsASecond()
    {
        QString output;
        viewsAtGrab = [&](const QString &) {
            // The scene's own window, beside the main GUI's.
            for (KyrRawCommand *window : m_gui->mainWindow()->findChildren<KyrRawCommand *>()) {
                if (window != m_gui->rawCommand())
                    output += window->outputText();
            }
        };
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(runScene("rawCommand"), QStringList{"kyr_raw_command.png"});
        QVERIFY(timer.elapsed() >= 1000);
        QVERIFY2(output.contains(QLatin1String("in main (argc=1, argv=0x7fffffffd008")), qPrintable(output));
    }

    // The tool bar and its focus control get their enabled states back.
    void focusToolbarRestores()
    {
        KyrGroupDockWindow *groups = m_gui->groupDockWindow();
        groups->focusToolBar()->setEnabled(false);
        const bool control = groups->focusControl()->isEnabled();
        bool enabledAtGrab = false;
        viewsAtGrab = [&](const QString &) { enabledAtGrab = groups->focusControl()->isEnabled(); };
        QCOMPARE(runScene("focusToolbar"), QStringList{"kyr_focus_control_options.png"});
        QVERIFY(enabledAtGrab);
        QVERIFY(!groups->focusToolBar()->isEnabled());
        QCOMPARE(groups->focusControl()->isEnabled(), control);
        groups->focusToolBar()->setEnabled(true);
    }

    // The edited-file notice over the example; the editor is closed after.
    void fileEditedBannerScene()
    {
        QString text;
        viewsAtGrab = [&](const QString &) {
            CodeEditor *editor = m_gui->editorManager()->getActiveEditor();
            QLabel *label = editor ? editor->bannerWidget()->findChild<QLabel *>() : nullptr;
            const QList<QLabel *> labels = editor ? editor->bannerWidget()->findChildren<QLabel *>() : QList<QLabel *>();
            for (QLabel *each : labels)
                text += each->text();
            Q_UNUSED(label);
        };
        QCOMPARE(runScene("fileEditedBanner"), QStringList{"kyr_orq_file_edited_warning.png"});
        QVERIFY2(text.contains(QLatin1String("This file has been edited.")), qPrintable(text));
        checkNoSession();
    }

    // The find tool bar is lent to the example's editor for the picture and
    // survives the editor's closing.
    void findSceneKeepsTheToolBar()
    {
        // After the stack scene, which limits the docks beside the code
        // view for its own picture, as the mode runs them: the bar is not
        // narrowed below what it needs.
        QCOMPARE(runScene("stackTab"), QStringList{"kyr_stacks_tab.png"});
        QWidget *parentAtGrab = nullptr;
        QStringList cut;
        viewsAtGrab = [&](const QString &) {
            QWidget *bar = Scrivel::FindSystem::instance()->findToolBarWidget();
            parentAtGrab = bar->parentWidget();
            for (const QString &fault : WindowFit::belowMinimum(bar->window())) {
                if (fault.contains(QLatin1String("findToolBar")))
                    cut << fault;
            }
        };
        QCOMPARE(runScene("find"), QStringList{"Find.png"});
        QCOMPARE(cut, QStringList());
        QVERIFY(parentAtGrab);
        QWidget *bar = Scrivel::FindSystem::instance()->findToolBarWidget();
        QVERIFY(bar);
        QVERIFY(bar->parentWidget() != parentAtGrab);
        checkNoSession();
    }

    // Every row finds its file locally, and the file's row shows its name.
    void findFilesOrFunctionsRows()
    {
        QStringList names;
        QStringList paths;
        QString count;
        viewsAtGrab = [&](const QString &) {
            FindFileOrFunction *dialog = nullptr;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (qobject_cast<FindFileOrFunction *>(widget) && widget->isVisible())
                    dialog = static_cast<FindFileOrFunction *>(widget);
            }
            auto *tree = dialog ? dialog->findChild<QTreeWidget *>(QStringLiteral("treeWidget")) : nullptr;
            for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
                names << tree->topLevelItem(i)->text(FindFileOrFunction::NameColumn);
                paths << tree->topLevelItem(i)->text(FindFileOrFunction::PathColumn);
            }
            if (auto *label = dialog ? dialog->findChild<QLabel *>(QStringLiteral("label")) : nullptr)
                count = label->text();
        };
        QCOMPARE(runScene("findFilesOrFunctions"), QStringList{"kyr_find_files_or_functions.png"});
        names.sort();
        QCOMPARE(names, (QStringList{"extreme.f90", "extremes", "extremes_mod"}));
        const QString path = QStringLiteral("/home/user/code/extreme.f90");
        QCOMPARE(paths, (QStringList{path, path, path}));
        QCOMPARE(count, QStringLiteral("3 Matches Found"));
    }

    // The search has ended when the dialog is grabbed; the index is empty
    // after.
    void findInFilesWaitsForItsSearch()
    {
        int hits = 0;
        viewsAtGrab = [&](const QString &) {
            // The scene's dialog, beside the main GUI's own.
            FindInFilesDialog *dialog = nullptr;
            for (FindInFilesDialog *each : m_gui->mainWindow()->findChildren<FindInFilesDialog *>()) {
                if (each->isVisible())
                    dialog = each;
            }
            auto *results = dialog ? dialog->findChild<QTreeWidget *>(QStringLiteral("results")) : nullptr;
            hits = results ? results->topLevelItemCount() : -1;
        };
        // A file of the user's own stays in the index.
        ProjectFilesIndex *index = m_gui->projectFilesIndex();
        const QString own = QDir(m_root.path()).filePath(QStringLiteral("examples/hello.c"));
        index->addManualFile(own, own, false);
        ShellFixture::MessageBoxCatcher boxes;
        const QStringList written = runScene("findInFiles");
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
        QCOMPARE(written, QStringList{"kyr_find_in_files.png"});
        QVERIFY2(hits >= 6, qPrintable(QString::number(hits)));
        QVERIFY(m_gui->projectFilesIndex()->indexedFiles().isEmpty());
        QCOMPARE(index->manualFilePaths(), QStringList{own});
        index->removeManualFile(own);
    }
};

CORVETH_TEST_SERVICES(TestKyrScreenshotsDocks, registerProgramServices();)
CORVETH_TEST_MAIN(TestKyrScreenshotsDocks)
#include "tst_kyrscreenshotsdocks.moc"
