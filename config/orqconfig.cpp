#include "config/orqconfig.h"

#include "config/kyrconfig.h"
#include "config/sharedhelpers.h"

#include <QLocale>
#include <QSet>

namespace {

const QString orqMetricsBlock = QStringLiteral("orq metrics");
const QString orqEnabledMetricsKey = QStringLiteral("enabled metrics");
const QString orqDisabledMetricsKey = QStringLiteral("disabled metrics");
const QString orqPsvBlock = QStringLiteral("orq parallel stack view");
const QString orqPostprocessingBlock = QStringLiteral("orq postprocessing");
const QString orqThresholdKey = QStringLiteral("insignificant node threshold");
const QString orqEditorBlock = QStringLiteral("orq editor");
const QString orqGpuBlock = QStringLiteral("gpu profiling");
const QString orqTorsampBlock = QStringLiteral("torsamp configuration");
const QString orqTorsampTableBlock = QStringLiteral("orq torsamp table");
const QString orqConfigurableMetricsBlock = QStringLiteral("configurable metrics");
const QString orqSamplerDurationNotice = QStringLiteral("orq sampler duration");

const QStringList &orqBlocks()
{
    static const QStringList blocks{orqMetricsBlock,
                                    orqPsvBlock,
                                    orqPostprocessingBlock,
                                    orqEditorBlock,
                                    QStringLiteral("orq time glyphs"),
                                    orqConfigurableMetricsBlock,
                                    orqGpuBlock,
                                    orqTorsampBlock,
                                    orqTorsampTableBlock};
    return blocks;
}

// The blocks of the user's file; the other four are the sampling settings of
// the system and session files.
bool isOrqViewBlock(const QString &block)
{
    return block == orqPsvBlock || block == orqPostprocessingBlock || block == orqEditorBlock
           || block == QLatin1String("orq time glyphs") || block == orqTorsampTableBlock;
}

// Bools: true when the lower-cased text is "yes" or "true".
bool orqConfigBool(const QString &text)
{
    const QString lower = text.toLower();
    return lower == QLatin1String("yes") || lower == QLatin1String("true");
}

QString orqConfigYesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

// Lists: split at every ","; an empty value is an empty list, so that an
// empty list written as an empty value reads back as itself.
QStringList orqConfigList(const QString &text)
{
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

double orqClampedFraction(double value)
{
    if (!(value >= 0.0))
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

} // namespace

const QList<OrqConfig::BoolSetting> &OrqConfig::boolSettings()
{
    static const QList<BoolSetting> settings{
        {"orq parallel stack view", "show self column", &OrqConfig::m_psvSelfColumnVisible, false, true},
        {"orq parallel stack view", "show child column", &OrqConfig::m_psvChildColumnVisible, false, true},
        {"orq parallel stack view", "show mpi column", &OrqConfig::m_psvMpiColumnVisible, true, true},
        {"orq parallel stack view", "show omp overhead column", &OrqConfig::m_psvOmpOverheadColumnVisible, true, true},
        {"orq parallel stack view", "show position column", &OrqConfig::m_psvPositionColumnVisible, true, true},
        {"orq parallel stack view", "show source column", &OrqConfig::m_psvSourceColumnVisible, true, true},
        {"orq parallel stack view", "show regions time column", &OrqConfig::m_psvRegionsTimeColumnVisible, false,
         true},
        {"orq parallel stack view", "show library column", &OrqConfig::m_psvLibraryColumnVisible, true, true},
        {"orq postprocessing", "no-debug as external", &OrqConfig::m_treatNoDebugAsExternal, false, true},
        {"orq postprocessing", "include external code", &OrqConfig::m_includeExternalInPSV, true, true},
        {"orq editor", "autofold", &OrqConfig::m_autoFoldUnsampledBlocks, true, true},
        {"orq time glyphs", "hide torsamp glyph warning", &OrqConfig::m_torsampPopUpHidden, false, true},
        {"orq torsamp table", "show torsamp position column", &OrqConfig::m_torsampPositionColumnVisible, true, true},
        {"orq torsamp table", "show torsamp source column", &OrqConfig::m_torsampSourceColumnVisible, true, true},
        {"orq torsamp table", "show torsamp samples column", &OrqConfig::m_torsampHitsColumnVisible, true, true},
        {"orq torsamp table", "show torsamp library column", &OrqConfig::m_torsampLibraryColumnVisible, true, true},
        {"gpu profiling", "kernel analysis", &OrqConfig::m_cudaPcSamplingEnabled, false, false},
        {"gpu profiling", "transfer analysis", &OrqConfig::m_cudaMemcpyAnalysisEnabled, false, false},
        {"torsamp configuration", "torsamp enabled", &OrqConfig::m_torsampEnabled, false, false},
    };
    return settings;
}

const QList<OrqConfig::TextSetting> &OrqConfig::textSettings()
{
    static const QList<TextSetting> settings{
        {"configurable metrics", "perf metrics", &OrqConfig::m_perfMetricsString},
        {"configurable metrics", "target host", &OrqConfig::m_targetHostCpuId},
        {"configurable metrics", "target host probe file", &OrqConfig::m_targetHostProbeFile},
        {"torsamp configuration", "torsamp filter", &OrqConfig::m_torsampFilter},
    };
    return settings;
}

OrqConfig::OrqConfig(QObject *parent) : QObject(parent)
{
}

void OrqConfig::setDefaults()
{
    m_enabledMetrics.clear();
    m_disabledMetrics.clear();
    for (const BoolSetting &setting : boolSettings())
        this->*setting.member = setting.defaultValue;
    for (const TextSetting &setting : textSettings())
        (this->*setting.member).clear();
    m_insignificantNodeThreshold = 0.01;
    m_outputFile.clear();
    m_delayStartSamplingSeconds = 0;
    m_stopSamplingSeconds = 0;
    m_selectedRanks.clear();
    m_keptEntries.clear();
}

bool OrqConfig::readConfigValue(const QString &block, const QString &key, const QString &value)
{
    if (!orqBlocks().contains(block))
        return false;
    if (block == orqMetricsBlock && key == orqEnabledMetricsKey) {
        m_enabledMetrics = orqConfigList(value);
        return true;
    }
    if (block == orqMetricsBlock && key == orqDisabledMetricsKey) {
        m_disabledMetrics = orqConfigList(value);
        return true;
    }
    if (block == orqPostprocessingBlock && key == orqThresholdKey) {
        // The C-locale parser; a text that is not a number reads as 0.
        m_insignificantNodeThreshold = QLocale::c().toDouble(value);
        return true;
    }
    for (const BoolSetting &setting : boolSettings()) {
        if (block == QLatin1String(setting.block) && key == QLatin1String(setting.key)) {
            this->*setting.member = orqConfigBool(value);
            return true;
        }
    }
    for (const TextSetting &setting : textSettings()) {
        if (block == QLatin1String(setting.block) && key == QLatin1String(setting.key)) {
            this->*setting.member = value;
            return true;
        }
    }
    m_keptEntries[block].insert(key, value);
    emit unrecognised(block, key, value);
    return true;
}

void OrqConfig::writeViewSettings(BlockTable &table) const
{
    for (const BoolSetting &setting : boolSettings()) {
        if (setting.viewBlock)
            table[QLatin1String(setting.block)].insert(QLatin1String(setting.key), orqConfigYesNo(this->*setting.member));
    }
    table[orqPostprocessingBlock].insert(orqThresholdKey, QString::number(m_insignificantNodeThreshold, 'g', 6));
    writeKeptConfigEntries(m_keptEntries, table, isOrqViewBlock);
}

void OrqConfig::writeSamplingSettings(BlockTable &table) const
{
    Block &metrics = table[orqMetricsBlock];
    metrics.insert(orqEnabledMetricsKey, m_enabledMetrics.join(QLatin1Char(',')));
    metrics.insert(orqDisabledMetricsKey, m_disabledMetrics.join(QLatin1Char(',')));
    for (const BoolSetting &setting : boolSettings()) {
        if (!setting.viewBlock)
            table[QLatin1String(setting.block)].insert(QLatin1String(setting.key), orqConfigYesNo(this->*setting.member));
    }
    for (const TextSetting &setting : textSettings())
        table[QLatin1String(setting.block)].insert(QLatin1String(setting.key), this->*setting.member);
    writeKeptConfigEntries(m_keptEntries, table, [](const QString &block) { return !isOrqViewBlock(block); });
}

void OrqConfig::upgrade(int version)
{
    Q_UNUSED(version);
}

double OrqConfig::configuredInsignificantNodeThreshold()
{
    if (const KyrConfig *config = KyrConfig::instance())
        if (const OrqConfig *orq = config->orqConfig())
            return orq->insignificantNodeThreshold();
    return 0.01;
}

void OrqConfig::setAlways(bool &member, bool b, const QString &block)
{
    member = b;
    emit orqConfigChanged(block);
}

void OrqConfig::setOnChange(bool &member, bool b, const QString &block)
{
    if (member == b)
        return;
    member = b;
    emit orqConfigChanged(block);
}

void OrqConfig::setText(QString &member, const QString &text, const QString &block)
{
    member = text;
    emit orqConfigChanged(block);
}

void OrqConfig::setEnabledMetrics(const QStringList &metrics)
{
    m_enabledMetrics = metrics;
    emit orqConfigChanged(orqEnabledMetricsKey);
}

void OrqConfig::setDisabledMetrics(const QStringList &metrics)
{
    m_disabledMetrics = metrics;
    emit orqConfigChanged(orqDisabledMetricsKey);
}

void OrqConfig::applyCommandLineMetrics(QStringList &addTo, QStringList &removeFrom, const QStringList &metrics)
{
    addTo += metrics;
    addTo.removeDuplicates();
    QSet<QString> others;
    for (const QString &name : qAsConst(removeFrom))
        if (!metrics.contains(name))
            others.insert(name);
    removeFrom = QStringList(others.cbegin(), others.cend());
}

void OrqConfig::applyCommandLineEnabledMetrics(const QStringList &metrics)
{
    applyCommandLineMetrics(m_enabledMetrics, m_disabledMetrics, metrics);
    emit orqConfigChanged(orqEnabledMetricsKey);
    emit orqConfigChanged(orqDisabledMetricsKey);
}

void OrqConfig::applyCommandLineDisabledMetrics(const QStringList &metrics)
{
    applyCommandLineMetrics(m_disabledMetrics, m_enabledMetrics, metrics);
    emit orqConfigChanged(orqEnabledMetricsKey);
    emit orqConfigChanged(orqDisabledMetricsKey);
}

void OrqConfig::setPsvSelfColumnVisible(bool b) { setAlways(m_psvSelfColumnVisible, b, orqPsvBlock); }
void OrqConfig::setPsvChildColumnVisible(bool b) { setAlways(m_psvChildColumnVisible, b, orqPsvBlock); }
void OrqConfig::setPsvMpiColumnVisible(bool b) { setAlways(m_psvMpiColumnVisible, b, orqPsvBlock); }
void OrqConfig::setPsvOmpOverheadColumnVisible(bool b) { setAlways(m_psvOmpOverheadColumnVisible, b, orqPsvBlock); }
void OrqConfig::setPsvPositionColumnVisible(bool b) { setAlways(m_psvPositionColumnVisible, b, orqPsvBlock); }
void OrqConfig::setPsvSourceColumnVisible(bool b) { setAlways(m_psvSourceColumnVisible, b, orqPsvBlock); }
void OrqConfig::setPsvRegionsTimeColumnVisible(bool b) { setAlways(m_psvRegionsTimeColumnVisible, b, orqPsvBlock); }
void OrqConfig::setPsvLibraryColumnVisible(bool b) { setAlways(m_psvLibraryColumnVisible, b, orqPsvBlock); }
void OrqConfig::setAutoFoldUnsampledBlocks(bool b) { setAlways(m_autoFoldUnsampledBlocks, b, orqEditorBlock); }

void OrqConfig::setInsignificantNodeThreshold(double t)
{
    m_insignificantNodeThreshold = orqClampedFraction(t);
    emit orqConfigChanged(orqPostprocessingBlock);
}

void OrqConfig::setTreatNoDebugAsExternal(bool b) { setAlways(m_treatNoDebugAsExternal, b, orqPostprocessingBlock); }
void OrqConfig::setIncludeExternalInPSV(bool b) { setAlways(m_includeExternalInPSV, b, orqPostprocessingBlock); }
void OrqConfig::setOutputFile(const QString &filename) { setText(m_outputFile, filename, orqPostprocessingBlock); }

void OrqConfig::setDelayStartSamplingSeconds(unsigned delaySeconds)
{
    m_delayStartSamplingSeconds = delaySeconds;
    emit orqConfigChanged(orqSamplerDurationNotice);
}

void OrqConfig::setStopSamplingSeconds(unsigned seconds)
{
    m_stopSamplingSeconds = seconds;
    emit orqConfigChanged(orqSamplerDurationNotice);
}

void OrqConfig::setCudaPcSamplingEnabled(bool b) { setOnChange(m_cudaPcSamplingEnabled, b, orqGpuBlock); }
void OrqConfig::setCudaMemcpyAnalysisEnabled(bool b) { setOnChange(m_cudaMemcpyAnalysisEnabled, b, orqGpuBlock); }
void OrqConfig::setTorsampEnabled(bool b) { setOnChange(m_torsampEnabled, b, orqTorsampBlock); }
void OrqConfig::setTorsampPopUpHidden(bool b) { setOnChange(m_torsampPopUpHidden, b, orqTorsampBlock); }

void OrqConfig::setTorsampFilter(const QString &filter)
{
    if (m_torsampFilter == filter)
        return;
    m_torsampFilter = filter;
    emit orqConfigChanged(orqTorsampBlock);
}

void OrqConfig::setPerfMetricsString(const QString &metrics)
{
    setText(m_perfMetricsString, metrics, orqConfigurableMetricsBlock);
}

void OrqConfig::setTargetHostCpuId(const QString &cpuid) { setText(m_targetHostCpuId, cpuid, orqConfigurableMetricsBlock); }

void OrqConfig::setTargetHostProbeFile(const QString &path)
{
    setText(m_targetHostProbeFile, path, orqConfigurableMetricsBlock);
}

void OrqConfig::setTorsampPositionColumnVisible(bool b)
{
    setOnChange(m_torsampPositionColumnVisible, b, orqTorsampTableBlock);
}
void OrqConfig::setTorsampLibraryColumnVisible(bool b)
{
    setOnChange(m_torsampLibraryColumnVisible, b, orqTorsampTableBlock);
}
void OrqConfig::setTorsampHitsColumnVisible(bool b) { setOnChange(m_torsampHitsColumnVisible, b, orqTorsampTableBlock); }
void OrqConfig::setTorsampSourceColumnVisible(bool b)
{
    setOnChange(m_torsampSourceColumnVisible, b, orqTorsampTableBlock);
}

#include "moc_orqconfig.cpp"
