/*
 * Builds a tool's main GUI and replaces it with another tool's through the event loop. A request
 * enters at switchLater(), which queues a DelayedToolSwitch; its run() gets rid of the old GUI,
 * and the destroyed signal leads on to installSwitchedTool(), which makes the new tool current and
 * builds its GUI. Two file-wide flags guard the path, so that one switch runs at a time and none
 * installs a tool once shutdown has begun.
 */
#include "gui/morvanetoolwithlogic.h"

#include "config/argparser.h"
#include "config/interactivetoolargparser.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "libs/util/qshutdown.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/systeminfo.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>

namespace {

// Raised by schedule() and lowered at both exits of installSwitchedTool(), so it covers the whole
// asynchronous switch.
bool s_switchPending = false;
// Raised once for the shutdown and not lowered again.
bool s_switchesBlocked = false;

} // namespace

// One switch of the window from the current tool to another: the old main
// GUI shuts down as a participant of a group of its own and is deleted;
// once it is destroyed the new tool builds its main GUI.
class DelayedToolSwitch : public QObject
{
public:
    // The slot text is copied because the caller's string may be gone when the queued call runs.
    // The tool is held as a bare pointer and must outlive the switch.
    DelayedToolSwitch(MorvaneToolWithLogic *tool, const char *slot)
        : QObject(QCoreApplication::instance()), m_tool(tool), m_slot(slot ? QByteArray(slot) : QByteArray())
    {
    }

    static void schedule(MorvaneToolWithLogic *tool, const char *slot)
    {
        if (s_switchPending || s_switchesBlocked)
            return;
        s_switchPending = true;
        auto *delayed = new DelayedToolSwitch(tool, slot);
        QMetaObject::invokeMethod(delayed, [delayed] { delayed->run(); }, Qt::QueuedConnection);
    }

    void run()
    {
        auto *group = new QShutdownGroup(this);
        MorvaneToolWithLogic *old = MorvaneToolWithLogic::current();
        MainGUI *gui = old ? old->mainGUI() : nullptr;
        if (!gui) {
            // Nothing to shut down: go on to the new tool.
            continueToolSwitch();
            return;
        }
        // Connected before the shutdown starts, so the signal cannot be missed. Queued, so the
        // next tool is installed after the old GUI's destructor has finished, not from inside it.
        connect(gui, &QObject::destroyed, this, [this] { continueToolSwitch(); }, Qt::QueuedConnection);
        if (gui->shuttingDown()) {
            // Already shutting down (the application's shutdown): its own
            // end deletes nothing, so it is deleted here.
            gui->deleteLater();
            return;
        }
        group->setAutoDelete(true);
        group->add(gui);
        group->shutdownOnce(true);
    }

    void continueToolSwitch()
    {
        // Tested again here because the block may have come after this switch was scheduled. Even
        // with no target, the call below is needed to empty the window and end the pending state.
        MorvaneToolWithLogic *target = s_switchesBlocked ? nullptr : m_tool;
        MainGUI *gui = MorvaneToolWithLogic::installSwitchedTool(target, nullptr);
        if (gui) {
            if (!m_slot.isEmpty())
                MainGUI::connectToolStartupOnce(gui, gui, m_slot.constData());
            gui->showWelcomePage();
        }
        deleteLater();
    }

private:
    MorvaneToolWithLogic *m_tool = nullptr;
    QByteArray m_slot;
};

MorvaneToolWithLogic::MorvaneToolWithLogic() = default;

MorvaneToolWithLogic::~MorvaneToolWithLogic()
{
    // The derived tool is already destroyed at this point, so the main GUI's destructor cannot
    // reach its overrides.
    deleteMainGUI();
}

MorvaneToolWithLogic *MorvaneToolWithLogic::current()
{
    return dynamic_cast<MorvaneToolWithLogic *>(MorvaneTool::current());
}

bool MorvaneToolWithLogic::isMainGUIReady() const
{
    return m_mainGUI && m_mainGUI->isBuilt() && m_mainGUI->isActive();
}

void MorvaneToolWithLogic::switchTo()
{
    switchLater(this, nullptr);
}

