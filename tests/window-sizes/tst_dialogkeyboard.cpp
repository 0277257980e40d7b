// The keyboard in the debugger's dialogs, in the real window as the program
// starts it, on a wide desktop (1600 x 1000) and a laptop's screen
// (1280 x 800): a dialog opens with the keyboard on its first field, Tab
// goes through its fields in the order they stand on the screen, a focused
// control draws the style's focus mark, and each access key opens or
// checks one thing. The keys are those a user presses, sent to the widget
// that has the keyboard.

#include "../gui-main/shellfixture.h"

#include "app/debuggertool.h"
#include "app/services.h"
#include "common/productpaths.h"
#include "config/kyrconfig.h"
#include "config/optionsdialog.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/control/coredialog.h"
#include "debugger/gui/control/signaldispositiondialog.h"
#include "debugger/gui/filemenu.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/sessiondialogs/templatedialog.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/detailsbutton.h"
#include "libs/util-gui/detailswidget.h"
#include "libs/util-gui/flatbutton.h"
#include "modalanswers.h"
#include "remote/frontendlocalportal.h"
#include "remote/remoteconnectionsdialog.h"
#include "testmain.h"
#include "screensize.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QScopeGuard>
#include <QTabWidget>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

using namespace TestSupport;

// Named: the folder's tests are built as one unit.
namespace dialogkeyboard {

void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}


const QSize screens[] = {QSize(1600, 1000), QSize(1280, 800)};

void addScreens()
{
    QTest::addColumn<QSize>("screen");
    for (const QSize &screen : screens)
        QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()))) << screen;
}

// True once `dialog` is the active window. Where a modal dialog is
// activated is the window system's business (and the offscreen platform's
// can hand an earlier request on after it): the dialog asks for it once.
bool activated(QWidget *dialog)
{
    if (waitUntil([dialog] { return QApplication::activeWindow() == dialog; }, 500))
        return true;
    dialog->activateWindow();
    return QTest::qWaitForWindowActive(dialog);
}

// The widget with the keyboard, once the active window has it.
QWidget *keyboard()
{
    const auto settled = [] {
        const QWidget *focus = QApplication::focusWidget();
        return focus && focus->window() == QApplication::activeWindow();
    };
    waitUntil(settled, 3000);
    return QApplication::focusWidget();
}

// A key pressed where the keyboard is; the widget that has it afterwards.
QWidget *press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget *widget = keyboard())
        QTest::keyClick(widget, Qt::Key(key), modifiers);
    settle();
    return QApplication::focusWidget();
}

QString nameOf(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    const QString name = widget->objectName();
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()), name);
}

bool within(const QWidget *widget, const QWidget *area)
{
    return widget && area && (widget == area || area->isAncestorOf(widget));
}

// Presses Tab until `target` has the keyboard; false when it never comes.
bool tabTo(const QWidget *target)
{
    for (int presses = 0; presses < 60; ++presses) {
        if (QApplication::focusWidget() == target)
            return true;
        press(Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
}

// Empty when `widget` draws a mark while it has the keyboard, taken there
// with Tab (the style marks a button only once Tab has been used), that it
// does not draw once the keyboard has gone on to the next control; else
// what is wrong.
QString focusMarkOf(QWidget *widget)
{
    if (!tabTo(widget))
        return QStringLiteral("Tab never reaches %1, it stops at %2").arg(nameOf(widget), nameOf(keyboard()));
    settle();
    const QImage focused = widget->grab().toImage();
    press(Qt::Key_Tab);
    if (QApplication::focusWidget() == widget)
        return QStringLiteral("Tab does not leave %1").arg(nameOf(widget));
    settle();
    const QImage unfocused = widget->grab().toImage();
    return focused == unfocused ? QStringLiteral("%1 looks the same with the keyboard as without").arg(nameOf(widget))
                                : QString();
}

// Where `widget` stands in `window`.
QRect placeIn(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint()), widget->size());
}

