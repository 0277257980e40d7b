#pragma once

// A data event of the logbook: a snapshot of stacks, variables or an
// evaluation, held as a QVariant (texts, lists, maps and pixmaps).

#include "gui/logbookevent.h"

#include <QVariant>

class LogData : public LogbookEvent
{
public:
    // Data kinds; the number is the index into the word table.
    enum Kind { Unknown = 0, Stacks = 1, CurrentStack = 2, Locals = 3, Evaluate = 4, VariablesForStacks = 5 };

    LogData();
    LogData(int kind, const QVariant &value, const ProcessSet &ranks);

    LogbookEvent *clone() const override;

    int kind() const { return m_kind; }
    QVariant value() const { return m_value; }

    // The element word of a kind ("Stacks"); empty outside the table.
    static QString kindName(int kind);

private:
    int m_kind = Unknown;
    QVariant m_value;
};
