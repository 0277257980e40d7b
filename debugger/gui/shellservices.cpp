/*
 * Makes the helper objects of a main GUI, wires their signals to it and hands them back as plain
 * QObject, QWidget or QDockWidget pointers, so the shell need not know their types. Later calls
 * take such a pointer back and recover the real type with qobject_cast, which turns a null pointer
 * or one of another type into a call that does nothing. install() puts the one shared instance and
 * the start page, project file and static check hooks in place, so it belongs before the first use
 * of them. The instance keeps no state of its own; the background task manager and the
 * nomenclature are shared by the GUIs.
 */
#include "debugger/gui/shellservices.h"

#include "common/errors/stringexceptionhandler.h"

#include "common/errors/gui/guiexceptionhandler.h"
#include "common/tasks/gui/backgroundtaskmanager.h"
#include "common/tasks/gui/projectfilestasks.h"
#include "config/argparser.h"
#include "debugger/gui/breakpoints/monitors/exitmonitor.h"
#include "debugger/gui/kyroutputview.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/sessionhelpers.h"
#include "debugger/gui/simpleoutputview.h"
#include "debugger/gui/targetinputview.h"
#include "debugger/model/vsystem2.h"
#include "debugger/gui/userscreenshots.h"
#include "gui/jobsubmitteddialog.h"
#include "gui/maingui.h"
#include "gui/sourceviews/staticcodechecker.h"

#include <QDockWidget>
#include <QMainWindow>

ShellServices *ShellServices::instance()
{
    // Built on the first call and kept until the program ends, so the returned pointer must not be
    // deleted.
    static ShellServices services;
    return &services;
}

void ShellServices::install()
{
    MainGUI::setServices(instance());
    // The queue's display command pauses while an error is reported.
    JobSubmittedDialog::setErrorReportingBusyCheck(&GuiExceptionHandler::isHandlingException);
    // Hands the start page functions that make, fill, test and clear the previous session's output
    // window.
    SimpleOutputView::installStartPageHooks();
    // The project files index runs its tasks on the background task manager.
    ProjectFilesTasks::install();
    // The source views' static checks run as background process tasks.
    StaticCodeChecker::setTaskStarter([](const QString &command, const QString &title, const QString &statusText,
                                         QObject *receiver, const char *finishedSlot) {
        // The starter captures nothing and looks the manager up at each call, so it depends on no
        // window staying alive. The finished slot travels as a name, not as a member pointer.
        BackgroundTaskManager::instance()->startTask(BackgroundTaskManager::StaticCodeCheck, command, title,
                                                     statusText, receiver, finishedSlot);
    });
}

// Call this once for a GUI: the first connect below joins the shared task manager to that GUI, so
// a second call would deliver each background error twice to its handlers.
QObject *ShellServices::createExceptionHandler(MainGUI *gui)
{
    // A GUI without parsed arguments counts as interactive.
    const bool interactive = gui->argParser() ? gui->argParser()->isInteractive() : true;
    auto *handler = new GuiExceptionHandler(interactive, gui->mainWindow());
    // A background error takes two hops: the task manager's signal raises the GUI's own
    // reportException, and that one reaches the handler. Errors the GUI reports itself use the
    // second hop alone.
    QObject::connect(BackgroundTaskManager::instance(), &BackgroundTaskManager::reportException, gui,
                     &MainGUI::reportException);
    // Apart from reportException, the connections from here on run from the handler to the GUI:
    // the handler only signals what is needed, and the GUI carries it out.
    QObject::connect(handler, &GuiExceptionHandler::restartSession, gui, &MainGUI::killAndClearSession);
    QObject::connect(gui, &MainGUI::reportException, handler, &GuiExceptionHandler::handleException);
    QObject::connect(handler, &ExceptionHandler::checkSharedDirectory, gui, &MainGUI::maybeCheckSharedDirectory);
    QObject::connect(handler, &ExceptionHandler::switchToOpenMPICompat, gui, &MainGUI::switchToOpenMPICompat);
    QObject::connect(handler, &ExceptionHandler::launchAssistant, gui, &MainGUI::launchAssistantAutoParent);
    QObject::connect(handler, &ExceptionHandler::criticalError, gui, &MainGUI::maybeRaiseIOTab);
    return handler;
}

void ShellServices::clearExceptionHandler(QObject *handler)
{
    if (auto *shown = qobject_cast<GuiExceptionHandler *>(handler))
        shown->clear();
}

void ShellServices::connectSharedServices(MainGUI *gui)
{
    Nomenclature *words = Nomenclature::instance();
    // The words are shared while sessions belong to a GUI, so the start or end of a session in one
    // GUI triggers changed for whoever listens to the words.
    QObject::connect(gui, &MainGUI::sessionInitiated, words, &Nomenclature::changed);
    QObject::connect(gui, &MainGUI::sessionTerminating, words, &Nomenclature::changed);
    // Queued, so the GUI updates from its event loop once the emitting code has returned, not in
    // the middle of the task manager's change.
    QObject::connect(BackgroundTaskManager::instance(), &BackgroundTaskManager::statusTextChanged, gui,
                     &MainGUI::updateBackgroundWorkStatus, Qt::QueuedConnection);
}

QString ShellServices::backgroundStatusText()
{
    return BackgroundTaskManager::instance()->statusText();
}

