#pragma once

// The steps of a launch side's shutdown, in the order they run.

#include <QDataStream>
#include <QMetaType>

namespace ShutdownStep {

enum Enum {
    DisconnectTreeServer = 0,
    RemoveTopologyFile = 1,
    CreateKiller = 2,
    AddTreeServer = 3,
    CleanSessionDirectories = 4,
    HandlerPreShutdown = 5,
    StarterShutdown = 6,
    DeleteBridges = 7,
    MpiShutdown = 8,
    HandlerPostShutdown = 9,
    RunKiller = 10,
    RunKillerWithTimeout = 11,
    DeleteTreeServerStream = 12,
    DeleteDebuggerStarter = 13
};

} // namespace ShutdownStep

// The value sign-extended to a 64-bit integer; reading keeps its low 32 bits
// and fails the stream (ReadCorruptData), leaving the step as it was, when
// they are no step.
QDataStream &operator<<(QDataStream &stream, ShutdownStep::Enum step);
QDataStream &operator>>(QDataStream &stream, ShutdownStep::Enum &step);

Q_DECLARE_METATYPE(ShutdownStep::Enum)
