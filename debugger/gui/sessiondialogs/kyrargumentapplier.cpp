#include "debugger/gui/sessiondialogs/kyrargumentapplier.h"

KyrArgumentApplier::KyrArgumentApplier(KyrConfig *config, ArgParser *parser, QDialog *runDialog, bool interactive,
                                       QWidget *parent)
    : InteractiveToolArgumentApplier(config, parser, runDialog, interactive, parent)
{
}
