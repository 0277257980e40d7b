// Where the debugger's dialogs and message boxes open, in the real window
// as the program starts it, on a wide desktop (1600 x 1000) and a laptop's
// screen (1280 x 800): each box's and dialog's frame centred over the frame
// of the window it belongs to, whole on the screen, and a dialog that
// grows with its sections as tall as they are, without a band of empty
// space above its buttons. A box or dialog that opens while the window
// system has yet to place the main window (the start of the program)
// follows it when it is placed. The offscreen platform frames its windows
// (two pixels each side), so the frames count as a window system's do.
// Run's section buttons say whether they open a body or a window. The
// box a session meets when the tree server cannot start is met as a user
// meets it, from each road that starts a session. Run and Manual Launch
// are opened one after the other in every order, Listen between them too.

#include "../gui-main/shellfixture.h"

#include "app/debuggertool.h"
#include "app/services.h"
#include "config/kyrconfig.h"
#include "debugger/gui/control/coredialog.h"
#include "debugger/gui/filemenu.h"
#include "debugger/gui/kyrmaingui.h"
#include "gui/shareddirectorydialog.h"
#include "libs/util-gui/detailsbutton.h"
#include "libs/util-gui/detailswidget.h"
#include "modalanswers.h"
#include "remote/frontendlocalportal.h"
#include "protocol/replies/exception.h"
#include "testmain.h"
#include "screensize.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <memory>
#include <iterator>
#include <vector>

using namespace TestSupport;

// Named: the folder's tests are built as one unit.
namespace dialogplacement {

// Lets the windows lay themselves out: the layout requests a change posts,
// and those it posts in turn.
void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}


// Empty when the window's frame lies centred over the frame of the window
// it belongs to, as far as the screen lets it, and whole on the screen;
// else where it is.
QString offCentre(const QWidget *window)
{
    const QWidget *over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!over)
        return QStringLiteral("it belongs to no window");
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect target = over->frameGeometry();
    const QPoint centred((target.left() + target.right() + 1 - frame.width()) / 2,
                         (target.top() + target.bottom() + 1 - frame.height()) / 2);
    const QPoint onScreen(qBound(room.left(), centred.x(), room.right() + 1 - frame.width()),
                          qBound(room.top(), centred.y(), room.bottom() + 1 - frame.height()));
    if (room.contains(frame) && (frame.topLeft() - onScreen).manhattanLength() <= 1)
        return QString();
    return QStringLiteral("its frame is at %1 over %2 at %3 on a screen of %4")
        .arg(describe(frame), QString::fromLatin1(over->metaObject()->className()), describe(target),
             describe(room));
}

// Empty when the dialog is as tall as its contents ask, as far as the
// screen lets it; else both heights.
QString band(const QWidget *dialog)
{
    const int room = QGuiApplication::primaryScreen()->availableGeometry().height()
                     - (dialog->frameGeometry().height() - dialog->height());
    const int needed = qMax(dialog->minimumSizeHint().height(), qMin(dialog->sizeHint().height(), room));
    if (qAbs(dialog->height() - needed) <= 1)
        return QString();
    return QStringLiteral("it is %1 px tall where its contents need %2").arg(dialog->height()).arg(needed);
}

// What is wrong with the window as it has opened, waited for while it
// settles; empty when nothing is.
QString judged(const QWidget *window, bool fitsItsContents)
{
    const auto faults = [window, fitsItsContents] {
        if (!window || !window->isVisible())
            return QStringLiteral("it is not shown");
        QString fault = offCentre(window);
        if (fault.isEmpty() && fitsItsContents)
            fault = band(window);
        return fault;
    };
    waitUntil([&] { return faults().isEmpty(); }, 3000);
    return faults();
}

// The shown message box whose text holds `text`, once one is.
QMessageBox *shownBox(const QString &text)
{
    QMessageBox *found = nullptr;
    waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible() && box->text().contains(text))
                found = box;
        }
        return found != nullptr;
    }, 10000);
    return found;
}

