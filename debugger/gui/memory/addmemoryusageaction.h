#pragma once

// The request behind one refresh of the current-memory-usage view: merges
// every process's "memory usage" answer into one reply (keeping the
// largest processes up to the limit) and hands it to the view once, at the
// answer that completes the request. Bound to the view's actor side, so
// the view turns busy with it and can cancel it.

#include "gui/actoraction.h"

#include <QPointer>

#include <memory>

class MemoryUsageDialog;
class MemoryUsageResponse;
class ProgressDialog;

class AddMemoryUsageAction : public ActorAction
{
    Q_OBJECT
    Q_DISABLE_COPY(AddMemoryUsageAction)

public:
    AddMemoryUsageAction(int limit, MemoryUsageDialog *view, ProgressDialog *progress);
    ~AddMemoryUsageAction() override;

    const MemoryUsageResponse *merged() const { return m_merged.get(); }
    ProgressDialog *progressDialog() const { return m_progress; }

    void handleResponse(Command *command, Response *response) override;

private:
    QPointer<MemoryUsageDialog> m_view;
    std::unique_ptr<MemoryUsageResponse> m_merged;
    QPointer<ProgressDialog> m_progress;
    bool m_delivered = false;
};