// The round Tab takes through `dialog` from where it opened, judged: each
// step goes on in reading order (down, along a row, or on to a column to
// the right) but one, the step back to the top that closes the round, and
// no stop is a frameless area that cannot show it has the keyboard. Empty
// when it is so; else the steps back (and a warning lists the stops).
QString roundOf(QWidget *dialog)
{
    QWidget *start = keyboard();
    if (!start || start->window() != dialog)
        return QStringLiteral("it opens with the keyboard on %1").arg(nameOf(start));
    QStringList stops{nameOf(start)};
    QStringList backs;
    QList<QWidget *> seen{start};
    for (QWidget *from = start; seen.size() < 80;) {
        QWidget *to = press(Qt::Key_Tab);
        if (!to || to == from || to->window() != dialog)
            return QStringLiteral("Tab from %1 goes to %2").arg(nameOf(from), nameOf(to));
        const QRect a = placeIn(from, dialog);
        const QRect b = placeIn(to, dialog);
        const bool below = b.top() >= a.bottom() - 4;
        const bool alongTheRow = b.top() < a.bottom() && b.bottom() > a.top() && b.left() > a.left();
        const bool nextColumn = b.left() >= a.right() - 4;
        if (!below && !alongTheRow && !nextColumn)
            backs << QStringLiteral("%1 to %2").arg(nameOf(from), nameOf(to));
        if (to == start)
            break;
        stops << nameOf(to);
        if (qobject_cast<QScrollArea *>(to))
            backs << QStringLiteral("a stop on the area %1").arg(nameOf(to));
        seen << to;
        from = to;
    }
    if (backs.size() <= 1)
        return QString();
    qWarning("the round: %s", qPrintable(stops.join(QStringLiteral(", "))));
    return QStringLiteral("Tab steps back %1 times: %2").arg(backs.size()).arg(backs.join(QStringLiteral("; ")));
}

} // namespace dialogkeyboard


class TestDialogKeyboard : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ShellFixture::Home> m_home;
    KyrMainGUI *m_gui = nullptr;

    // The debugger's window as the program starts it, on the start page.
    KyrMainGUI *start(const QSize &screen)
    {
        stop();
        if (!TestSupport::useScreen(screen))
            return nullptr;
        m_home->config()->setWindowSize(QSize());
        MorvaneTool::setCurrent(DebuggerTool::instance());
        ArgParser::setInstance(DebuggerTool::instance()->createArgParser({QStringLiteral("corveth")}, 0));
        m_gui = qobject_cast<KyrMainGUI *>(MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance()));
        if (!m_gui)
            return nullptr;
        m_gui->mainWindow()->show();
        m_gui->mainWindow()->activateWindow();
        if (!QTest::qWaitForWindowActive(m_gui->mainWindow()))
            return nullptr;
        dialogkeyboard::settle();
        return m_gui;
    }
    void stop()
    {
        if (m_gui && m_gui->runDialog())
            m_gui->runDialog()->hide();
        ShellFixture::stopTool();
        m_gui = nullptr;
    }
    QDialog *openRun(int entry)
    {
        m_gui->debuggerFileMenu()->newSessionActions().value(entry)->trigger();
        QDialog *run = m_gui->runDialog();
        if (!waitUntil([run] { return run->isVisible(); }, 10000) || !dialogkeyboard::activated(run))
            return nullptr;
        dialogkeyboard::settle();
        return run;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FrontendLocalPortal::install());
        m_home = std::make_unique<ShellFixture::Home>();
        // The program's style, as its start applies it.
        m_home->config()->applyStyle();
        MorvaneTool::registerTool(DebuggerTool::instance());
    }
    void cleanupTestCase()
    {
        stop();
        m_home.reset();
    }

    void signalHandlingIsOneFieldOfItsDialog_data() { dialogkeyboard::addScreens(); }
    void signalHandlingIsOneFieldOfItsDialog();
    void startPageAltOOpensOptionsInScreenOrder_data() { dialogkeyboard::addScreens(); }
    void startPageAltOOpensOptionsInScreenOrder();
    void focusedControlsShowIt_data() { dialogkeyboard::addScreens(); }
    void focusedControlsShowIt();
    void manualLaunchOpensOnItsFirstField_data() { dialogkeyboard::addScreens(); }
    void manualLaunchOpensOnItsFirstField();
    void tabGoesRoundInTheScreensOrder_data() { dialogkeyboard::addScreens(); }
    void tabGoesRoundInTheScreensOrder();
    void startPageButtonsShowTheKeyboardAndTakeReturn_data() { dialogkeyboard::addScreens(); }
    void startPageButtonsShowTheKeyboardAndTakeReturn();
    void runsMpiSectionAndHelpEachHaveALetter_data() { dialogkeyboard::addScreens(); }
    void runsMpiSectionAndHelpEachHaveALetter();
    void startPageTabGoesRoundInTheScreensOrder_data() { dialogkeyboard::addScreens(); }
    void startPageTabGoesRoundInTheScreensOrder();
};

