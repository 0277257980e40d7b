#pragma once

// Checks on what the launch side logs and on what it passes on from the
// batch queue's output.

#include <QString>
#include <QStringList>

namespace launch {
namespace internal {

// A queue job id as the cancel command may receive it: not empty, and
// only letters, digits and "_", ".", "[", "]", "-".
bool isValidQueueJobId(const QString &id);

} // namespace internal
} // namespace launch
