/*
 * Presents the index's directory nodes as an item model and keeps the ticks beside them, as a set
 * of paths. Model indexes carry a raw node pointer, so the tree may change only between the
 * index's begin and end signals, which reset the model and fetch the root again. The ticks survive
 * such a reset because they refer to paths and not to nodes. Check states are not stored but
 * worked out from the set on request, so after a change of the set the rows have to be announced
 * again through allDataChanged().
 */
#include "gui/projectfiles/internaldirsdialogmodel.h"

#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/projectfilesnode.h"

InternalDirsDialogModel::InternalDirsDialogModel(ProjectFilesIndex *index, const ProjectFilesNode *root,
                                                 QObject *parent)
    : QAbstractItemModel(parent), mIndex(index), mRoot(root)
{
    if (mIndex) {
        connect(mIndex, &ProjectFilesIndex::beginChangingInternalDirsModel, this,
                &InternalDirsDialogModel::receiveBeginChangingModel);
        connect(mIndex, &ProjectFilesIndex::endChangingInternalDirsModel, this,
                &InternalDirsDialogModel::receiveEndChangingModel);
    }
}

InternalDirsDialogModel::~InternalDirsDialogModel() = default;

void InternalDirsDialogModel::receiveBeginChangingModel()
{
    // Runs before the index alters its tree, as views still hold indexes that point to the old
    // nodes.
    beginResetModel();
}

void InternalDirsDialogModel::receiveEndChangingModel()
{
    // The index may have replaced the whole tree.
    mRoot = mIndex ? mIndex->internalDirsTree() : nullptr;
    endResetModel();
}

const ProjectFilesNode *InternalDirsDialogModel::nodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<const ProjectFilesNode *>(index.internalPointer()) : nullptr;
}

// The root node itself is never a row: an invalid parent stands for it, and its directories are
// the top level.
QModelIndex InternalDirsDialogModel::index(int row, int column, const QModelIndex &parent) const
{
    const ProjectFilesNode *node = parent.isValid() ? nodeOf(parent) : mRoot;
    if (!node || row < 0 || column < 0 || row >= node->directoryCount())
        return QModelIndex();
    return createIndex(row, column, const_cast<ProjectFilesNode *>(node->directoryAt(row)));
}

// A directory right below the root has no parent index. For a deeper one the parent's row is
// looked up in the grandparent: with root, "/" and "home" nested in this order, the parent of
// "home" is "/", found as row 0 of the root if it is the first there.
QModelIndex InternalDirsDialogModel::parent(const QModelIndex &child) const
{
    const ProjectFilesNode *node = nodeOf(child);
    if (!node || node->kind == ProjectFilesNode::Root || !node->parent
        || node->parent->kind == ProjectFilesNode::Root || !node->parent->parent)
        return QModelIndex();
    const ProjectFilesNode *parentNode = node->parent;
    const int row = parentNode->parent->indexOfDirectory(parentNode);
    if (row < 0)
        return QModelIndex();
    return createIndex(row, 0, const_cast<ProjectFilesNode *>(parentNode));
}

int InternalDirsDialogModel::rowCount(const QModelIndex &parent) const
{
    const ProjectFilesNode *node = parent.isValid() ? nodeOf(parent) : mRoot;
    return node ? node->directoryCount() : 0;
}

int InternalDirsDialogModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant InternalDirsDialogModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

Qt::ItemFlags InternalDirsDialogModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return QAbstractItemModel::flags(index);
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsAutoTristate;
}

// Stops at the first unticked directory. One without subdirectories needs only its own path in the
// set.
bool InternalDirsDialogModel::subtreeTicked(const ProjectFilesNode *node) const
{
    if (!mCheckedPaths.contains(node->path))
        return false;
    for (int i = 0; i < node->directoryCount(); ++i) {
        if (!subtreeTicked(node->directoryAt(i)))
            return false;
    }
    return true;
}

