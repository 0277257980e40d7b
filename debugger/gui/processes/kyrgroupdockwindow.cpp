/*
 * Builds the process-group dock with its tool bars and control menu, and turns clicks into
 * operations on the current group or process. A click slot checks the session, takes the current
 * group and its process, and lets Morphable's focus mode decide which of them acts. In the other
 * direction, process events, session signals and morph calls lead to the update functions, which
 * work out afresh which actions are enabled or held down. The shared inputs are m_controlsEnabled,
 * the Morphable state and KyrConfig. The toggle lists are used by position, so their order is part
 * of the logic.
 */
#include "debugger/gui/processes/kyrgroupdockwindow.h"

#include "common/timinglog.h"
#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/control/executethreadsdialog.h"
#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/control/sendsignaldialog.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/processes/docktoolbarwidgets.h"
#include "debugger/gui/processes/focuscontrol.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/processes/plistrow.h"
#include "debugger/gui/processes/plistview.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/logbookevent.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "protocol/replies/threadresponse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolBar>
#include <QtMath>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

// Names the pictures that actionIcon() can draw, both for the actions and for the logbook.
enum IconKind { PlayIcon, PauseIcon, BreakpointIcon, StepIntoIcon, StepOverIcon, StepOutIcon, AssemblyIcon,
                RunToLineIcon, DownIcon, UpIcon, BottomIcon, AlignIcon, SignalIcon };

// The process actions' pictures, drawn once: 14 by 14 for play and pause,
// 22 by 22 for the others; the step pictures carry an "i" in assembly mode.
QIcon actionIcon(IconKind kind, bool assembly = false)
{
    const int side = kind == PlayIcon || kind == PauseIcon ? 14 : 22;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 90, 160);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(ink);
    const qreal s = side;
    // Draws a line with a filled head at its end: d is the unit vector along the line and n the
    // one across it. From (11, 3) to (11, 18), d is (0, 1) and n is (-1, 0), so the head has the
    // corners (11, 18), (8, 14) and (14, 14). The lower bound of 1.0 avoids a division by zero
    // when both points are the same.
    auto arrow = [&](QPointF from, QPointF to) {
        painter.drawLine(from, to);
        const QPointF d = (to - from) / std::max(1.0, qSqrt(QPointF::dotProduct(to - from, to - from)));
        const QPointF n(-d.y(), d.x());
        QPolygonF head;
        head << to << to - d * 4 + n * 3 << to - d * 4 - n * 3;
        painter.drawPolygon(head);
    };
    switch (kind) {
    case PlayIcon:
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 150, 60));
        painter.drawPolygon(QPolygonF() << QPointF(3, 2) << QPointF(12, 7) << QPointF(3, 12));
        break;
    case PauseIcon:
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(60, 60, 160));
        painter.drawRect(QRectF(3, 2, 3, 10));
        painter.drawRect(QRectF(8, 2, 3, 10));
        break;
    case BreakpointIcon:
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 30, 30));
        painter.drawEllipse(QRectF(4, 4, 14, 14));
        break;
    case StepIntoIcon:
        arrow(QPointF(4, 4), QPointF(11, 17));
        break;
    case StepOverIcon: {
        // Without this the curve would be filled as a closed shape. The brush comes back before
        // arrow(), whose head needs it.
        painter.setBrush(Qt::NoBrush);
        QPainterPath path(QPointF(3, 14));
        path.cubicTo(QPointF(6, 2), QPointF(16, 2), QPointF(18, 12));
        painter.drawPath(path);
        painter.setBrush(ink);
        arrow(QPointF(18, 10), QPointF(18, 17));
        break;
    }
    case StepOutIcon:
        arrow(QPointF(11, 18), QPointF(11, 4));
        break;
    case AssemblyIcon:
        painter.setFont(QFont(QStringLiteral("Monospace"), 7));
        painter.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("asm"));
        break;
    case RunToLineIcon:
        arrow(QPointF(3, 11), QPointF(15, 11));
        painter.drawLine(QPointF(19, 3), QPointF(19, 19));
        break;
    case DownIcon:
        arrow(QPointF(11, 3), QPointF(11, 18));
        break;
    case UpIcon:
        arrow(QPointF(11, 19), QPointF(11, 4));
        break;
    case BottomIcon:
        arrow(QPointF(11, 3), QPointF(11, 15));
        painter.drawLine(QPointF(4, 19), QPointF(18, 19));
        break;
    case AlignIcon:
        for (int y : {5, 11, 17})
            painter.drawLine(QPointF(4, y), QPointF(18, y));
        break;
    case SignalIcon:
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // Both arcs run from 30 to 150 degrees and so open downwards, over the dot.
        painter.drawArc(QRectF(3, 3, 16, 16), 30 * 16, 120 * 16);
        painter.drawArc(QRectF(7, 7, 8, 8), 30 * 16, 120 * 16);
        painter.setBrush(ink);
        painter.drawEllipse(QRectF(9.5, 13, 3, 3));
        break;
    }
    if (assembly) {
        painter.setPen(QColor(170, 40, 40));
        painter.setFont(QFont(QStringLiteral("Monospace"), 6, QFont::Bold));
        painter.drawText(QRectF(0, 0, s, s), Qt::AlignRight | Qt::AlignTop, QStringLiteral("i"));
    }
    // Painting has to end before the pixmap is handed to the icon, as the painter is still active
    // on it until then.
    painter.end();
    return QIcon(pixmap);
}

// A tool tip with a place for the shortcut ("%1") gets the action's
// shortcut as the platform writes it; others are shown as written.
QString toolTipText(const QString &toolTip, const QAction *action)
{
    // Calling arg() on a text without a place marker would only produce a Qt warning. The action
    // must already have its shortcut when this is called, or the brackets stay empty.
    if (!toolTip.contains(QLatin1String("%1")))
        return toolTip;
    return toolTip.arg(action->shortcut().toString(QKeySequence::NativeText));
}

} // namespace

// Runs operation 0 play, 1 step into, 2 step over or 3 step out on one process. With Step Threads
// Together off, the process is told directly; with it on, an ExecuteThreadsDialog takes over and
// this function returns without stepping the process itself. A null process is ignored. The
// breakpoint matters only to a newly created dialog.
void ProcessOp(QWidget *parent, VProcess *process, int operation, ExecuteThreadsStepType stepType,
               SimpleBreakpoint *breakpoint)
{
    if (!process)
        return;
    if (!Morphable::isStepThreadsTogether()) {
        switch (operation) {
        case 0:
            process->play();
            break;
        case 1:
            process->stepinto(stepType);
            break;
        case 2:
            process->stepover(stepType);
            break;
        case 3:
            process->stepout();
            break;
        default:
            qWarning("ProcessOp : unknown operation %d", operation);
            break;
        }
        return;
    }
    // One dialog at a time: a running one is brought up again and only gets the new step type,
    // while the process, operation and breakpoint of this call are not passed to it.
    if (ExecuteThreadsDialog *running = ExecuteThreadsDialog::runningDialog()) {
        qDebug("Morphable::ProcessOp: an ExecuteThreadsDialog is already running, showing it instead of "
               "creating a new one.");
        running->setStepType(stepType);
        running->show();
        return;
    }
    auto *dialog = new ExecuteThreadsDialog(parent, process, operation, breakpoint);
    dialog->setStepType(stepType);
    // Help requests go through the dock's own signal when a dock is the parent, and otherwise
    // straight to the main window. There the lambda may hold the dialog pointer because the dialog
    // is also the sender, so the connection ends with it.
    if (auto *dock = qobject_cast<KyrGroupDockWindow *>(parent))
        QObject::connect(dialog, &ExecuteThreadsDialogBase::launchAssistant, dock, &KyrGroupDockWindow::launchAssistant);
    else if (KyrMainGUI *gui = KyrMainGUI::instance())
        QObject::connect(dialog, &ExecuteThreadsDialogBase::launchAssistant, gui,
                         [gui, dialog](const QString &page) { gui->launchAssistant(page, dialog); });
}

