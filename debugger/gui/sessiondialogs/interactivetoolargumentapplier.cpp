/*
 * Stores the configuration, parser, run dialog and mode it is given; one parent serves as both
 * QObject owner and reported parent widget.
 */
#include "debugger/gui/sessiondialogs/interactivetoolargumentapplier.h"

#include <QWidget>

InteractiveToolArgumentApplier::InteractiveToolArgumentApplier(KyrConfig *config, ArgParser *parser,
                                                               QDialog *runDialog, bool interactive, QWidget *parent)
    : QObject(parent), mConfig(config), mParser(parser), mRunDialog(runDialog), mInteractive(interactive),
      mParentWidget(parent)
{
}
