#pragma once

// The profiler's persistent settings: its view blocks of the user
// configuration file ("orq parallel stack view", "orq postprocessing", "orq
// editor", "orq time glyphs", "orq torsamp table") and its sampling blocks
// of the system file and session files ("orq metrics", "configurable
// metrics", "gpu profiling", "torsamp configuration"), plus the settings of
// one profiling run that are never stored (output file, sampling window,
// selected ranks). The configuration creates one as its child, offers it
// the entries of those blocks while a file is read, lets it write them
// back, and routes its change and unknown-entry signals.
//
// Reading stores the decoded values without a notice; every slot announces
// the block named beside it.

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class OrqConfig : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqConfig)

public:
    typedef QMap<QString, QString> Block;
    typedef QMap<QString, Block> BlockTable;

    explicit OrqConfig(QObject *parent = nullptr);

    // Back to the defaults; emits nothing.
    void setDefaults();
    // False when the block is none of the profiler's nine; a key such a
    // block does not know goes to unrecognised, is kept as read and written
    // back with its block's settings, and the answer is true.
    bool readConfigValue(const QString &block, const QString &key, const QString &value);
    // The five view blocks (user and all files).
    void writeViewSettings(BlockTable &table) const;
    // The four sampling blocks (session, system and all files).
    void writeSamplingSettings(BlockTable &table) const;
    // Upgrade after reading a file of that version; nothing to do.
    void upgrade(int version);

    QStringList enabledMetrics() const { return m_enabledMetrics; }
    QStringList disabledMetrics() const { return m_disabledMetrics; }
    bool isPsvSelfColumnVisible() const { return m_psvSelfColumnVisible; }
    bool isPsvChildColumnVisible() const { return m_psvChildColumnVisible; }
    bool isPsvMpiColumnVisible() const { return m_psvMpiColumnVisible; }
    bool isPsvOmpOverheadColumnVisible() const { return m_psvOmpOverheadColumnVisible; }
    bool isPsvPositionColumnVisible() const { return m_psvPositionColumnVisible; }
    bool isPsvSourceColumnVisible() const { return m_psvSourceColumnVisible; }
    bool isPsvRegionsTimeColumnVisible() const { return m_psvRegionsTimeColumnVisible; }
    bool isPsvLibraryColumnVisible() const { return m_psvLibraryColumnVisible; }
    // Whether the profiler's code editor folds code without samples when it
    // first shows a profile.
    bool autoFoldUnsampledBlocks() const { return m_autoFoldUnsampledBlocks; }
    // The fraction of the run below which a merged tree's node is
    // insignificant.
    double insignificantNodeThreshold() const { return m_insignificantNodeThreshold; }
    // The threshold of the process-wide settings (KyrConfig::instance), or
    // the default while the program has none.
    static double configuredInsignificantNodeThreshold();
    bool treatNoDebugAsExternal() const { return m_treatNoDebugAsExternal; }
    bool includeExternalInPSV() const { return m_includeExternalInPSV; }
    QString outputFile() const { return m_outputFile; }
    unsigned delayStartSamplingSeconds() const { return m_delayStartSamplingSeconds; }
    unsigned stopSamplingSeconds() const { return m_stopSamplingSeconds; }
    bool isCudaPcSamplingEnabled() const { return m_cudaPcSamplingEnabled; }
    bool isCudaMemcpyAnalysisEnabled() const { return m_cudaMemcpyAnalysisEnabled; }
    bool isTorsampEnabled() const { return m_torsampEnabled; }
    // Whether the warning about Torsamp data and a selected time range stays hidden.
    bool isTorsampPopUpHidden() const { return m_torsampPopUpHidden; }
    QString torsampFilter() const { return m_torsampFilter; }
    bool isTorsampPositionColumnVisible() const { return m_torsampPositionColumnVisible; }
    bool isTorsampSourceColumnVisible() const { return m_torsampSourceColumnVisible; }
    bool isTorsampHitsColumnVisible() const { return m_torsampHitsColumnVisible; }
    bool isTorsampLibraryColumnVisible() const { return m_torsampLibraryColumnVisible; }
    // The ranks chosen to profile, as rank-list text; empty for all.
    QString selectedRanks() const { return m_selectedRanks; }
    // The perf metrics selection and the target host CPU it was made for,
    // with that host's probe file.
    QString perfMetricsString() const { return m_perfMetricsString; }
    QString targetHostCpuId() const { return m_targetHostCpuId; }
    QString targetHostProbeFile() const { return m_targetHostProbeFile; }

