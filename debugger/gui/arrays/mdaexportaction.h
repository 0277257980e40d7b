#pragma once

// The base of the array viewer's requests that take the whole slice: the
// visualisation and the file exports. It knows the element type of the
// array (as the debugger's type text and as an HDF5 type) once its type
// query has answered.
//
// The type query is a plain action of its own, sent by the actor for one
// element of the expression; its answer reaches setType(). When setType()
// refuses the type, the query destroys the action it serves. Either of the
// two may go first; the other then forgets it.

#include "gui/actoraction.h"

#include <QString>

#include <hdf5.h>

class MDArrayActor;
class MDASetTypeAction;
class QWidget;

class MDAExportAction : public ActorAction
{
    Q_OBJECT
    Q_DISABLE_COPY(MDAExportAction)

public:
    explicit MDAExportAction(ActorBase *actor);
    // Withdraws an unanswered type query within a live session, then
    // destroys it.
    ~MDAExportAction() override;

    // Records the type text and its HDF5 type (-1 when it names no basic
    // type). True: the action goes on.
    virtual bool setType(const QString &typeName);
    // The type query will have no answer from `processes` (the system model
    // gave up on them, or they answered with something else); the query
    // destroys the action afterwards. Nothing here.
    virtual void typeQueryUnanswered(const ProcessSet &processes);

    // The type query, made on first use.
    MDASetTypeAction *typeQueryAction();
    bool hasTypeQuery() const { return m_typeQuery != nullptr; }

    hid_t elementType() const { return m_elementType; }
    const QString &typeName() const { return m_typeName; }

protected:
    // The array viewer actor the action belongs to, when it is one.
    MDArrayActor *arrayActor() const;
    // The window that parents the action's message boxes (none without an
    // array viewer actor).
    QWidget *messageParent() const;
    // Has the actor ask the processes for the whole slice for this action.
    void requestSlice(bool useAxes, bool sparse, bool binary, bool convertToDouble, bool forceRowMajor);

private:
    friend class MDASetTypeAction;

    hid_t m_elementType = -1;
    QString m_typeName;
    MDASetTypeAction *m_typeQuery = nullptr;
};

// The "get type" query of an export or visualisation: hands the type text
// of the answer to its target and destroys the target when it refuses.
class MDASetTypeAction : public Action
{
    Q_OBJECT
    Q_DISABLE_COPY(MDASetTypeAction)

public:
    explicit MDASetTypeAction(MDAExportAction *target);
    ~MDASetTypeAction() override;

    void handleResponse(Command *command, Response *response) override;
    // A type query that will not be answered ends its target.
    void removeExpectedProcesses(const ProcessSet &processes) override;
    MDAExportAction *target() const { return m_target; }

private:
    friend class MDAExportAction;

    // Tells the target that no type comes from `processes` and destroys it.
    void endTarget(const ProcessSet &processes);

    MDAExportAction *m_target = nullptr;
};
