#include "config/orqconfig.h"

#include "config/kyrconfig.h"
#include "config/sharedhelpers.h"

#include <QLocale>
#include <QSet>
#include <QStringList>

namespace {

const QString metricsBlock = QStringLiteral("orq metrics");
const QString enabledMetricsKey = QStringLiteral("enabled metrics");
const QString disabledMetricsKey = QStringLiteral("disabled metrics");

const QString psvBlock = QStringLiteral("orq parallel stack view");
const QString psvSelfKey = QStringLiteral("show self column");
const QString psvChildKey = QStringLiteral("show child column");
const QString psvMpiKey = QStringLiteral("show mpi column");
const QString psvOmpOverheadKey = QStringLiteral("show omp overhead column");
const QString psvPositionKey = QStringLiteral("show position column");
const QString psvSourceKey = QStringLiteral("show source column");
const QString psvRegionsTimeKey = QStringLiteral("show regions time column");
const QString psvLibraryKey = QStringLiteral("show library column");

} // namespace

OrqConfig::OrqConfig(QObject *parent) : QObject(parent)
{
}

void OrqConfig::setDefaults()
{
    m_blocks.clear();
    m_enabledMetrics.clear();
    m_disabledMetrics.clear();
    m_outputFile.clear();
    m_delayStartSamplingSeconds = 0;
    m_stopSamplingSeconds = 0;
}

bool OrqConfig::isViewBlock(const QString &block)
{
    static const QStringList blocks{QStringLiteral("orq parallel stack view"), QStringLiteral("orq postprocessing"),
                                    QStringLiteral("orq editor"), QStringLiteral("orq time glyphs"),
                                    QStringLiteral("orq torsamp table")};
    return blocks.contains(block);
}

bool OrqConfig::isSamplingBlock(const QString &block)
{
    static const QStringList blocks{QStringLiteral("orq metrics"), QStringLiteral("configurable metrics"),
                                    QStringLiteral("gpu profiling"), QStringLiteral("torsamp configuration")};
    return blocks.contains(block);
}

bool OrqConfig::readConfigValue(const QString &block, const QString &key, const QString &value)
{
    if (!isViewBlock(block) && !isSamplingBlock(block))
        return false;
    // The metric lists: every "," separates, empty names included.
    if (block == metricsBlock && key == enabledMetricsKey) {
        m_enabledMetrics = value.split(QLatin1Char(','));
        return true;
    }
    if (block == metricsBlock && key == disabledMetricsKey) {
        m_disabledMetrics = value.split(QLatin1Char(','));
        return true;
    }
    m_blocks[block].insert(key, value);
    return true;
}

void OrqConfig::writeBlocks(BlockTable &table, bool viewBlocks) const
{
    for (auto block = m_blocks.constBegin(); block != m_blocks.constEnd(); ++block) {
        if (isViewBlock(block.key()) != viewBlocks)
            continue;
        Block &target = table[block.key()];
        for (auto entry = block->constBegin(); entry != block->constEnd(); ++entry)
            target.insert(entry.key(), entry.value());
    }
}

void OrqConfig::writeViewSettings(BlockTable &table) const
{
    writeBlocks(table, true);
}

void OrqConfig::writeSamplingSettings(BlockTable &table) const
{
    writeBlocks(table, false);
    Block &metrics = table[metricsBlock];
    metrics.insert(enabledMetricsKey, m_enabledMetrics.join(QLatin1Char(',')));
    metrics.insert(disabledMetricsKey, m_disabledMetrics.join(QLatin1Char(',')));
}

void OrqConfig::upgrade(int version)
{
    Q_UNUSED(version);
}

QString OrqConfig::value(const QString &block, const QString &key) const
{
    return m_blocks.value(block).value(key);
}

