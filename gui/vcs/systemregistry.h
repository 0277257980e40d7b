#pragma once

// One standing proxy of each version-control system on one portal: tells
// which system tracks a path and makes fresh proxies (each with a far
// object of its own) for long requests. The version-control manager keeps
// one registry per portal and deletes it while the portal still exists.

#include "gui/vcs/system.h"

#include <QPointer>

#include <array>
#include <memory>

class Portal;

namespace version_control {

class SystemRegistry
{
public:
    // Creates the standing Git, Mercurial and Subversion proxies, in this
    // order, on the portal (which must be alive).
    explicit SystemRegistry(Portal *portal);
    // Deletes the standing proxies, which destroys their far objects.
    virtual ~SystemRegistry();

    // The first of Git, Mercurial and Subversion (in this fixed order) that
    // is installed and tracks the path; NoSystem when none does. Asks every
    // time.
    SystemType systemTypeForPath(const QString &path);
    // The standing proxy of the type, or null for any other number.
    System *system(int type) const;
    // A new proxy of the type on the registry's portal with a far object of
    // its own, owned by the caller; null for any other number (or when the
    // portal is gone).
    System *createSystem(int type) const;
    // "Git", "Mercurial", "Subversion"; empty for any other number.
    static QString systemName(int type);

private:
    SystemRegistry(const SystemRegistry &) = delete;
    SystemRegistry &operator=(const SystemRegistry &) = delete;

    static const std::array<SystemType, 3> Order;

    QPointer<Portal> m_portal; // not owned
    std::array<std::unique_ptr<System>, 3> m_systems;
};

} // namespace version_control
