/*
 * Sends a disassembly request to a paused process and turns its answer into signals. Each request
 * first announces its symbol, then cancels the running one.
 */
#include "gui/sourceviews/disassemblyactor.h"

#include "debugger/model/vprocess.h"
#include "gui/actoraction.h"

DisassemblyActor::DisassemblyActor(QObject *parent) : Actor(parent) {}

void DisassemblyActor::disassemble(const QString &symbol)
{
    m_symbol = symbol;
    // Listeners drop their old rows here, before an answer or allBusy can follow.
    emit symbolChanged(symbol);
    cancel();
    VProcess *process = VProcess::currentOrFirstPaused();
    if (!process) {
        emit allBusy();
        return;
    }
    auto *action = new ActorAction(this, false);
    connect(action, &Action::newResponse, this, &DisassemblyActor::disassemblyResponse);
    process->disassemble(symbol, action, false);
}

void DisassemblyActor::disassembleFunction(const QString &name)
{
    // A name such as main is sent as 'main', with the single quotes.
    disassemble(QStringLiteral("'%1'").arg(name));
}

void DisassemblyActor::updateValueWatcher()
{
    VProcess *process = VProcess::current();
    emit currentInstructionAddressChanged(process ? quint64(process->currentFrameAddress()) : ~quint64(0));
}

void DisassemblyActor::disassemblyResponse(Command *, Response *response)
{
    // An error answer of another kind counts as a failure too.
    auto *answer = dynamic_cast<DisassemblyResponse *>(response);
    // The null message passed on failure selects the window's short error text.
    if (answer && answer->hasInstructions())
        emit disassembly(answer->instructions());
    else
        emit disassemblyFailed(m_symbol, QString());
}
