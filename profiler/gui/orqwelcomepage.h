#pragma once

// The profiler's start page: the shared page without the debugger's ways
// to begin (run, attach, open a core file, manual launch), so that it
// offers profiling, loading a profile data file, options and quit. PROFILE
// goes to the main GUI's run dialog (runAndProfile), loading to its profile
// file chooser.

#include "gui/welcomepage.h"

class OrqMainGUI;

class OrqWelcomePage : public WelcomePage
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqWelcomePage)

public:
    OrqWelcomePage(OrqMainGUI *mainGUI, QWidget *parent);
};
