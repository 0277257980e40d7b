#pragma once

// What the profile-file tests share: the example profile (the committed
// fixture, its XML, the generator's document) and reading a document
// straight into a profile.

#include "exampleprofile.h"
#include "libs/util/kyrgzip.h"
#include "profiler/data/profile/profilerdata.h"
#include "testsupport.h"

#include <QByteArray>
#include <QDir>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <memory>

namespace ProfileFileTesting {

inline QString fixturePath()
{
    return TestSupport::fixturePath(QStringLiteral("profiles/example.orq"));
}

inline QString fixturesDirectory()
{
    return QFileInfo(TestSupport::fixturePath(QStringLiteral("profiles"))).absolutePath();
}

// The fixture's document, unpacked.
inline QByteArray fixtureXml()
{
    return gzip::ungzip(TestSupport::fileContentsOf(fixturePath()));
}

// The document without its "orq_build_info" element, which names the
// build that wrote it.
inline QByteArray withoutBuildInfo(const QByteArray &xml)
{
    static const QRegularExpression buildInfo(QStringLiteral("\\s*<orq_build_info [^>]*/>"));
    return QString::fromUtf8(xml).remove(buildInfo).toUtf8();
}

struct ReadResult
{
    std::unique_ptr<ProfilerData> profile = std::make_unique<ProfilerData>();
    bool ok = false;
    QString error;
};

// The document read with readXml, as the loader does it.
inline ReadResult readDocument(const QByteArray &xml, const ProfilerData::CancelTest &cancelled = {})
{
    ReadResult result;
    QXmlStreamReader reader(xml);
    result.ok = result.profile->readXml(reader, &result.error, cancelled);
    return result;
}

} // namespace ProfileFileTesting
