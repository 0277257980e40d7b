#pragma once

// Registration of the value types that cross a portal. Every such type is
// known to Qt's meta-type system under one fixed name together with its
// QDataStream save and load operators, so that it can travel inside a
// QVariant and be named in a QGenericArgument. The far side registers the
// same names with the same stream forms.

#include <QByteArray>
#include <QDataStream>
#include <QMetaType>

namespace PortalTypes {

// Registers T under the name with its stream operators. Registering the
// same name again for the same type is harmless; the id is returned.
template <typename T>
int registerStreamableType(const char *name)
{
    const int id = qRegisterMetaType<T>(name);
    qRegisterMetaTypeStreamOperators<T>(name);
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
