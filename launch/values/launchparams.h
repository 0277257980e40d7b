#pragma once

// The numbers chosen for one launch, carried to the launch side unchanged.

#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QStringList>

class LaunchParams
{
public:
    qint32 processesPerNode = 0; // 0 when the MPI implementation does not take it
    qint32 processCount = 1;     // 1 when MPI is off
    qint32 nodeCount = 0;        // 0 when not specified
    qint32 openMpThreads = -1;   // -1 when not applicable
    QString workingDirectory;
    QStringList environment;     // NAME=value entries

    bool operator==(const LaunchParams &other) const
    {
        return processesPerNode == other.processesPerNode && processCount == other.processCount
            && nodeCount == other.nodeCount && openMpThreads == other.openMpThreads
            && workingDirectory == other.workingDirectory && environment == other.environment;
    }
};

// The four integers (32-bit each, in the order above), the working
// directory, the environment. A stream that fails part-way leaves the
// value unchanged.
QDataStream &operator<<(QDataStream &stream, const LaunchParams &params);
QDataStream &operator>>(QDataStream &stream, LaunchParams &params);

Q_DECLARE_METATYPE(LaunchParams)
