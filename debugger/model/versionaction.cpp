#include "debugger/model/versionaction.h"

#include "debugger/model/vsystem2.h"

void VersionAction::handleResponse(Command *, Response *response)
{
    if (m_system)
        m_system->showVersionWarning(response);
}

#include "moc_versionaction.cpp"
