/*
 * Presents the index's node tree to Qt's views without storing rows of its own. A model index
 * carries a raw node pointer, which index() and indexOfNode() put there and nodeOf() reads back,
 * so the other queries start from nodeOf(). Row numbers count directories first and named children
 * after them, a rule that index(), indexOfNode(), rowCount() and indexForDebugPath() must share.
 * Since the pointers are only good while the tree stands, any change to the tree has to lie
 * between receiveBeginChangingModel() and receiveEndChangingModel().
 */
#include "gui/projectfiles/projectfilesmodel.h"

#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/projectfilesfixednodes.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/projectfilesnode.h"
#include "gui/projectfiles/sourcefileclassification.h"
#include "gui/projectfiles/symbolicons.h"
#include "protocol/indexentry.h"

ProjectFilesModel::ProjectFilesModel(ProjectFilesIndex *index, ProjectFiles *pane)
    : QAbstractItemModel(pane), mIndex(index), mPane(pane)
{
    if (mIndex) {
        connect(mIndex, &ProjectFilesIndex::beginChangingTreeModel, this,
                &ProjectFilesModel::receiveBeginChangingModel);
        connect(mIndex, &ProjectFilesIndex::endChangingTreeModel, this, &ProjectFilesModel::receiveEndChangingModel);
        // Its tree goes with it: the views drop the rows they hold, and the
        // model shows none from then on.
        connect(mIndex, &QObject::destroyed, this, [this] {
            // The guarded mIndex is already null when destroyed is emitted, so a view that asks
            // again after this reset finds no root and zero rows.
            beginResetModel();
            endResetModel();
        });
    }
}

ProjectFilesModel::~ProjectFilesModel() = default;

// Must be paired with receiveEndChangingModel. The reset makes the views drop their indexes, whose
// node pointers would dangle once nodes are deleted.
void ProjectFilesModel::receiveBeginChangingModel()
{
    beginResetModel();
}

void ProjectFilesModel::receiveEndChangingModel()
{
    endResetModel();
}

// Takes only indexes made by this model. An index of a proxy on top of it carries a different
// internal pointer and must go through mapToSource first.
const ProjectFilesNode *ProjectFilesModel::nodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<const ProjectFilesNode *>(index.internalPointer()) : nullptr;
}

const ProjectFilesNode *ProjectFilesModel::rootNode() const
{
    return mIndex ? mIndex->fileTree() : nullptr;
}

// With 3 directories, row 2 is the last directory and row 4 is named child 1. A row past the named
// children gets null from namedChildAt and so yields an invalid index.
QModelIndex ProjectFilesModel::index(int row, int column, const QModelIndex &parent) const
{
    const ProjectFilesNode *node = parent.isValid() ? nodeOf(parent) : rootNode();
    if (!node || row < 0 || column < 0)
        return QModelIndex();
    const int directories = node->directoryCount();
    const ProjectFilesNode *child =
        row < directories ? node->directoryAt(row) : node->namedChildAt(row - directories);
    if (!child)
        return QModelIndex();
    return createIndex(row, column, const_cast<ProjectFilesNode *>(child));
}

// The inverse of index(): a node that is not among its parent's directories is looked up among the
// named children and moved down by the number of directories, so named child 1 after 3 directories
// is row 4. The root, which has no parent, gives an invalid index.
QModelIndex ProjectFilesModel::indexOfNode(const ProjectFilesNode *node) const
{
    const ProjectFilesNode *parent = node ? node->parent : nullptr;
    if (!parent)
        return QModelIndex();
    int row = parent->indexOfDirectory(node);
    if (row < 0) {
        const int named = parent->indexOfNamedChild(node);
        if (named < 0)
            return QModelIndex();
        row = parent->directoryCount() + named;
    }
    return createIndex(row, 0, const_cast<ProjectFilesNode *>(node));
}

// The root has no index of its own, so its direct children report an invalid parent, which is how
// Qt marks top-level rows.
QModelIndex ProjectFilesModel::parent(const QModelIndex &child) const
{
    const ProjectFilesNode *node = nodeOf(child);
    if (!node || node->kind == ProjectFilesNode::Root || !node->parent
        || node->parent->kind == ProjectFilesNode::Root)
        return QModelIndex();
    return indexOfNode(node->parent);
}

int ProjectFilesModel::rowCount(const QModelIndex &parent) const
{
    const ProjectFilesNode *node = parent.isValid() ? nodeOf(parent) : rootNode();
    // By Qt's convention only column 0 of a row has children.
    if (!node || (parent.isValid() && parent.column() != 0))
        return 0;
    return node->directoryCount() + node->namedChildCount();
}

int ProjectFilesModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ProjectFilesModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

// Categories are told apart by comparing node pointers with the fixed nodes, not by their shown
// names. value() returns an empty pixmap when the strip lacks an entry, so a missing picture does
// no harm.
QVariant ProjectFilesModel::decoration(const QModelIndex &index, const ProjectFilesNode *node) const
{
    const QVector<QPixmap> &strip = fileIconStrip();
    switch (node->kind) {
    case ProjectFilesNode::Category: {
        const ProjectFilesFixedNodes fixed = ProjectFilesFixedNodes::of(mIndex);
        if (node == fixed.applicationHeaders || node == fixed.externalHeaders)
            return strip.value(HeaderFileIcon);
        if (node == fixed.applicationSources || node == fixed.externalSources)
            return strip.value(SourceFileIcon);
        return strip.value(ProjectIcon);
    }
    case ProjectFilesNode::Directory:
        // The expansion is read from the pane each time the icon is asked for, and the model gets
        // no notice when it changes; refreshDirectoryIcon makes the view ask again.
        return strip.value(mPane && mPane->isExpanded(index) ? OpenFolderIcon : FolderIcon);
    case ProjectFilesNode::File: return fileTypeIcon(node->name, true);
    case ProjectFilesNode::Symbol: return SymbolIcons::icon(node->symbolType);
    default: return QVariant();
    }
}

