#include "gui/guiworkpace.h"

#include <QCoreApplication>

#include <utility>

namespace GuiWorkPace {

namespace {

Scope *current = nullptr;

// Steps between two looks at the clock: a step of a walk is a row.
constexpr int callsPerLook = 128;

} // namespace

Scope::Scope(Handler handler, int intervalMs)
    : m_handler(std::move(handler)), m_outer(current), m_intervalMs(intervalMs)
{
    m_sinceHandOver.start();
    current = this;
}

Scope::~Scope()
{
    current = m_outer;
}

bool Scope::step(const char *what, qint64 done, qint64 total)
{
    if (m_stopped)
        return false;
    // A step of other work that the events run while this pace has them
    // does not hand over again.
    if (m_handingOver || ++m_calls < callsPerLook)
        return true;
    m_calls = 0;
    if (m_sinceHandOver.elapsed() < m_intervalMs)
        return true;
    m_handingOver = true;
    const bool goOn = !m_handler || m_handler(Step{QCoreApplication::translate("GuiWorkPace", what), done, total});
    m_handingOver = false;
    m_sinceHandOver.restart();
    m_stopped = !goOn;
    return goOn;
}

bool step(const char *what, qint64 done, qint64 total)
{
    return current ? current->step(what, done, total) : true;
}

bool isPaced()
{
    return current != nullptr;
}

} // namespace GuiWorkPace
