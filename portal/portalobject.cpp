/*
 * Carries calls from a proxy to its far object and brings that object's signals back.
 * createFarObject() stores the id the portal hands out, the invoke overloads send it with each
 * call, and releaseFarObject() gives it up. In the other direction, Portal::deliverObjectSignal()
 * decodes an emission, finds the proxy by id and passes the arguments to its dispatchSignal().
 */
#include "portal/portalobject.h"

#include "common/wirestream.h"
#include "portal/portaltypes.h"
#include "protocol/exceptionbase.h"
#include "protocol/replies/exception.h"

#include <QDataStream>
#include <QtDebug>

PortalObject::PortalObject(Portal *portal, QObject *parent) : QObject(parent), m_portal(portal)
{
    Q_ASSERT(portal);
}

// Does not destroy the far object; that takes a releaseFarObject() call while the portal still
// exists.
PortalObject::~PortalObject() = default;

void PortalObject::createFarObject(const char *className)
{
    if (m_portal.isNull())
        return;
    id = m_portal->createObject(QString::fromLatin1(className), this);
    // The result -1 passes without a message; only -2 and -3 are logged.
    if (id < -1)
        qWarning("%s given object ID %d", className, id);
}

void PortalObject::releaseFarObject()
{
    if (id != -1 && !m_portal.isNull())
        m_portal->destroyObject(id);
    // Forgetting the id makes a second release do nothing.
    id = -1;
}

namespace {

// Replaces a far exception by the program's Exception, which the caller of
// the proxy method catches and owns.
[[noreturn]] void rethrowAsException(ExceptionBase *caught)
{
    // The copy is made first because it reads from the caught object, which is deleted before the
    // new one is thrown.
    Exception *error = new Exception(*caught);
    delete caught;
    throw error;
}

} // namespace

bool PortalObject::invoke(const QString &slot, bool async, QGenericArgument a0, QGenericArgument a1,
                          QGenericArgument a2, QGenericArgument a3, QGenericArgument a4, QGenericArgument a5,
                          QGenericArgument a6, QGenericArgument a7, QGenericArgument a8, QGenericArgument a9)
{
    if (m_portal.isNull())
        return false;
    try {
        return m_portal->invoke(id, slot, async, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    } catch (ExceptionBase *caught) {
        rethrowAsException(caught);
    }
}

bool PortalObject::invoke(const QString &slot, QGenericReturnArgument r, QGenericArgument a0, QGenericArgument a1,
                          QGenericArgument a2, QGenericArgument a3, QGenericArgument a4, QGenericArgument a5,
                          QGenericArgument a6, QGenericArgument a7, QGenericArgument a8, QGenericArgument a9)
{
    if (m_portal.isNull())
        return false;
    try {
        return m_portal->invoke(id, slot, r, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    } catch (ExceptionBase *caught) {
        rethrowAsException(caught);
    }
}

bool PortalObject::callSlotNoResult(const char *slot, bool async, QGenericArgument a0, QGenericArgument a1,
                                    QGenericArgument a2, QGenericArgument a3, QGenericArgument a4,
                                    QGenericArgument a5, QGenericArgument a6, QGenericArgument a7,
                                    QGenericArgument a8, QGenericArgument a9)
{
    // A refusal here gives the same false as a portal that is gone, so callers cannot tell the two
    // apart.
    if (!canCall())
        return false;
    return invoke(QString::fromLatin1(slot), async, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
}

// ------------------------------------------ far signals to their proxies

void Portal::deliverObjectSignal(const QByteArray &data)
{
    QDataStream stream(data);
    qint32 id = -1;
    QString signature;
    QVariantList arguments;
    stream >> id >> signature;
    {
        // The inner block limits this scope to reading the arguments; it has ended by the time the
        // proxy's handler runs.
        const PortalTypes::WireScope portalValues;
        Wire::read(stream, arguments);
    }
    // One check covers all the reads, since QDataStream keeps its first error. A truncated
    // emission is therefore dropped whole and never delivered with partial arguments.
    if (stream.status() != QDataStream::Ok) {
        qWarning("Portal: ignoring a signal emission that does not read (%d bytes)", int(data.size()));
        return;
    }
    deliverObjectSignal(id, signature, arguments);
}

void Portal::deliverObjectSignal(int id, const QString &signature, const QVariantList &arguments)
{
    // An emission can arrive after its proxy was unregistered; it is then dropped without a
    // message.
    if (PortalObject *obj = m_proxies.value(id, nullptr))
        obj->dispatchSignal(signature, arguments);
}

#include "moc_portalobject.cpp"
