/*
 * Stores the clicked row's place in the tree when the request is created.
 */
#include "debugger/gui/processes/creategroupfrommenuitemaction.h"

#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "protocol/replies/psvmodelitem.h"

#include <QModelIndex>

CreateGroupFromMenuItemAction::CreateGroupFromMenuItemAction(ActorBase *actor, const QModelIndex &index)
    : PSVActorAction(actor, false)
{
    // Starts from column 0 whichever column was clicked and climbs to the root, prepending at each
    // step. An invalid index leaves the path empty.
    for (QModelIndex at = index.sibling(index.row(), 0); at.isValid(); at = at.parent()) {
        if (const PSVModelItem *item = ParallelStackViewModel::itemOf(at))
            m_path.prepend(item->position());
    }
}

CreateGroupFromMenuItemAction::~CreateGroupFromMenuItemAction() = default;
