/*
 * Holds the running flag of a run dialog and takes the process count from the configuration, or 1
 * without one.
 */
#include "gui/kyrrun.h"

#include "config/kyrconfig.h"

KyrRun::KyrRun(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KyrRun"));
}

KyrRun::~KyrRun() = default;

int KyrRun::numProcesses()
{
    KyrConfig *config = KyrConfig::instance();
    return config ? config->effectiveNumProcesses() : 1;
}

void KyrRun::readConfig()
{
}

void KyrRun::setRunning(bool running)
{
    mRunning = running;
}

#include "moc_kyrrun.cpp"
