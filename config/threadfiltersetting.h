#pragma once

// The process-wide thread filter as the configuration reads and writes it
// ("hide threads" of the section "thread manager"): 0 hides nothing, 1
// hides OpenMP control threads, 2 hides system threads.
//
// The views' session state (Morphable) owns the filter. It installs its
// accessors here from its library's registration function, so that the
// configuration, which sits below the views, reaches it without depending
// on them. Until they are installed the value is kept here, and it is
// handed to the setter when that is installed.
namespace ThreadFilterSetting {

enum Mode { HideNone = 0, HideOpenMpControl = 1, HideSystem = 2 };

typedef int (*Getter)();
typedef void (*Setter)(int mode);

void install(Getter getter, Setter setter);

int current();
void set(int mode);

} // namespace ThreadFilterSetting
