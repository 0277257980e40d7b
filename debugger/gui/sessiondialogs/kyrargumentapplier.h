#pragma once

// The debugger's argument applier: the interactive tools' applier with the
// debugger's options, which come with the session dialogs.

#include "debugger/gui/sessiondialogs/interactivetoolargumentapplier.h"

class KyrArgumentApplier : public InteractiveToolArgumentApplier
{
    Q_OBJECT

public:
    KyrArgumentApplier(KyrConfig *config, ArgParser *parser, QDialog *runDialog, bool interactive, QWidget *parent);
};
