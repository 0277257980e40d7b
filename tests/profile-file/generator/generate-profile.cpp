// generate-profile: writes the example profile of the test fixtures.
//
//     generate-profile <tests/fixtures folder> <output .orq file>
//
// tests/fixtures/README.md says when and how to run it.

#include "exampleprofile.h"

#include "profiler/data/profile/profilerdata.h"
#include "profiler/examples/generatorsession.h"

int main(int argc, char *argv[])
{
    GeneratorSession session(argc, argv, "generate-profile");
    if (argc != 3) {
        session.report(QStringLiteral("usage: generate-profile <fixtures folder> <output file>"));
        return 2;
    }
    QString error;
    const std::unique_ptr<ProfilerData> profile = ExampleProfile::gather(QString::fromLocal8Bit(argv[1]), &error);
    if (!profile) {
        session.report(error);
        return 1;
    }
    return profile->writeToFile(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
