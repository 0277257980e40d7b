#pragma once
// The options that the profiler shares with its sister tool: the ranks to
// profile, the metric ids to enable or disable, the perf event metrics and
// the target host CPU they are meant for. Part of the profiler's parser
// (OrqArgParser derives from it): it registers the options, checks their
// values after parsing, answers the listing and help requests on the
// console and keeps the checked values for the argument applier.
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "common/processset.h"
#include "profiler/data/pmuproberesult.h"

class InteractiveToolArgParser;

class OrqAndQuilletCommonArgs
{
    Q_DECLARE_TR_FUNCTIONS(OrqAndQuilletCommonArgs)

public:
    // Registers the options on the parser (not owned; the parser is the
    // object this one is part of) and hands it the metric lists.
    explicit OrqAndQuilletCommonArgs(InteractiveToolArgParser *parser);
    ~OrqAndQuilletCommonArgs();
    OrqAndQuilletCommonArgs(const OrqAndQuilletCommonArgs &) = delete;
    OrqAndQuilletCommonArgs &operator=(const OrqAndQuilletCommonArgs &) = delete;

    // Steps run by the parser after parsing, in this order.
    void processSelectedRanks();
    // The metric lists, the target host, then (unless a listing already
    // ended the run) the perf metrics.
    void processArguments();
    // True when it recorded an error.
    bool checkMetricConflicts();

    // The checked values.
    QStringList enabledMetrics() const { return m_enabledMetrics; }
    QStringList disabledMetrics() const { return m_disabledMetrics; }
    // The "perf-metrics" value as given.
    QString perfMetrics() const;
    // The ranks of "select-ranks" (after fix-up); empty when not given.
    ProcessSet selectedRanks() const;
    QString selectedRanksText() const { return m_selectRanks; }
    QString targetHostCpuId() const { return m_targetHostCpuId; }
    QString targetHostProbeFile() const { return m_targetHostProbeFile; }
    // A listing or help text was printed: the program ends after argument
    // handling.
    bool commonExitRequested() const { return m_exitRequested; }

    // The texts printed by the listings and help requests.
    QStringList targetHostLines(const QList<PmuTargetCpu> &targets) const;
    QString targetHostHelp(const QList<PmuTargetCpu> &targets) const;
    static QString probeRegistrationHelp();
    // The probe records of the current portal, asked for once; errors are
    // recorded on the parser.
    QList<PmuTargetCpu> targetHostFiles();

private:
    void processMetricLists(const QString &option, QStringList &list);
    void processTargetHost();
    void processPerfMetrics();

    InteractiveToolArgParser *m_parser = nullptr;
    QString m_selectRanks;
    QStringList m_enabledMetrics;
    QStringList m_disabledMetrics;
    QString m_targetHostCpuId;
    QString m_targetHostProbeFile;
    bool m_exitRequested = false;
    // The targets of the portal's valid answer, once asked for.
    std::optional<QList<PmuTargetCpu>> m_targets;
};

// "<installation>/orq/metrics/pmu-events": the catalogue of hardware events.
QString pmuEventsCatalogueDirectory();