// The order of the build steps matters. The tool bars and m_controlMenu must exist before the
// focus bar, the process actions and the toggles add entries to them, and connectUpdates() needs
// the check box made by buildFocusToolBar(). morph() comes after all of these because the morph
// functions touch widgets and actions from every step.
KyrGroupDockWindow::KyrGroupDockWindow(MainGUI *gui, QMainWindow *window, KyrBreakpointView *breakpoints)
    : QDockWidget(window), m_gui(gui), m_window(window), m_breakpoints(breakpoints)
{
    setObjectName(QStringLiteral("GroupDockWindow"));
    m_updateTimer.setObjectName(QStringLiteral("update timer"));
    m_updateTimer.setSingleShot(true);
    connect(&m_updateTimer, &QTimer::timeout, this, &KyrGroupDockWindow::realUpdate);
    setWindowTitle(tr("Process Groups"));
    // Closable only, so the dock can be neither dragged to another place nor floated.
    setFeatures(QDockWidget::DockWidgetClosable);
    setTitleBarWidget(new EmptyWidget(this));

    buildGroupBar();
    buildToolBars(window);
    m_controlMenu = new QMenu(window);
    buildFocusToolBar();
    buildProcessActions();
    buildToggles();
    connectGroupBar();
    connectUpdates();

    updateWindowTitle();
    morph();
    updateCudaKernelStop();
}

KyrGroupDockWindow::~KyrGroupDockWindow() = default;

// Stacks the list of groups above the Create Group button. Whenever the list reports new sizes,
// autoResize() fits the dock again. The button's visibility is set later, by morphFocusMode().
void KyrGroupDockWindow::buildGroupBar()
{
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_groups = new KyrProcessGroupWidget(content);
    connect(m_groups, &KyrProcessGroupWidget::sizesChanged, this, &KyrGroupDockWindow::autoResize);
    connect(m_groups, &KyrProcessGroupWidget::launchAssistant, this, &KyrGroupDockWindow::launchAssistant);
    layout->addWidget(m_groups);
    m_createGroupButton = new QShortToolButton(content, "create_group_button");
    m_createGroupButton->setText(tr("Create Group"));
    m_createGroupButton->setAutoRaise(true);
    m_createGroupButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_createGroupButton, &QToolButton::clicked, m_groups, &KyrProcessGroupWidget::menuAddGroup);
    layout->addWidget(m_createGroupButton);
    setWidget(content);
}

// Creates the three tool bars and places them in two rows: process controls and source navigation
// above, focus controls below the break. The object names are what QMainWindow uses to recognise
// tool bars when it saves and restores its state, so renaming one loses its saved position.
// Without a window the bars are still created, since later steps add to them, but they are not
// placed.
void KyrGroupDockWindow::buildToolBars(QMainWindow *window)
{
    m_focusToolBar = new QToolBar(window);
    m_focusToolBar->setWindowTitle(tr("Focus Controls"));
    m_focusToolBar->setObjectName(QStringLiteral("Focus Controls"));
    m_sourceNavigationToolBar = new QToolBar(window);
    m_sourceNavigationToolBar->setWindowTitle(tr("Source Navigation"));
    m_sourceNavigationToolBar->setObjectName(QStringLiteral("Source Navigation Toolbar"));
    if (m_gui && m_gui->editorManager())
        m_sourceNavigationToolBar->addActions(m_gui->editorManager()->historyActions());
    m_processToolBar = new QToolBar(window);
    m_processToolBar->setWindowTitle(tr("Process Controls"));
    m_processToolBar->setObjectName(QStringLiteral("Process Controls"));
    if (window) {
        window->addToolBar(Qt::TopToolBarArea, m_processToolBar);
        window->addToolBar(Qt::TopToolBarArea, m_sourceNavigationToolBar);
        window->addToolBarBreak(Qt::TopToolBarArea);
        window->addToolBar(Qt::TopToolBarArea, m_focusToolBar);
    }
}

void KyrGroupDockWindow::buildFocusToolBar()
{
    m_currentGroupLabel = new QLabel(tr("Current Group: "), m_focusToolBar);
    m_currentGroupLabel->setBackgroundRole(QPalette::Button);
    // The action returned by addWidget() is kept because a widget in a tool bar is shown or hidden
    // through its action; morphMultiProcess() does so for this label and for the selector.
    m_labelAction = m_focusToolBar->addWidget(m_currentGroupLabel);
    m_groupSelector = new QComboBox(m_focusToolBar);
    m_groupSelector->setMinimumContentsLength(7);
    m_groupSelector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_groupSelector->setBackgroundRole(QPalette::Button);
    m_selectorAction = m_focusToolBar->addWidget(m_groupSelector);
    auto *groupMenu = new QMenu(m_controlMenu);
    if (auto *kyr = qobject_cast<KyrMainGUI *>(m_gui)) {
        // The main window gets the combo box and the menu together, as two views of the same
        // choice. The combo box is connected by activated(), which only a user's choice emits, so
        // filling it or setting its index from code does not select a group.
        kyr->setGroupSelectors(m_groupSelector, groupMenu);
        connect(m_groups, &KyrProcessGroupWidget::groupRenamed, kyr, &KyrMainGUI::updateListOfGroups);
        connect(m_groupSelector, qOverload<int>(&QComboBox::activated), kyr,
                qOverload<int>(&KyrMainGUI::groupSelected));
    }
    groupMenu->setTitle(tr("&Current Group"));
    m_currentGroupEntry = m_controlMenu->addMenu(groupMenu);
    connect(groupMenu, &QMenu::triggered, this, &KyrGroupDockWindow::triggerGroupSelected);

    m_focusControl = new FocusControl(m_focusToolBar);
    m_focusControl->setBackgroundRole(QPalette::Button);
    m_focusToolBar->addWidget(m_focusControl);
    // The focus control's own menu becomes a submenu here. The entry is kept so that
    // setControlsEnabled() can disable it along with the tool bar's widgets.
    m_focusEntry = m_focusControl->focusMenuAction(m_controlMenu);
    m_focusToolBar->addSeparator();
    m_stepThreadsTogether = new QCheckBox(tr("Step Threads Together"), m_focusToolBar);
    m_stepThreadsTogether->setObjectName(QStringLiteral("step_threads_together"));
    m_focusToolBar->addWidget(m_stepThreadsTogether);
    m_focusToolBar->addSeparator();
}

// Puts the same action into the tool bar and the control menu, so its enabled state, text and
// check mark agree in both. The order of the calls is the order of the entries. With a null slot
// nothing is connected, and the caller has to do it.
QAction *KyrGroupDockWindow::addProcessAction(QAction *action, void (KyrGroupDockWindow::*slot)())
{
    m_processToolBar->addAction(action);
    m_controlMenu->addAction(action);
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    return action;
}

namespace {

enum ActionParent { GuiParent, DockParent };
// Decides how a table row is built. PlayPauseAction makes a QPlayPauseAction, which can be shown
// held down; AssemblyModeAction only marks a place in the order and leaves the work to
// initializeAssemblyModeButton().
enum ActionKind { PlainAction, PlayPauseAction, AssemblyModeAction };

// One process action: its member, picture, texts (a "%1" in the tool tip
// takes the shortcut), shortcut, object name and parent, and what it runs:
// a slot or signal of the dock, or a slot of the main GUI.
struct ProcessAction
{
    ActionKind kind;
    IconKind icon;
    const char *text;
    const char *iconText;
    const char *toolTip;
    QKeySequence shortcut;
    const char *name;
    ActionParent parent;
    // A row sets at most one of these two. The dock member is connected directly, while the GUI
    // slot goes through callGui().
    void (KyrGroupDockWindow::*dockMember)();
    void (KyrMainGUI::*guiSlot)();
};

} // namespace

