// The profiler main GUI's run dialog, start page, options dialog, argument
// applier and probe of the program, and its way back to the start page.

#include "profiler/gui/orqmaingui.h"

#include "config/kyrconfig.h"
#include "profiler/gui/orqapplicationproperties.h"
#include "profiler/gui/orqargumentapplier.h"
#include "profiler/gui/orqoptionsdialog.h"
#include "profiler/gui/orqpreloads.h"
#include "profiler/gui/orqrundialog.h"
#include "profiler/gui/orqwelcomepage.h"
#include "profiler/workflow/orqworkflow.h"

#include <QStackedWidget>

RunDialog *OrqMainGUI::createRunDialog(QWidget *parent)
{
    // The profiler starts its programs itself.
    if (KyrConfig *config = KyrConfig::instance())
        config->setManualLaunchModeEnabled(false);
    auto *dialog = new OrqRunDialog(this, parent);
    // The perf metrics chooser comes with the session start.
    connect(dialog, &OrqRunDialog::cpuMetricDetailsClicked, this, &OrqMainGUI::showCpuMetricConfigDialog);
    return dialog;
}

WelcomePage *OrqMainGUI::createWelcomePage(QWidget *parent)
{
    return new OrqWelcomePage(this, parent);
}

OptionsDialog *OrqMainGUI::createOptionsDialog(QWidget *parent)
{
    return new OrqOptionsDialog(parent);
}

InteractiveToolArgumentApplier *OrqMainGUI::createArgumentApplier(ArgParser *parser, KyrConfig *config,
                                                                  bool nonInteractive, bool reset,
                                                                  FrontendApplicationProperties *properties)
{
    return new OrqArgumentApplier(parser, config, nonInteractive, reset, properties);
}

FrontendApplicationProperties *OrqMainGUI::createApplicationProperties()
{
    return new OrqApplicationProperties;
}

void OrqMainGUI::showWelcomePage()
{
    // 1.
    emit loadProfilePhaseFinished();
    const int state = mWorkflow ? mWorkflow->currentStateId() : -1;
    if (state == 2 || state == 3) {
        // 2. The run's workflow goes; a new one waits in configuration.
        // The definitions of the next start reach the new workflow through
        // the window's own receiver of the reader (defaultMetricDefinitionsLoaded),
        // which serves whichever workflow is current.
        replaceWorkflow(0);
        hideSessionWidgets();
        if (QStackedWidget *stack = welcomeStack()) {
            stack->setCurrentIndex(0);
            stack->show();
        }
    } else if (mExploring) {
        // 3. Ending exploring shows the page itself.
        endExplorePhase(true);
        return;
    }
    // 4.
    MainGUI::showWelcomePage();
}
