/*
 * Extends the annotation column's context menu with two debugger entries and passes the chosen
 * revision to the manager. A triggered entry calls a helper object, which looks up the revision
 * and signals it back to the slots here; these add the directory of the annotated file.
 */
#include "gui/vcs/kyrversioncontrolannotationcontroller.h"

#include "gui/vcs/kyrversioncontrolannotationcontextactions.h"
#include "gui/vcs/kyrversioncontrolmanager.h"
#include "libs/util/pathstring.h"

#include <QAction>
#include <QMenu>

KyrVersionControlAnnotationController::~KyrVersionControlAnnotationController() = default;

void KyrVersionControlAnnotationController::addContextMenuActions(const QModelIndex &index, QMenu *menu)
{
    // The base class adds its own entries first, so the debugger's follow below the separator.
    version_control::AnnotationController::addContextMenuActions(index, menu);
    menu->addSeparator();
    // Owned by the menu, so the helper and its connections go away together with it.
    auto *actions = new KyrVersionControlAnnotationContextActions(index, model(), menu);
    connect(actions, &KyrVersionControlAnnotationContextActions::addBreakpointsAtRevision, this,
            &KyrVersionControlAnnotationController::addBreakpointsAtRevision);
    connect(actions, &KyrVersionControlAnnotationContextActions::addTracepointsAtRevision, this,
            &KyrVersionControlAnnotationController::addTracepointsAtRevision);
    QAction *breakAt = menu->addAction(tr("Break at this revision"));
    breakAt->setShortcut(QKeySequence());
    connect(breakAt, &QAction::triggered, actions, &KyrVersionControlAnnotationContextActions::setBreakpoints);
    QAction *traceAt = menu->addAction(tr("Trace variables at this revision"));
    traceAt->setShortcut(QKeySequence());
    connect(traceAt, &QAction::triggered, actions, &KyrVersionControlAnnotationContextActions::setTracepoints);
}

void KyrVersionControlAnnotationController::addBreakpointsAtRevision(const QString &revision)
{
    // The cast gives null when the manager is of another class, and the request is then dropped.
    // The file's directory tells the manager which working copy to search.
    if (auto *kyr = qobject_cast<KyrVersionControlManager *>(manager()))
        kyr->addBreakpointsForRevision(revision, PathString(filePath()).path());
}

void KyrVersionControlAnnotationController::addTracepointsAtRevision(const QString &revision)
{
    if (auto *kyr = qobject_cast<KyrVersionControlManager *>(manager()))
        kyr->addTracepointsForRevision(revision, PathString(filePath()).path());
}

#include "moc_kyrversioncontrolannotationcontroller.cpp"