// The window system places and sizes the main window after the program
// showed it (as a window manager does at start-up).
void placeMainWindow(QWidget *window)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    window->setGeometry(QRect(room.topLeft() + QPoint(60, 40), room.size() * 3 / 4));
}

} // namespace dialogplacement

class TestDialogPlacement : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ShellFixture::Home> m_home;
    KyrMainGUI *m_gui = nullptr;

    // The debugger as the program starts it with these arguments: its
    // window shown, then its start-up actions.
    KyrMainGUI *start(const QStringList &arguments)
    {
        stop();
        m_home->config()->setWindowSize(QSize());
        MorvaneTool::setCurrent(DebuggerTool::instance());
        ArgParser::setInstance(
            DebuggerTool::instance()->createArgParser(QStringList{QStringLiteral("corveth")} + arguments, 0));
        m_gui = qobject_cast<KyrMainGUI *>(MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance()));
        if (!m_gui)
            return nullptr;
        m_gui->mainWindow()->show();
        m_gui->setupStartupActions();
        return m_gui;
    }
    void stop()
    {
        if (m_gui && m_gui->runDialog())
            m_gui->runDialog()->hide();
        ShellFixture::stopTool();
        m_gui = nullptr;
    }
    QAction *newSessionAction(int entry) const
    {
        return m_gui->debuggerFileMenu()->newSessionActions().value(entry);
    }

private slots:
    void initTestCase()
    {
        // The portal the program's start-up installs: it hands the launch
        // side's signals on to the window's proxies, the end of a session's
        // shutdown among them.
        QVERIFY(FrontendLocalPortal::install());
        m_home = std::make_unique<ShellFixture::Home>();
        MorvaneTool::registerTool(DebuggerTool::instance());
    }
    void cleanupTestCase()
    {
        stop();
        m_home.reset();
    }

    void boxesOpenCentredOverTheirWindows_data();
    void boxesOpenCentredOverTheirWindows();
    void runDialogsOpenCentredAndAsTallAsTheirSections_data();
    void runDialogsOpenCentredAndAsTallAsTheirSections();
    void runSectionButtonsSayWhatTheyDo();
    void theTreeServersBoxOpensCentredOnEveryRoad_data();
    void theTreeServersBoxOpensCentredOnEveryRoad();
    void aSessionWhoseTreeServerFailedEndsAtOnce_data();
    void aSessionWhoseTreeServerFailedEndsAtOnce();
    void runAndManualLaunchOpenAtOneSizeInEveryOrder_data();
    void runAndManualLaunchOpenAtOneSizeInEveryOrder();
};