// Creates the actions row by row, so the table's order is the order in the tool bar and the menu.
// The assembly row must stay below the three step rows, because building it calls
// setAssemblyMode(), which writes to m_stepInto, m_stepOver and m_stepOut.
void KyrGroupDockWindow::buildProcessActions()
{
    // The step-into and step-over texts and tool tips come from
    // setAssemblyMode().
    const ProcessAction table[] = {
        {PlayPauseAction, PlayIcon, QT_TR_NOOP("&Play/Continue"), QT_TR_NOOP("Play/Continue"),
         QT_TR_NOOP("Play/Continue (F9)"), QKeySequence(Qt::Key_F9), "play", GuiParent, &KyrGroupDockWindow::playClicked, nullptr},
        {PlayPauseAction, PauseIcon, QT_TR_NOOP("P&ause"), QT_TR_NOOP("Pause"), QT_TR_NOOP("Pause (F10)"),
         QKeySequence(Qt::Key_F10), "pause", GuiParent, &KyrGroupDockWindow::pauseClicked, nullptr},
        {PlainAction, BreakpointIcon, QT_TR_NOOP("Add &Breakpoint..."), QT_TR_NOOP("Add Breakpoint"), nullptr,
         QKeySequence(), "addBreakpoint", DockParent, &KyrGroupDockWindow::showAddBreakpointDialog, nullptr},
        {PlainAction, StepIntoIcon, nullptr, nullptr, nullptr, QKeySequence(Qt::Key_F5), "stepinto", GuiParent,
         &KyrGroupDockWindow::stepintoClicked, nullptr},
        {PlainAction, StepOverIcon, nullptr, nullptr, nullptr, QKeySequence(Qt::Key_F8), "stepover", GuiParent,
         &KyrGroupDockWindow::stepoverClicked, nullptr},
        {PlainAction, StepOutIcon, QT_TR_NOOP("Step O&ut"), QT_TR_NOOP("Step Out"), QT_TR_NOOP("Step Out (F6)"),
         QKeySequence(Qt::Key_F6), "stepout", DockParent, &KyrGroupDockWindow::stepoutClicked, nullptr},
        {AssemblyModeAction, AssemblyIcon, nullptr, nullptr, nullptr, QKeySequence(), nullptr, DockParent, nullptr,
         nullptr},
        {PlainAction, RunToLineIcon, QT_TR_NOOP("Run To L&ine..."), QT_TR_NOOP("Run To Line"), nullptr,
         QKeySequence(), "runtoline", DockParent, nullptr, &KyrMainGUI::runToLine},
        {PlainAction, DownIcon, QT_TR_NOOP("Do&wn Stack Frame"), QT_TR_NOOP("Down Stack Frame"),
         QT_TR_NOOP("Down Stack Frame (%1)"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), "downstack",
         DockParent, nullptr, &KyrMainGUI::downFrame},
        {PlainAction, UpIcon, QT_TR_NOOP("Up Stac&k Frame"), QT_TR_NOOP("Up Stack Frame"),
         QT_TR_NOOP("Up Stack Frame (%1)"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), "upstack", DockParent,
         nullptr, &KyrMainGUI::upFrame},
        {PlainAction, BottomIcon, QT_TR_NOOP("Bottom Stack F&rame"), QT_TR_NOOP("Bottom Stack Frame"),
         QT_TR_NOOP("Bottom Stack Frame (%1)"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), "bottomstack",
         DockParent, nullptr, &KyrMainGUI::bottomFrame},
        {PlainAction, AlignIcon, QT_TR_NOOP("Alig&n Stack Frames With Current"),
         QT_TR_NOOP("Align Stack Frames With Current"), QT_TR_NOOP("Align Stack Frames With Current (%1)"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), "alignstack", DockParent, &KyrGroupDockWindow::syncProcs, nullptr},
        {PlainAction, SignalIcon, QT_TR_NOOP("&Send Signal..."), QT_TR_NOOP("Send a Signal"),
         QT_TR_NOOP("Send a Signal"), QKeySequence(), nullptr, DockParent, &KyrGroupDockWindow::sendSignalClicked, nullptr},
    };
    // Play and pause have their own pointer type and therefore their own list, filled in the order
    // in which their rows appear.
    QPlayPauseAction **playPause[] = {&m_play, &m_pause};
    int playPauseCount = 0;
    // Runs parallel to the table: row i stores its action in members[i]. The first two are null
    // because play and pause go through playPause, and entry 6, the assembly mode, is skipped by
    // the loop. A row inserted or moved in the table needs the same change here.
    QAction **members[] = {nullptr, nullptr, &m_addBreakpoint, &m_stepInto, &m_stepOver, &m_stepOut, &m_assemblyMode, &m_runToLine,
                           &m_down, &m_up, &m_bottom, &m_alignStacks, &m_sendSignal};
    // Play, pause, step into and step over become children of the main GUI where there is one;
    // without it the dock owns every action. The casts give both branches of the conditional the
    // same type.
    QObject *guiParent = m_gui ? static_cast<QObject *>(m_gui) : static_cast<QObject *>(this);
    for (size_t i = 0; i < sizeof(table) / sizeof(table[0]); ++i) {
        const ProcessAction &entry = table[i];
        if (entry.kind == AssemblyModeAction) {
            initializeAssemblyModeButton();
            continue;
        }
        QObject *parent = entry.parent == GuiParent ? guiParent : static_cast<QObject *>(this);
        const QString text = entry.text ? tr(entry.text) : QString();
        QAction *action = nullptr;
        if (entry.kind == PlayPauseAction) {
            auto *playOrPause = new QPlayPauseAction(actionIcon(entry.icon), text, entry.shortcut, parent, entry.name);
            *playPause[playPauseCount++] = playOrPause;
            action = playOrPause;
        } else {
            action = new QAction(actionIcon(entry.icon), text, parent);
            action->setShortcut(entry.shortcut);
            action->setObjectName(QLatin1String(entry.name ? entry.name : ""));
            *members[i] = action;
        }
        if (entry.iconText)
            action->setIconText(tr(entry.iconText));
        // Comes after the shortcut is set, since toolTipText() reads it from the action to fill in
        // "%1".
        if (entry.toolTip)
            action->setToolTip(toolTipText(tr(entry.toolTip), action));
        addProcessAction(action, entry.dockMember);
        // The member pointer is copied into the lambda because the table is local to this function
        // and gone by the time the action is triggered.
        if (const auto guiSlot = entry.guiSlot)
            connect(action, &QAction::triggered, this, [this, guiSlot] { callGui(guiSlot); });
    }
}

namespace {

// The logbook shows the process actions' pictures beside their messages.
void registerLogbookImages()
{
    const std::pair<int, IconKind> images[] = {
        {LogMessage::ProgressPlay, PlayIcon},       {LogMessage::ProgressStepInto, StepIntoIcon},
        {LogMessage::ProgressStepInstruction, AssemblyIcon}, {LogMessage::ProgressStepOver, StepOverIcon},
        {LogMessage::ProgressStepOut, StepOutIcon}, {LogMessage::ProgressRunToLine, RunToLineIcon},
        {LogMessage::Pause, PauseIcon},             {LogMessage::AddBreakpoint, BreakpointIcon},
    };
    // An icon never returns a pixmap larger than the one it holds, so play and pause stay 14 by 14
    // here although 22 is asked for.
    for (const auto &image : images)
        LogMessage::setKindImage(image.first, actionIcon(image.second).pixmap(22));
}

} // namespace

