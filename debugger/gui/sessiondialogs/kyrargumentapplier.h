#pragma once

// The debugger's argument applier: the interactive tools' applier, made by
// the debugger's main GUI with the same arguments.

#include "gui/argumentapplier.h"

class KyrArgumentApplier : public InteractiveToolArgumentApplier
{
public:
    KyrArgumentApplier(ArgParser *parser, KyrConfig *config, bool nonInteractive, bool reset,
                       FrontendApplicationProperties *properties);
};