namespace dialogplacement {

// Opens the row's box in the debugger as `start` started it, and judges it
// where it opens (from the box's own event loop where it is modal).
using BoxOpener = std::function<QString(KyrMainGUI *)>;

struct BoxRow
{
    const char *name;
    QStringList arguments;
    BoxOpener open;
};

// Judges the next modal box where it opens, then closes it.
void judgeModalBox(QString *fault)
{
    *fault = QStringLiteral("no box opened");
    whenModal<QMessageBox>([fault](QMessageBox *box) { *fault = judged(box, false); });
}

// Judges the shown box that says `text`, while the window system places
// the main window after it opened, then closes it.
QString judgeStartUpBox(KyrMainGUI *gui, const QString &text)
{
    QPointer<QMessageBox> box = shownBox(text);
    if (!box)
        return QStringLiteral("no box \"%1\" opened").arg(text);
    QString fault = judged(box, false);
    if (fault.isEmpty()) {
        placeMainWindow(gui->mainWindow());
        fault = judged(box, false);
        if (!fault.isEmpty())
            fault.prepend(QStringLiteral("once the main window was placed, "));
    }
    if (box)
        box->close();
    return fault;
}

const BoxRow boxRows[] = {
    {"could not load session file, at the start", {QStringLiteral("--kyrsession"), QStringLiteral("/no/such.session")},
     [](KyrMainGUI *gui) { return judgeStartUpBox(gui, QStringLiteral("could not load the session file")); }},
    {"the root tree server failed to start",
     {},
     [](KyrMainGUI *gui) {
         Exception failed(16001, QStringLiteral("libexec/corveth-treeserver is not installed in /opt/tavik: the "
                                                "Tavik Corveth remote programs are not installed."));
         emit gui->reportException(&failed);
         QPointer<QMessageBox> box = shownBox(QStringLiteral("The root treeserver failed to start."));
         const QString fault = box ? judged(box, false) : QStringLiteral("no box opened");
         if (box)
             box->close();
         return fault;
     }},
    {"cannot start the backend, over Attach",
     {},
     [](KyrMainGUI *gui) {
         // Attach scans the nodes as it opens, with a backend this
         // installation does not have.
         KyrConfig::instance()->setNodeMap({{QStringLiteral("localhost"), true}});
         KyrConfig::instance()->setNodeListFile(QString());
         QString fault;
         judgeModalBox(&fault);
         gui->debuggerFileMenu()->newSessionActions().value(2)->trigger();
         waitUntil([gui] { return !gui->attachDialog()->findChildren<QMessageBox *>().isEmpty(); }, 10000);
         waitUntil([gui] {
             for (QMessageBox *box : gui->attachDialog()->findChildren<QMessageBox *>())
                 if (box->isVisible())
                     return false;
             return true;
         });
         gui->attachDialog()->reject();
         return fault;
     }},
    {"the program does not exist, over Run",
     {QStringLiteral("/no/such/program")},
     [](KyrMainGUI *gui) {
         QDialog *run = gui->runDialog();
         if (!waitUntil([run] { return run->isVisible(); }, 10000))
             return QStringLiteral("Run did not open");
         QString fault;
         judgeModalBox(&fault);
         // Run checks the program from the event loop.
         run->findChild<QAbstractButton *>(QStringLiteral("runButton"))->click();
         waitUntil([&fault] { return fault != QLatin1String("no box opened"); }, 10000);
         run->hide();
         return fault;
     }},
    {"the shared directory, over the main window",
     {},
     [](KyrMainGUI *gui) {
         KyrConfig::instance()->setSharedDirectory(QStringLiteral("/no/such/shared/dir"));
         KyrConfig::instance()->clearExpandedSharedDirectory();
         QString fault = QStringLiteral("no question asked");
         whenChildShown<SharedDirectoryDialog>(gui->mainWindow(), [&fault](SharedDirectoryDialog *dialog) {
             fault = judged(dialog, false);
         });
         gui->checkSharedDirectory(false, true);
         return fault;
     }},
};

const QSize screens[] = {QSize(1600, 1000), QSize(1280, 800)};

QString screenName(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// A data row for each of the table's rows on each screen: the row's index
// and the screen.
template <typename Row, size_t count>
void addRowsOnEachScreen(const Row (&rows)[count])
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QSize>("screen");
    for (const QSize &screen : screens) {
        for (int i = 0; i < int(count); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(rows[i].name), screenName(screen))))
                << i << screen;
    }
}

} // namespace dialogplacement

void TestDialogPlacement::boxesOpenCentredOverTheirWindows_data()
{
    dialogplacement::addRowsOnEachScreen(dialogplacement::boxRows);
}

void TestDialogPlacement::boxesOpenCentredOverTheirWindows()
{
    QFETCH(int, row);
    QFETCH(QSize, screen);
    QVERIFY(TestSupport::useScreen(screen));
    KyrMainGUI *gui = start(dialogplacement::boxRows[row].arguments);
    QVERIFY(gui);
    QVERIFY(QTest::qWaitForWindowExposed(gui->mainWindow()));
    QCOMPARE(dialogplacement::boxRows[row].open(gui), QString());
}

