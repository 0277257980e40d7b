#include "debugger/gui/breakpoints/values/breakpoint.h"

Breakpoint::Breakpoint(QObject *parent)
    : QObject(parent)
{
}

Breakpoint::~Breakpoint() = default;

void Breakpoint::addAddedProcesses(const ProcessSet &set)
{
    m_added.unite(set);
    m_failed.subtract(set);
}

void Breakpoint::removeAddedProcesses(const ProcessSet &set)
{
    m_added.subtract(set);
    emit scopeChanged();
}

void Breakpoint::markFailed(const ProcessSet &set)
{
    m_failed.unite(set);
    m_added.subtract(set);
}

int Breakpoint::countAnswers(int n)
{
    m_awaited = qMax(0, m_awaited - n);
    return m_awaited;
}

void Breakpoint::release()
{
    --m_holds;
    if (m_holds < 1 && m_deleteAsked)
        deleteLater();
}

void Breakpoint::deleteWhenReleased()
{
    m_deleteAsked = true;
    if (m_holds < 1)
        deleteLater();
}

void Breakpoint::sendToProcesses(bool)
{
}

void Breakpoint::removeFromProcesses(bool)
{
}

#include "moc_breakpoint.cpp"
