#pragma once

// The profiler's settings as the configuration holds them: its view blocks
// of the user configuration file ("orq parallel stack view", "orq
// postprocessing", "orq editor", "orq time glyphs", "orq torsamp table") and
// its sampling blocks of the system file and session files ("orq metrics",
// "configurable metrics", "gpu profiling", "torsamp configuration"). The
// configuration creates one as its child, offers it the entries of those
// blocks while a file is read, lets it write them back, and routes its
// change and unknown-entry signals.
//
// This form keeps the entries of its blocks as read and writes them back
// unchanged; the typed settings come with the profiler's views.

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class OrqConfig : public QObject
{
    Q_OBJECT

public:
    typedef QMap<QString, QString> Block;
    typedef QMap<QString, Block> BlockTable;

    explicit OrqConfig(QObject *parent = nullptr);

    // Back to the defaults; emits nothing.
    void setDefaults();
    // True when the block is one of the profiler's nine (the entry is kept);
    // false for any other block.
    bool readConfigValue(const QString &block, const QString &key, const QString &value);
    // The five view blocks (user and all files).
    void writeViewSettings(BlockTable &table) const;
    // The four sampling blocks (session, system and all files).
    void writeSamplingSettings(BlockTable &table) const;
    // Upgrade after reading a file of that version; nothing to do.
    void upgrade(int version);

    static bool isViewBlock(const QString &block);
    static bool isSamplingBlock(const QString &block);

    // One kept entry; a null text when there is none.
    QString value(const QString &block, const QString &key) const;

    // "orq metrics": the ids of the metrics the user switched on and off,
    // kept as the names joined with ",".
    QStringList enabledMetrics() const { return m_enabledMetrics; }
    QStringList disabledMetrics() const { return m_disabledMetrics; }

    // The ranks chosen to profile, as rank-list text; empty for all.
    QString selectedRanks() const { return m_selectedRanks; }

    // The settings of one profiling run. The output file and the sampling
    // window (seconds, 0 when off) come from the command line or the run
    // dialog and are never written to a file; the CUDA analyses and
    // Torsamp sampling are kept in "gpu profiling" and "torsamp
    // configuration".
    QString outputFile() const { return m_outputFile; }
    unsigned delayStartSamplingSeconds() const { return m_delayStartSamplingSeconds; }
    unsigned stopSamplingSeconds() const { return m_stopSamplingSeconds; }
    bool isCudaPcSamplingEnabled() const;
    bool isCudaMemcpyAnalysisEnabled() const;
    bool isTorsampEnabled() const;
    QString torsampFilter() const;
    // Whether the warning about Torsamp data and a selected time range stays hidden.
    bool isTorsampPopUpHidden() const;
    // Whether the profiler's code editor folds code without samples when it
    // first shows a profile (default on).
    bool autoFoldUnsampledBlocks() const;
    // "configurable metrics": the perf metrics selection (a description or
    // the path of a file holding one) and the target host CPU it was made
    // for, with that host's probe file.
    QString perfMetricsString() const;
    QString targetHostCpuId() const;
    QString targetHostProbeFile() const;

    // "orq postprocessing": the fraction of the run below which a merged
    // tree's node is insignificant (0.01 by default, kept in [0, 1]);
    // whether frames without a file or line count as external code (no by
    // default); whether external code stays in the stack views, only marked
    // (yes by default).
    double insignificantNodeThreshold() const;
    // The threshold of the process-wide settings (KyrConfig::instance), or
    // the settings' default while the program has none.
    static double configuredInsignificantNodeThreshold();
    bool treatNoDebugAsExternal() const;
    bool includeExternalInPSV() const;

    // "orq parallel stack view": the optional columns of the profiler's
    // stack views. Self, child and regions time are hidden by default, the
    // others shown.
    bool isPsvSelfColumnVisible() const;
    bool isPsvChildColumnVisible() const;
    bool isPsvMpiColumnVisible() const;
    bool isPsvOmpOverheadColumnVisible() const;
    bool isPsvPositionColumnVisible() const;
    bool isPsvSourceColumnVisible() const;
    bool isPsvRegionsTimeColumnVisible() const;
    bool isPsvLibraryColumnVisible() const;
    // "orq torsamp table": the optional columns of the Torsamp tables, all
    // shown by default.
    bool isTorsampPositionColumnVisible() const;
    bool isTorsampSourceColumnVisible() const;
    bool isTorsampHitsColumnVisible() const;
    bool isTorsampLibraryColumnVisible() const;

public slots:
    // Each replaces one list and emits orqConfigChanged("enabled metrics")
    // or ("disabled metrics"), always; a name may then be in both lists.
    void setEnabledMetrics(const QStringList &metrics);
    void setDisabledMetrics(const QStringList &metrics);
    // Metrics named on the command line: appended to one list (duplicates
    // dropped) and removed from the other; both notices follow, "enabled
    // metrics" first.
    void applyCommandLineEnabledMetrics(const QStringList &metrics);
    void applyCommandLineDisabledMetrics(const QStringList &metrics);
    void setSelectedRanks(const QString &ranks) { m_selectedRanks = ranks; }
    // Each emits orqConfigChanged: "orq postprocessing" for the output
    // file and "orq sampler duration" for the sampling window, always; the
    // others their block's name when the value changes.
    void setOutputFile(const QString &filename);
    void setDelayStartSamplingSeconds(unsigned delaySeconds);
    void setStopSamplingSeconds(unsigned seconds);
    void setCudaPcSamplingEnabled(bool on);
    void setCudaMemcpyAnalysisEnabled(bool on);
    void setTorsampEnabled(bool on);
    void setTorsampFilter(const QString &filter);
    void setTorsampPopUpHidden(bool hidden);
    // Announces "orq editor" every time.
    void setAutoFoldUnsampledBlocks(bool on);
    // Each emits orqConfigChanged("configurable metrics"), always.
    void setPerfMetricsString(const QString &metrics);
    void setTargetHostCpuId(const QString &cpuId);
    void setTargetHostProbeFile(const QString &path);
    // Each emits orqConfigChanged("orq postprocessing") when the value
    // changes.
    void setInsignificantNodeThreshold(double fraction);
    void setTreatNoDebugAsExternal(bool external);
    void setIncludeExternalInPSV(bool include);
    // Each stores the value and emits orqConfigChanged("orq parallel stack
    // view"), always, so that every stack view applies it.
    void setPsvSelfColumnVisible(bool visible);
    void setPsvChildColumnVisible(bool visible);
    void setPsvMpiColumnVisible(bool visible);
    void setPsvOmpOverheadColumnVisible(bool visible);
    void setPsvPositionColumnVisible(bool visible);
    void setPsvSourceColumnVisible(bool visible);
    void setPsvRegionsTimeColumnVisible(bool visible);
    // Each stores the value and emits orqConfigChanged("orq torsamp table")
    // when it changes.
    void setTorsampPositionColumnVisible(bool visible);
    void setTorsampSourceColumnVisible(bool visible);
    void setTorsampHitsColumnVisible(bool visible);
    void setTorsampLibraryColumnVisible(bool visible);
    void setPsvLibraryColumnVisible(bool visible);

signals:
    void orqConfigChanged(QString block);
    void unrecognised(QString block, QString key, QString value);

private:
    void writeBlocks(BlockTable &table, bool viewBlocks) const;
    bool boolValue(const QString &block, const QString &key, bool defaultValue) const;
    void setValue(const QString &block, const QString &key, const QString &value);
    void setBoolValue(const QString &block, const QString &key, bool on);
    void setPsvColumnVisible(const QString &key, bool visible);
    void setConfigurableMetricsValue(const QString &key, const QString &text);
    static void applyCommandLineMetrics(QStringList &addTo, QStringList &removeFrom, const QStringList &metrics);

    BlockTable m_blocks;
    QString m_selectedRanks;
    QString m_outputFile;
    unsigned m_delayStartSamplingSeconds = 0;
    unsigned m_stopSamplingSeconds = 0;
    QStringList m_enabledMetrics;
    QStringList m_disabledMetrics;
};
