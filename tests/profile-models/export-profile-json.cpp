// export-profile-json: writes the JSON export of a profile file, as the
// profiler's main window exports the selection of all windows.
//
//     export-profile-json <profile .orq file> <output .json file>
//
// It makes the golden document of the model tests again
// (tests/fixtures/README.md).

#include "common/tasks/progressobject.h"
#include "libs/util/savefile.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/data/profile/profilejsonexporter.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/profilerdataselection.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: export-profile-json <profile file> <output file>\n");
        return 2;
    }
    registerPortalServices();
    Portal::localPortal(true);
    ProgressObject progress(QStringLiteral("profile"), QStringLiteral("Loading"));
    const std::unique_ptr<ProfilerData> profile =
        ProfilerData::loadFromFile(QString::fromLocal8Bit(argv[1]), &progress);
    if (!profile) {
        std::fprintf(stderr, "export-profile-json: %s\n", qPrintable(progress.abortReason));
        return 1;
    }
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(profile.get());
    const QByteArray json = ProfileJsonExporter(&selection).toJson();

    const QString output = QString::fromLocal8Bit(argv[2]);
    const std::unique_ptr<QFileDevice> file = openFileForSaving(output);
    QString reason;
    if (!file || !finishSavedFile(file.get(), json, &reason)) {
        std::fprintf(stderr, "export-profile-json: cannot write %s: %s\n", qPrintable(output), qPrintable(reason));
        return 1;
    }
    return 0;
}