// Control > Signal Handling...: the keyboard starts on the first row's
// action; the arrows move from row to row, Tab leaves the table for the
// buttons and Shift+Tab comes back, and one Escape closes the dialog.
void TestDialogKeyboard::signalHandlingIsOneFieldOfItsDialog()
{
    QFETCH(QSize, screen);
    QVERIFY(start(screen));
    QMenu *control = nullptr;
    for (QMenu *menu : m_gui->mainWindow()->findChildren<QMenu *>())
        if (menu->title() == QLatin1String("&Control"))
            control = menu;
    QVERIFY(control);
    QAction *entry = nullptr;
    for (QAction *action : control->actions())
        if (action->text() == QLatin1String("Signal &Handling..."))
            entry = action;
    QVERIFY(entry);

    QStringList faults;
    bool closed = false;
    whenChildShown<SignalDispositionDialog>(m_gui->mainWindow(), [&](SignalDispositionDialog *dialog) {
        auto *table = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (!dialogkeyboard::activated(dialog) || !table || !buttons || table->model()->rowCount() < 3) {
            faults << QStringLiteral("the dialog is not active with its signals");
            return;
        }
        const QMap<QString, QString> before = dialog->dispositions();
        if (!dialogkeyboard::within(dialogkeyboard::keyboard(), table) || table->currentIndex().row() != 0)
            faults << QStringLiteral("it opens with the keyboard on %1, row %2")
                          .arg(dialogkeyboard::nameOf(dialogkeyboard::keyboard()))
                          .arg(table->currentIndex().row());
        for (int row : {1, 2}) {
            QWidget *now = dialogkeyboard::press(Qt::Key_Down);
            if (!dialogkeyboard::within(now, table) || table->currentIndex().row() != row)
                faults << QStringLiteral("Down goes to %1, row %2 where row %3 was next")
                              .arg(dialogkeyboard::nameOf(now))
                              .arg(table->currentIndex().row())
                              .arg(row);
        }
        if (table->currentIndex().row() == 2 && dialogkeyboard::press(Qt::Key_Up) && table->currentIndex().row() != 1)
            faults << QStringLiteral("Up goes to row %1").arg(table->currentIndex().row());
        if (dialog->dispositions() != before)
            faults << QStringLiteral("moving between rows changed an action");
        QWidget *next = dialogkeyboard::press(Qt::Key_Tab);
        if (!dialogkeyboard::within(next, buttons))
            faults << QStringLiteral("Tab goes to %1, row %2, not to the buttons")
                          .arg(dialogkeyboard::nameOf(next))
                          .arg(table->currentIndex().row());
        QWidget *back = dialogkeyboard::press(Qt::Key_Backtab);
        if (!dialogkeyboard::within(back, table))
            faults << QStringLiteral("Shift+Tab goes back to %1").arg(dialogkeyboard::nameOf(back));
        dialogkeyboard::press(Qt::Key_Escape);
        closed = !dialog->isVisible();
    });
    entry->trigger();
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
    QVERIFY2(closed, "one Escape leaves the dialog open");
}

