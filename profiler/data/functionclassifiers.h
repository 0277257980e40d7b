#pragma once

// Tests that sort a stack frame into an activity by its function name (and
// for some, the library holding the frame or the calling frame): MPI
// communication, file I/O, thread synchronisation, the OpenMP runtime and
// its parallel regions, GPU runtimes. The pattern lists behind them are
// built once, on first use, and may be first used from several threads at
// once.

#include <QString>

class Position;

// MPI, PMI or SHMEM.
bool isMPIFunction(const QString &name);
bool isSHMEMFunction(const QString &name);
// An MPI function other than MPI file I/O; rest receives the name after its
// first underscore.
bool isMPINonFileFunction(const QString &name, QString &rest);
// The rest of isMPINonFileFunction() names a collective operation.
bool isMPICollective(const QString &rest);
// File I/O; isRead tells reading (and seeking, stat) from writing.
bool isIOFunction(const QString &name, bool &isRead);
bool isPthreadSyncFunction(const QString &name);
bool isOpenMPRuntimeFunction(const QString &name);
// A compiler-outlined OpenMP region body.
bool isOpenMPOutlinedFunction(const QString &name);
// The body of an OpenMP region, judged also by the frame that called it.
bool isOpenMPRegionFunction(const QString &name, const Position &callerPosition);
// An unnamed frame inside an OpenMP runtime library.
bool isOpenMPRuntimeLibraryFrame(const QString &name, const Position &position);
// A frame of the CUDA or ROCm runtime; KYR_CATEGORIZE_CUDA_FRAMES_BY_FUNCTION
// judges frames of the CUDA libraries by their names.
bool isGPURuntimeFrame(const QString &name, const QString &library);
// The same with the switch as the caller read it (`cudaByName`), for
// callers that judge many frames.
bool isGPURuntimeFrame(const QString &name, const QString &library, bool cudaByName);
// Shaped like a CUDA driver call: "cu", an upper-case and a lower-case letter.
bool isCudaApiName(const QString &name);
bool isMPIProgressThread(const QString &name);
// The OpenMP runtime of a thread's start function: 0 none known, 1 to 4.
int openMPRuntimeFamily(const QString &name);
