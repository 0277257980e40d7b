// generate-profile: writes the example profile of the test fixtures.
//
//     generate-profile <tests/fixtures folder> <output .orq file>
//
// tests/fixtures/README.md says when and how to run it.

#include "exampleprofile.h"

#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilerdata.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    ExampleProfile::fixHashOrder();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: generate-profile <fixtures folder> <output file>\n");
        return 2;
    }
    registerPortalServices();
    Portal::localPortal(true);
    ProfileFileWriter::setWarningPresenter([](const QString &text) {
        std::fprintf(stderr, "generate-profile: %s\n", qPrintable(text));
    });
    QString error;
    const std::unique_ptr<ProfilerData> profile = ExampleProfile::gather(QString::fromLocal8Bit(argv[1]), &error);
    if (!profile) {
        std::fprintf(stderr, "generate-profile: %s\n", qPrintable(error));
        return 1;
    }
    return profile->writeToFile(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
