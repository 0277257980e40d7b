#pragma once

// Library search paths of the launch side.

#include <QString>
#include <QStringList>

// Leaves the list alone when an entry lies under an ALPS spool directory
// ("/spool/alps/" or "/alps/spool/"); otherwise drops the suite's own
// library directories (the data directory, it followed by "/orq", and the
// installation directory followed by "/orq/metrics").
void removeToolLibraryDirectories(QStringList &paths);
// The entries without repeats (the first stays), joined with ":".
QString joinSearchPath(const QStringList &paths);
