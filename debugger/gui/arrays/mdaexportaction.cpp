/*
 * Pairs an action that needs an array's element type with the query that finds it. The two point
 * at each other: the query hands the type text to setType, and an override asks for the data from
 * there. A refused or missing type ends the target but not the query, while a target deleted for
 * another reason takes its linked query with it. Each path cuts the pointers before it deletes.
 */
#include "debugger/gui/arrays/mdaexportaction.h"

#include "debugger/gui/arrays/hdf5types.h"
#include "debugger/gui/arrays/mdarrayactor.h"
#include "debugger/gui/arrays/mdarrayviewer.h"
#include "debugger/model/vsystem2.h"
#include "gui/actorbase.h"
#include "gui/maingui.h"
#include "gui/morvanetoolwithlogic.h"
#include "protocol/replies/whatisresponse.h"

namespace {

// A debugging session runs: its main GUI has finished starting it and the
// system model exists.
bool exportSessionIsLive()
{
    MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current();
    MainGUI *gui = tool ? tool->mainGUI() : nullptr;
    return gui && gui->isSessionStarted() && VSystem2::instance();
}

} // namespace

MDAExportAction::MDAExportAction(ActorBase *actor) : ActorAction(actor, false) {}

MDAExportAction::~MDAExportAction()
{
    if (!m_typeQuery)
        return;
    MDASetTypeAction *query = m_typeQuery;
    m_typeQuery = nullptr;
    // With both pointers cleared, neither cancelling the query nor its destructor can reach back
    // into this object while it is being destroyed.
    query->m_target = nullptr;
    // Only a query that is still owed answers is cancelled, and only in a running session, as
    // there may be no system model to ask otherwise.
    if (query->hasExpectedProcesses() && !query->isComplete() && exportSessionIsLive())
        VSystem2::instance()->cancelAction(query, true);
    delete query;
}

bool MDAExportAction::setType(const QString &typeName)
{
    m_typeName = typeName;
    // Holds -1 for a text that names no basic type. The base accepts that too and leaves refusing
    // to its overrides.
    m_elementType = hdf5TypeForName(typeName);
    return true;
}

void MDAExportAction::typeQueryUnanswered(const ProcessSet &) {}

MDASetTypeAction *MDAExportAction::typeQueryAction()
{
    // The query clears this pointer when it is deleted, so a later call makes a new one.
    if (!m_typeQuery)
        m_typeQuery = new MDASetTypeAction(this);
    return m_typeQuery;
}

MDArrayActor *MDAExportAction::arrayActor() const
{
    // Null when the actor is of another class; requestSlice then does nothing and messages have no
    // parent.
    return dynamic_cast<MDArrayActor *>(actor());
}

QWidget *MDAExportAction::messageParent() const
{
    MDArrayActor *owner = arrayActor();
    return owner ? owner->viewer() : nullptr;
}

void MDAExportAction::requestSlice(bool useAxes, bool sparse, bool binary, bool convertToDouble, bool forceRowMajor)
{
    if (MDArrayActor *owner = arrayActor())
        owner->requestSlice(useAxes, sparse, binary, convertToDouble, forceRowMajor, this);
}

MDASetTypeAction::MDASetTypeAction(MDAExportAction *target) : Action(nullptr), m_target(target) {}

MDASetTypeAction::~MDASetTypeAction()
{
    if (m_target)
        m_target->m_typeQuery = nullptr;
}

void MDASetTypeAction::handleResponse(Command *, Response *response)
{
    auto *whatis = dynamic_cast<WhatisResponse *>(response);
    if (!m_target)
        return;
    if (!whatis) {
        // An answer without a type ends the target only if its sender has nothing more to follow.
        if (!response->more())
            endTarget(response->processes());
        return;
    }
    if (m_target->setType(whatis->type()))
        return;
    // The target refused the type: it ends here, and neither side reaches
    // the other afterwards.
    MDAExportAction *target = m_target;
    target->m_typeQuery = nullptr;
    m_target = nullptr;
    delete target;
}

void MDASetTypeAction::removeExpectedProcesses(const ProcessSet &processes)
{
    // Has to be worked out before the base class drops the processes. If ranks 0 to 3 are expected
    // and 3 to 5 are removed, only rank 3 was owing.
    const ProcessSet owing = expectedProcesses().intersected(processes);
    Action::removeExpectedProcesses(processes);
    if (m_target && !owing.isEmpty() && isComplete())
        endTarget(owing);
}

void MDASetTypeAction::endTarget(const ProcessSet &processes)
{
    // Without the type the target cannot ask for its data: it ends here,
    // and neither side reaches the other afterwards.
    MDAExportAction *target = m_target;
    // Without this the target's destructor would delete this query while its own method is still
    // running.
    target->m_typeQuery = nullptr;
    m_target = nullptr;
    // Called while the target is still whole, so that an override can use its members to report
    // the processes.
    target->typeQueryUnanswered(processes);
    delete target;
}

#include "moc_mdaexportaction.cpp"
