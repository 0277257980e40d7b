#pragma once

// One value group of a comparison: a distinct value and the processes (or,
// comparing threads, the thread numbers) that hold it. Pointer values of a
// memory-debugging session carry where the pointer points; other values
// carry PointerNotPointer. A group that the comparison proposes to the
// process-group bar uses the same record, its text being the group name.

#include "common/processset.h"
#include "protocol/replies/pointerlocation.h"

#include <QList>
#include <QMetaType>
#include <QString>

struct CPCVariableData
{
    QString text;
    ProcessSet processes;
    int locationKind = PointerNotPointer;
};

Q_DECLARE_METATYPE(CPCVariableData)
Q_DECLARE_METATYPE(QList<CPCVariableData>)
