#pragma once

// The numbers chosen for one launch, carried to the launch side unchanged.
// Processes per node are not among them: the launch reads them from the
// launch configuration (procsPerNode).

#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QStringList>

class LaunchParams
{
public:
    qint32 mpcTaskCount = 0;     // MPC tasks; 0 unless the implementation runs them
    qint32 processCount = 1;     // 1 when MPI is off
    qint32 nodeCount = 0;        // 0 when not specified
    qint32 openMpThreads = -1;   // -1 when not applicable
    QString workingDirectory;
    QStringList environment;     // NAME=value entries

    bool operator==(const LaunchParams &other) const
    {
        return mpcTaskCount == other.mpcTaskCount && processCount == other.processCount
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
