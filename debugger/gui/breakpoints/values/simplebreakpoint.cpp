#include "debugger/gui/breakpoints/values/simplebreakpoint.h"

#include "libs/util/pathstring.h"

#include <QMap>

namespace {

// Every live record by id, so the logbook can name a breakpoint by its id.
QMap<int, SimpleBreakpoint *> &registry()
{
    static QMap<int, SimpleBreakpoint *> records;
    return records;
}

int g_nextId = 1;

} // namespace

SimpleBreakpoint::SimpleBreakpoint() : m_id(takeNextId())
{
    registry().insert(m_id, this);
}

SimpleBreakpoint::SimpleBreakpoint(const QString &fileName, int line, const QString &function,
                                   const QString &condition, int type)
    : SimpleBreakpoint()
{
    m_fileName = fileName;
    m_line = line;
    m_function = function;
    m_condition = condition;
    m_type = type;
}

SimpleBreakpoint::~SimpleBreakpoint()
{
    auto it = registry().find(m_id);
    if (it != registry().end() && it.value() == this)
        registry().erase(it);
}

int SimpleBreakpoint::takeNextId()
{
    return g_nextId++;
}

SimpleBreakpoint *SimpleBreakpoint::byId(int id)
{
    return registry().value(id, nullptr);
}

void SimpleBreakpoint::setId(int id)
{
    auto it = registry().find(m_id);
    if (it != registry().end() && it.value() == this)
        registry().erase(it);
    m_id = id;
    registry().insert(m_id, this);
}

void SimpleBreakpoint::setHitCountLimits(int startAfter, int triggerEvery, int stopAfter)
{
    m_startAfter = startAfter;
    m_triggerEvery = triggerEvery;
    m_stopAfter = stopAfter;
}

bool SimpleBreakpoint::hasPinnedAddress() const
{
    return m_pinned && !m_pinAddress.isEmpty() && !m_pinType.isEmpty() && !m_pinAddress.startsWith(QLatin1Char('<'))
        && !m_pinType.startsWith(QLatin1Char('<'));
}

QString SimpleBreakpoint::locationText() const
{
    if (!m_function.isEmpty())
        return m_function;
    if (!m_name.isEmpty())
        return m_name;
    if (m_fileName.isEmpty())
        return QString();
    return QStringLiteral("%1:%2").arg(PathString::fileNameOf(m_fileName)).arg(m_line);
}

QString SimpleBreakpoint::description() const
{
    if (!m_name.isEmpty())
        return m_name;
    const QString where = function();
    const QString file = PathString::fileNameOf(m_fileName);
    if (!where.isEmpty() && !m_fileName.isEmpty())
        return QStringLiteral("%1 (%2:%3)").arg(where, file).arg(m_line);
    if (!where.isEmpty())
        return where;
    if (!m_fileName.isEmpty())
        return QStringLiteral("%1:%2").arg(file).arg(m_line);
    return QString();
}
