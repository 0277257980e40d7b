#pragma once

// The request for the pointers of one allocation site of one process:
// hands the "get pointers" answer to the current-memory-usage view that
// asked, unless that view has gone meanwhile.

#include "debugger/model/action.h"

#include <QPointer>
#include <QString>

class MemoryUsageDialog;

class ShowPointerList : public Action
{
    Q_OBJECT
    Q_DISABLE_COPY(ShowPointerList)

public:
    ShowPointerList(MemoryUsageDialog *view, const QString &key);
    ~ShowPointerList() override;

    const QString &key() const { return m_key; }

    void handleResponse(Command *command, Response *response) override;

private:
    QString m_key;
    QPointer<MemoryUsageDialog> m_view;
};
