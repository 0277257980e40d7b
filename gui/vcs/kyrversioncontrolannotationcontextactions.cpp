/*
 * Turns a chosen menu entry into a signal that carries the revision of the clicked line. The
 * revision is looked up when the entry is chosen, not when the menu opens, and nothing is emitted
 * once the model is gone.
 */
#include "gui/vcs/kyrversioncontrolannotationcontextactions.h"

#include "gui/vcs/itemmodel.h"

KyrVersionControlAnnotationContextActions::KyrVersionControlAnnotationContextActions(
    const QModelIndex &index, version_control::ItemModel *model, QObject *parent)
    : QObject(parent), mIndex(index), mModel(model)
{
}

KyrVersionControlAnnotationContextActions::~KyrVersionControlAnnotationContextActions() = default;

void KyrVersionControlAnnotationContextActions::setBreakpoints()
{
    if (mModel)
        emit addBreakpointsAtRevision(mModel->revisionOfLine(mIndex.row()));
}

void KyrVersionControlAnnotationContextActions::setTracepoints()
{
    if (mModel)
        emit addTracepointsAtRevision(mModel->revisionOfLine(mIndex.row()));
}

#include "moc_kyrversioncontrolannotationcontextactions.cpp"
