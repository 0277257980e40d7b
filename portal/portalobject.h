#pragma once

// Base of every proxy of a far service object.
//
// A proxy class P for the far class N (a registered class name ending in
// "Impl") follows one pattern:
//  - its constructor P(Portal*, QObject*) calls createFarObject(N), which
//    creates the far object through the portal and keeps its id;
//  - its destructor calls releaseFarObject(), which destroys the far object
//    while the portal is alive;
//  - a method with a result calls callSlot<T>(), which answers an invalid
//    Maybe when the portal is gone or no far object was created, and
//    otherwise calls the far slot by name with one generic argument per
//    parameter (named by the parameter's registered type name);
//  - a method without a result calls callSlotNoResult() with the method's
//    fixed async flag;
//  - far signals arrive through dispatchSignal() and are emitted again.
//
// A far slot that raised an exception reaches the caller of a proxy method
// as a thrown Exception* (allocated with new; the catcher owns it). Every
// other failure shows as an invalid Maybe or false.

#include <QGenericArgument>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "portal/maybe.h"
#include "portal/portal.h"
#include "portal/portaltags.h"

class PortalObject : public QObject
{
    Q_OBJECT

public:
    // portal must be alive.
    explicit PortalObject(Portal *portal, QObject *parent = nullptr);
    // Drops the weak reference; contacts nothing (the proxy classes do).
    ~PortalObject() override;

    int objectId() const { return id; }
    // The portal, or null once it has been destroyed.
    Portal *portal() const { return m_portal.data(); }

    // Called by the portal for each emission of the far object's signals.
    // `signature` is the signal's name followed by its parameter types in
    // parentheses, without spaces.
    virtual void dispatchSignal(const QString &signature, const QVariantList &arguments) = 0;

public slots:
    // Both need a live portal; the proxy's own methods test that first.
    bool invoke(const QString &slot, bool async, QGenericArgument a0 = QGenericArgument(),
                QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
                QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
                QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument(),
                QGenericArgument a7 = QGenericArgument(), QGenericArgument a8 = QGenericArgument(),
                QGenericArgument a9 = QGenericArgument());
    bool invoke(const QString &slot, QGenericReturnArgument r, QGenericArgument a0 = QGenericArgument(),
                QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
                QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
                QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument(),
                QGenericArgument a7 = QGenericArgument(), QGenericArgument a8 = QGenericArgument(),
                QGenericArgument a9 = QGenericArgument());

protected:
    // Creates the far object of the registered class through the portal and
    // keeps the id it returns. Ids below -1 (unknown class, no free id) are
    // logged as "<className> given object ID <id>".
    void createFarObject(const char *className);
    // Destroys the far object when there is an id other than -1 and the
    // portal is alive; afterwards the proxy holds id -1.
    void releaseFarObject();
    // Whether a call can be made: the portal is alive and the id is not -1.
    bool canCall() const { return id != -1 && !m_portal.isNull(); }

    // A far slot with a result of the type registered as `typeName`.
    template <typename T>
    Maybe<T> callSlot(const char *slot, const char *typeName, QGenericArgument a0 = QGenericArgument(),
                      QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
                      QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
                      QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument(),
                      QGenericArgument a7 = QGenericArgument(), QGenericArgument a8 = QGenericArgument(),
                      QGenericArgument a9 = QGenericArgument())
    {
        if (!canCall())
            return Maybe<T>();
        T result{};
        if (invoke(QString::fromLatin1(slot), QGenericReturnArgument(typeName, &result), a0, a1, a2, a3, a4, a5,
                   a6, a7, a8, a9))
            return Maybe<T>(result);
        return Maybe<T>();
    }

    // A far slot whose result is not wanted; false without contacting the
    // portal when no call can be made.
    bool callSlotNoResult(const char *slot, bool async, QGenericArgument a0 = QGenericArgument(),
                          QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
                          QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
                          QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument(),
                          QGenericArgument a7 = QGenericArgument(), QGenericArgument a8 = QGenericArgument(),
                          QGenericArgument a9 = QGenericArgument());

    QPointer<Portal> m_portal;
    int id = -1;
};

// A generic argument for a proxy call: the registered type name and the
// address of the value. PORTAL_ARG(QString, text) names "QString";
// PORTAL_NAMED_ARG("QStringList&", list) passes a list the far slot may fill
// (and serves type names with commas).
#define PORTAL_ARG(type, value) QGenericArgument(#type, static_cast<const void *>(&(value)))
#define PORTAL_NAMED_ARG(typeName, value) QGenericArgument(typeName, static_cast<const void *>(&(value)))

// The argument at `index` of a far signal as T: the stored value when the
// variant holds a T, else its conversion; a default T when neither works.
// For the proxies' dispatchSignal().
template <typename T>
T signalArgument(const QVariantList &arguments, int index)
{
    const QVariant value = arguments.value(index);
    if (value.userType() == qMetaTypeId<T>())
        return value.value<T>();
    QVariant converted = value;
    if (converted.isValid() && converted.convert(qMetaTypeId<T>()))
        return converted.value<T>();
    return T();
}
