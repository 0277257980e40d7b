#include "debugger/gui/sessiondialogs/kyrargumentapplier.h"

KyrArgumentApplier::KyrArgumentApplier(ArgParser *parser, KyrConfig *config, bool nonInteractive, bool reset,
                                       FrontendApplicationProperties *properties)
    : InteractiveToolArgumentApplier(parser, config, nonInteractive, reset, properties)
{
}