void KyrGroupDockWindow::initializeAssemblyModeButton()
{
    // The static variable makes the registration run once per program run, however many docks are
    // created; the comma expression only gives it a value to hold.
    static const bool registered = (registerLogbookImages(), true);
    Q_UNUSED(registered)
    m_assemblyMode = new QAction(actionIcon(AssemblyIcon), tr("Assemb&ly Mode"), this);
    m_assemblyMode->setIconText(tr("Assembly Mode"));
    m_assemblyMode->setToolTip(tr("Assembly Mode"));
    m_assemblyMode->setShortcut(QKeySequence(Qt::Key_F7));
    m_assemblyMode->setObjectName(QStringLiteral("assemblymode"));
    m_assemblyMode->setCheckable(true);
    m_assemblyMode->setChecked(false);
    // Connected to triggered, which setChecked() does not emit, so code can change the check mark
    // without opening or closing the assembly viewer.
    addProcessAction(m_assemblyMode, &KyrGroupDockWindow::asmClicked);
    // Gives step into and step over their first texts, icon texts and tool tips, which their table
    // rows leave empty.
    setAssemblyMode(false);
}

// Makes a checkable menu entry tied to one setting. The first value is set before the connection
// is made, so building the menu writes nothing to the configuration. After that each change of the
// check mark calls the setter, whether a user or code made it. Without a configuration the entry
// can be checked but is stored nowhere.
QAction *KyrGroupDockWindow::addConfigToggle(QMenu *menu, const QString &text, const QString &key, bool checked,
                                             ConfigSetter setter)
{
    QObject *guiParent = m_gui ? static_cast<QObject *>(m_gui) : static_cast<QObject *>(this);
    auto *action = new QAction(text, guiParent);
    action->setObjectName(key);
    action->setCheckable(true);
    action->setChecked(checked);
    menu->addAction(action);
    if (KyrConfig *config = KyrConfig::instance())
        connect(action, &QAction::toggled, config, setter);
    return action;
}

// Needs m_defaultBreakpointsMenu, so it can be called only after buildToggles() has created that
// menu.
QAction *KyrGroupDockWindow::addStopToggle(const QString &text, const QString &key, bool checked,
                                           ConfigSetter setter)
{
    return addConfigToggle(m_defaultBreakpointsMenu, text, key, checked, setter);
}

// Builds the Messages and Default Breakpoints submenus from two tables and appends them, followed
// by signal handling and memory debugging, to the control menu. Without a configuration the
// toggles are still created, all unchecked, so that code using them by position finds them.
void KyrGroupDockWindow::buildToggles()
{
    KyrConfig *config = KyrConfig::instance();
    if (config) {
        // These keys are the ones configChanged() compares with; a key added here has no effect
        // until it is handled there as well.
        for (const char *key : {"messages", "stops", "cuda enabled"})
            config->connectChanged(QLatin1String(key), this, SLOT(configChanged(QString)));
    }
    m_defaultBreakpointsMenu = new QMenu(tr("&Default Breakpoints"), m_window);
    m_defaultBreakpointsMenu->setObjectName(QStringLiteral("default_breakpoints"));
    auto *messages = new QMenu(tr("M&essages"), m_window);
    messages->setObjectName(QStringLiteral("messages"));

    // One toggle: its menu text, its key, which becomes the object name, and the functions that
    // read and write its setting.
    struct Toggle
    {
        const char *text;
        const char *key;
        bool (KyrConfig::*value)() const;
        ConfigSetter setter;
    };
    // recheckMessages() lists its values in this same order, and position 3, Signals, is picked
    // out below. A new row has to be added in both places.
    static const Toggle messageToggles[] = {
        {QT_TR_NOOP("&Default Breakpoints"), "show_default_breakpoint_messages",
         &KyrConfig::showDefaultBreakpointMessages, &KyrConfig::setShowDefaultBreakpointMessages},
        {QT_TR_NOOP("&User-Defined Breakpoints"), "show_user_defined_breakpoint_messages",
         &KyrConfig::showUserDefinedBreakpointMessages, &KyrConfig::setShowUserDefinedBreakpointMessages},
        {QT_TR_NOOP("&Watchpoints"), "show_watchpoint_messages", &KyrConfig::showWatchpointMessages,
         &KyrConfig::setShowWatchpointMessages},
        {QT_TR_NOOP("&Signals"), "show_signal_messages", &KyrConfig::showSignalMessages,
         &KyrConfig::setShowSignalMessages},
        {QT_TR_NOOP("&Memory Debugging Errors"), "show_memory_debugging_error_messages",
         &KyrConfig::showMemoryDebuggingErrorMessages, &KyrConfig::setShowMemoryDebuggingErrorMessages},
        {QT_TR_NOOP("&Outdated Source File"), "show_outdated_source_file_messages",
         &KyrConfig::showOutdatedSourceFileMessages, &KyrConfig::setShowOutdatedSourceFileMessages},
        {QT_TR_NOOP("CUDA &Kernel Launch"), "show_cuda_kernel_launch_messages",
         &KyrConfig::showCudaKernelLaunchMessages, &KyrConfig::setShowCudaKernelLaunchMessages},
        {QT_TR_NOOP("Static Code Checking &Timeout"), "show_static_code_checking_messages",
         &KyrConfig::showLintTimeout, &KyrConfig::setShowLintTimeout},
    };
    // Other functions rely on these positions: 4 is fork, 5 is exec and 6 is the CUDA kernel
    // launch. recheckStops() reads the first six in this order.
    static const Toggle stopToggles[] = {
        {QT_TR_NOOP("Stop at e&xit/_exit"), "stop_at_exit", &KyrConfig::stopAtExit, &KyrConfig::setStopAtExit},
        {QT_TR_NOOP("Stop at &abort/fatal MPI Error"), "stop_at_abort", &KyrConfig::stopAtAbort,
         &KyrConfig::setStopAtAbort},
        {QT_TR_NOOP("Stop on &throw (C++ exceptions)"), "stop_on_throw", &KyrConfig::stopOnThrow,
         &KyrConfig::setStopOnThrow},
        {QT_TR_NOOP("Stop on &catch (C++ exceptions)"), "stop_on_catch", &KyrConfig::stopOnCatch,
         &KyrConfig::setStopOnCatch},
        {QT_TR_NOOP("Stop on &fork"), "stop_on_fork", &KyrConfig::stopOnFork, &KyrConfig::setStopOnFork},
        {QT_TR_NOOP("Stop on &exec"), "stop_on_exec", &KyrConfig::stopOnExec, &KyrConfig::setStopOnExec},
        {QT_TR_NOOP("Stop on CUDA &kernel launch"), "stop_on_cuda_kernel_launch",
         &KyrConfig::stopOnCudaKernelLaunch, &KyrConfig::setStopOnCudaKernelLaunch},
    };

    for (const Toggle &toggle : messageToggles)
        m_messageToggles << addConfigToggle(messages, tr(toggle.text), QLatin1String(toggle.key),
                                            config && (config->*toggle.value)(), toggle.setter);
    // The Signals entry controls two settings: its own setter is already connected, and this adds
    // the one for fatal signals, so both follow a change of the check mark.
    if (config)
        connect(m_messageToggles[3], &QAction::toggled, config, &KyrConfig::setShowFatalSignalMessages);
    m_controlMenu->addMenu(messages);

    for (const Toggle &toggle : stopToggles) {
        QAction *action = addStopToggle(tr(toggle.text), QLatin1String(toggle.key),
                                        config && (config->*toggle.value)(), toggle.setter);
        m_stopToggles << action;
        // The size is 5 just after the fork entry has been appended, so this applies to that entry
        // alone. While CUDA is active, stopping on fork is turned off in the configuration and the
        // entry cannot be checked; applyCudaToForkStop() keeps the same rule when the setting
        // changes later.
        if (m_stopToggles.size() == 5 && config && config->isCudaActive()) {
            config->setStopOnFork(false);
            action->setChecked(false);
            action->setEnabled(false);
        }
    }
    m_controlMenu->addMenu(m_defaultBreakpointsMenu);

    m_signalHandling = m_controlMenu->addAction(tr("Signal &Handling..."));
    m_signalHandling->setShortcut(QKeySequence());
    connect(m_signalHandling, &QAction::triggered, this, [this] { callGui(&KyrMainGUI::showSignalDispositionDialog); });
    m_memoryDebuggingOptions = new QAction(tr("&Memory Debugging Options..."), this);
    m_memoryDebuggingOptions->setObjectName(QStringLiteral("memory_debugging_options"));
    m_memoryDebuggingOptions->setIconText(tr("Memory Debugging Options"));
    m_controlMenu->addAction(m_memoryDebuggingOptions);
    connect(m_memoryDebuggingOptions, &QAction::triggered, this, [this] {
        if (m_gui)
            m_gui->showMemoryDebuggerOptions();
    });
}

