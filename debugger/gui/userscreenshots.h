#pragma once

// The user's own screenshot of the main window (Window > Take Screenshot):
// it asks where to save and saves an image of the whole window; only a
// save that failed is reported, in a box that says why.

#include "gui/screenshots.h"

class UserScreenshots : public Screenshots
{
    Q_OBJECT

public:
    UserScreenshots(QWidget *target, MainGUI *mainGUI);

    // Asks for a file name (".png" added when it has another suffix or
    // none) and, when one is given, saves the target there.
    void takeScreenshot();
};
