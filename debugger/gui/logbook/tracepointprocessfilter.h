#pragma once

// Passes the tracepoint hits that share a process with the focus: the
// current process in process or thread focus, the current group's
// processes in group focus. While the focus is every process of the
// session, every hit passes.

#include "common/processset.h"
#include "gui/morphable.h"

#include <QSortFilterProxyModel>

class TracepointLogModel;

class TracepointProcessFilter : public QSortFilterProxyModel, public Morphable
{
    Q_OBJECT
    Q_DISABLE_COPY(TracepointProcessFilter)

public:
    TracepointProcessFilter(QObject *parent, TracepointLogModel *source);
    ~TracepointProcessFilter() override;

    ProcessSet focusSet() const { return m_focusSet; }
    bool showsAll() const { return m_showAll; }
    // How often the slot ran.
    int updateCount() const { return m_updateCount; }

    void morphFocusMode(int mode) override;

public slots:
    // Follows the current group or process; without a current group the
    // filter stays as it is.
    void updateProcessFilter();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void followFocus();

    TracepointLogModel *m_source = nullptr;
    ProcessSet m_focusSet;
    bool m_showAll = true;
    int m_updateCount = 0;
};
