#pragma once

// The collector of one refresh of the memory statistics view: every
// process's "memory statistics" answer is merged into one response (the
// largest `limit` process tables kept, the totals summed, each host's free
// memory counted once), and the view gets that response once, at the
// answer that completes the request. The system model deletes the
// collector then. The view is only observed: a view that has gone, or that
// has started another refresh (detach()), is never called.

#include "debugger/model/action.h"

#include <QPointer>

#include <memory>

class MemoryStatistics;
class MemoryStatisticsResponse;

class AddMemoryStats : public Action
{
    Q_OBJECT
    Q_DISABLE_COPY(AddMemoryStats)

public:
    AddMemoryStats(int limit, MemoryStatistics *view);
    ~AddMemoryStats() override;

    void handleResponse(Command *command, Response *response) override;

    // The answers from now on reach no view.
    void detach() { m_view.clear(); }
    MemoryStatistics *view() const;
    const MemoryStatisticsResponse &merged() const { return *m_merged; }

private:
    QPointer<MemoryStatistics> m_view;
    std::unique_ptr<MemoryStatisticsResponse> m_merged;
    bool m_shown = false;
};
