/*
 * The guards read the old state in their constructors before they overwrite it, and write it back
 * in their destructors. Window objects are held through QPointer, so one that was deleted in the
 * meantime is skipped; the process group, configuration and portal are looked up again at the end
 * for the same reason. SessionWidgetsEnabled is put together from the smaller guards and covers a
 * whole window, while the others each switch one thing.
 */
#include "debugger/gui/screenshots/screenshotguards.h"

#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/screenshots/screenshotwait.h"
#include "debugger/gui/stacks/stackargslistview.h"
#include "debugger/gui/variables/kyrcurrentlineview.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/featuredockwidget.h"
#include "gui/morphable.h"
#include "gui/playingproxywidget.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "portal/portal.h"

#include <stdexcept>

void ScreenshotGuards::rebuildIndexAndWait(ProjectFilesIndex *index)
{
    // The limit is in milliseconds, 60000 for the 60 s of the message. Only a timeout ends the
    // scene; other results count as done.
    if (ScreenshotWait::forIndexRebuild(index, 60000) == ScreenshotWait::TimedOut)
        throw std::runtime_error("the index of the source files was still being rebuilt after 60 s");
}

PlayingProxyWidget *ScreenshotGuards::playingProxyOf(QDockWidget *dock)
{
    if (!dock)
        return nullptr;
    auto *proxy = qobject_cast<PlayingProxyWidget *>(dock->widget());
    if (!proxy)
        throw std::runtime_error(
            qPrintable(QStringLiteral("the %1 dock does not hold its process-dependent view").arg(dock->windowTitle())));
    return proxy;
}

// Of the widgets a scene switches on, the process-dependent views' stand-ins
// follow the session: they show their view while it runs.
KyrScreenshots::WidgetEnabler::WidgetEnabler(QWidget *widget, bool enable) : m_widget(widget)
{
    if (!widget)
        return;
    // Has to be read before setEnabled, as the destructor puts back exactly this value.
    m_wasEnabled = widget->isEnabled();
    widget->setEnabled(enable);
    if (auto *proxy = qobject_cast<PlayingProxyWidget *>(widget))
        proxy->sessionStartupComplete();
}

KyrScreenshots::WidgetEnabler::~WidgetEnabler()
{
    if (!m_widget)
        return;
    // The cast is done afresh on the guarded pointer, which is null once the widget has been
    // deleted.
    if (auto *proxy = qobject_cast<PlayingProxyWidget *>(m_widget.data()))
        proxy->sessionTerminating();
    m_widget->setEnabled(m_wasEnabled);
}

KyrScreenshots::SessionActive::SessionActive(MainGUI *gui) : m_gui(gui)
{
    if (!gui)
        return;
    // Keeping the old flag lets these objects nest: an inner one finds true and leaves true
    // behind, and only the outermost one ends the session state.
    m_wasActive = gui->isSessionStarted();
    gui->setSessionStarted(true);
}

KyrScreenshots::SessionActive::~SessionActive()
{
    if (m_gui)
        m_gui->setSessionStarted(m_wasActive);
}