namespace dialogplacement {

// The Run dialog (or Manual Launch) as the row opens it, to be judged.
using RunOpener = std::function<QDialog *(KyrMainGUI *)>;

struct RunRow
{
    const char *name;
    QStringList arguments;
    RunOpener open;
};

QDialog *openedFromTheMenu(KyrMainGUI *gui, int entry)
{
    gui->debuggerFileMenu()->newSessionActions().value(entry)->trigger();
    QDialog *run = gui->runDialog();
    return waitUntil([run] { return run->isVisible(); }, 10000) ? run : nullptr;
}

const RunRow runRows[] = {
    {"run, from the command line",
     {QStringLiteral("-n"), QStringLiteral("2"), QStringLiteral("--mpi"), QStringLiteral("/bin/true")},
     [](KyrMainGUI *gui) -> QDialog * {
         QDialog *run = gui->runDialog();
         if (!waitUntil([run] { return run->isVisible(); }, 10000))
             return nullptr;
         placeMainWindow(gui->mainWindow());
         return run;
     }},
    // The sections ticked grow it; cancelled, they are unticked again as
    // it opens next.
    {"run, opened again after MPI, OpenMP and CUDA were ticked and cancelled",
     {},
     [](KyrMainGUI *gui) -> QDialog * {
         QDialog *run = openedFromTheMenu(gui, 0);
         if (!run)
             return nullptr;
         for (const char *name : {"mpiDetailsWidget", "openmpDetailsWidget", "cudaDetailsWidget"}) {
             auto *section = run->findChild<DetailsWidget *>(QLatin1String(name));
             QCheckBox *box = section ? section->findChild<QCheckBox *>() : nullptr;
             if (!box)
                 return nullptr;
             if (!box->isChecked())
                 box->click();
             settle();
         }
         run->findChild<QAbstractButton *>(QStringLiteral("cancelButton"))->click();
         return openedFromTheMenu(gui, 0);
     }},
    {"manual launch", {}, [](KyrMainGUI *gui) { return openedFromTheMenu(gui, 1); }},
};

} // namespace dialogplacement

void TestDialogPlacement::runDialogsOpenCentredAndAsTallAsTheirSections_data()
{
    dialogplacement::addRowsOnEachScreen(dialogplacement::runRows);
}

void TestDialogPlacement::runDialogsOpenCentredAndAsTallAsTheirSections()
{
    QFETCH(int, row);
    QFETCH(QSize, screen);
    QVERIFY(TestSupport::useScreen(screen));
    KyrMainGUI *gui = start(dialogplacement::runRows[row].arguments);
    QVERIFY(gui);
    QVERIFY(QTest::qWaitForWindowExposed(gui->mainWindow()));
    QDialog *run = dialogplacement::runRows[row].open(gui);
    QVERIFY(run);
    QCOMPARE(dialogplacement::judged(run, true), QString());
    run->hide();
}

// Each section's details button of Run says what it does: "Details" where
// it opens the section's body, a text ending in "..." where it opens a
// window; a button that does neither is not shown.
void TestDialogPlacement::runSectionButtonsSayWhatTheyDo()
{
    KyrMainGUI *gui = start({});
    QVERIFY(gui);
    QDialog *run = dialogplacement::openedFromTheMenu(gui, 0);
    QVERIFY(run);
    QStringList faults;
    for (DetailsWidget *section : run->findChildren<DetailsWidget *>()) {
        auto *button = section->findChild<DetailsButton *>(QString(), Qt::FindDirectChildrenOnly);
        if (!button || !button->isVisibleTo(run))
            continue;
        const QString name = section->objectName();
        const QString text = button->detailButtonText();
        if (button->isCheckable()) {
            if (text != QLatin1String("Details"))
                faults << QStringLiteral("%1 opens its body with \"%2\"").arg(name, text);
            continue;
        }
        if (!text.endsWith(QLatin1String("...")))
            faults << QStringLiteral("%1 opens a window with \"%2\"").arg(name, text);
        // Ticked, the section's button can be used; what does it open?
        auto *box = section->findChild<QCheckBox *>();
        if (box && !box->isChecked())
            box->click();
        dialogplacement::settle();
        const QList<QWidget *> before = QApplication::topLevelWidgets();
        QStringList opened;
        whenModal<QWidget>([&opened](QWidget *window) { opened << window->windowTitle(); });
        button->click();
        dialogplacement::settle();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window != run && window != gui->mainWindow() && !before.contains(window)) {
                opened << window->windowTitle();
                window->close();
            }
        }
        if (opened.isEmpty())
            faults << QStringLiteral("%1's \"%2\" opens nothing").arg(name, text);
        if (box && box->isChecked())
            box->click();
    }
    run->hide();
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

