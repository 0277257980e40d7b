#pragma once

// The service classes that a portal creates by name ("portal::internal::
// PortalUtilsImpl", "TestObjectImpl" ...). Each library registers the classes
// it defines, under their exact class names, from its own registration
// function; the program's start-up calls each of those once, as does every
// test that needs the services. (The libraries are static: an object that
// registers itself while the program loads would be dropped by the linker
// when nothing else refers to its file.)
//
// A name nobody registered is refused: the local portal answers -2.

#include <QString>
#include <QStringList>

class ObjectLooker;

namespace ServiceRegistry {

typedef ObjectLooker *(*Factory)();

// Registers (or replaces) the factory of a class name. Thread-safe.
void add(const QString &className, Factory factory);

template <typename T>
void add(const QString &className)
{
    add(className, []() -> ObjectLooker * { return new T(); });
}

// The factory of the class name, or null.
Factory find(const QString &className);

// The registered class names, in registration order.
QStringList classNames();

} // namespace ServiceRegistry
