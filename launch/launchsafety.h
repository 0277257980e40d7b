#pragma once

// Checks on what the launch side logs and on what it passes on from the
// batch queue's output.

#include <QString>
#include <QStringList>

namespace launch {
namespace internal {

// Whether an environment variable's name looks like it holds a secret:
// it contains TOKEN, SECRET, PASS, KEY, COOKIE or CREDENTIAL (any case).
bool looksLikeSecretName(const QString &name);
// The NAME=value entries with the values of secret-looking names replaced
// by "****"; every name stays visible.
QStringList maskedEnvironment(const QStringList &environment);
// A queue job id as the cancel command may receive it: not empty, and
// only letters, digits and "_", ".", "[", "]", "-".
bool isValidQueueJobId(const QString &id);

} // namespace internal
} // namespace launch
