/*
 * Looks up probe records by file and carries a whole probe result through a QDataStream. The
 * writer and the reader mirror each other field by field, so a change to one needs the same change
 * in the other. Registration makes the stream operators available to the meta-type system.
 */
#include "profiler/data/pmuproberesult.h"

#include "common/wirestream.h"

#include <mutex>


PmuTargetCpu findPmuTargetCpu(const QList<PmuTargetCpu> &targets, const QString &probeFile)
{
    for (const PmuTargetCpu &target : targets)
        if (target.probeFile == probeFile)
            return target;
    return PmuTargetCpu();
}

QDataStream &operator<<(QDataStream &stream, const PmuProbeResult &result)
{
    // Counts are cast to quint32 so that their width in the stream is fixed and matches what the
    // reader extracts.
    stream << quint32(result.targets.size());
    for (const PmuTargetCpu &target : result.targets) {
        stream << target.probeFile << target.hostName << target.cpuId << quint32(target.perfEvents.size());
        for (const QVariantMap &event : target.perfEvents)
            stream << event;
    }
    stream << result.error;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, PmuProbeResult &result)
{
    // Filled aside and assigned only once the stream is still Ok at the end, so a partly read list
    // never reaches the caller.
    PmuProbeResult read;
    quint32 count = 0;
    stream >> count;
    // A record is three texts and an event count; an event a map.
    Wire::countFits(stream, count, 3 * Wire::minBytes<QString>() + Wire::minBytes<quint32>());
    // The status is tested on each round, so a failed stream ends the loop whatever count was
    // announced.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        PmuTargetCpu target;
        quint32 events = 0;
        stream >> target.probeFile >> target.hostName >> target.cpuId >> events;
        // Even an empty map takes its quint32 entry count in the stream, which gives the least
        // size of one event.
        Wire::countFits(stream, events, Wire::minBytes<quint32>());
        for (quint32 e = 0; e < events && stream.status() == QDataStream::Ok; ++e) {
            QVariantMap event;
            Wire::read(stream, event);
            target.perfEvents << event;
        }
        read.targets << target;
    }
    stream >> read.error;
    if (stream.status() != QDataStream::Ok) {
        result.targets.clear();
        return stream;
    }
    result = read;
    return stream;
}

void registerPmuProbeResultType()
{
    // The flag is shared by the whole process, and call_once makes concurrent first callers wait
    // until the registration is done.
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<PmuProbeResult>("PmuProbeResult");
        qRegisterMetaTypeStreamOperators<PmuProbeResult>("PmuProbeResult");
    });
}
