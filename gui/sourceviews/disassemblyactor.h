#pragma once

// The request side of the disassembly window: asks the current (or first
// paused) process for the instructions of a named function and reports the
// answer, its failure and the address the current process stands at.
// A new request cancels the one before, so only the latest answer counts.

#include "gui/actor.h"
#include "protocol/commands/command.h"
#include "protocol/replies/disassemblyresponse.h"
#include "protocol/replies/response.h"

#include <QList>
#include <QString>

class DisassemblyActor : public Actor
{
    Q_OBJECT

public:
    explicit DisassemblyActor(QObject *parent = nullptr);

    QString symbol() const { return m_symbol; }

    // Asks for the instructions of the symbol as the debugger reads it.
    void disassemble(const QString &symbol);
    // The same for a function name, which is quoted for the debugger.
    void disassembleFunction(const QString &name);

public slots:
    // Reports the current frame's address; all bits set without a current
    // process.
    void updateValueWatcher();
    void disassemblyResponse(Command *command, Response *response);

signals:
    void allBusy();
    void disassembly(const QList<DisassemblyResponse::Instruction> &instructions);
    void symbolChanged(const QString &symbol);
    void currentInstructionAddressChanged(quint64 address);
    void disassemblyFailed(const QString &symbol, const QString &errorMessage);

private:
    QString m_symbol;
};