namespace dialogplacement {

const QString treeServerFailed = QStringLiteral("The root treeserver failed to start.");

// The sizes a window has once its window is mapped, from the last time it
// was (the one it is mapped at, then each it takes): the tree server's box,
// the Run dialog. Each is a request the
// window system answers later; a window that passes through sizes it then
// leaves (re-centred for each) can be left by a late answer where one of
// them put it.
class MappedSizes : public QObject
{
public:
    explicit MappedSizes(std::function<bool(const QWidget *)> watches) : m_watches(std::move(watches))
    {
        qApp->installEventFilter(this);
    }
    ~MappedSizes() override { qApp->removeEventFilter(this); }

    // Empty when the window took no size after it was mapped but the one it
    // has; else those sizes.
    QString passedThrough(const QWidget *window) const
    {
        QStringList sizes;
        bool other = false;
        for (const QSize &size : m_sizes) {
            sizes << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            other = other || size != window->size();
        }
        return other ? QStringLiteral("it was mapped at and took the sizes %1").arg(sizes.join(QStringLiteral(", ")))
                     : QString();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWindowType()) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->windowHandle() == watched && m_watches(widget)) {
                    m_window = widget;
                    // The size it is mapped at.
                    m_sizes = {widget->size()};
                }
            }
        } else if (event->type() == QEvent::Resize && m_window && watched == m_window) {
            m_sizes << static_cast<QResizeEvent *>(event)->size();
        }
        return false;
    }

private:
    std::function<bool(const QWidget *)> m_watches;
    QPointer<QWidget> m_window;
    QList<QSize> m_sizes;
};

bool isTreeServersBox(const QWidget *window)
{
    auto *box = qobject_cast<const QMessageBox *>(window);
    return box && box->text().contains(treeServerFailed);
}

// Answers Yes (or OK) to each question the session's start asks (this is
// no MPI or CUDA program; the core files), but not the tree server's box.
void answerEveryQuestion()
{
    whenModal<QMessageBox>(
        [](QMessageBox *box) {
            answerEveryQuestion();
            pressButton(box, box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok);
        },
        [](QMessageBox *box) { return !box->text().contains(treeServerFailed); });
}

// Presses Run (or Listen) once the dialog is open, with the boxes named
// ticked by a click each.
QString runWith(QDialog *run, std::initializer_list<const char *> sections)
{
    if (!run || !waitUntil([run] { return run->isVisible(); }, 10000))
        return QStringLiteral("Run did not open");
    for (const char *name : sections) {
        auto *section = run->findChild<DetailsWidget *>(QLatin1String(name));
        QCheckBox *box = section ? section->findChild<QCheckBox *>() : nullptr;
        if (!box || !box->isVisible())
            return QStringLiteral("no section %1 to tick").arg(QLatin1String(name));
        if (!box->isChecked())
            box->click();
        settle();
    }
    answerEveryQuestion();
    run->findChild<QAbstractButton *>(QStringLiteral("runButton"))->click();
    return QString();
}

// Starts a session the way the row's user does, in the debugger as `start`
// started it with the row's arguments; empty once it is under way.
using SessionStart = std::function<QString(KyrMainGUI *, const QString &work)>;