KyrScreenshots::SessionWidgetsEnabled::SessionWidgetsEnabled(KyrMainGUI *gui) : m_gui(gui)
{
    if (!gui)
        return;
    // Looked up first: a dock without its stand-in ends the scene before
    // anything has been switched.
    m_playing = {ScreenshotGuards::playingProxyOf(gui->currentLineDock()),
                 ScreenshotGuards::playingProxyOf(gui->localsDock()), ScreenshotGuards::playingProxyOf(gui->stackDock())};
    // Lasts to the end of this constructor only, so the flag is set while the widgets are switched
    // but not for the lifetime of the guard.
    const SessionActive active(gui);
    if (KyrGroupDockWindow *groups = gui->groupDockWindow()) {
        m_groupDockWasEnabled = groups->isEnabled();
        groups->setControlsEnabled(true);
    }
    const QList<QWidget *> widgets = {
        gui->projectFilesDock(), gui->projectFilesPane(), gui->localsDock(),     gui->localsView(),
        gui->currentLineDock(),  gui->currentLineView(),  gui->stackDock(),      gui->stackArgsView(),
        gui->evaluateDock(),     gui->evaluateView(),     gui->parallelStackViewDock(), gui->ioDock(),
        gui->programOutputView(), gui->breakpointDock(),  gui->breakpointView()};
    // Qt reports a widget as disabled while its parent is. The list names each dock ahead of its
    // view, so a dock has been enabled before the view's own state is recorded. A null entry gives
    // an enabler that does nothing.
    for (QWidget *widget : widgets)
        m_enablers.push_back(std::make_unique<WidgetEnabler>(widget, true));
    if (KyrParallelStackView *psv = gui->parallelStackView())
        m_enablers.push_back(std::make_unique<WidgetEnabler>(psv, true));
    for (PlayingProxyWidget *proxy : qAsConst(m_playing)) {
        if (proxy)
            proxy->sessionStartupComplete();
    }
}

KyrScreenshots::SessionWidgetsEnabled::~SessionWidgetsEnabled()
{
    if (!m_gui)
        return;
    for (const QPointer<PlayingProxyWidget> &proxy : qAsConst(m_playing)) {
        if (proxy)
            proxy->sessionTerminating();
    }
    // In the order they were made.
    for (auto &enabler : m_enablers)
        enabler.reset();
    m_enablers.clear();
    if (KyrGroupDockWindow *groups = m_gui->groupDockWindow())
        groups->setControlsEnabled(m_groupDockWasEnabled);
}

// The initialiser saves the old mode before the body replaces it.
KyrScreenshots::FocusModeSet::FocusModeSet(int mode) : m_oldMode(Morphable::focusMode())
{
    Morphable::setFocusMode(mode);
}

KyrScreenshots::FocusModeSet::~FocusModeSet()
{
    Morphable::setFocusMode(m_oldMode);
}

KyrScreenshots::CurrentProcessSet::CurrentProcessSet(KyrMainGUI *gui, int processIndex)
{
    VProcessGroup *all = VProcessGroup::at(0);
    if (!all)
        return;
    // Stays false when there is no group of all processes, and the destructor then changes
    // nothing.
    m_set = true;
    m_oldRank = all->currentProcessRank();
    all->setCurrentProcessByIndex(processIndex);
    KyrGroupDockWindow *groups = gui ? gui->groupDockWindow() : nullptr;
    KyrProcessGroupWidget *bar = groups ? groups->processGroupWidget() : nullptr;
    // The bar's first row is given the same index, so that the box shown as selected matches the
    // model.
    if (bar && bar->getRow(0))
        bar->updateSelectionNew(bar->getRow(0), processIndex);
}

// In the group of all processes a process's index is its rank.
KyrScreenshots::CurrentProcessSet::~CurrentProcessSet()
{
    VProcessGroup *all = VProcessGroup::at(0);
    if (m_set && all)
        all->setCurrentProcessByIndex(m_oldRank);
}

KyrScreenshots::TemporaryNodeList::TemporaryNodeList()
{
    Portal *portal = Portal::instance();
    if (portal)
        portal->createTempFile(m_fileName);
    if (portal && !m_fileName.isEmpty())
        portal->writeTextFile(m_fileName, QStringLiteral("localhost"));
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return;
    m_oldNodeList = config->nodeListFile(false);
    config->setNodeListFile(m_fileName);
}

KyrScreenshots::TemporaryNodeList::~TemporaryNodeList()
{
    // The configuration gets its old path back before the file goes, so that it does not name a
    // removed file.
    if (KyrConfig *config = KyrConfig::instance())
        config->setNodeListFile(m_oldNodeList);
    Portal *portal = Portal::instance();
    if (portal && !m_fileName.isEmpty())
        portal->removeFile(m_fileName);
}