// Passes the group list's signals on to whoever can use them. Added and removed groups and
// processes concern only the debugger's main window, while selection and jumping to code work with
// any MainGUI. The breakpoint view filters again when a group is deleted or renamed. Each receiver
// may be absent, and its connections are then left out.
void KyrGroupDockWindow::connectGroupBar()
{
    if (auto *kyr = qobject_cast<KyrMainGUI *>(m_gui)) {
        connect(m_groups, qOverload<VProcessGroup *>(&KyrProcessGroupWidget::groupAdded), kyr,
                &KyrMainGUI::groupAdded);
        connect(m_groups, &KyrProcessGroupWidget::processAdded, kyr, &KyrMainGUI::processAdded);
        connect(m_groups, &KyrProcessGroupWidget::processRemoved, kyr, &KyrMainGUI::processRemoved);
        connect(m_groups, &KyrProcessGroupWidget::groupDeleted, kyr, &KyrMainGUI::groupDeleted);
    }
    if (m_gui) {
        connect(m_groups, &KyrProcessGroupWidget::processSelected, m_gui, &MainGUI::processSelected);
        connect(m_groups, &KyrProcessGroupWidget::jumpToCode, m_gui, &MainGUI::jumpToCode);
    }
    if (m_breakpoints) {
        connect(m_groups, &KyrProcessGroupWidget::groupDeleted, m_breakpoints, &KyrBreakpointView::filter);
        connect(m_groups, &KyrProcessGroupWidget::groupRenamed, m_breakpoints, &KyrBreakpointView::filter);
    }
}

// Session and process changes update play and pause at once, while a changed number of processes
// goes through the delayed refresh. A process change also affects Run To Line, which depends on
// that process being paused. The check box must already exist.
void KyrGroupDockWindow::connectUpdates()
{
    connect(m_stepThreadsTogether, &QCheckBox::toggled, this, &KyrGroupDockWindow::stepThreadsTogetherToggled);
    if (m_gui) {
        connect(m_gui, &MainGUI::sessionTerminating, this, &KyrGroupDockWindow::updatePlayPause);
        connect(m_gui, &MainGUI::sessionInitiating, this, &KyrGroupDockWindow::updatePlayPause);
        connect(m_gui, &MainGUI::sessionStartupComplete, this, &KyrGroupDockWindow::updatePlayPause);
        connect(m_gui, &MainGUI::processChanged, this, &KyrGroupDockWindow::updatePlayPause);
        connect(m_gui, &MainGUI::processChanged, this, &KyrGroupDockWindow::updateRunToLine);
        connect(m_gui, &MainGUI::numProcsChanged, this, &KyrGroupDockWindow::scheduleRefresh);
    }
    if (KyrConfig *config = KyrConfig::instance())
        connect(config, &KyrConfig::changed, this, &KyrGroupDockWindow::updateWindowTitle);
}

// Lists the actions in the order of the tool bar.
QList<QAction *> KyrGroupDockWindow::controlActions() const
{
    return {m_play, m_pause, m_addBreakpoint, m_stepInto, m_stepOver, m_stepOut, m_assemblyMode,
            m_runToLine, m_down, m_up, m_bottom, m_alignStacks, m_sendSignal};
}

void KyrGroupDockWindow::callGui(void (KyrMainGUI::*slot)())
{
    // Only the debugger's window has the frame, run-to-line and assembly
    // slots; under another controller the actions do nothing.
    if (auto *kyr = qobject_cast<KyrMainGUI *>(m_gui))
        (kyr->*slot)();
}

// ------------------------------------------------------------- operations

ExecuteThreadsStepType KyrGroupDockWindow::stepType() const
{
    // 0 steps by instruction and 1 by source line.
    return isAssemblyMode() ? 0 : 1;
}

void KyrGroupDockWindow::invalidFocus(int mode)
{
    // qFatal() ends the program, so the default branches that call this do not carry on with an
    // unknown mode.
    qFatal("Invalid focus mode: %d", mode);
}

void KyrGroupDockWindow::playClicked()
{
    TimingLog::instance()->start(QStringLiteral("play"));
    if (!m_gui || !m_gui->isSessionActive())
        return;
    VProcessGroup *group = VProcessGroup::current();
    VProcess *process = group ? group->currentProcess() : nullptr;
    if (!process)
        return;
    // Group focus continues the whole group; process and thread focus both continue the current
    // process. This does not go through ProcessOp(), so playing opens no ExecuteThreadsDialog even
    // with Step Threads Together on. Unlike pausing, playing needs a current process in every
    // mode, including group focus.
    switch (Morphable::focusMode()) {
    case GroupFocus:
        group->play();
        break;
    case ProcessFocus:
    case ThreadFocus:
        process->play();
        break;
    default:
        invalidFocus(Morphable::focusMode());
    }
}

void KyrGroupDockWindow::pauseClicked()
{
    TimingLog::instance()->start(QStringLiteral("pause"));
    if (!m_gui || !m_gui->isSessionActive())
        return;
    VProcessGroup *group = VProcessGroup::current();
    VProcess *process = group ? group->currentProcess() : nullptr;
    // Group focus needs only the group, so a group without a current process can still be paused.
    // The other modes do nothing when there is no process.
    switch (Morphable::focusMode()) {
    case GroupFocus:
        if (group)
            group->pause();
        break;
    case ProcessFocus:
    case ThreadFocus:
        if (process)
            process->pause();
        break;
    default:
        invalidFocus(Morphable::focusMode());
    }
}

namespace {

// Tells a group or a process to take one step: 1 into, 2 over, 3 out.
template <typename Target>
void stepTarget(Target *target, int operation, ExecuteThreadsStepType type)
{
    // A template because VProcessGroup and VProcess are both used here and offer the same three
    // calls. The default branch takes operation 3, the only other number that step() is given.
    switch (operation) {
    case 1:
        target->stepinto(type);
        break;
    case 2:
        target->stepover(type);
        break;
    default:
        target->stepout();
    }
}

} // namespace

