// Output of the version-control programs and the annotation record from
// the far side. The first byte picks the reader: 0 Git's porcelain blame,
// 1 Mercurial's annotate, 2 Subversion's praise XML, 3 its verbose log XML,
// 4 the annotation's stream form; the rest is its input. Every annotation
// read without an error must hold the record's invariants.

#include "fuzzsupport.h"
#include "gui/vcs/gitimplworker.h"
#include "gui/vcs/mercurialimplworker.h"
#include "gui/vcs/subversionimplworker.h"
#include "gui/vcs/subversionsaxhandlers.h"
#include "gui/vcs/versioncontrolinfo.h"
#include "portal/portaltypes.h"

#include <QDataStream>

#include <cstdlib>

namespace {

// A parsed annotation also has a newest revision exactly when it has any.
void checkAnnotation(const version_control::Info &info, bool parsed)
{
    const int count = info.revisions.size();
    for (qint32 index : info.lineRevisions) {
        if (index < -1 || index >= count)
            std::abort();
    }
    for (qint32 index : {info.oldestRevision, info.newestRevision, info.secondNewestRevision}) {
        if (index < -1 || index >= count)
            std::abort();
    }
    if (parsed && (count > 0) != (info.newestRevision != -1))
        std::abort();
    for (const QString &revision : info.revisions) {
        if (!info.revisionDates.contains(revision))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    version_control::registerVersionControlTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = FuzzSupport::bytes(data + 1, size - 1);
    QString error;
    version_control::Info info;
    bool parsed = true;
    switch (data[0] % 5) {
    case 0:
        info = GitImplWorker::parseBlame(bytes, error);
        break;
    case 1:
        info = MercurialImplWorker::parseAnnotate(QString::fromUtf8(bytes), error);
        break;
    case 2:
        info = SubversionImplWorker::parsePraise(bytes, error);
        break;
    case 3: {
        SubversionLogSaxHandler handler;
        parseSubversionXml(bytes, handler, true);
        return 0;
    }
    default: {
        const PortalTypes::WireScope portalValues;
        QDataStream stream(bytes);
        stream >> info;
        if (stream.status() != QDataStream::Ok)
            return 0;
        parsed = false;
        break;
    }
    }
    if (error.isEmpty())
        checkAnnotation(info, parsed);
    else if (info != version_control::Info())
        std::abort();
    return 0;
}