struct TreeServerRoad
{
    const char *name;
    QStringList arguments;
    SessionStart begin;
};

const TreeServerRoad treeServerRoads[] = {
    {"File, Open Core, a program and a core",
     {},
     [](KyrMainGUI *gui, const QString &work) {
         const QString core = work + QStringLiteral("/core.4711");
         if (!writeFile(core, QByteArray(4096, '\x5a')))
             return QStringLiteral("cannot write %1").arg(core);
         gui->debuggerFileMenu()->newSessionActions().value(3)->trigger();
         CoreDialog *dialog = gui->coreDialog();
         if (!dialog || !waitUntil([dialog] { return dialog->isVisible(); }, 10000))
             return QStringLiteral("Open Core did not open");
         dialog->setApplication(QStringLiteral("/bin/true"));
         dialog->setCores({core});
         answerEveryQuestion();
         dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
         return QString();
     }},
    {"Run", {QStringLiteral("/bin/true")},
     [](KyrMainGUI *gui, const QString &) { return runWith(gui->runDialog(), {}); }},
    {"Run with MPI",
     {QStringLiteral("-n"), QStringLiteral("2"), QStringLiteral("--mpi"), QStringLiteral("/bin/true")},
     [](KyrMainGUI *gui, const QString &) { return runWith(gui->runDialog(), {"mpiDetailsWidget"}); }},
    {"Run with CUDA", {QStringLiteral("/bin/true")},
     [](KyrMainGUI *gui, const QString &) { return runWith(gui->runDialog(), {"cudaDetailsWidget"}); }},
    {"Manual Launch, Listen",
     {},
     [](KyrMainGUI *gui, const QString &) {
         gui->debuggerFileMenu()->newSessionActions().value(1)->trigger();
         return runWith(gui->runDialog(), {});
     }},
};

} // namespace dialogplacement

void TestDialogPlacement::theTreeServersBoxOpensCentredOnEveryRoad_data()
{
    dialogplacement::addRowsOnEachScreen(dialogplacement::treeServerRoads);
}

// The box a session meets when this installation's tree server cannot
// start, as a user meets it: the session started from Open Core, Run
// (plain, with MPI, with CUDA) and Manual Launch's Listen, each three
// times in a program started anew. It opens centred over the main window
// and takes its size once: resized after it was mapped, it would be placed
// again for each size, and a window manager's late answer to one of those
// moves would leave it off-centre.
void TestDialogPlacement::theTreeServersBoxOpensCentredOnEveryRoad()
{
    QFETCH(int, row);
    QFETCH(QSize, screen);
    QVERIFY(TestSupport::useScreen(screen));
    const dialogplacement::TreeServerRoad &road = dialogplacement::treeServerRoads[row];
    const QTemporaryDir work;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const dialogplacement::MappedSizes sizes(dialogplacement::isTreeServersBox);
        KyrMainGUI *gui = start(road.arguments);
        QVERIFY(gui);
        // A configuration without a shared directory, which the session
        // then does not ask for (an earlier row named one that is missing).
        KyrConfig::instance()->setSharedDirectory(QString());
        KyrConfig::instance()->clearExpandedSharedDirectory();
        QVERIFY(QTest::qWaitForWindowExposed(gui->mainWindow()));
        QCOMPARE(road.begin(gui, work.path()), QString());
        QPointer<QMessageBox> box = dialogplacement::shownBox(dialogplacement::treeServerFailed);
        QVERIFY2(box, qPrintable(QStringLiteral("attempt %1: no box").arg(attempt)));
        // As it stands before the user: shown and its layout settled.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        dialogplacement::settle();
        QString fault = dialogplacement::judged(box, false);
        if (fault.isEmpty())
            fault = sizes.passedThrough(box);
        if (!fault.isEmpty())
            fault.prepend(QStringLiteral("attempt %1: ").arg(attempt));
        box->close();
        QCOMPARE(fault, QString());
    }
}

