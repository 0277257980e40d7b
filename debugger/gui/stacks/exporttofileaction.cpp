/*
 * Ties an open output device to a waiting stack export: the action takes the device as its child,
 * and a device still open at destruction counts as unwritten.
 */
#include "debugger/gui/stacks/exporttofileaction.h"

#include "libs/util/savefile.h"

#include <QFileDevice>

ExportToFileAction::ExportToFileAction(ActorBase *actor, QIODevice *device, int format)
    : PSVActorAction(actor, false), m_device(device), m_format(format)
{
    if (m_device)
        m_device->setParent(this);
}

ExportToFileAction::~ExportToFileAction()
{
    if (!m_device || !m_device->isOpen())
        return;
    // A file left unwritten keeps its old content.
    if (auto *file = qobject_cast<QFileDevice *>(m_device.data()))
        discardSavedFile(file);
    else
        m_device->close();
}
