#pragma once

// Registration of the value types that cross a portal. Every such type is
// known to Qt's meta-type system under one fixed name together with its
// QDataStream save and load operators, so that it can travel inside a
// QVariant and be named in a QGenericArgument. The far side registers the
// same names with the same stream forms.

#include "common/wirestream.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMetaType>

namespace PortalTypes {

// The save operator of T for QMetaType::registerStreamOperators.
template <typename T>
void saveOperator(QDataStream &stream, const void *value)
{
    stream << *static_cast<const T *>(value);
}

// Registers T under the name with its stream operators; values are read
// with the bounded readers of the wire (so that Qt's own containers of
// them, QList<int> and the like, do not trust a count either). Registering
// the same name again for the same type is harmless; the id is returned.
template <typename T>
int registerStreamableType(const char *name)
{
    const int id = qRegisterMetaType<T>(name);
    QMetaType::registerStreamOperators(name, saveOperator<T>, Wire::loadOperator<T>);
    return id;
}

// Whether a value of the type may come from the far side in a portal
// message: the numbers, texts, byte arrays, date-times and the lists, maps
// and held variants of them that the portal's calls and signals carry, and
// the types registered for them (by Portal::registerValueTypes and
// registerValueTypes here; the names are kept beside those registrations).
// No other value is read from the wire.
bool crossesWire(int type);
// The names of the registered types among them.
const QList<QByteArray> &wireTypeNames();
// Lets the values of a type registered above the portal (under `name`, with
// its stream form) cross as well; for the code that defines the type, once
// it has registered it. Thread-safe.
void addWireTypeName(const char *name);

// While it lives, the wire's readers on this thread take only the types
// that cross (crossesWire); for every reader of a portal message's bytes.
class WireScope
{
public:
    WireScope() = default;

private:
    Wire::AcceptedTypes m_scope{crossesWire};
};

// Registers the file results, file and directory descriptions, probe
// answers, host description and MPI description under their names
// ("FileSystemError", "FileOperation", "RemoteFileInfo",
// "RemoteDirectoryInfo", "ApplicationProperties::Types", "SystemInfo",
// "SystemInfo::TargetArchitecture", "MPIVersionInfo"). Runs once per
// process; later calls do nothing. Thread-safe.
void registerValueTypes();

} // namespace PortalTypes
