#include "profiler/gui/orqargumentapplier.h"

#include "common/processset.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "profiler/orqargparser.h"

OrqArgumentApplier::OrqArgumentApplier(ArgParser *parser, KyrConfig *config, bool nonInteractive, bool reset,
                                       FrontendApplicationProperties *properties)
    : InteractiveToolArgumentApplier(parser, config, nonInteractive, reset, properties),
      m_orqParser(qobject_cast<OrqArgParser *>(parser))
{
}

void OrqArgumentApplier::apply()
{
    // 1.
    InteractiveToolArgumentApplier::apply();
    OrqConfig *orq = m_config ? m_config->orqConfig() : nullptr;
    if (!orq || !m_orqParser)
        return;
    const OrqArgParser &p = *m_orqParser;
    // 2-8.
    orq->setOutputFile(p.outputFile());
    orq->setDelayStartSamplingSeconds(unsigned(qMax(0, p.startAfter())));
    orq->setStopSamplingSeconds(unsigned(qMax(0, p.stopAfter())));
    // The GPU analyses and Torsamp are choices the user keeps from the Run
    // dialog: an option given switches them on; without it they stay as
    // kept, unless the run starts from the defaults.
    if (m_reset || p.isCudaKernelAnalysis())
        orq->setCudaPcSamplingEnabled(p.isCudaKernelAnalysis());
    if (m_reset || p.isCudaTransferAnalysis())
        orq->setCudaMemcpyAnalysisEnabled(p.isCudaTransferAnalysis());
    orq->setSelectedRanks(p.selectedRanks().toString());
    orq->applyCommandLineEnabledMetrics(p.enabledMetrics());
    orq->applyCommandLineDisabledMetrics(p.disabledMetrics());
    // 9. Only what was given.
    if (!p.targetHostCpuId().isEmpty())
        orq->setTargetHostCpuId(p.targetHostCpuId());
    if (!p.targetHostProbeFile().isEmpty())
        orq->setTargetHostProbeFile(p.targetHostProbeFile());
    if (!p.perfMetrics().isEmpty())
        orq->setPerfMetricsString(p.perfMetrics());
    // 10. Kept as the analyses above.
    if (m_reset || p.isTorsampEnabled()) {
        orq->setTorsampEnabled(p.isTorsampEnabled());
        orq->setTorsampFilter(p.torsampFilter());
    }
}