public slots:
    // Each replaces one list and announces "enabled metrics" or "disabled
    // metrics", always; a name may then be in both lists.
    void setEnabledMetrics(const QStringList &metrics);
    void setDisabledMetrics(const QStringList &metrics);
    // Metrics named on the command line: appended to one list (duplicates
    // dropped) and removed from the other; both notices follow, "enabled
    // metrics" first.
    void applyCommandLineEnabledMetrics(const QStringList &metrics);
    void applyCommandLineDisabledMetrics(const QStringList &metrics);
    // "orq parallel stack view", always.
    void setPsvSelfColumnVisible(bool b);
    void setPsvChildColumnVisible(bool b);
    void setPsvMpiColumnVisible(bool b);
    void setPsvOmpOverheadColumnVisible(bool b);
    void setPsvPositionColumnVisible(bool b);
    void setPsvSourceColumnVisible(bool b);
    void setPsvRegionsTimeColumnVisible(bool b);
    void setPsvLibraryColumnVisible(bool b);
    // "orq editor", always.
    void setAutoFoldUnsampledBlocks(bool b);
    // "orq postprocessing", always; the threshold is clamped to [0, 1].
    void setInsignificantNodeThreshold(double t);
    void setTreatNoDebugAsExternal(bool b);
    void setIncludeExternalInPSV(bool b);
    void setOutputFile(const QString &filename);
    // "orq sampler duration", always.
    void setDelayStartSamplingSeconds(unsigned delaySeconds);
    void setStopSamplingSeconds(unsigned seconds);
    // "gpu profiling" or "torsamp configuration", only on a change.
    void setCudaPcSamplingEnabled(bool b);
    void setCudaMemcpyAnalysisEnabled(bool b);
    void setTorsampEnabled(bool b);
    void setTorsampPopUpHidden(bool b);
    void setTorsampFilter(const QString &filter);
    // No notice.
    void setSelectedRanks(const QString &ranks) { m_selectedRanks = ranks; }
    // "configurable metrics", always.
    void setPerfMetricsString(const QString &metrics);
    void setTargetHostCpuId(const QString &cpuid);
    void setTargetHostProbeFile(const QString &path);
    // "orq torsamp table", only on a change.
    void setTorsampPositionColumnVisible(bool b);
    void setTorsampLibraryColumnVisible(bool b);
    void setTorsampHitsColumnVisible(bool b);
    void setTorsampSourceColumnVisible(bool b);

signals:
    void orqConfigChanged(QString block);
    void unrecognised(QString block, QString key, QString value);

private:
    // One stored bool: its block, key, member and default.
    struct BoolSetting
    {
        const char *block;
        const char *key;
        bool OrqConfig::*member;
        bool defaultValue;
        bool viewBlock;
    };
    static const QList<BoolSetting> &boolSettings();
    // One stored text.
    struct TextSetting
    {
        const char *block;
        const char *key;
        QString OrqConfig::*member;
    };
    static const QList<TextSetting> &textSettings();

    void setAlways(bool &member, bool b, const QString &block);
    void setOnChange(bool &member, bool b, const QString &block);
    void setText(QString &member, const QString &text, const QString &block);
    static void applyCommandLineMetrics(QStringList &addTo, QStringList &removeFrom, const QStringList &metrics);

    QStringList m_enabledMetrics;
    QStringList m_disabledMetrics;
    bool m_psvSelfColumnVisible = false;
    bool m_psvChildColumnVisible = false;
    bool m_psvMpiColumnVisible = false;
    bool m_psvOmpOverheadColumnVisible = false;
    bool m_psvPositionColumnVisible = false;
    bool m_psvSourceColumnVisible = false;
    bool m_psvRegionsTimeColumnVisible = false;
    bool m_psvLibraryColumnVisible = false;
    bool m_autoFoldUnsampledBlocks = false;
    double m_insignificantNodeThreshold = 0.0;
    bool m_treatNoDebugAsExternal = false;
    bool m_includeExternalInPSV = false;
    QString m_outputFile;
    unsigned m_delayStartSamplingSeconds = 0;
    unsigned m_stopSamplingSeconds = 0;
    bool m_cudaPcSamplingEnabled = false;
    bool m_cudaMemcpyAnalysisEnabled = false;
    bool m_torsampEnabled = false;
    bool m_torsampPopUpHidden = false;
    QString m_torsampFilter;
    bool m_torsampPositionColumnVisible = false;
    bool m_torsampSourceColumnVisible = false;
    bool m_torsampHitsColumnVisible = false;
    bool m_torsampLibraryColumnVisible = false;
    QString m_selectedRanks;
    QString m_perfMetricsString;
    QString m_targetHostCpuId;
    QString m_targetHostProbeFile;
    // Keys of the nine blocks this version does not know, as read.
    BlockTable m_keptEntries;
};
