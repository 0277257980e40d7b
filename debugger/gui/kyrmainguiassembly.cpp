// The disassembly tab's viewer, made on first use and kept for the life of
// the window, and the free-standing disassembly windows.

#include "debugger/gui/kyrmaingui.h"

#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "gui/featuredockwidget.h"
#include "gui/mainwindow.h"
#include "gui/sourceviews/assemblyviewer.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/disassemblyactor.h"
#include "gui/sourceviews/disassemblywindow.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/vcs/kyrversioncontrolmanager.h"

namespace {

// A free function because initializeAssemblyViewer() passes its address to AssemblyViewer as a
// callback. A null view gives a null root, so the callback can run when no parallel stack view has
// been made.
PSVModelItem *stackViewRoot(KyrParallelStackView *view)
{
    return view ? view->rootItem() : nullptr;
}

// Through the main window, which keeps the wish for its layout.
void setDockVisible(QWidget *mainWindow, QDockWidget *dock, bool visible)
{
    // A dock that was never made is simply skipped, so callers can pass mRegistersDock unchecked.
    if (!dock)
        return;
    // qobject_cast also yields null for a null or differently typed window; the dock is then shown
    // or hidden directly.
    if (auto *window = qobject_cast<MainWindow *>(mainWindow))
        window->setWidgetVisible(dock, visible);
    else
        dock->setVisible(visible);
}

} // namespace

// The early return makes this cheap to call before every use: the first call builds and wires the
// viewer, later ones leave it alone. Wiring it twice would run the slots below twice per signal.
void KyrMainGUI::initializeAssemblyViewer()
{
    if (mAssemblyViewer)
        return;
    const QString document = CodeEditor::disassemblyDocument();
    EditorManager *editors = editorManager();
    CodeViewContainerProxy *container = editors ? editors->codeViewContainer() : nullptr;
    // operator[] adds a null entry when the document is new. Because variables is a reference to
    // that entry, the assignment below also stores the new object in the map; a plain pointer copy
    // would leave the map's entry null.
    VariablesPerLine *&variables = mVariablesPerLine[document];
    if (!variables)
        variables = new VariablesPerLine();
    AssemblyViewer::setStackRootReader(&stackViewRoot);
    // Without a code-view area the main window keeps the (hidden) viewer.
    QWidget *parent = container ? static_cast<QWidget *>(container) : mainWindow();
    mAssemblyViewer = new AssemblyViewer(this, mBreakpointModel, document, document, false, QString(), parent,
                                         editors && editors->savedFilesContain(document),
                                         qobject_cast<KyrVersionControlManager *>(versionControlManager()),
                                         variables, &mBinarySources, true);

    // The group dock window has to exist by the first call, since the early return above keeps
    // this wiring from being tried again.
    if (mGroupDockWindow) {
        for (auto signal : {&MainGUI::processChanged, &MainGUI::threadChanged, &MainGUI::gpuThreadChanged,
                            &MainGUI::stackChanged})
            connect(this, signal, mGroupDockWindow, &KyrGroupDockWindow::checkAndUpdateAssembly);
    }
    connect(this, &MainGUI::sessionTerminating, this, &KyrMainGUI::resetAssemblyViewer);

    connectEditor(mAssemblyViewer);
    mAssemblyViewer->setCodeViewContainer(container);
    mAssemblyViewer->setParallelStackView(mParallelStackView);
    mAssemblyViewer->hide();
}

// Can be called while the tab is already open: the viewer is reused, and the lookup by document
// path keeps it from being added as a second page.
void KyrMainGUI::openAssemblyViewer()
{
    initializeAssemblyViewer();
    setDockVisible(mainWindow(), mRegistersDock, true);
    EditorManager *editors = editorManager();
    if (CodeViewContainerProxy *container = editors ? editors->codeViewContainer() : nullptr) {
        if (!container->editorForPath(CodeEditor::disassemblyDocument()))
            container->addEditor(mAssemblyViewer);
        container->setCurrentPage(0);
    }
    mAssemblyViewer->show();
    mAssemblyViewer->updateViewer();
}

// The disassembly tab goes with the Registers it brought; assembly mode,
// when still on, ends with it (the step actions read as source steps again
// and frames are adjusted after stops).
void KyrMainGUI::closeAssemblyViewer()
{
    if (mAssemblyViewer) {
        EditorManager *editors = editorManager();
        CodeViewContainerProxy *container = editors ? editors->codeViewContainer() : nullptr;
        // Registers is hidden only when the viewer really sits in the container.
        // resetAssemblyViewer() comes here at every session end, and a Registers dock opened
        // through showRegisters() without the disassembly tab must stay visible.
        if (container && container->editorForPath(CodeEditor::disassemblyDocument()) == mAssemblyViewer) {
            container->removePage(mAssemblyViewer);
            setDockVisible(mainWindow(), mRegistersDock, false);
        }
        mAssemblyViewer->hide();
    }
    // The call below is a toggle, so without the isAssemblyMode() test it would switch assembly
    // mode on when it was off.
    if (mGroupDockWindow && mGroupDockWindow->isAssemblyMode())
        mGroupDockWindow->toggleAssemblyMode();
}

// The viewer object survives the session; only its cached content and its tab go, and the next
// openAssemblyViewer() uses it again.
void KyrMainGUI::resetAssemblyViewer()
{
    if (mAssemblyViewer)
        mAssemblyViewer->resetCache();
    closeAssemblyViewer();
}

// Each call makes a new actor and window pair, independent of the shared mAssemblyViewer. An empty
// function name takes the plain disassemble() path instead of a lookup by function.
void KyrMainGUI::openDisassemblyWindow(const QString &function)
{
    auto *actor = new DisassemblyActor(this);
    auto *window = new DisassemblyWindow(actor, MainWindow::instance());
    // Deletion runs as a chain: the end of the session schedules the actor's deletion, and the
    // actor's destroyed signal schedules the window's. deleteLater() waits for the event loop, so
    // neither object vanishes while one of its own methods is still running.
    connect(this, &MainGUI::sessionTerminating, actor, &QObject::deleteLater);
    connect(actor, &QObject::destroyed, window, &QObject::deleteLater);
    connect(window, &DisassemblyWindow::launchAssistant, this,
            static_cast<void (MainGUI::*)(const QString &)>(&MainGUI::launchAssistant));
    connectValueWatcher(actor);
    if (function.isEmpty())
        actor->disassemble(QString());
    else
        actor->disassembleFunction(function);
    actor->updateValueWatcher();
    window->show();
}
