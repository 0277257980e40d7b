/*
 * Builds the breakpoint record for a function's entry, choosing how the location is written by
 * what the connected system reports.
 */
#include "debugger/gui/breakpoints/monitors/namedbreakpointmonitor.h"

#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/systeminfo.h"

NamedBreakpointMonitor::NamedBreakpointMonitor(QObject *parent, const QString &name)
    : BreakpointMonitor(parent), m_name(name),
      m_breakpoint(std::make_unique<SimpleBreakpoint>(QString(), 0, functionEntryExpression(name), QString(),
                                                      SimpleBreakpoint::BreakpointType))
{
    m_breakpoint->setLanguage(1);
    m_breakpoint->setPending(false);
}

QString NamedBreakpointMonitor::functionEntryExpression(const QString &name)
{
    // Stays false when the portal, its utilities or a valid description is lacking, so "exit" then
    // becomes "*(&exit)"; only relaxed target checks give plain "exit".
    bool plain = false;
    if (Portal *portal = Portal::instance()) {
        if (PortalUtils *utils = portal->portalUtils()) {
            const Maybe<SystemInfo> described = utils->getSystemInfo();
            plain = described.isValid() && described.value().relaxedTargetChecks();
        }
    }
    return plain ? name : QStringLiteral("*(&%1)").arg(name);
}
