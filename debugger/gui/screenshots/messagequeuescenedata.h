#pragma once

// The canned message queues of the message-queue scene: six communicators
// of a 512-process job and twelve pending receives spread over the three
// created ones. The spread comes from the C library's generator seeded with
// 123 at each call, so every call gives the same messages.

#include "common/processset.h"
#include "debugger/gui/messagequeues/messagequeuetypes.h"

#include <QMap>
#include <QStringList>

class MessageQueueSceneData
{
public:
    static QStringList communicators();
    static QMap<QString, ProcessRankSet> communicatorMembers();
    static MessageList messages();
};
