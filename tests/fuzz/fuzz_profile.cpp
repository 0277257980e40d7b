// Profile files: the input read as the loader reads a file, unpacked (with
// a small bound) unless it is plain XML, then parsed by ProfilerData::readXml
// into an empty profile; a profile that reads is written out again and the
// document read back. The reader reports every fault of the input as false
// with a message; a throw or a crash is a fault of the program.

#include "fuzzsupport.h"
#include "libs/util/kyrgzip.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilerdata.h"

#include <QXmlStreamReader>

namespace {

bool readProfile(ProfilerData &profile, const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    QString error;
    const bool ok = profile.readXml(reader, &error);
    if (!ok && error.isEmpty())
        qFatal("a failed read without a message");
    return ok;
}

} // namespace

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
    QByteArray xml = FuzzSupport::bytes(data, size);
    if (!xml.startsWith("<?xml")) {
        xml = gzip::ungzip(xml, 16 << 20);
        if (xml.isEmpty())
            return 0;
    }
    ProfilerData profile;
    if (!readProfile(profile, xml))
        return 0;
    ProfilerData again;
    readProfile(again, ProfileFileWriter::document(profile));
    return 0;
}