// Alt+O on the start page opens Options (OPTIONS' underlined letter); on
// its System page Tab goes down the boxes in their order on the page, and
// the CUDA pre-emption box has an access key of its own.
void TestDialogKeyboard::startPageAltOOpensOptionsInScreenOrder()
{
    QFETCH(QSize, screen);
    QVERIFY(start(screen));
    QStringList faults;
    bool opened = false;
    whenModal<OptionsDialog>([&](OptionsDialog *dialog) {
        opened = true;
        if (!dialogkeyboard::activated(dialog)) {
            faults << QStringLiteral("Options is not active");
            return;
        }
        const auto child = [dialog](const char *name) { return dialog->findChild<QWidget *>(QLatin1String(name)); };
        QWidget *heterogeneous = child("useFindArchCheckBox");
        auto *preemption = qobject_cast<QCheckBox *>(child("cudaSoftwarePreemptionCheckBox"));
        QWidget *copyFiles = child("copyFilesCheckBox");
        if (!heterogeneous || !preemption || !copyFiles || !child("groupsFile")) {
            faults << QStringLiteral("the System page lacks its boxes");
            return;
        }
        // Down the page from "Heterogeneous system support".
        heterogeneous->setFocus(Qt::TabFocusReason);
        waitUntil([&] { return QApplication::focusWidget() == heterogeneous; }, 3000);
        QStringList expected{QStringLiteral("cudaSoftwarePreemptionCheckBox")};
        if (copyFiles->isVisibleTo(dialog))
            expected << QStringLiteral("copyFilesCheckBox");
        expected << QStringLiteral("groupsFile") << QStringLiteral("reqFileList");
        QStringList reached;
        for (int i = 0; i < expected.size(); ++i)
            reached << (dialogkeyboard::keyboard() ? dialogkeyboard::press(Qt::Key_Tab)->objectName() : QString());
        if (reached != expected)
            faults << QStringLiteral("Tab from Heterogeneous goes to %1, not %2")
                          .arg(reached.join(QStringLiteral(", ")), expected.join(QStringLiteral(", ")));
        // Its access key, the one letter of its text marked.
        const QString text = preemption->text();
        const int marked = text.indexOf(QLatin1Char('&'));
        if (marked < 0 || marked + 1 >= text.size()) {
            faults << QStringLiteral("\"%1\" has no access key").arg(text);
            return;
        }
        const bool was = preemption->isChecked();
        dialogkeyboard::press(Qt::Key_A + (text.at(marked + 1).toUpper().unicode() - 'A'), Qt::AltModifier);
        if (!waitUntil([&] { return preemption->isChecked() != was; }, 2000))
            faults << QStringLiteral("Alt+%1 does not tick \"%2\"").arg(text.at(marked + 1).toUpper(), text);
        dialog->reject();
    });
    // Where the start page has the keyboard (on OPTIONS itself Alt+O
    // would open it whichever button the letter went to first).
    m_gui->welcomePage()->form().runButton->setFocus(Qt::TabFocusReason);
    dialogkeyboard::press(Qt::Key_O, Qt::AltModifier);
    waitUntil([&] { return opened; }, 5000);
    QVERIFY2(opened, qPrintable(QStringLiteral("Alt+O moves the keyboard to %1 and opens nothing")
                                    .arg(dialogkeyboard::nameOf(QApplication::focusWidget()))));
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
    // The side bar's Orq button, without a letter of its own, is one Tab
    // stop of the page.
    QVERIFY(dialogkeyboard::activated(m_gui->mainWindow()));
    QVERIFY(dialogkeyboard::tabTo(m_gui->welcomePage()->form().orqButton));
}

