#pragma once

// Hardware-counter probe records: one per probe file of a known target
// host, and the list of them that a portal hands out.

#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <QVector>

class PmuTargetCpu
{
public:
    PmuTargetCpu() = default;
    PmuTargetCpu(const QString &probeFile, const QString &hostName, const QString &cpuId,
                 const QVector<QVariantMap> &perfEvents)
        : probeFile(probeFile), hostName(hostName), cpuId(cpuId), perfEvents(perfEvents)
    {
    }

    bool operator==(const PmuTargetCpu &other) const
    {
        return probeFile == other.probeFile && hostName == other.hostName && cpuId == other.cpuId
               && perfEvents == other.perfEvents;
    }
    bool operator!=(const PmuTargetCpu &other) const { return !(*this == other); }

    QString probeFile;               // absolute path of the probe file
    QString hostName;                // its "Hostname"
    QString cpuId;                   // its "Cpu ID"
    QVector<QVariantMap> perfEvents; // its "PerfEvents", each with "Morvane/Category"
};

class PmuProbeResult
{
public:
    bool operator==(const PmuProbeResult &other) const { return targets == other.targets && error == other.error; }
    bool operator!=(const PmuProbeResult &other) const { return !(*this == other); }

    QList<PmuTargetCpu> targets;
    QString error; // empty on success
};

// A copy of the first record whose probe file is `probeFile`, or an empty record.
PmuTargetCpu findPmuTargetCpu(const QList<PmuTargetCpu> &targets, const QString &probeFile);

// The record count (quint32), per record its probe file, host name and CPU
// id, the event count (quint32) and each event map; then the error text.
// Reading leaves the list empty when the stream fails.
QDataStream &operator<<(QDataStream &stream, const PmuProbeResult &result);
QDataStream &operator>>(QDataStream &stream, PmuProbeResult &result);

// Registers "PmuProbeResult" with its stream operators (once per process).
void registerPmuProbeResultType();

Q_DECLARE_METATYPE(PmuTargetCpu)
Q_DECLARE_METATYPE(PmuProbeResult)
