#pragma once

// The forced stack request behind "New Group" on a tree whose rank lists
// were abbreviated: it remembers the row by its path of positions, so the
// group is made from the matching row of the complete tree.

#include "common/position.h"
#include "debugger/gui/processes/psvactoraction.h"

#include <QList>

class QModelIndex;

class CreateGroupFromMenuItemAction : public PSVActorAction
{
public:
    CreateGroupFromMenuItemAction(ActorBase *actor, const QModelIndex &index);
    ~CreateGroupFromMenuItemAction() override;

    // The positions of the row and its ancestors, outermost first.
    const QList<Position> &path() const { return m_path; }

private:
    QList<Position> m_path;
};