// The common path of the three step slots, with 1 for into, 2 for over and 3 for out. Group focus
// steps the group and thread focus the current process directly; only process focus goes through
// ProcessOp(), where Step Threads Together can bring up the dialog. In assembly mode, stepping
// over has type 0, whereas stepping out has type 1.
void KyrGroupDockWindow::step(int operation)
{
    TimingLog::instance()->start(QStringLiteral("step"));
    if (!m_gui || !m_gui->isSessionActive())
        return;
    VProcessGroup *group = VProcessGroup::current();
    VProcess *process = group ? group->currentProcess() : nullptr;
    // Stepping out leaves the frame whatever the step type; the threads
    // stepped together take it by source line.
    const ExecuteThreadsStepType type = operation == 3 ? ExecuteThreadsStepType(1) : stepType();
    switch (Morphable::focusMode()) {
    case GroupFocus:
        if (group)
            stepTarget(group, operation, type);
        break;
    case ProcessFocus:
        if (process)
            ProcessOp(this, process, operation, type, nullptr);
        break;
    case ThreadFocus:
        if (process)
            stepTarget(process, operation, type);
        break;
    default:
        invalidFocus(Morphable::focusMode());
    }
}

void KyrGroupDockWindow::stepintoClicked()
{
    step(1);
}

void KyrGroupDockWindow::stepoverClicked()
{
    step(2);
}

void KyrGroupDockWindow::stepoutClicked()
{
    step(3);
}

// Aligning needs a paused group, so PauseQuery is asked first. If pauseGroup() returns false, the
// stack frames are left as they are.
void KyrGroupDockWindow::syncProcs()
{
    VProcessGroup *group = VProcessGroup::current();
    if (!group)
        return;
    PauseQuery query(this);
    if (query.pauseGroup(group))
        group->syncProcs();
}

void KyrGroupDockWindow::sendSignalClicked()
{
    VProcessGroup *group = VProcessGroup::current();
    if (!group)
        return;
    // The rank is read before the dialog opens. exec() runs an event loop in which the current
    // process may change, and the signal should still go to the one that was current when the user
    // asked. A negative rank gives an empty set.
    const int rank = group->currentProcessRank();
    const ProcessRankSet single = rank >= 0 ? ProcessRankSet(rank) : ProcessRankSet();
    SendSignalDialog dialog(this, group);
    connect(&dialog, &SendSignalDialog::launchAssistant, this, &KyrGroupDockWindow::launchAssistant);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // In group focus the set is read after the dialog closes, so it holds the group's processes at
    // that moment. In the other modes it is the single rank from before: with rank 3 current, the
    // signal goes to 3 alone. An empty set sends nothing.
    const ProcessRankSet targets = Morphable::focusMode() == GroupFocus ? group->processes() : single;
    if (targets.isEmpty())
        return;
    // The signal goes to the set through any master of the session.
    VProcess *process = group->currentProcess();
    // The current process is used if it has a master; otherwise the first target's process is
    // tried. If that has none either, no signal is sent.
    if (!process || !process->master())
        process = VProcess::fromRank(targets.first());
    if (process && process->master())
        process->master()->sendSignal(targets, dialog.signal(), dialog.target());
}

// ---------------------------------------------------------- assembly mode

bool KyrGroupDockWindow::isAssemblyMode() const
{
    // The action is null until its table row has been built, and the mode counts as off until
    // then.
    return m_assemblyMode && m_assemblyMode->isChecked();
}

// Changes the mode from code. As setChecked() does not run asmClicked(), the labels have to be
// updated here, and neither is the assembly viewer opened or closed nor assemblyModeChanged
// emitted. Returns the new mode.
bool KyrGroupDockWindow::toggleAssemblyMode()
{
    m_assemblyMode->setChecked(!m_assemblyMode->isChecked());
    setAssemblyMode(m_assemblyMode->isChecked());
    return m_assemblyMode->isChecked();
}

// Brings texts, pictures and tool tips into line with the given mode; it does not touch the check
// mark, which callers set themselves. The parameter hides the method of the same name, so inside
// this function isAssemblyMode is the argument and not the state of the action.
void KyrGroupDockWindow::setAssemblyMode(bool isAssemblyMode)
{
    // These strings are looked up under the context "QObject", not under this class's context as
    // with tr(), so their translations have to be filed there.
    const char *context = "QObject";
    const QString into = isAssemblyMode ? QCoreApplication::translate(context, "Next Instruction")
                                        : QCoreApplication::translate(context, "Step Into");
    const QString over = isAssemblyMode ? QCoreApplication::translate(context, "Step Instruction")
                                        : QCoreApplication::translate(context, "Step Over");
    // The menu's entries keep their access keys in either mode: T for the
    // first, O for the second.
    m_stepInto->setText(isAssemblyMode ? QCoreApplication::translate(context, "Nex&t Instruction")
                                       : QCoreApplication::translate(context, "Step In&to"));
    m_stepInto->setIconText(into);
    m_stepOver->setText(isAssemblyMode ? QCoreApplication::translate(context, "Step Instructi&on")
                                       : QCoreApplication::translate(context, "Step &Over"));
    m_stepOver->setIconText(over);
    // All three step pictures get the mark, although step out keeps its text in both modes.
    m_stepInto->setIcon(actionIcon(StepIntoIcon, isAssemblyMode));
    m_stepOver->setIcon(actionIcon(StepOverIcon, isAssemblyMode));
    m_stepOut->setIcon(actionIcon(StepOutIcon, isAssemblyMode));
    if (m_gui)
        m_gui->setFrameAdjustAllowed(!isAssemblyMode);
    // Gives "Step Into (F5)", or "Next Instruction (F5)" in assembly mode. The keys are written
    // out again here, so changing a shortcut in the action table means changing it here too.
    m_stepInto->setToolTip(tr("%1 (%2)").arg(into, QKeySequence(Qt::Key_F5).toString(QKeySequence::PortableText)));
    m_stepOver->setToolTip(tr("%1 (%2)").arg(over, QKeySequence(Qt::Key_F8).toString(QKeySequence::PortableText)));
}

// Qt flips the check mark before it emits triggered, so isChecked() is already the new mode. The
// viewer is opened or closed first, then the labels change, and listeners hear of it last, when
// both are done.
void KyrGroupDockWindow::asmClicked()
{
    if (!m_gui || !m_gui->isSessionActive())
        return;
    checkAndUpdateAssembly();
    setAssemblyMode(m_assemblyMode->isChecked());
    emit assemblyModeChanged(m_assemblyMode->isChecked());
}

void KyrGroupDockWindow::checkAndUpdateAssembly()
{
    callGui(isAssemblyMode() ? &KyrMainGUI::openAssemblyViewer : &KyrMainGUI::closeAssemblyViewer);
}

// ------------------------------------------------------ process events

void KyrGroupDockWindow::processesStopped(const ProcessRankSet &ranks)
{
    // The list shows the change at once, but the actions wait for the timer, as events may come in
    // quick succession. The played and finished cases and reset() work the same way.
    m_groups->processesStopped(ranks);
    scheduleRefresh();
}

void KyrGroupDockWindow::processesPlayed(const ProcessRankSet &ranks)
{
    m_groups->processesPlayed(ranks);
    scheduleRefresh();
}

void KyrGroupDockWindow::processesFinished(const ProcessRankSet &ranks)
{
    m_groups->processesFinished(ranks);
    scheduleRefresh();
}

void KyrGroupDockWindow::reset()
{
    m_groups->reset();
    scheduleRefresh();
}

void KyrGroupDockWindow::addedAll()
{
    // Selects the first item of the first row, so that there is a selection once all groups are
    // in. With no row, nothing is selected.
    if (PListRow *row = m_groups->getRow(0))
        m_groups->updateSelectionNew(row, row->getFirstItem());
}