void TestDialogPlacement::aSessionWhoseTreeServerFailedEndsAtOnce_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(dialogplacement::treeServerRoads)); ++i)
        QTest::newRow(dialogplacement::treeServerRoads[i].name) << i;
}

// A session whose tree server could not start, ended once its box is
// closed as the next session's start ends it (Manual Launch from the
// menu, "End Session" answered Yes where it asks): its launch side has
// nothing to stop, so the window lets it go within a few seconds, whichever
// road started it (the system model's own time-out for a launch side that
// never reports its end is two minutes).
void TestDialogPlacement::aSessionWhoseTreeServerFailedEndsAtOnce()
{
    QFETCH(int, row);
    const dialogplacement::TreeServerRoad &road = dialogplacement::treeServerRoads[row];
    const QTemporaryDir work;
    KyrMainGUI *gui = start(road.arguments);
    QVERIFY(gui);
    KyrConfig::instance()->setSharedDirectory(QString());
    KyrConfig::instance()->clearExpandedSharedDirectory();
    QVERIFY(QTest::qWaitForWindowExposed(gui->mainWindow()));
    QCOMPARE(road.begin(gui, work.path()), QString());
    QPointer<QMessageBox> box = dialogplacement::shownBox(dialogplacement::treeServerFailed);
    QVERIFY(box);
    box->close();
    QVERIFY(gui->system());
    whenModal<QMessageBox>([](QMessageBox *box) { pressButton(box, QMessageBox::Yes); },
                           [](QMessageBox *box) { return box->windowTitle() == QLatin1String("End Session"); });
    newSessionAction(1)->trigger();
    QVERIFY(gui->isSessionEnding());
    const bool gone = waitUntil([gui] { return !gui->system() && !gui->isSessionEnding(); }, 10000);
    gui->runDialog()->hide();
    QVERIFY2(gone, "the session was not gone 10 s after it was ended");
}

