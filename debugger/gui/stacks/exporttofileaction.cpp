#include "debugger/gui/stacks/exporttofileaction.h"

#include <QIODevice>

ExportToFileAction::ExportToFileAction(ActorBase *actor, QIODevice *device, int format)
    : PSVActorAction(actor, false), m_device(device), m_format(format)
{
    if (m_device)
        m_device->setParent(this);
}

ExportToFileAction::~ExportToFileAction()
{
    if (m_device && m_device->isOpen())
        m_device->close();
}