void KyrGroupDockWindow::scheduleRefresh()
{
    // Starting a running single-shot timer restarts it, so a burst leads to one refresh, 20 ms
    // after its last event: calls at 0, 10 and 15 ms give a single realUpdate() at about 35 ms.
    m_updateTimer.start(20);
}

void KyrGroupDockWindow::docsChanged(CodeEditor *)
{
    // Run To Line depends on the active editor. The argument is not needed, because the editor
    // manager is asked for the current one.
    updateRunToLine();
}

// Runs when the check box changes. The session state is written first and then read back into the
// box, so the box shows what the session holds.
void KyrGroupDockWindow::stepThreadsTogetherToggled(bool checked)
{
    Morphable::setStepThreadsTogether(checked);
    updateStepThreadsTogether();
}

// Flips the state without a click on the box. The box changes only through
// updateStepThreadsTogether(): if it is unchecked, the session is set to true and the box is then
// checked from there.
void KyrGroupDockWindow::stepThreadsTogetherClicked()
{
    Morphable::setStepThreadsTogether(!m_stepThreadsTogether->isChecked());
    updateStepThreadsTogether();
}

// ------------------------------------------------------------ update rules

KyrGroupDockWindow::Counts KyrGroupDockWindow::focusCounts() const
{
    // Without a current group or process the counts stay as constructed, and updatePlayPause(),
    // which requires a total above zero, then switches its actions off.
    Counts counts;
    VProcessGroup *group = VProcessGroup::current();
    VProcess *process = group ? group->currentProcess() : nullptr;
    if (!group || !process)
        return counts;
    if (Morphable::focusMode() == GroupFocus) {
        counts.total = group->size();
        counts.finished = group->finishedCount();
        counts.running = group->runningCount();
        // Whatever is neither running nor finished counts as paused: of 8 processes with 3 running
        // and 1 finished, 4 are paused. For a single process isPaused() is asked instead, so there
        // all three counts can be 0 at once.
        counts.paused = counts.total - counts.running - counts.finished;
    } else {
        counts.total = 1;
        counts.finished = process->isFinished() ? 1 : 0;
        counts.running = process->isRunning() ? 1 : 0;
        counts.paused = process->isPaused() ? 1 : 0;
    }
    return counts;
}

// Works out the state of all actions but Run To Line from the counts. With 8 processes, 3 running,
// 1 finished and 4 paused, neither play nor pause is held down, stepping is possible because some
// are paused, and adding a breakpoint is not, because that needs all 8 paused. Once every process
// has finished, everything is off.
void KyrGroupDockWindow::updatePlayPause()
{
    const Counts counts = focusCounts();
    const bool controls = m_controlsEnabled && m_gui && m_gui->isSessionActive() && !Morphable::isCoreMode()
        && counts.total > 0 && counts.finished != counts.total;
    const bool stepping = controls && counts.paused > 0;
    const bool allPaused = controls && counts.paused == counts.total;
    // setPressed() enables the action when it is not pressed, so setEnabled() has to follow it.
    // The other way round, play and pause would come out enabled with no session.
    m_play->setPressed(controls && counts.running == counts.total);
    m_play->setEnabled(controls);
    m_pause->setPressed(controls && counts.running == 0);
    m_pause->setEnabled(controls);
    m_sendSignal->setEnabled(controls);
    for (QAction *action : {m_assemblyMode, m_stepInto, m_stepOver, m_stepOut, m_down, m_up, m_bottom, m_alignStacks})
        action->setEnabled(stepping);
    m_addBreakpoint->setEnabled(allPaused);
}

void KyrGroupDockWindow::updateRunToLine()
{
    bool on = false;
    VProcessGroup *group = VProcessGroup::current();
    VProcess *process = group ? group->currentProcess() : nullptr;
    if (group && process && m_controlsEnabled && m_gui && m_gui->isSessionActive() && !Morphable::isCoreMode()
        && m_groups->isEnabled()) {
        // In group focus a single running or finished process is enough to switch Run To Line off,
        // since the paused count must equal the group's size.
        const bool paused = Morphable::focusMode() == GroupFocus ? group->pausedCount() == group->size()
                                                                 : process->isPaused();
        CodeEditor *editor = m_gui->editorManager() ? m_gui->editorManager()->getActiveEditor() : nullptr;
        on = paused && editor && editor->isSource();
    }
    m_runToLine->setEnabled(on);
}

// Stepping threads together is offered only in process focus, with scheduler locking supported and
// outside core mode, and not while the current thread has GPU threads. Having no current thread
// does not stand in the way. The check mark is refreshed even when the box is disabled.
void KyrGroupDockWindow::updateStepThreadsTogether()
{
    VProcess *process = VProcess::current();
    ThreadResponse *thread = process ? process->currentThread() : nullptr;
    const bool notGpu = !thread || !thread->gpuThreads();
    m_stepThreadsTogether->setEnabled(m_controlsEnabled && !Morphable::isCoreMode()
                                      && Morphable::isSchedulerLockingSupported()
                                      && Morphable::focusMode() == ProcessFocus && notGpu);
    // Without the blocker, setChecked() would emit toggled, and stepThreadsTogetherToggled() would
    // write the state to the session and call this function again from within.
    const QSignalBlocker blocker(m_stepThreadsTogether);
    m_stepThreadsTogether->setChecked(Morphable::isStepThreadsTogether());
}

void KyrGroupDockWindow::updateWindowTitle()
{
    if (Morphable::focusMode() == GroupFocus)
        setWindowTitle(Nomenclature::groupsTerm(true, true, true));
    else
        setWindowTitle(Nomenclature::processesTerm(true, true, false, true));
}

// The delayed part of a refresh, run by the timer that scheduleRefresh() starts. It covers what
// process events change; the focus and thread options are updated by the morph functions.
void KyrGroupDockWindow::realUpdate()
{
    updatePlayPause();
    updateRunToLine();
}

// ----------------------------------------------------------- the toggles

void KyrGroupDockWindow::recheckMessages()
{
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return;
    // Same order as the message toggles in buildToggles(). All values are read before the first
    // toggle is set, because setChecked() can write to the configuration through the connected
    // setters.
    const bool values[] = {config->showDefaultBreakpointMessages(), config->showUserDefinedBreakpointMessages(),
                           config->showWatchpointMessages(), config->showSignalMessages(),
                           config->showMemoryDebuggingErrorMessages(), config->showOutdatedSourceFileMessages(),
                           config->showCudaKernelLaunchMessages(), config->showLintTimeout()};
    for (int i = 0; i < m_messageToggles.size(); ++i)
        m_messageToggles[i]->setChecked(values[i]);
}

void KyrGroupDockWindow::recheckStops()
{
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return;
    // Holds the first six stop toggles in the order of their table, again read before any is set.
    // The seventh, for CUDA kernel launches, is left to updateCudaKernelStop().
    const bool values[] = {config->stopAtExit(), config->stopAtAbort(), config->stopOnThrow(),
                           config->stopOnCatch(), config->stopOnFork(), config->stopOnExec()};
    for (int i = 0; i < 6; ++i)
        m_stopToggles[i]->setChecked(values[i]);
    updateCudaKernelStop();
}

// Turns stopping on fork off, in the configuration and in the menu, while CUDA is active. When
// CUDA is switched off, the entry can be used again but stays unchecked, because the earlier
// choice is not kept.
void KyrGroupDockWindow::applyCudaToForkStop()
{
    KyrConfig *config = KyrConfig::instance();
    const bool cuda = config && config->isCudaActive();
    QAction *fork = m_stopToggles[4];
    if (cuda) {
        config->setStopOnFork(false);
        fork->setChecked(false);
    }
    fork->setEnabled(!cuda);
}

