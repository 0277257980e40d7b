/*
 * Builds version-control proxies by type number and finds the system that tracks a path by asking
 * the standing proxies in turn. The constructor fills them in the sequence of Order, and the
 * lookups rely on that pairing. createSystem uses the same factory but keeps no pointer to what it
 * makes.
 */
#include "gui/vcs/systemregistry.h"

#include "gui/vcs/gitproxy.h"
#include "gui/vcs/mercurialproxy.h"
#include "gui/vcs/subversionproxy.h"
#include "portal/portal.h"

namespace version_control {

// Also the priority: a path tracked by both Git and Subversion is reported as Git.
const std::array<SystemType, 3> SystemRegistry::Order = {GitSystem, MercurialSystem, SubversionSystem};

namespace {

System *newVersionControlProxy(int type, Portal *portal)
{
    switch (type) {
    case GitSystem:
        return new Git(portal, nullptr);
    case MercurialSystem:
        return new Mercurial(portal, nullptr);
    case SubversionSystem:
        return new Subversion(portal, nullptr);
    default:
        return nullptr;
    }
}

} // namespace

SystemRegistry::SystemRegistry(Portal *portal) : m_portal(portal)
{
    // Slot i of m_systems must hold the proxy of type Order[i]; both lookups below use one index
    // for the two arrays.
    for (size_t i = 0; i < Order.size(); ++i)
        m_systems[i].reset(newVersionControlProxy(Order[i], portal));
}

SystemRegistry::~SystemRegistry() = default;

SystemType SystemRegistry::systemTypeForPath(const QString &path)
{
    for (size_t i = 0; i < Order.size(); ++i) {
        System *proxy = m_systems[i].get();
        // An invalid Maybe, an answer that did not arrive, counts as "no", so the search moves on
        // to the next system.
        const Maybe<bool> installed = proxy->isInstalled();
        if (!installed.isValid() || !installed.value())
            continue;
        const Maybe<bool> tracked = proxy->isPathTracked(path);
        if (tracked.isValid() && tracked.value())
            return Order[i];
    }
    return NoSystem;
}

System *SystemRegistry::system(int type) const
{
    for (size_t i = 0; i < Order.size(); ++i) {
        if (Order[i] == type)
            return m_systems[i].get();
    }
    return nullptr;
}

System *SystemRegistry::createSystem(int type) const
{
    // The QPointer turns null by itself once the portal is destroyed.
    if (m_portal.isNull())
        return nullptr;
    return newVersionControlProxy(type, m_portal.data());
}

QString SystemRegistry::systemName(int type)
{
    switch (type) {
    case GitSystem:
        return QStringLiteral("Git");
    case MercurialSystem:
        return QStringLiteral("Mercurial");
    case SubversionSystem:
        return QStringLiteral("Subversion");
    default:
        return QString();
    }
}

} // namespace version_control
