/*
 * Asks the current Portal about a program and stores the answer, valid or not, for the accessors
 * to read.
 */
#include "gui/frontendapplicationproperties.h"

#include "common/envswitches.h"
#include "portal/portal.h"

FrontendApplicationProperties::FrontendApplicationProperties() = default;
FrontendApplicationProperties::~FrontendApplicationProperties() = default;

ApplicationProperties::Types FrontendApplicationProperties::probeTypes() const
{
    return 97;
}

bool FrontendApplicationProperties::probe(const QString &program)
{
    // This return and the next leave m_properties as it was.
    if (envSwitchEnabled("NO_APPLICATION_PROBE"))
        return false;
    Portal *portal = Portal::instance();
    if (!portal)
        return false;
    // probeTypes() is virtual, so a subclass can change what is asked.
    m_properties = portal->probeApplicationProperties(program, probeTypes());
    return m_properties.isValid;
}
