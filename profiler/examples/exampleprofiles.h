#pragma once

// The installation's example profiles: the canned runs the profiler's
// documentation screenshots open, each composed as an ExampleRun over the
// example sources of the installation (examples/profiler in the sources),
// whose lines the stacks point at. The build writes them into the staged
// installation with make-example-profiles.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class ProfilerData;

namespace ExampleProfiles {

struct Entry
{
    // Below the installation root, with its ".orq" suffix.
    QString path;
    std::function<std::unique_ptr<ProfilerData>(QString *error)> gather;
};

// The profiles of an installation at `installationRoot`: those whose
// sources the build stages name them there.
QList<Entry> all(const QString &installationRoot);

} // namespace ExampleProfiles
