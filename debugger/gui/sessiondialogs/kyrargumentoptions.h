#pragma once

// What the debugger's argument applier reads of the debugger's own
// command-line options beyond the common parser: the typed results of the
// attach, memory-debugging and offline options and the option values in
// the order given. The debugger's parser implements it; the applier finds
// it on the parser it is given.

#include <QList>
#include <QString>
#include <QStringList>

#include "common/processset.h"
#include "common/proctableentry.h"

class KyrArgumentOptions
{
public:
    virtual ~KyrArgumentOptions() = default;

    // The attach targets (a missing host is "localhost"), the attach file,
    // the MPI starter's pid (-1 when attach-mpi is not a number), the job id
    // (attach-mpi when it is not a number), whether every rank is attached
    // (false only for a non-empty subset) and the subset.
    virtual QList<ProcTableEntry> attachProcesses() const = 0;
    virtual QString attachFile() const = 0;
    virtual int mpiStarterPid() const = 0;
    virtual QString wlmJobId() const = 0;
    virtual bool attachAllRanks() const = 0;
    virtual ProcessSet attachRanks() const = 0;

    // As stored: "none", "low", "high", "off", or empty when not given;
    // "check-guard-bottom", "check-guard-top", "off", or empty.
    virtual QString memoryDebuggingLevel() const = 0;
    virtual QString guardPages() const = 0;
    virtual ProcessSet memorySubset() const = 0;
    virtual int memoryThreshold() const = 0;
    // 0 when not given.
    virtual int leakReportTopRanks() const = 0;
    virtual int leakReportTopLocations() const = 0;
    virtual int leakReportTopCallPaths() const = 0;

    virtual QStringList breakpointLocations() const = 0;
    virtual QStringList tracepointLocations() const = 0;
    virtual QStringList evaluateExpressions() const = 0;

    virtual bool isCuda() const = 0;
    virtual bool isNoCuda() const = 0;
    virtual bool isRocm() const = 0;
    virtual bool isNoRocm() const = 0;
    virtual bool isDryRun() const = 0;
    virtual bool isNoRun() const = 0;
    virtual bool isMetaSession() const = 0;
    virtual bool isOffline() const = 0;
    virtual int offlineFrames() const = 0;
    // 0 when absent or not a number.
    virtual int snapshotInterval() const = 0;
};