// Run's flat section buttons, Open Core's list of core files and Configure
// Remote Connections' list of connections (empty for a new user, with no
// current item to mark) each draw a focus mark while they have the
// keyboard; the list of connections has it as its dialog opens.
void TestDialogKeyboard::focusedControlsShowIt()
{
    QFETCH(QSize, screen);
    QVERIFY(start(screen));
    QStringList faults;

    QDialog *run = openRun(0);
    QVERIFY(run);
    auto *section = run->findChild<DetailsWidget *>(QStringLiteral("environmentDetailsWidget"));
    QVERIFY(section);
    auto *details = section->findChild<DetailsButton *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(details && details->isVisibleTo(run));
    faults << dialogkeyboard::focusMarkOf(details);
    run->hide();

    m_gui->showCoreDialog();
    CoreDialog *core = m_gui->coreDialog();
    QVERIFY(core && dialogkeyboard::activated(core));
    dialogkeyboard::settle();
    faults << dialogkeyboard::focusMarkOf(core->findChild<QListWidget *>(QStringLiteral("cores")));
    core->hide();

    whenModal<RemoteConnectionsDialog>([&](RemoteConnectionsDialog *dialog) {
        if (!dialogkeyboard::activated(dialog)) {
            faults << QStringLiteral("Configure Remote Connections is not active");
            return;
        }
        dialogkeyboard::settle();
        faults << dialogkeyboard::focusMarkOf(dialog->findChild<QListView *>(QStringLiteral("remoteConnectionsListView")));
        dialog->reject();
    });
    QComboBox *connections = m_gui->welcomePage()->form().connectedTo;
    connections->setCurrentIndex(connections->findText(QStringLiteral("Configure...")));
    faults.removeAll(QString());
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

// File > New Session > Manual Launch...: the keyboard on the first field
// of its sections, and Tab on to the next one, not to the button row.
void TestDialogKeyboard::manualLaunchOpensOnItsFirstField()
{
    QFETCH(QSize, screen);
    QVERIFY(start(screen));
    QDialog *run = openRun(1);
    QVERIFY(run);
    auto *sections = run->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QVERIFY(sections);
    QWidget *first = dialogkeyboard::keyboard();
    QVERIFY2(dialogkeyboard::within(first, sections) && !qobject_cast<QAbstractButton *>(first),
             qPrintable(QStringLiteral("it opens with the keyboard on %1").arg(dialogkeyboard::nameOf(first))));
    QWidget *next = dialogkeyboard::press(Qt::Key_Tab);
    QVERIFY2(dialogkeyboard::within(next, sections) && next->mapTo(run, QPoint()).y() >= first->mapTo(run, QPoint()).y(),
             qPrintable(QStringLiteral("from %1 Tab goes to %2").arg(dialogkeyboard::nameOf(first), dialogkeyboard::nameOf(next))));
    run->hide();
}

// Tab goes round Run (its sections, then its buttons: the sections' area
// is no stop), Memory Debugging Options (the heap checks, guard pages,
// then the threshold above the interval), Queue Parameters (the
// template's fields, then OK and Cancel), Attach on each page (the MPI and
// hosts rows, then the GPU box beside them; the job tool box's text pages
// no stop) and a remote connection's settings (the gateway help's link
// below the host name, one stop that shows it) in the order they stand.
void TestDialogKeyboard::tabGoesRoundInTheScreensOrder()
{
    QFETCH(QSize, screen);
    QVERIFY(start(screen));
    QStringList faults;
    QDialog *run = openRun(0);
    QVERIFY(run);
    faults << QStringLiteral("Run: ") + dialogkeyboard::roundOf(run);
    run->hide();

    QAction *options = m_gui->mainWindow()->findChild<QAction *>(QStringLiteral("memory_debugging_options"));
    QVERIFY(options);
    whenModal<QDialog>([&](QDialog *dialog) {
        if (dialogkeyboard::activated(dialog))
            faults << QStringLiteral("Memory Debugging Options: ") + dialogkeyboard::roundOf(dialog);
        dialog->reject();
    });
    options->trigger();

    const QString path = QDir(m_home->path()).filePath(QStringLiteral("queue.qtf"));
    QVERIFY(writeFile(path, "#!/bin/sh\n"
                            "# NAME_TAG: {label = Job name, default=hello}\n"
                            "# QUEUE_TAG: {type=select, label=Queue, options=short|long, default=short}\n"
                            "# NODES_TAG: {type=integer, label=Nodes, min=1, max=64, default=4}\n"
                            "#PBS -N NAME_TAG -q QUEUE_TAG -l nodes=NODES_TAG\n"));
    TemplateDialog parameters(m_gui->mainWindow());
    QVERIFY(parameters.loadTemplate(path));
    parameters.show();
    QVERIFY(dialogkeyboard::activated(&parameters));
    faults << QStringLiteral("Queue Parameters: ") + dialogkeyboard::roundOf(&parameters);
    parameters.hide();

    // Attach on each of its pages: the jobs found, and all processes. Its
    // scan of the nodes, with no backend installed here, ends in a box.
    {
        const ShellFixture::MessageBoxCatcher boxes;
        AttachDialog *attach = m_gui->attachDialog();
        QSignalSpy scanned(attach, &AttachDialog::scanCompleted);
        m_gui->debuggerFileMenu()->newSessionActions().value(2)->trigger();
        QVERIFY(waitUntil([&] { return attach->isVisible() && !scanned.isEmpty() && !QApplication::activeModalWidget(); },
                          20000));
        QVERIFY(dialogkeyboard::activated(attach));
        auto *pages = attach->findChild<QTabWidget *>(QStringLiteral("mTabWidget"));
        QVERIFY(pages);
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            dialogkeyboard::settle();
            attach->findChild<QWidget *>(QStringLiteral("mChangeConfig"))->setFocus(Qt::TabFocusReason);
            dialogkeyboard::settle();
            faults << QStringLiteral("Attach on page %1: ").arg(page) + dialogkeyboard::roundOf(attach);
        }
        attach->reject();
    }

    // A remote connection's settings, as Configure Remote Connections'
    // Add... opens them.
    whenModal<RemoteConnectionsDialog>([&](RemoteConnectionsDialog *connections) {
        whenModal<QDialog>([&](QDialog *settings) {
            if (dialogkeyboard::activated(settings)) {
                faults << QStringLiteral("Remote connection settings: ") + dialogkeyboard::roundOf(settings);
                faults << QStringLiteral("Remote connection settings' gateway help: ")
                        + dialogkeyboard::focusMarkOf(settings->findChild<QWidget *>(QStringLiteral("multiHopHelpLabel")));
            }
            settings->reject();
        });
        connections->findChild<QAbstractButton *>(QStringLiteral("addButton"))->click();
        connections->reject();
    });
    QComboBox *remote = m_gui->welcomePage()->form().connectedTo;
    remote->setCurrentIndex(remote->findText(QStringLiteral("Configure...")));

    for (QString &fault : faults)
        if (fault.endsWith(QLatin1String(": ")))
            fault.clear();
    faults.removeAll(QString());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The start page: each of its buttons draws a focus mark once Tab takes
// the keyboard there, and Return (as Space) presses the button that has
// the keyboard, not RUN whatever has it; in the remote row it is RUN.
void TestDialogKeyboard::startPageButtonsShowTheKeyboardAndTakeReturn()
{
    QFETCH(QSize, screen);
    QVERIFY(start(screen));
    WelcomePage *page = m_gui->welcomePage();
    const WelcomePageForm &form = page->form();
    QStringList faults;
    for (QWidget *button : std::initializer_list<QWidget *>{form.runButton, form.attachButton, form.coreButton,
                                                           form.manualLaunchButton, form.optionsButton,
                                                           form.quitButton, form.kyrButton, form.orqButton})
        faults << dialogkeyboard::focusMarkOf(button);

    // What each press opened: the page's signals, in order.
    QStringList pressed;
    const std::pair<void (WelcomePage::*)(), const char *> commands[] = {
        {&WelcomePage::runClicked, "RUN"},         {&WelcomePage::attachClicked, "ATTACH"},
        {&WelcomePage::coreClicked, "OPEN CORE"},  {&WelcomePage::manualLaunchClicked, "MANUAL LAUNCH"},
        {&WelcomePage::optionsClicked, "OPTIONS"}, {&WelcomePage::quitClicked, "QUIT"}};
    for (const auto &command : commands)
        connect(page, command.first, this, [&pressed, name = command.second] { pressed << QLatin1String(name); });
    struct Press
    {
        QWidget *on;
        Qt::Key key;
        const char *opens;
    };
    const Press presses[] = {{form.optionsButton, Qt::Key_Return, "OPTIONS"},
                             {form.optionsButton, Qt::Key_Space, "OPTIONS"},
                             {form.coreButton, Qt::Key_Return, "OPEN CORE"},
                             {form.connectedTo, Qt::Key_Return, "RUN"},
                             {form.attachButton, Qt::Key_Return, "ATTACH"}};
    for (const Press &press : presses) {
        pressed.clear();
        // Options opens modal; the others open beside the page.
        whenModal<QDialog>([](QDialog *dialog) { dialog->reject(); });
        if (!dialogkeyboard::activated(m_gui->mainWindow()) || !dialogkeyboard::tabTo(press.on)) {
            faults << QStringLiteral("Tab never reaches %1 (enabled %2), the keyboard in %3 of %4")
                          .arg(dialogkeyboard::nameOf(press.on))
                          .arg(press.on->isEnabled())
                          .arg(dialogkeyboard::nameOf(QApplication::focusWidget()),
                               dialogkeyboard::nameOf(QApplication::activeWindow()));
            continue;
        }
        dialogkeyboard::press(press.key);
        waitUntil([&] { return !pressed.isEmpty(); }, 5000);
        if (pressed != QStringList(QLatin1String(press.opens)))
            faults << QStringLiteral("%1 on %2 presses %3, not %4")
                          .arg(QKeySequence(press.key).toString(), dialogkeyboard::nameOf(press.on),
                               pressed.isEmpty() ? QStringLiteral("nothing") : pressed.join(QStringLiteral(", ")),
                               QLatin1String(press.opens));
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
                dialog->reject();
        dialogkeyboard::settle();
    }
    faults.removeAll(QString());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Run with its MPI section open: Alt+H presses Help and Alt+C the
// section's Change..., each at once (a letter two buttons share only
// moves the keyboard between them).
void TestDialogKeyboard::runsMpiSectionAndHelpEachHaveALetter()
{
    QFETCH(QSize, screen);
    QVERIFY(start(screen));
    // Without the user guide installed Help says so in a box.
    QTemporaryDir empty;
    const QString installation = ProductPaths::instance()->installationDirectory();
    ProductPaths::instance()->setInstallationDirectory(empty.path());
    const auto restore = qScopeGuard([&] { ProductPaths::instance()->setInstallationDirectory(installation); });
    QDialog *run = openRun(0);
    QVERIFY(run);
    auto *mpi = run->findChild<DetailsWidget *>(QStringLiteral("mpiDetailsWidget"));
    auto *help = run->findChild<QAbstractButton *>(QStringLiteral("helpPushButton"));
    auto *change = run->findChild<QAbstractButton *>(QStringLiteral("configButton"));
    QVERIFY(mpi && help && change);
    mpi->setChecked(true);
    mpi->setState(DetailsWidget::Expanded);
    dialogkeyboard::settle();
    QVERIFY(change->isVisible());
    QSignalSpy helped(help, &QAbstractButton::clicked);
    QSignalSpy changed(change, &QAbstractButton::clicked);
    QStringList opened;
    const auto note = [&opened](QDialog *dialog) {
        opened << QLatin1String(dialog->metaObject()->className());
        dialog->reject();
    };
    whenModal<QDialog>(note);
    dialogkeyboard::press(Qt::Key_H, Qt::AltModifier);
    waitUntil([&] { return !opened.isEmpty(); }, 5000);
    QVERIFY(dialogkeyboard::activated(run));
    whenModal<QDialog>(note);
    dialogkeyboard::press(Qt::Key_C, Qt::AltModifier);
    waitUntil([&] { return opened.size() > 1; }, 5000);
    run->hide();
    QCOMPARE(helped.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(opened, (QStringList{QStringLiteral("QMessageBox"), QStringLiteral("KyrOptionsDialog")}));
}

// The start page from RUN: Tab goes down the session column and on round
// the side bar, in the order they stand (one step back, to the top of the
// round), and each stop draws a mark while it has the keyboard.
void TestDialogKeyboard::startPageTabGoesRoundInTheScreensOrder()
{
    QFETCH(QSize, screen);
    QVERIFY(start(screen));
    QWidget *window = m_gui->mainWindow();
    const WelcomePageForm &form = m_gui->welcomePage()->form();
    // Tab once on and back, so that the style marks the keyboard.
    form.runButton->setFocus(Qt::TabFocusReason);
    dialogkeyboard::settle();
    QStringList faults;
    faults << dialogkeyboard::roundOf(window);
    // Each stop of the round, with its mark.
    form.runButton->setFocus(Qt::TabFocusReason);
    dialogkeyboard::settle();
    QList<QWidget *> stops{form.runButton};
    for (QWidget *to = dialogkeyboard::press(Qt::Key_Tab); to && to != form.runButton && stops.size() < 40;
         to = dialogkeyboard::press(Qt::Key_Tab))
        stops << to;
    for (QWidget *stop : qAsConst(stops)) {
        stop->setFocus(Qt::TabFocusReason);
        dialogkeyboard::settle();
        faults << dialogkeyboard::focusMarkOf(stop);
    }
    faults.removeAll(QString());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

CORVETH_TEST_SERVICES(TestDialogKeyboard, registerProgramServices();)
CORVETH_TEST_MAIN(TestDialogKeyboard)
#include "tst_dialogkeyboard.moc"
