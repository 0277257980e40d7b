#pragma once

// The value types that travel in portal messages, registered as the
// program's start-up registers them, for the targets that read messages.

#include <QStringList>

namespace FuzzValues {

// Registers every portal value type (once).
void registerAll();
// The names of the registered types with a stream form of their own.
const QStringList &streamableNames();

} // namespace FuzzValues
