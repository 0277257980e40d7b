#pragma once

// Registration of the value types that cross a portal. Every such type is
// known to Qt's meta-type system under one fixed name together with its
// QDataStream save and load operators, so that it can travel inside a
// QVariant and be named in a QGenericArgument. The far side registers the
// same names with the same stream forms.

#include "common/wirestream.h"

#include <QByteArray>
#include <QDataStream>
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

// Registers the file results, file and directory descriptions, probe
// answers, host description and MPI description under their names
// ("FileSystemError", "FileOperation", "RemoteFileInfo",
// "RemoteDirectoryInfo", "ApplicationProperties::Types", "SystemInfo",
// "SystemInfo::TargetArchitecture", "MPIVersionInfo"). Runs once per
// process; later calls do nothing. Thread-safe.
void registerValueTypes();

} // namespace PortalTypes
