#pragma once

// Encoding of command arguments.
//
// Each argument of a Command is one element
//   <parameter name="level" type="int">5</parameter>
// whose "type" is the Qt type name of the value. Lists of strings and numbers
// hold one <item> per element; "QList<Position>" items carry "function",
// "file" and "line"; a "DimensionMap" holds one <dimension> per entry with
// "name" and the six GPU thread coordinates; "QVariantMap" and "QVariantList"
// nest parameter elements (list items with an empty name). Every other value
// that Qt turns into text is written as that text under its own type name.
// The backend reads these elements, so shapes and type texts are fixed.

#include "protocol/replies/gputhreadidx.h"

#include <QMap>
#include <QMetaType>
#include <QString>

// Dimension name -> GPU thread index.
typedef QMap<QString, GpuThreadIdx> DimensionMap;

Q_DECLARE_METATYPE(DimensionMap)

// Registers "DimensionMap" (and the list and position types the encoding
// names) with the meta-type system. The first Command does it; safe to call
// repeatedly.
void registerCommandArgumentTypes();
