#pragma once

// What the system model asks of the GUI that stands above it: logbook
// events for the user's actions on processes and groups, the words of the
// programming model, the focus mode of the process controls and whether
// the program runs unattended. The GUI installs its own hooks when it sets
// up a debugging session; until then (and in tests that install none) the
// defaults below answer.

#include "common/processset.h"

#include <QString>

class ModelHooks
{
public:
    virtual ~ModelHooks();

    // A logbook message event (kinds: 1 play, 2 step into, 4 step over,
    // 5 step out, 7 pause, 8 snapshot, 10 group, 11 select, 27 warning box).
    virtual void logEvent(int kind, const QString &text, const ProcessSet &ranks);
    // "process"/"processes", or the programming model's own word.
    virtual QString processesTerm(bool plural) const;
    // "process group", or the programming model's own word.
    virtual QString groupsTerm() const;
    // 0 group, 1 process, 2 thread.
    virtual int focusMode() const;
    // Whether the program runs unattended (no question boxes).
    virtual bool isOffline() const;

    // The installed hooks; the defaults when none are installed.
    static ModelHooks *instance();
    // Installs `hooks` (not owned; null restores the defaults).
    static void install(ModelHooks *hooks);
};