namespace {

const QString postprocessingBlock = QStringLiteral("orq postprocessing");
const QString thresholdKey = QStringLiteral("insignificant node threshold");
const QString noDebugKey = QStringLiteral("no-debug as external");
const QString includeExternalKey = QStringLiteral("include external code");

double clampedFraction(double value)
{
    if (!(value >= 0.0))
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

} // namespace

bool OrqConfig::boolValue(const QString &block, const QString &key, bool defaultValue) const
{
    const auto entries = m_blocks.constFind(block);
    if (entries == m_blocks.constEnd() || !entries->contains(key))
        return defaultValue;
    const QString text = entries->value(key).toLower();
    return text == QLatin1String("yes") || text == QLatin1String("true");
}

void OrqConfig::setValue(const QString &block, const QString &key, const QString &value)
{
    const auto entries = m_blocks.constFind(block);
    if (entries != m_blocks.constEnd() && entries->contains(key) && entries->value(key) == value)
        return;
    m_blocks[block].insert(key, value);
    emit orqConfigChanged(block);
}

// A yes/no entry absent reads as no, so it is written only when its meaning
// changes.
void OrqConfig::setBoolValue(const QString &block, const QString &key, bool on)
{
    if (on != boolValue(block, key, false))
        setValue(block, key, yesNoText(on));
}

double OrqConfig::configuredInsignificantNodeThreshold()
{
    if (const KyrConfig *config = KyrConfig::instance())
        if (const OrqConfig *orq = config->orqConfig())
            return orq->insignificantNodeThreshold();
    return 0.01;
}

double OrqConfig::insignificantNodeThreshold() const
{
    const auto entries = m_blocks.constFind(postprocessingBlock);
    if (entries == m_blocks.constEnd() || !entries->contains(thresholdKey))
        return 0.01;
    // The C-locale parser; a text that is not a number reads as 0.
    return clampedFraction(QLocale::c().toDouble(entries->value(thresholdKey).trimmed()));
}

bool OrqConfig::treatNoDebugAsExternal() const
{
    return boolValue(postprocessingBlock, noDebugKey, false);
}

bool OrqConfig::includeExternalInPSV() const
{
    return boolValue(postprocessingBlock, includeExternalKey, true);
}

void OrqConfig::setInsignificantNodeThreshold(double fraction)
{
    setValue(postprocessingBlock, thresholdKey, QString::number(clampedFraction(fraction), 'g', 6));
}

void OrqConfig::setTreatNoDebugAsExternal(bool external)
{
    setValue(postprocessingBlock, noDebugKey, yesNoText(external));
}

void OrqConfig::setIncludeExternalInPSV(bool include)
{
    setValue(postprocessingBlock, includeExternalKey, yesNoText(include));
}

namespace {

const QString gpuProfilingBlock = QStringLiteral("gpu profiling");
const QString torsampBlock = QStringLiteral("torsamp configuration");
const QString kernelAnalysisKey = QStringLiteral("kernel analysis");
const QString transferAnalysisKey = QStringLiteral("transfer analysis");
const QString torsampEnabledKey = QStringLiteral("torsamp enabled");
const QString torsampFilterKey = QStringLiteral("torsamp filter");
const QString configurableMetricsBlock = QStringLiteral("configurable metrics");
const QString perfMetricsKey = QStringLiteral("perf metrics");
const QString targetHostKey = QStringLiteral("target host");
const QString targetHostProbeFileKey = QStringLiteral("target host probe file");
const QString timeGlyphsBlock = QStringLiteral("orq time glyphs");
const QString hideTorsampWarningKey = QStringLiteral("hide torsamp glyph warning");

} // namespace

bool OrqConfig::isCudaPcSamplingEnabled() const
{
    return boolValue(gpuProfilingBlock, kernelAnalysisKey, false);
}

bool OrqConfig::isCudaMemcpyAnalysisEnabled() const
{
    return boolValue(gpuProfilingBlock, transferAnalysisKey, false);
}

bool OrqConfig::isTorsampEnabled() const
{
    return boolValue(torsampBlock, torsampEnabledKey, false);
}

QString OrqConfig::torsampFilter() const
{
    return value(torsampBlock, torsampFilterKey);
}

namespace {

const QString orqEditorBlock = QStringLiteral("orq editor");
const QString autoFoldKey = QStringLiteral("autofold");

} // namespace

bool OrqConfig::autoFoldUnsampledBlocks() const
{
    return boolValue(orqEditorBlock, autoFoldKey, true);
}

void OrqConfig::setAutoFoldUnsampledBlocks(bool on)
{
    const QString text = yesNoText(on);
    if (m_blocks.value(orqEditorBlock).value(autoFoldKey) == text) {
        emit orqConfigChanged(orqEditorBlock);
        return;
    }
    setValue(orqEditorBlock, autoFoldKey, text);
}

bool OrqConfig::isTorsampPopUpHidden() const
{
    return boolValue(timeGlyphsBlock, hideTorsampWarningKey, false);
}

void OrqConfig::setOutputFile(const QString &filename)
{
    m_outputFile = filename;
    emit orqConfigChanged(postprocessingBlock);
}

void OrqConfig::setDelayStartSamplingSeconds(unsigned delaySeconds)
{
    m_delayStartSamplingSeconds = delaySeconds;
    emit orqConfigChanged(QStringLiteral("orq sampler duration"));
}

void OrqConfig::setStopSamplingSeconds(unsigned seconds)
{
    m_stopSamplingSeconds = seconds;
    emit orqConfigChanged(QStringLiteral("orq sampler duration"));
}

void OrqConfig::setCudaPcSamplingEnabled(bool on)
{
    setBoolValue(gpuProfilingBlock, kernelAnalysisKey, on);
}

void OrqConfig::setCudaMemcpyAnalysisEnabled(bool on)
{
    setBoolValue(gpuProfilingBlock, transferAnalysisKey, on);
}

void OrqConfig::setTorsampEnabled(bool on)
{
    setBoolValue(torsampBlock, torsampEnabledKey, on);
}

void OrqConfig::setTorsampPopUpHidden(bool hidden)
{
    setBoolValue(timeGlyphsBlock, hideTorsampWarningKey, hidden);
}

void OrqConfig::setTorsampFilter(const QString &filter)
{
    if (filter != torsampFilter())
        setValue(torsampBlock, torsampFilterKey, filter);
}

QString OrqConfig::perfMetricsString() const
{
    return value(configurableMetricsBlock, perfMetricsKey);
}

QString OrqConfig::targetHostCpuId() const
{
    return value(configurableMetricsBlock, targetHostKey);
}

QString OrqConfig::targetHostProbeFile() const
{
    return value(configurableMetricsBlock, targetHostProbeFileKey);
}

void OrqConfig::setConfigurableMetricsValue(const QString &key, const QString &text)
{
    m_blocks[configurableMetricsBlock].insert(key, text);
    emit orqConfigChanged(configurableMetricsBlock);
}

void OrqConfig::setPerfMetricsString(const QString &metrics)
{
    setConfigurableMetricsValue(perfMetricsKey, metrics);
}

void OrqConfig::setTargetHostCpuId(const QString &cpuId)
{
    setConfigurableMetricsValue(targetHostKey, cpuId);
}

void OrqConfig::setTargetHostProbeFile(const QString &path)
{
    setConfigurableMetricsValue(targetHostProbeFileKey, path);
}

void OrqConfig::setEnabledMetrics(const QStringList &metrics)
{
    m_enabledMetrics = metrics;
    emit orqConfigChanged(enabledMetricsKey);
}

void OrqConfig::setDisabledMetrics(const QStringList &metrics)
{
    m_disabledMetrics = metrics;
    emit orqConfigChanged(disabledMetricsKey);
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
    emit orqConfigChanged(enabledMetricsKey);
    emit orqConfigChanged(disabledMetricsKey);
}

void OrqConfig::applyCommandLineDisabledMetrics(const QStringList &metrics)
{
    applyCommandLineMetrics(m_disabledMetrics, m_enabledMetrics, metrics);
    emit orqConfigChanged(enabledMetricsKey);
    emit orqConfigChanged(disabledMetricsKey);
}

#include "moc_orqconfig.cpp"

// ---- stack view columns ----------------------------------------------------

bool OrqConfig::isPsvSelfColumnVisible() const
{
    return boolValue(psvBlock, psvSelfKey, false);
}

bool OrqConfig::isPsvChildColumnVisible() const
{
    return boolValue(psvBlock, psvChildKey, false);
}

bool OrqConfig::isPsvMpiColumnVisible() const
{
    return boolValue(psvBlock, psvMpiKey, true);
}

bool OrqConfig::isPsvOmpOverheadColumnVisible() const
{
    return boolValue(psvBlock, psvOmpOverheadKey, true);
}

bool OrqConfig::isPsvPositionColumnVisible() const
{
    return boolValue(psvBlock, psvPositionKey, true);
}

bool OrqConfig::isPsvSourceColumnVisible() const
{
    return boolValue(psvBlock, psvSourceKey, true);
}

bool OrqConfig::isPsvRegionsTimeColumnVisible() const
{
    return boolValue(psvBlock, psvRegionsTimeKey, false);
}

bool OrqConfig::isPsvLibraryColumnVisible() const
{
    return boolValue(psvBlock, psvLibraryKey, true);
}

void OrqConfig::setPsvColumnVisible(const QString &key, bool visible)
{
    m_blocks[psvBlock].insert(key, yesNoText(visible));
    emit orqConfigChanged(psvBlock);
}

void OrqConfig::setPsvSelfColumnVisible(bool visible)
{
    setPsvColumnVisible(psvSelfKey, visible);
}

void OrqConfig::setPsvChildColumnVisible(bool visible)
{
    setPsvColumnVisible(psvChildKey, visible);
}

void OrqConfig::setPsvMpiColumnVisible(bool visible)
{
    setPsvColumnVisible(psvMpiKey, visible);
}

void OrqConfig::setPsvOmpOverheadColumnVisible(bool visible)
{
    setPsvColumnVisible(psvOmpOverheadKey, visible);
}

void OrqConfig::setPsvPositionColumnVisible(bool visible)
{
    setPsvColumnVisible(psvPositionKey, visible);
}

void OrqConfig::setPsvSourceColumnVisible(bool visible)
{
    setPsvColumnVisible(psvSourceKey, visible);
}

void OrqConfig::setPsvRegionsTimeColumnVisible(bool visible)
{
    setPsvColumnVisible(psvRegionsTimeKey, visible);
}

void OrqConfig::setPsvLibraryColumnVisible(bool visible)
{
    setPsvColumnVisible(psvLibraryKey, visible);
}

namespace {

const QString torsampTableBlock = QStringLiteral("orq torsamp table");
const QString torsampPositionKey = QStringLiteral("show torsamp position column");
const QString torsampSourceKey = QStringLiteral("show torsamp source column");
const QString torsampSamplesKey = QStringLiteral("show torsamp samples column");
const QString torsampLibraryKey = QStringLiteral("show torsamp library column");

} // namespace

bool OrqConfig::isTorsampPositionColumnVisible() const
{
    return boolValue(torsampTableBlock, torsampPositionKey, true);
}

bool OrqConfig::isTorsampSourceColumnVisible() const
{
    return boolValue(torsampTableBlock, torsampSourceKey, true);
}

bool OrqConfig::isTorsampHitsColumnVisible() const
{
    return boolValue(torsampTableBlock, torsampSamplesKey, true);
}

bool OrqConfig::isTorsampLibraryColumnVisible() const
{
    return boolValue(torsampTableBlock, torsampLibraryKey, true);
}

// The columns are shown by default, so the stored word is compared with
// the meaning, not with "no".
void OrqConfig::setTorsampPositionColumnVisible(bool visible)
{
    if (visible != isTorsampPositionColumnVisible())
        setValue(torsampTableBlock, torsampPositionKey, yesNoText(visible));
}

void OrqConfig::setTorsampSourceColumnVisible(bool visible)
{
    if (visible != isTorsampSourceColumnVisible())
        setValue(torsampTableBlock, torsampSourceKey, yesNoText(visible));
}

void OrqConfig::setTorsampHitsColumnVisible(bool visible)
{
    if (visible != isTorsampHitsColumnVisible())
        setValue(torsampTableBlock, torsampSamplesKey, yesNoText(visible));
}

void OrqConfig::setTorsampLibraryColumnVisible(bool visible)
{
    if (visible != isTorsampLibraryColumnVisible())
        setValue(torsampTableBlock, torsampLibraryKey, yesNoText(visible));
}
