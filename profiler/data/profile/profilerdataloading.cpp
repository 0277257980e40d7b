// Reading and writing profile files: a placeholder until the file reader
// and writer land. Every operation reports failure.

#include "profiler/data/profile/profilerdata.h"

bool ProfilerData::readXml(QXmlStreamReader &, QString *errorText, const CancelTest &)
{
    if (errorText && errorText->isNull())
        *errorText = QStringLiteral("profile files cannot be read yet");
    return false;
}

std::unique_ptr<ProfilerData> ProfilerData::loadFromFile(const QString &, ProgressObject *, const CancelTest &,
                                                         qint64)
{
    return nullptr;
}

void ProfilerData::announceMetadata()
{
    emit metadataLoaded(metadataSummary());
}

bool ProfilerData::writeBytesToFile(const QString &, const QByteArray &)
{
    return false;
}

bool ProfilerData::writeToFile(const QString &)
{
    return false;
}
