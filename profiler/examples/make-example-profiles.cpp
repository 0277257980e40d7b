// make-example-profiles: writes the installation's example profiles.
//
//     make-example-profiles <installation root>
//
// Each profile goes to its path below the root (ExampleProfiles::all),
// written whole by the profile's own writer; the examples a user opens
// name their sources where the build stages them below that root.

#include "profiler/examples/exampleprofiles.h"
#include "profiler/examples/generatorsession.h"

#include "profiler/data/profile/profilerdata.h"

#include <QDir>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    GeneratorSession session(argc, argv, "make-example-profiles");
    if (argc != 2) {
        session.report(QStringLiteral("usage: make-example-profiles <installation root>"));
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const ExampleProfiles::Entry &entry : ExampleProfiles::all(root.absolutePath())) {
        QString error;
        const std::unique_ptr<ProfilerData> profile = entry.gather(&error);
        if (!profile) {
            session.report(QStringLiteral("%1: %2").arg(entry.path, error));
            return 1;
        }
        const QString file = root.filePath(entry.path);
        if (!QDir().mkpath(QFileInfo(file).path()) || !profile->writeToFile(file)) {
            session.report(QStringLiteral("%1 could not be written").arg(file));
            return 1;
        }
    }
    return 0;
}
