#include "debugger/model/vsystem2.h"

#include "debugger/model/vmaster.h"
#include "protocol/commands/command.h"

namespace {

VSystem2 *s_system = nullptr;

} // namespace

VSystem2::VSystem2(const LaunchParams &params, QObject *parent) : QObject(parent), m_params(params)
{
    s_system = this;
}

VSystem2::~VSystem2()
{
    if (s_system == this)
        s_system = nullptr;
}

VSystem2 *VSystem2::instance()
{
    return s_system;
}

StartupMaster *VSystem2::startupStarterMaster() const
{
    return m_starterMaster;
}

void VSystem2::sendCommand(Command *command)
{
    // No backend connection in this form: the message road comes with the
    // system model.
    qWarning("VSystem2: no backend connection; command '%s' not sent", qPrintable(command->name()));
}

void VSystem2::quiesce()
{
    m_quiescing = true;
}

void VSystem2::criticalError(ProcessRankSet ranks)
{
    emit criticalErrorReported(ranks);
}

bool isOpenMpiSession()
{
    VSystem2 *system = VSystem2::instance();
    return system && system->mpiVersionInfo().familyIs(QStringLiteral("openmpi"));
}

#include "moc_vsystem2.cpp"
