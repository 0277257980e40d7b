// Profile files: the input is a file that ProfilerData::loadFromFile loads
// twice, once with the global pool at one thread (the document read in one
// pass) and once at four (its windows read apart on the pool): both loads
// must give the same success, failure message, console texts, messages
// and profile written back. A profile that loads is written out again and
// the document read back. The loader reports every fault of the input as
// a failure with a message; a throw, a crash or a difference between the
// two loads is a fault of the program.

#include "fuzzsupport.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profileloadruns.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilerdata.h"

#include <QXmlStreamReader>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv, FuzzSupport::GuiApplication);
    registerPortalServices();
    Portal::localPortal(true);
    ProfileFileWriter::setWarningPresenter([](const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeScratchFile(QStringLiteral("input.orq"), FuzzSupport::bytes(data, size));
    const ProfileLoadRuns::Loaded onePass = ProfileLoadRuns::loadWithThreads(path, 1);
    const ProfileLoadRuns::Loaded apart = ProfileLoadRuns::loadWithThreads(path, 4);
    if (!onePass.ok && onePass.reason.isEmpty())
        qFatal("a failed load without a message");
    const QStringList differences = ProfileLoadRuns::differences(onePass, apart);
    if (!differences.isEmpty())
        qFatal("one pass and windows read apart differ:\n%s", qPrintable(differences.join(QLatin1Char('\n'))));
    if (!onePass.ok)
        return 0;
    ProfilerData again;
    QXmlStreamReader reader(onePass.document);
    QString error;
    if (!again.readXml(reader, &error) && error.isEmpty())
        qFatal("a failed read without a message");
    return 0;
}