// Receives the key of the changed group of settings and reads only the toggles that belong to it.
// Other keys are ignored.
void KyrGroupDockWindow::configChanged(const QString &key)
{
    if (key == QLatin1String("messages"))
        recheckMessages();
    else if (key == QLatin1String("stops"))
        recheckStops();
    else if (key == QLatin1String("cuda enabled"))
        applyCudaToForkStop();
}

// Kept apart from the loop in recheckStops() because the constructor calls it alone as well.
void KyrGroupDockWindow::updateCudaKernelStop()
{
    if (KyrConfig *config = KyrConfig::instance())
        m_stopToggles[6]->setChecked(config->stopOnCudaKernelLaunch());
}

bool KyrGroupDockWindow::memoryDebuggingAvailable(bool core) const
{
    KyrConfig *config = KyrConfig::instance();
    // Core mode is an argument so that morphCoreMode() can pass on the value it has just been
    // given.
    return m_controlsEnabled && !core && config && config->isMemoryDebuggingOn();
}

// ------------------------------------------------------ state and morphs

void KyrGroupDockWindow::setControlsEnabled(bool on)
{
    // Stored first, because the update functions called at the end read it. They go further than
    // this function: even with on set to true, an action stays disabled if the session or the
    // process state does not allow it.
    m_controlsEnabled = on;
    const bool blocking = Morphable::isBlockingOperationActive();
    const bool core = Morphable::isCoreMode();
    m_currentGroupEntry->setEnabled(on);
    m_focusEntry->setEnabled(on);
    // The control menu follows only the blocking operation, not the argument; its entries are
    // disabled one by one instead.
    m_controlMenu->setEnabled(!blocking);
    m_processToolBar->setEnabled(on && !blocking && !core);
    // The list includes the dock itself, and disabling a widget disables its children, so the
    // group list goes with it. The element type is spelled out because the pointers are of
    // different classes.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_focusToolBar, this, m_focusControl,
                                                            m_currentGroupLabel, m_groupSelector,
                                                            m_createGroupButton})
        widget->setEnabled(on);
    m_addBreakpoint->setEnabled(on && !core);
    m_memoryDebuggingOptions->setEnabled(memoryDebuggingAvailable(core));
    // Must come after the loop above, since updateRunToLine() asks whether the group list is
    // enabled, and that depends on the dock's new state.
    updateRunToLine();
    updatePlayPause();
    updateStepThreadsTogether();
}

void KyrGroupDockWindow::morphMultiProcess(bool multi)
{
    // True only when the visibility has to change: several processes and a hidden dock, or one
    // process and a dock that is not hidden. A MainWindow is asked to make the change itself; in
    // another kind of window, or in none, the dock does it directly.
    if (multi == isHidden()) {
        if (auto *window = qobject_cast<MainWindow *>(m_window))
            window->setWidgetVisible(this, multi);
        else
            setVisible(multi);
    }
    // Choosing a group and aligning stack frames make sense only with several processes, so these
    // entries are hidden rather than disabled.
    m_labelAction->setVisible(multi);
    m_selectorAction->setVisible(multi);
    m_currentGroupEntry->setVisible(multi);
    m_alignStacks->setVisible(multi);
}

void KyrGroupDockWindow::morphCoreMode(bool core)
{
    // Applies the same rules as setControlsEnabled() to the tool bar, the breakpoint action and
    // the memory debugging options, with the new core value taken from the argument. The update
    // functions then read the mode from Morphable themselves.
    m_processToolBar->setEnabled(m_controlsEnabled && !Morphable::isBlockingOperationActive() && !core);
    m_addBreakpoint->setEnabled(m_controlsEnabled && !core);
    m_memoryDebuggingOptions->setEnabled(memoryDebuggingAvailable(core));
    updateRunToLine();
    updatePlayPause();
    updateStepThreadsTogether();
}

// Group focus shows the Create Group button and the full list; the other modes hide the button and
// use the minimal view. autoResize() comes last, because both changes affect the height it works
// with.
void KyrGroupDockWindow::morphFocusMode(int mode)
{
    const bool group = mode == GroupFocus;
    m_createGroupButton->setVisible(group);
    m_groups->setMinimalView(!group);
    updateRunToLine();
    updatePlayPause();
    updateStepThreadsTogether();
    updateWindowTitle();
    autoResize();
}

void KyrGroupDockWindow::morphSchedulerLockingSupported(bool)
{
    // The argument is left unnamed because updateStepThreadsTogether() asks Morphable for the same
    // fact. The tool tip is fetched again as well, since it comes from the same state.
    updateStepThreadsTogether();
    m_stepThreadsTogether->setToolTip(Morphable::stepThreadsTogetherToolTip());
}

void KyrGroupDockWindow::morphForkExecCatchSupported(bool supported)
{
    KyrConfig *config = KyrConfig::instance();
    const bool cuda = config && config->isCudaActive();
    // Fork needs both support and inactive CUDA, whereas exec needs only support. Without the CUDA
    // condition, this call could enable an entry that applyCudaToForkStop() has disabled.
    m_stopToggles[4]->setEnabled(supported && !cuda);
    m_stopToggles[5]->setEnabled(supported);
}

void KyrGroupDockWindow::morphBlockingOperation(bool active, const QString &)
{
    // The tool bar returns after the operation only if the controls are enabled in general; the
    // menu returns in either case, as in setControlsEnabled().
    m_processToolBar->setEnabled(m_controlsEnabled && !active);
    m_controlMenu->setEnabled(!active);
}

void KyrGroupDockWindow::morphSignalDispositionSupported(bool supported)
{
    m_signalHandling->setVisible(supported);
}

// ------------------------------------------------------------ small slots

bool KyrGroupDockWindow::isProcessControlsVisible() const
{
    return m_processToolBar->isVisible();
}

bool KyrGroupDockWindow::isFocusControlsVisible() const
{
    return m_focusToolBar->isVisible();
}

void KyrGroupDockWindow::toggleProcessControls()
{
    // isHidden() reports only an explicit hide. isVisible() would also be false while the main
    // window itself is not shown, and a toggle based on it would then show a bar that was already
    // switched on.
    m_processToolBar->setVisible(m_processToolBar->isHidden());
}

void KyrGroupDockWindow::toggleFocusControls()
{
    m_focusToolBar->setVisible(m_focusToolBar->isHidden());
}

void KyrGroupDockWindow::toggleFocusControls(bool shown)
{
    m_focusToolBar->setVisible(shown);
}

void KyrGroupDockWindow::doClickPlay()
{
    // Goes through the action's triggered signal and so reaches playClicked() the way a click
    // does.
    m_play->activate(QAction::Trigger);
}

void KyrGroupDockWindow::autoResize()
{
    // A hidden button takes no room and counts as 0, so the dock does not keep an empty strip
    // below the list in process and thread focus.
    const int button = m_createGroupButton->isHidden() ? 0 : m_createGroupButton->sizeHint().height();
    fitDockToList(this, m_groups, button);
}

void KyrGroupDockWindow::triggerGroupSelected(QAction *action)
{
    // sender() is the menu when a signal led here and null on a direct call; the menu of the
    // Current Group entry then stands in for it.
    auto *menu = qobject_cast<QMenu *>(sender());
    if (!menu)
        menu = qobject_cast<QMenu *>(m_currentGroupEntry->menu());
    // The action's position in the menu is the group's index, just as the combo box passes its own
    // index to groupSelected(), so both must list the groups in the same order. An action that is
    // not in the menu, or a missing menu, gives -1.
    if (auto *kyr = qobject_cast<KyrMainGUI *>(m_gui))
        kyr->groupSelected(menu ? menu->actions().indexOf(action) : -1);
}