QVariant ProjectFilesModel::data(const QModelIndex &index, int role) const
{
    const ProjectFilesNode *node = nodeOf(index);
    if (!node)
        return QVariant();
    if (role == Qt::ToolTipRole)
        return toolTipText(index, node);
    if (index.column() != 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return node->name;
    case Qt::DecorationRole: return decoration(index, node);
    case FoundRole: return node->found;
    default: return QVariant();
    }
}

// Virtual, so a subclass can supply other texts; the index is passed for its benefit and is not
// used here. Files and directories show their path, and a category that is not one of the fixed
// nodes gets an empty text.
QString ProjectFilesModel::toolTipText(const QModelIndex &, const ProjectFilesNode *node) const
{
    if (!node)
        return QString();
    switch (node->kind) {
    case ProjectFilesNode::Category: {
        const ProjectFilesFixedNodes fixed = ProjectFilesFixedNodes::of(mIndex);
        if (node == fixed.applicationHeaders)
            return tr("All header files flagged as user code");
        if (node == fixed.applicationSources)
            return tr("All source files flagged as user code");
        if (node == fixed.externalHeaders)
            return tr("All header files flagged as external code (i.e. system libraries)");
        if (node == fixed.externalSources)
            return tr("All source files flagged as external code (i.e. system libraries)");
        if (node == fixed.applicationCode)
            return tr("All headers and source files considered user code (your code, as opposed to external "
                      "libraries)");
        if (node == fixed.externalCode)
            return tr("All headers and source files considered external code (libraries and resources, as opposed "
                      "to your code)");
        return QString();
    }
    case ProjectFilesNode::Directory:
    case ProjectFilesNode::File: return node->path;
    case ProjectFilesNode::Symbol:
        return QStringLiteral("%1: %2").arg(IndexEntry::typeToString(IndexEntry::Type(node->symbolType)), node->name);
    default: return QString();
    }
}

// Gives the path for any kind of node, so a non-empty result does not prove that a local file
// exists: a file node created without a path carries one built from its parent's. Use FoundRole to
// tell.
QString ProjectFilesModel::localPath(const QModelIndex &index) const
{
    const ProjectFilesNode *node = nodeOf(index);
    return node ? node->path : QString();
}

QString ProjectFilesModel::canonicalDebuggerPath(const QModelIndex &index) const
{
    const ProjectFilesNode *node = nodeOf(index);
    return node ? node->canonicalDebuggerPath : QString();
}

// One debugger path can have several nodes, as a file may stand both in a group and in a directory
// tree.
QModelIndex ProjectFilesModel::indexForDebugPath(const QString &debugPath, bool inDirectoryPart) const
{
    if (!mIndex)
        return QModelIndex();
    for (const ProjectFilesNode *node : mIndex->nodesForDebugPath(debugPath)) {
        const ProjectFilesNode *parent = node ? node->parent : nullptr;
        if (!parent || node->kind != ProjectFilesNode::File)
            continue;
        const bool inGroup = parent->kind == ProjectFilesNode::Category;
        // Skips nodes from the part that was not asked for. For a file in a group with
        // inDirectoryPart true, both sides are true and the node is passed over; with false they
        // differ and it is used.
        if (inGroup == inDirectoryPart)
            continue;
        const int named = parent->indexOfNamedChild(node);
        if (named >= 0)
            return createIndex(parent->directoryCount() + named, 0, const_cast<ProjectFilesNode *>(node));
    }
    return QModelIndex();
}

// Walks up from the node itself, so the external category counts as external too. If that category
// is null, no node matches and the answer is false.
bool ProjectFilesModel::isExternalCode(const QModelIndex &index) const
{
    const ProjectFilesNode *external = mIndex ? mIndex->externalCodeCategory() : nullptr;
    for (const ProjectFilesNode *node = nodeOf(index); node; node = node->parent) {
        if (node == external)
            return true;
    }
    return false;
}

bool ProjectFilesModel::isFile(const QModelIndex &index) const
{
    const ProjectFilesNode *node = nodeOf(index);
    return node && node->kind == ProjectFilesNode::File;
}

bool ProjectFilesModel::isDirectory(const QModelIndex &index) const
{
    const ProjectFilesNode *node = nodeOf(index);
    return node && node->kind == ProjectFilesNode::Directory;
}

bool ProjectFilesModel::isSymbol(const QModelIndex &index) const
{
    const ProjectFilesNode *node = nodeOf(index);
    return node && node->kind == ProjectFilesNode::Symbol;
}

// Emitting dataChanged makes the view fetch the decoration again; rows that are not directories
// have no picture that depends on expansion.
void ProjectFilesModel::refreshDirectoryIcon(const QModelIndex &index)
{
    if (isDirectory(index))
        emit dataChanged(index, index);
}

#include "moc_projectfilesmodel.cpp"
