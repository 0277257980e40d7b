// The program's own start-up with the scripted launch side in place of the
// far classes: an unattended run of a short scripted job (scriptedrun.h),
// started by tst_unattendedrun as a subprocess.
#include "app/startup.h"
#include "scriptedrun.h"

int main(int argc, char **argv)
{
    setExtraServicesHook(&ScriptedRun::registerServices);
    return corvethMain(argc, argv);
}
