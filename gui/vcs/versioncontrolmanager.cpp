#include "gui/vcs/versioncontrolmanager.h"

#include "gui/maingui.h"
#include "gui/vcs/annotationcontroller.h"
#include "portal/portal.h"

#include <QAction>

namespace version_control {

Manager::Manager(Portal *portal, MainGUI *gui, QWidget *window) : QObject(gui), mPortal(portal)
{
    Q_UNUSED(window);
    createInformationAction();
}

Manager::Manager(QObject *parent) : QObject(parent)
{
    createInformationAction();
}

Manager::~Manager() = default;

// Out of line: the header knows the portal only by name.
Portal *Manager::portal() const
{
    return mPortal.data();
}

void Manager::createInformationAction()
{
    setObjectName(QStringLiteral("VersionControlManager"));
    mInformationAction = new QAction(tr("Version Control Information"), this);
    mInformationAction->setCheckable(true);
    mInformationAction->setEnabled(false);
}

AnnotationController *Manager::createAnnotationController(CodeEditor *editor, Scrivel::BaseScrivelWidget *textWidget)
{
    return new AnnotationController(this, editor, textWidget);
}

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

void Manager::setAnnotationsEnabled(bool on)
{
    if (on == mAnnotationsEnabled)
        return;
    mAnnotationsEnabled = on;
    emit annotationsEnabledChanged(on);
}

} // namespace version_control

#include "moc_versioncontrolmanager.cpp"
