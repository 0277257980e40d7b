/*
 * Fits the run dialog to the session mode, starting with a first pass at construction.
 */
#include "debugger/gui/sessiondialogs/morphablerun.h"

MorphableRun::MorphableRun(MainGUI *mainGUI, QWidget *parent) : KyrRun(mainGUI, parent)
{
    morph();
}

void MorphableRun::morphSingleProcessMode(bool singleProcessMode)
{
    showMPIConfig(!singleProcessMode);
}

void MorphableRun::scanMPIArguments(const QString &mpirunArguments)
{
    // Core mode is tested first; the launcher arguments are scanned only for a real multi-process
    // session.
    if (Morphable::isCoreMode())
        KyrRun::setInputEnabled(false);
    else if (Morphable::isMultiProcess() && !Morphable::isSingleProcessMode())
        KyrRun::scanMPIArguments(mpirunArguments);
    else
        KyrRun::setInputEnabled(true);
}
