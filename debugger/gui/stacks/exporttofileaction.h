#pragma once

// A stack view's export that waits for a complete tree: it holds the open
// output device and the format until the view's update has completed. The
// action owns a device it is given; destroyed unwritten, it closes it (a
// file being saved keeps its old content).

#include "debugger/gui/processes/psvactoraction.h"

#include <QPointer>

class QIODevice;

class ExportToFileAction : public PSVActorAction
{
public:
    // `device` is open for writing; format 1 is XML, anything else CSV.
    ExportToFileAction(ActorBase *actor, QIODevice *device, int format);
    ~ExportToFileAction() override;

    QIODevice *device() const { return m_device; }
    int format() const { return m_format; }

private:
    QPointer<QIODevice> m_device;
    int m_format = 0;
};