namespace dialogplacement {

// One opening of the dialog from the start page's menu, and how it ends.
enum class Opening { Run, RunWithMpi, ManualLaunch, ManualLaunchThenListen };

struct RunOrder
{
    const char *name;
    std::vector<Opening> openings;
};

const RunOrder runOrders[] = {
    {"Run, then Manual Launch twice", {Opening::Run, Opening::ManualLaunch, Opening::ManualLaunch}},
    {"Manual Launch, then Run twice", {Opening::ManualLaunch, Opening::Run, Opening::Run}},
    {"Run with MPI, Manual Launch, Run with MPI",
     {Opening::RunWithMpi, Opening::ManualLaunch, Opening::RunWithMpi, Opening::ManualLaunch}},
    {"Manual Launch after Listen", {Opening::ManualLaunchThenListen, Opening::ManualLaunch, Opening::ManualLaunch}},
};

QString openingName(Opening opening)
{
    switch (opening) {
    case Opening::Run:
        return QStringLiteral("Run");
    case Opening::RunWithMpi:
        return QStringLiteral("Run with MPI");
    case Opening::ManualLaunch:
        return QStringLiteral("Manual Launch");
    case Opening::ManualLaunchThenListen:
        return QStringLiteral("Manual Launch before Listen");
    }
    return QString();
}

// Ends the opening as the user does: Cancel, or Listen and then the tree
// server's box closed. The session Listen began is still ending when the
// dialog opens next (the start page's entries end it first).
QString endOpening(QDialog *run, Opening opening)
{
    if (opening != Opening::ManualLaunchThenListen) {
        run->findChild<QAbstractButton *>(QStringLiteral("cancelButton"))->click();
        return waitUntil([run] { return !run->isVisible(); }, 10000) ? QString()
                                                                       : QStringLiteral("Cancel left it open");
    }
    QString fault = runWith(run, {});
    if (!fault.isEmpty())
        return fault;
    QPointer<QMessageBox> box = shownBox(treeServerFailed);
    if (!box)
        return QStringLiteral("Listen met no tree server's box");
    box->close();
    return waitUntil([run] { return !run->isVisible(); }, 10000) ? QString()
                                                                   : QStringLiteral("it stayed open after Listen");
}

// Opens the dialog as `opening` does, and judges it as it stands before
// the user: centred over the main window, as tall as its sections, and
// mapped at the one size it keeps.
QString openAndJudge(KyrMainGUI *gui, Opening opening)
{
    const bool manual = opening == Opening::ManualLaunch || opening == Opening::ManualLaunchThenListen;
    KyrConfig::instance()->setMPIEnabled(opening == Opening::RunWithMpi);
    QDialog *run = gui->runDialog();
    const MappedSizes sizes([run](const QWidget *window) { return window == run; });
    // A session that Listen began is ended first, asked or not.
    if (gui->system())
        whenModal<QMessageBox>([](QMessageBox *box) { pressButton(box, QMessageBox::Yes); },
                               [](QMessageBox *box) { return box->windowTitle() == QLatin1String("End Session"); });
    gui->debuggerFileMenu()->newSessionActions().value(manual ? 1 : 0)->trigger();
    if (!waitUntil([run] { return run->isVisible(); }, 10000) || !QTest::qWaitForWindowExposed(run))
        return QStringLiteral("it did not open");
    settle();
    const QString title = manual ? QStringLiteral("Manual Launch") : QStringLiteral("Run");
    if (run->windowTitle() != title)
        return QStringLiteral("it opened as \"%1\"").arg(run->windowTitle());
    auto *mpi = run->findChild<DetailsWidget *>(QStringLiteral("mpiDetailsWidget"));
    if (opening == Opening::RunWithMpi && !(mpi && mpi->isChecked()))
        return QStringLiteral("MPI is not ticked");
    QString fault = judged(run, true);
    if (fault.isEmpty())
        fault = sizes.passedThrough(run);
    // Keys reach it: Escape cancels it.
    const QWidget *focus = run->focusWidget();
    if (fault.isEmpty() && !(focus && focus->isVisible()))
        fault = QStringLiteral("its focus is on %1, which is not shown")
                    .arg(focus ? focus->objectName() : QStringLiteral("nothing"));
    const QString ended = endOpening(run, opening);
    return fault.isEmpty() ? ended : fault;
}

} // namespace dialogplacement

void TestDialogPlacement::runAndManualLaunchOpenAtOneSizeInEveryOrder_data()
{
    dialogplacement::addRowsOnEachScreen(dialogplacement::runOrders);
}

// Run and Manual Launch are one dialog in two modes. Whichever opened
// before, and however often, each opens centred over the main window, as
// tall as its own sections, and takes no other size once mapped: the
// sections of its mode are shown before it is, so that a window manager's
// late answer to a placement made for another size cannot leave it there.
void TestDialogPlacement::runAndManualLaunchOpenAtOneSizeInEveryOrder()
{
    QFETCH(int, row);
    QFETCH(QSize, screen);
    QVERIFY(TestSupport::useScreen(screen));
    KyrMainGUI *gui = start({});
    QVERIFY(gui);
    KyrConfig::instance()->setSharedDirectory(QString());
    KyrConfig::instance()->clearExpandedSharedDirectory();
    QVERIFY(QTest::qWaitForWindowExposed(gui->mainWindow()));
    QStringList faults;
    int number = 0;
    for (dialogplacement::Opening opening : dialogplacement::runOrders[row].openings) {
        ++number;
        const QString fault = dialogplacement::openAndJudge(gui, opening);
        if (!fault.isEmpty())
            faults << QStringLiteral("%1 (opening %2): %3")
                          .arg(dialogplacement::openingName(opening)).arg(number).arg(fault);
    }
    KyrConfig::instance()->setMPIEnabled(false);
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

CORVETH_TEST_SERVICES(TestDialogPlacement, registerProgramServices();)
CORVETH_TEST_MAIN(TestDialogPlacement)
#include "tst_dialogplacement.moc"
