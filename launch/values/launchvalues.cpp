/*
 * Turns the launch value types into QDataStream form and back. Each reader decodes into local
 * variables and assigns to the caller's object only once the stream status is still Ok, so a
 * truncated stream never leaves a half-filled value. Writer and reader of a type must name the
 * fields in the same order, since the stream carries no field names.
 */
#include "launch/values/connectiontarget.h"
#include "launch/values/expresslaunchdetectionresult.h"
#include "launch/values/launchparams.h"
#include "launch/values/shutdownstep.h"

#include "common/wirestream.h"

QDataStream &operator<<(QDataStream &stream, const ExpressLaunchDetectionResult &result)
{
    return stream << result.status() << result.message();
}

QDataStream &operator>>(QDataStream &stream, ExpressLaunchDetectionResult &result)
{
    qint32 status = 0;
    QString message;
    stream >> status >> message;
    if (stream.status() == QDataStream::Ok)
        result = ExpressLaunchDetectionResult(status, message);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const LaunchParams &params)
{
    return stream << params.mpcTaskCount << params.processCount << params.nodeCount
                  << params.openMpThreads << params.workingDirectory << params.environment;
}

QDataStream &operator>>(QDataStream &stream, LaunchParams &params)
{
    LaunchParams read;
    stream >> read.mpcTaskCount >> read.processCount >> read.nodeCount >> read.openMpThreads
        >> read.workingDirectory;
    Wire::read(stream, read.environment);
    if (stream.status() == QDataStream::Ok)
        params = read;
    return stream;
}

QDataStream &operator<<(QDataStream &stream, ShutdownStep::Enum step)
{
    // The step passes through qint32 first, so the widening to 64 bits is a sign extension
    // whatever integer type the enum is stored in.
    return stream << qint64(qint32(step));
}

QDataStream &operator>>(QDataStream &stream, ShutdownStep::Enum &step)
{
    qint64 value = 0;
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        return stream;
    // Only the low 32 bits count, taken as signed: 0x100000003 gives 3 and is accepted, 0xffffffff
    // gives -1 and fails the range check below.
    const qint32 code = qint32(quint32(quint64(value) & 0xffffffffu));
    // A plain range check is enough because the steps are numbered without gaps; a step added
    // after the last one needs the upper bound moved with it.
    if (code < ShutdownStep::DisconnectTreeServer || code > ShutdownStep::DeleteDebuggerStarter) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    step = ShutdownStep::Enum(code);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const ConnectionTarget &target)
{
    return stream << target.hostNames << target.port << target.text;
}

QDataStream &operator>>(QDataStream &stream, ConnectionTarget &target)
{
    ConnectionTarget read;
    Wire::read(stream, read.hostNames);
    stream >> read.port >> read.text;
    if (stream.status() == QDataStream::Ok)
        target = read;
    return stream;
}
