#pragma once

// The profiler's argument applier: the interactive tools' applier, then
// the profiler's own options written to the profiler settings in a fixed
// order: output file, sampling window, CUDA analyses, ranks, the metrics
// enabled and disabled, the target host and perf metrics (only those
// given), and Torsamp sampling with its filter. Every other option writes
// the parser's value, its default when the option is absent.

#include "gui/argumentapplier.h"

class OrqArgParser;

class OrqArgumentApplier : public InteractiveToolArgumentApplier
{
public:
    OrqArgumentApplier(ArgParser *parser, KyrConfig *config, bool nonInteractive, bool reset,
                       FrontendApplicationProperties *properties);

    void apply() override;

private:
    OrqArgParser *m_orqParser = nullptr; // null when the parser is not the profiler's
};
