#include "debugger/gui/breakpoints/values/simplebreakpoint.h"

#include "libs/util/pathstring.h"

SimpleBreakpoint::~SimpleBreakpoint() = default;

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
    if (m_fileName.isEmpty())
        return QString();
    return QStringLiteral("%1:%2").arg(PathString::fileNameOf(m_fileName)).arg(m_line);
}