Qt::CheckState InternalDirsDialogModel::checkState(const ProjectFilesNode *node) const
{
    if (!mCheckedPaths.contains(node->path))
        return Qt::Unchecked;
    // With /a ticked and /a/b not, /a is partly checked; it becomes fully checked once every
    // directory below it is in the set.
    return subtreeTicked(node) ? Qt::Checked : Qt::PartiallyChecked;
}

QVariant InternalDirsDialogModel::data(const QModelIndex &index, int role) const
{
    const ProjectFilesNode *node = nodeOf(index);
    if (!node || index.column() != 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return node->name;
    if (role == Qt::CheckStateRole)
        return int(checkState(node));
    return QVariant();
}

bool InternalDirsDialogModel::isChecked(const QModelIndex &index) const
{
    const ProjectFilesNode *node = nodeOf(index);
    return node && mCheckedPaths.contains(node->path);
}

// Ticks the directory and, level by level, all below it. The signals cover the rows below the
// index but not the index itself, which is why the callers finish with allDataChanged().
void InternalDirsDialogModel::checkSubtree(const QModelIndex &index)
{
    if (const ProjectFilesNode *node = nodeOf(index))
        mCheckedPaths.insert(node->path);
    const int rows = rowCount(index);
    if (rows > 0)
        emit dataChanged(this->index(0, 0, index), this->index(rows - 1, 0, index));
    for (int row = 0; row < rows; ++row)
        checkSubtree(this->index(row, 0, index));
}

void InternalDirsDialogModel::uncheckSubtree(const QModelIndex &index)
{
    const ProjectFilesNode *node = nodeOf(index);
    if (!node)
        return;
    // Removed by itself, because a prefix ending in a separator does not match the directory's own
    // path.
    mCheckedPaths.remove(node->path);
    // Everything below the directory, also ticked paths no longer in the
    // tree. The top directory "/" already ends in the separator, so that
    // unticking it unticks every directory below it.
    const QString prefix = node->path.endsWith(QLatin1Char('/')) ? node->path : node->path + QLatin1Char('/');
    // The separator at the end of the prefix spares siblings with a longer name: unticking
    // /src/app removes /src/app/gui and keeps /src/application. erase() hands back the next
    // position, so the iterator advances by itself only when nothing was removed.
    for (auto it = mCheckedPaths.begin(); it != mCheckedPaths.end();) {
        if (it->startsWith(prefix))
            it = mCheckedPaths.erase(it);
        else
            ++it;
    }
    emit dataChanged(index, index);
}

bool InternalDirsDialogModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole)
        return false;
    // A partly checked box sent back counts as ticking.
    if (value.toBool())
        checkSubtree(index);
    else
        uncheckSubtree(index);
    // Ancestors change as well: unticking one directory turns a fully checked parent into a partly
    // checked one.
    allDataChanged(QModelIndex());
    return true;
}

// One dataChanged signal can span only rows of the same parent, so each level sends its own.
void InternalDirsDialogModel::allDataChanged(const QModelIndex &index)
{
    const int rows = rowCount(index);
    if (rows >= 1)
        emit dataChanged(this->index(0, 0, index), this->index(rows - 1, 0, index));
    for (int row = 0; row < rows; ++row)
        allDataChanged(this->index(row, 0, index));
}

void InternalDirsDialogModel::selectAll()
{
    // Adds to the set without clearing it, so ticked paths that are not in the tree stay ticked;
    // selectNone() drops those too.
    for (int row = 0; row < rowCount(QModelIndex()); ++row)
        checkSubtree(index(row, 0, QModelIndex()));
    allDataChanged(QModelIndex());
}

void InternalDirsDialogModel::selectNone()
{
    mCheckedPaths.clear();
    allDataChanged(QModelIndex());
}

void InternalDirsDialogModel::setCheckedPaths(const QSet<QString> &paths)
{
    if (paths != mCheckedPaths)
        mCheckedPaths = paths;
    allDataChanged(QModelIndex());
}

#include "moc_internaldirsdialogmodel.cpp"
