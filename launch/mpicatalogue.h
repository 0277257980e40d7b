#pragma once

// The process-wide list of MPI implementations, in its fixed order.

#include <QList>

namespace launch {
namespace internal {

class MPIVersion;

// Appends one instance of every implementation and registers the extra
// lookup names.
void buildMpiCatalogue(QList<MPIVersion *> &implementations);

} // namespace internal
} // namespace launch
