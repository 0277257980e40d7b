/*
 * Narrows the shared welcome page to the profiler's actions by hiding four buttons and forwarding
 * two signals to the main GUI.
 */
#include "profiler/gui/orqwelcomepage.h"

#include "libs/util-gui/flatbutton.h"
#include "profiler/gui/orqmaingui.h"

OrqWelcomePage::OrqWelcomePage(OrqMainGUI *mainGUI, QWidget *parent) : WelcomePage(mainGUI, parent)
{
    ui().runButton->hide();
    ui().attachButton->hide();
    ui().coreButton->hide();
    ui().manualLaunchButton->hide();
    // Without a main GUI the buttons stay hidden but nothing is connected.
    if (!mainGUI)
        return;
    connect(this, &WelcomePage::profileClicked, mainGUI, qOverload<>(&OrqMainGUI::runAndProfile));
    connect(this, &WelcomePage::loadProfileFileClicked, mainGUI, &OrqMainGUI::loadProfileFile);
}

#include "moc_orqwelcomepage.cpp"
