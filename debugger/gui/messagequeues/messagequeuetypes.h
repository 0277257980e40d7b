#pragma once

// The values the message-queue views pass around: one queue entry (the
// reply's own record), the list of them, and the shown flag of each queue
// type.

#include "protocol/replies/queuedmessage.h"

#include <QList>
#include <QMap>

using QueueMessage = QueuedMessage;
using MessageList = QList<QueueMessage>;
// QueueMessage::Type as an int -> shown. A reader that looks a type up with
// operator[] inserts it as false, so a missing type counts as hidden.
using QueueVisibility = QMap<int, bool>;
