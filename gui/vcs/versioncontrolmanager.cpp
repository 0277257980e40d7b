#include "gui/vcs/versioncontrolmanager.h"

#include "gui/maingui.h"
#include "portal/portal.h"

#include <QAction>

namespace version_control {

Manager::Manager(Portal *portal, MainGUI *gui, QWidget *window) : QObject(gui), mPortal(portal)
{
    Q_UNUSED(window);
    setObjectName(QStringLiteral("VersionControlManager"));
    mInformationAction = new QAction(tr("Version Control Information"), this);
    mInformationAction->setCheckable(true);
    mInformationAction->setEnabled(false);
}

Manager::~Manager() = default;

void Manager::clearCaches()
{
}

void Manager::updateActionsEnabled(bool enabled)
{
    mActionsEnabled = enabled;
    mInformationAction->setEnabled(enabled);
}

void Manager::onPortalAboutToChange()
{
    clearCaches();
}

void Manager::onPortalChanged(Portal *portal)
{
    mPortal = portal;
}

} // namespace version_control

#include "moc_versioncontrolmanager.cpp"
