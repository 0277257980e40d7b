#pragma once

// The "init succeeded" reply that the launch side builds itself when the
// backend has written the job's process table to a file instead of
// reporting it: the table, its first executable, the starter flag and one
// empty process record (pid and rank -1).

#include "protocol/replies/initsucceededresponse.h"

#include <QTextStream>

#include <memory>

namespace launch {
namespace internal {

// Reads the process-table file's text (a count, then one "pid host
// executable" record a line; reading stops at the first short record) and
// builds the reply.
std::unique_ptr<InitSucceededResponse> procTableReply(QTextStream &table);

} // namespace internal
} // namespace launch
