#include "gui/logdata.h"

LogData::LogData() = default;

LogData::LogData(int kind, const QVariant &value, const ProcessSet &ranks) : m_kind(kind), m_value(value)
{
    setRanks(ranks);
}

LogbookEvent *LogData::clone() const
{
    return new LogData(*this);
}

QString LogData::kindName(int kind)
{
    static const char *const words[] = {"Unknown", "Stacks", "CurrentStack", "Locals", "Evaluate",
                                        "VariablesForStacks"};
    return kind >= 0 && kind < int(sizeof words / sizeof *words) ? QString::fromLatin1(words[kind]) : QString();
}