QString ShellServices::processesTerm(bool plural)
{
    return Nomenclature::processesTerm(false, plural, false, true);
}

QString ShellServices::threadsTerm(bool capitalised, bool plural)
{
    return Nomenclature::threadsTerm(capitalised, plural, false, true);
}

QString ShellServices::programmingModelName()
{
    return Nomenclature::programmingModelName(false, true);
}

QWidget *ShellServices::createProgramOutputView(MainGUI *gui, QDockWidget *dock, QWidget **stdinPanel)
{
    auto *view = new KyrOutputView(dock);
    // Qt shows the modified state in the dock's title where the title holds the [*] placeholder.
    QObject::connect(view, &KyrOutputView::modifiedChanged, dock, &QWidget::setWindowModified);
    TargetInputView *input = view->stdinPanel();
    if (input)
        QObject::connect(input, &TargetInputView::inputReceived, gui, &MainGUI::appendStdin);
    // The out parameter is optional. When given it is set even if the view has no input panel, and
    // then receives null.
    if (stdinPanel)
        *stdinPanel = input;
    return view;
}

void ShellServices::appendProgramOutput(QWidget *view, const QString &text, int channel)
{
    if (auto *output = qobject_cast<KyrOutputView *>(view))
        output->append(text, channel);
}

void ShellServices::appendProgramOutput(QWidget *view, OutputResponse *output)
{
    if (auto *outputView = qobject_cast<KyrOutputView *>(view))
        outputView->appendOutput(output);
}

QObject *ShellServices::createStoppedProcsManager(MainGUI *gui)
{
    auto *manager = new StoppedProcsManager(gui);
    QObject::connect(gui, &MainGUI::processChanged, manager, &StoppedProcsManager::procChanged);
    // The rank set carried by processesJustPlayed is what reportStopped() receives.
    QObject::connect(gui, &MainGUI::processesJustPlayed, manager, &StoppedProcsManager::reportStopped);
    QObject::connect(gui, &MainGUI::sessionTerminating, manager, &StoppedProcsManager::clear);
    return manager;
}

void ShellServices::stoppedProcessesChanged(QObject *manager)
{
    // Runs the same slot as the GUI's processChanged signal, for a caller that has to notify the
    // manager directly.
    if (auto *stopped = qobject_cast<StoppedProcsManager *>(manager))
        stopped->procChanged();
}

QObject *ShellServices::createBuildManager(MainGUI *gui)
{
    return new BuildManager(gui);
}

void ShellServices::buildManagerPortalAboutToChange(QObject *manager)
{
    // First of the two calls around a change of connection; buildManagerPortalChanged() follows
    // with the new portal.
    if (auto *build = qobject_cast<BuildManager *>(manager))
        build->onPortalAboutToChange();
}

void ShellServices::buildManagerPortalChanged(QObject *manager, Portal *portal)
{
    if (auto *build = qobject_cast<BuildManager *>(manager))
        build->connectToPortal(portal);
}

void ShellServices::clearProgramOutput(QWidget *view)
{
    if (auto *output = qobject_cast<KyrOutputView *>(view))
        output->clear();
}

QDockWidget *ShellServices::createBuildOutputDock(QMainWindow *window, QObject *context)
{
    // The context comes as a plain QObject, but the dock expects the object made by
    // createBuildManager().
    return new BuildOutputDockWidget(window, context);
}

QObject *ShellServices::createExitMonitor(MainGUI *gui)
{
    auto *monitor = new ExitMonitor(gui);
    // Process counts flow into the monitor, and a fork it notices flows back to the GUI.
    QObject::connect(gui, &MainGUI::numProcsChanged, monitor, &ExitMonitor::numProcsChanged);
    QObject::connect(monitor, &ExitMonitor::processForked, gui, &MainGUI::handleProcessForked);
    return monitor;
}

void ShellServices::connectExceptionHandler(QObject *handler, VSystem2 *system)
{
    // The base class is enough to pass on critical errors; only the GUI handler also has a report
    // on screen to announce.
    auto *reporter = qobject_cast<ExceptionHandler *>(handler);
    if (!reporter || !system)
        return;
    // An error the handler judges critical ends its processes.
    QObject::connect(reporter, &ExceptionHandler::criticalError, system, &VSystem2::criticalError);
    if (auto *shown = qobject_cast<GuiExceptionHandler *>(reporter)) {
        // The signal covers changes from now on, and the call after it supplies the present state.
        // Without that call a system connected during a report would hear nothing until the next
        // change.
        QObject::connect(shown, &GuiExceptionHandler::active, system, &VSystem2::setExceptionBeingShown);
        // A session set up while a report is on its way starts knowing it.
        system->setExceptionBeingShown(GuiExceptionHandler::isHandlingException());
    }
}

QObject *ShellServices::createStringExceptionHandler(QObject *parent, bool interactive)
{
    auto *handler = new StringExceptionHandler(interactive);
    // The constructor takes no parent, so ownership is given here; with a null parent the caller
    // has to delete the handler.
    handler->setParent(parent);
    return handler;
}

void ShellServices::takeUserScreenshot(MainGUI *gui)
{
    // Lives on the stack for this one call, so takeScreenshot() must not leave work behind that
    // still needs the object.
    UserScreenshots screenshots(gui->mainWindow(), gui);
    screenshots.takeScreenshot();
}
