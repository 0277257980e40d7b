/*
 * Routes reads and writes to the installed accessors, or to a local value while there are none.
 */
#include "config/threadfiltersetting.h"

namespace {

ThreadFilterSetting::Getter s_getter = nullptr;
ThreadFilterSetting::Setter s_setter = nullptr;
int s_kept = ThreadFilterSetting::HideNone;
bool s_keptSet = false;

} // namespace

namespace ThreadFilterSetting {

void install(Getter getter, Setter setter)
{
    s_getter = getter;
    s_setter = setter;
    if (s_keptSet && s_setter) {
        // Cleared before the hand-over, so a later install() does not push the old value again.
        s_keptSet = false;
        s_setter(s_kept);
    }
}

int current()
{
    return s_getter ? s_getter() : s_kept;
}

void set(int mode)
{
    if (s_setter) {
        s_setter(mode);
        return;
    }
    // Any unknown mode, such as 7, is kept as HideNone.
    s_kept = (mode == HideOpenMpControl || mode == HideSystem) ? mode : HideNone;
    s_keptSet = true;
}

} // namespace ThreadFilterSetting