QString MorvaneToolWithLogic::parseArguments(const QStringList &arguments, int mode)
{
    ArgParser *parser = createArgParser(arguments, mode);
    // No parser gives the same empty text as success, but the installed parser stays as it was.
    if (!parser)
        return QString();
    if (parser->hasError()) {
        const QString error = parser->errorText();
        delete parser;
        return error;
    }
    ArgParser::setInstance(parser);
    return QString();
}

MainGUI *MorvaneToolWithLogic::ensureMainGUI(QMainWindow *window, ArgParser *parser)
{
    if (m_mainGUI)
        return m_mainGUI.data();
    MainGUI *gui = createMainGUI(window, parser);
    // Stored before the building steps, so code they call can already find it through mainGUI().
    // The built mark comes last and holds morph updates back until the menus and window size are
    // done.
    m_mainGUI = gui;
    if (!gui)
        return nullptr;
    gui->buildMainWindow();
    gui->createMenus();
    gui->restoreWindowSize();
    gui->setBuilt(true);
    return gui;
}

MainGUI *MorvaneToolWithLogic::createCurrentMainGUI(ArgParser *parser)
{
    MorvaneToolWithLogic *tool = current();
    if (!tool)
        return nullptr;
    return tool->ensureMainGUI(MainWindow::instance(), parser);
}

void MorvaneToolWithLogic::deleteMainGUI()
{
    MainGUI *gui = m_mainGUI.data();
    // Cleared first, so code run by the GUI's destructor finds no main GUI instead of a
    // half-destroyed one.
    m_mainGUI.clear();
    delete gui;
}

void MorvaneToolWithLogic::switchLater(MorvaneToolWithLogic *tool, const char *slot)
{
    DelayedToolSwitch::schedule(tool, slot);
}

bool MorvaneToolWithLogic::isSwitchPending()
{
    return s_switchPending;
}

void MorvaneToolWithLogic::blockSwitchesForShutdown()
{
    // A pending switch still runs, but installs no tool.
    if (!s_switchPending)
        switchLater(nullptr, nullptr);
    // Raised only after the call above; the other way round schedule() would drop that request and
    // the current GUI would not be shut down by it.
    s_switchesBlocked = true;
}

bool MorvaneToolWithLogic::areSwitchesBlocked()
{
    return s_switchesBlocked;
}

MainGUI *MorvaneToolWithLogic::installSwitchedTool(MorvaneToolWithLogic *tool, ArgParser *parser)
{
    MainWindow *window = MainWindow::existingInstance();
    if (window)
        window->clearContents();
    // Must come before setCurrent(), while current() still gives the old tool. It also makes a
    // switch to the same tool build a new GUI instead of returning the old one.
    if (MorvaneToolWithLogic *old = current())
        old->dropMainGUI();
    MorvaneTool::setCurrent(tool);
    // Without a window the tool still becomes current, but gets neither parser nor GUI.
    if (!tool || !window) {
        ArgParser::setInstance(nullptr);
        s_switchPending = false;
        return nullptr;
    }
    // A parser passed in by the caller is used as it is and is not installed as the process-wide
    // one here.
    if (!parser) {
        // The default mode follows the local system unless the portal supplies valid information
        // about a remote one.
        SystemInfo info = *SystemInfo::local();
        if (Portal *portal = Portal::instance()) {
            if (PortalUtils *utils = portal->portalUtils()) {
                const Maybe<SystemInfo> remote = utils->getSystemInfo();
                if (remote.isValid())
                    info = remote.value();
            }
        }
        parser = tool->createArgParser(QStringList(), info.defaultMode());
        // The folders the command line named for the sources hold for the
        // whole run, whichever tool it switches to.
        if (auto *interactive = dynamic_cast<InteractiveToolArgParser *>(parser))
            interactive->keepSourceDirectories(dynamic_cast<InteractiveToolArgParser *>(ArgParser::instance()));
        // Installed only after the source folders are taken over, as those are read from the
        // previous parser through ArgParser::instance().
        ArgParser::setInstance(parser);
    }
    MainGUI *gui = tool->ensureMainGUI(MainWindow::instance(), parser);
    // Lowered after the build, so switch requests made while the GUI is being built are dropped.
    s_switchPending = false;
    return gui;
}
