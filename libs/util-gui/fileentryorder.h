#pragma once

// The order of file entries in the dialogs' sorted views: directories before
// files by name and by size, files by size, anything by modification time.

#include <QDateTime>
#include <QModelIndex>

namespace FileEntryOrder {

struct Entry
{
    bool isDir = false;
    qint64 size = 0;
    QDateTime modified;
};

enum Result { Less, NotLess, UseBase };

// Column 0 name, 1 size, 3 date modified; other columns (and equal kinds by
// name) leave the decision to the base comparison.
inline Result compare(int column, const Entry &left, const Entry &right)
{
    switch (column) {
    case 0:
        if (left.isDir != right.isDir)
            return left.isDir ? Less : NotLess;
        return UseBase;
    case 1:
        if (left.isDir != right.isDir)
            return left.isDir ? Less : NotLess;
        return left.size < right.size ? Less : NotLess;
    case 3:
        return left.modified < right.modified ? Less : NotLess;
    default:
        return UseBase;
    }
}

// The entry of a model index of a file-system model (QFileSystemModel or
// RemoteFileSystemModel).
template <typename Model>
Entry entryOf(const Model *model, const QModelIndex &index)
{
    return Entry{model->isDir(index), model->size(index), model->lastModified(index)};
}

// The proxy models' lessThan: `base` is the base comparison.
template <typename Model, typename Base>
bool lessThan(const Model *model, const QModelIndex &left, const QModelIndex &right, Base base)
{
    switch (compare(left.column(), entryOf(model, left), entryOf(model, right))) {
    case Less:
        return true;
    case NotLess:
        return false;
    case UseBase:
        break;
    }
    return base();
}

} // namespace FileEntryOrder
