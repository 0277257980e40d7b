#pragma once
// The debugger's command-line parser: the debugger's options on top of the
// interactive tools' options, typed results (attach targets, memory
// debugging, offline settings), the checks of their combinations and the
// warnings. Built over the whole command line, then processed once through
// ArgParser::postProcess().
#include <QList>
#include <QString>
#include <QStringList>

#include "common/processset.h"
#include "common/proctableentry.h"
#include "config/interactivetoolargparser.h"
#include "debugger/gui/sessiondialogs/kyrargumentoptions.h"

class KyrArgParser : public InteractiveToolArgParser, public KyrArgumentOptions
{
    Q_OBJECT
public:
    KyrArgParser(const QStringList &arguments, int mode, QObject *parent = nullptr);
    ~KyrArgParser() override;

    // The help header with the version, build date and the launcher names.
    static QString helpHeaderText();

    // Queries of the parser interface.
    bool isGpuAutoDetect() const override;
    bool isTraceChanges() const override;
    bool isAttach() const override;
    QString sessionFile() const override;
    bool isInteractive() const override;

    // The post-parse steps (run by postProcess: apply, validate, finish).
    void apply() override;
    bool validate() override;
    void finish() override;
    void reportWarnings();

    // Results, valid after postProcess().
    QList<ProcTableEntry> attachProcesses() const override { return m_attachProcesses; }
    QString attachFile() const override { return m_attachFile; }
    int mpiStarterPid() const override { return m_mpiStarterPid; }
    QString wlmJobId() const override { return m_wlmJobId; }
    bool attachAllRanks() const override { return m_attachAllRanks; }
    ProcessSet attachRanks() const override { return m_attachRanks; }
    QString memoryDebuggingLevel() const override { return memoryDebugging(); }
    QString guardPages() const override { return ArgParser::guardPages(); }
    ProcessSet memorySubset() const override { return m_memorySubset; }
    int memoryThreshold() const override { return m_memoryThreshold; }
    int offlineFrames() const override { return m_offlineFrames; }
    bool isOffline() const override { return m_offline; }

    QStringList breakpointLocations() const override;
    QStringList tracepointLocations() const override;
    QStringList evaluateExpressions() const override;
    int leakReportTopRanks() const override;
    int leakReportTopLocations() const override;
    int leakReportTopCallPaths() const override;
    int snapshotInterval() const override;

    bool isCuda() const override;
    bool isNoCuda() const override;
    bool isRocm() const override;
    bool isNoRocm() const override;
    bool isDryRun() const override;
    bool isMetaSession() const override;
    bool isNoRun() const override;
    bool isSelfDebug() const;
    bool isSelfAttach() const;

    bool hasGuardPages() const;
    bool isGuardPagesOff() const;
    bool isMemoryDebuggingOff() const;
    bool hasMemorySubset() const;
    bool hasMemoryThreshold() const;
    // Memory debugging is on: a level other than "off", or, without a level,
    // any option that implies it.
    bool isMemoryDebugging() const;

private:
    bool singleValue(const QString &name, QString *value);
    void parseMemoryDebugging();
    void parseGuardPages();
    void parseMemorySubset();
    void parseOfflineFrames();
    void parseMemoryThreshold();
    void parseAttach();
    bool parseHostPid(const QString &part);
    void parseAttachFile();
    void parseAttachMpi();
    void applySelfDebug();
    void parseOffline();
    void requireOffline(const QString &name);
    // Reads a rank list, skipping empty elements; false with the first bad
    // element in *badItem.
    static bool parseRankList(const QString &text, ProcessSet *set, QString *badItem);

    QList<ProcTableEntry> m_attachProcesses;
    QString m_attachFile;
    int m_mpiStarterPid = -1;
    QString m_wlmJobId;
    bool m_attachAllRanks = false;
    ProcessSet m_attachRanks;
    ProcessSet m_memorySubset;
    bool m_offline = false;
    int m_offlineFrames = 2147483647;
    int m_memoryThreshold = 0;
};
