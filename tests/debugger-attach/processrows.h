#pragma once

// The rows of the attach dialog's list of all processes, read through its
// model: every listed row, in the list's order, whether the filter shows it
// or not.

#include "debugger/gui/control/attachprocessesmodel.h"

#include <QItemSelectionModel>
#include <QTreeView>

#include <functional>

namespace ProcessRows {

class Row
{
public:
    Row() = default;
    Row(QTreeView *view, int record)
        : m_view(view), m_model(qobject_cast<AttachProcessesModel *>(view->model())), m_record(record)
    {
    }

    explicit operator bool() const { return m_record >= 0; }
    const Row *operator->() const { return this; }

    QModelIndex index() const { return m_model->indexOf(m_record); }
    QString text(int column) const { return m_model->text(m_record, column); }
    int childCount() const { return m_model->childCount(m_record); }
    // The filter hides the rows it leaves out; they cannot be chosen.
    bool isHidden() const { return !index().isValid(); }
    bool isDisabled() const { return isHidden(); }
    bool isExpanded() const { return m_view->isExpanded(index()); }
    bool isSelected() const { return m_view->selectionModel()->isSelected(index()); }
    void setSelected(bool selected) const
    {
        m_view->selectionModel()->select(index(), (selected ? QItemSelectionModel::Select
                                                            : QItemSelectionModel::Deselect)
                                                      | QItemSelectionModel::Rows);
    }

private:
    QTreeView *m_view = nullptr;
    AttachProcessesModel *m_model = nullptr;
    int m_record = -1;
};

inline AttachProcessesModel *model(QTreeView *view)
{
    return qobject_cast<AttachProcessesModel *>(view->model());
}

inline int topLevelCount(QTreeView *view)
{
    return model(view)->topLevelCount();
}

inline Row topLevel(QTreeView *view, int i)
{
    return Row(view, model(view)->topLevelRecord(i));
}

// Every listed row, a row before its children.
inline void forEachRow(QTreeView *view, const std::function<void(const Row &)> &visit)
{
    const AttachProcessesModel *rows = model(view);
    for (int i = 0; i < rows->topLevelCount(); ++i) {
        const int record = rows->topLevelRecord(i);
        visit(Row(view, record));
        for (int c = 0; c < rows->childCount(record); ++c)
            visit(Row(view, rows->childRecord(record, c)));
    }
}

// The first listed row whose pid column reads `pid` (and whose host is
// `host`, unless that is empty).
inline Row find(QTreeView *view, int pid, const QString &host = QString())
{
    Row found;
    forEachRow(view, [&](const Row &row) {
        if (!found && row.text(AttachProcessesModel::Pid) == QString::number(pid)
            && (host.isEmpty() || row.text(AttachProcessesModel::Host) == host))
            found = row;
    });
    return found;
}

} // namespace ProcessRows
