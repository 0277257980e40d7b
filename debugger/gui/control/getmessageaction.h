#pragma once

// The request that evaluates a plug-in breakpoint's message expression in
// a stopped process; it remembers whose hit asked for the message.

#include "common/processset.h"
#include "debugger/model/action.h"

class GetMessageAction : public Action
{
    Q_OBJECT
    Q_DISABLE_COPY(GetMessageAction)

public:
    GetMessageAction(const ProcessSet &ranks, QObject *parent);
    ~GetMessageAction() override;

    ProcessSet ranks() const { return m_ranks; }

private:
    ProcessSet m_ranks;
};
