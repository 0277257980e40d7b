/*
 * Decides which project files rows are shown and how siblings are ordered. Both decisions read the
 * source model's nodes directly and compare them with the fixed nodes taken from the index, so the
 * source model has to be a ProjectFilesModel. Rows that are not categories are left to the base
 * class for sorting.
 */
#include "gui/projectfiles/projectfilesmodelfilter.h"

#include "gui/projectfiles/projectfilesfixednodes.h"
#include "gui/projectfiles/projectfilesmodel.h"
#include "gui/projectfiles/projectfilesnode.h"

ProjectFilesModelFilter::ProjectFilesModelFilter(ProjectFilesIndex *index, QObject *parent)
    : QSortFilterProxyModel(parent), mIndex(index)
{
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

ProjectFilesModelFilter::~ProjectFilesModelFilter() = default;

bool ProjectFilesModelFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex source = sourceModel() ? sourceModel()->index(sourceRow, 0, sourceParent) : QModelIndex();
    const ProjectFilesNode *node = ProjectFilesModel::nodeOf(source);
    if (!node)
        return true;
    const ProjectFilesFixedNodes fixed = ProjectFilesFixedNodes::of(mIndex);
    const bool hasChildren = node->directoryCount() > 0 || node->namedChildCount() > 0;
    switch (node->kind) {
    // Deeper empty directories stay visible, because their parent is a directory and not a code
    // category.
    case ProjectFilesNode::Directory:
        // A top directory of a code category without anything in it is hidden.
        return !fixed.isCodeCategory(node->parent) || hasChildren;
    case ProjectFilesNode::Category: {
        if (fixed.isCodeCategory(node)) {
            // A code category is shown as soon as one of its rows passes this same filter, so one
            // holding only empty groups and empty directories is hidden with them.
            const int rows = sourceModel()->rowCount(source);
            for (int row = 0; row < rows; ++row) {
                if (filterAcceptsRow(row, source))
                    return true;
            }
            return false;
        }
        return hasChildren || !fixed.isGroup(node);
    }
    default: return true;
    }
}

bool ProjectFilesModelFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const ProjectFilesNode *leftNode = ProjectFilesModel::nodeOf(left);
    const ProjectFilesNode *rightNode = ProjectFilesModel::nodeOf(right);
    const bool leftCategory = leftNode && leftNode->kind == ProjectFilesNode::Category;
    const bool rightCategory = rightNode && rightNode->kind == ProjectFilesNode::Category;
    if (!leftNode || !rightNode || (!leftCategory && !rightCategory))
        return QSortFilterProxyModel::lessThan(left, right);

    // Flipped with the order, so these rows stand the same way in both.
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    // For descending order the proxy puts the greater row on top. Application code on the left
    // therefore answers true when ascending and false when descending, and is above external code
    // both times. Looking at the left node is enough, as the categories being compared are
    // siblings that come in pairs.
    if (leftCategory && rightCategory) {
        const ProjectFilesFixedNodes fixed = ProjectFilesFixedNodes::of(mIndex);
        const bool first = leftNode == fixed.applicationCode || leftNode == fixed.externalHeaders
                           || leftNode == fixed.applicationHeaders;
        return first ? ascending : !ascending;
    }
    // Next to a directory, a category answers "not less" when ascending and "less" when
    // descending, which leaves it below in both.
    if (leftCategory)
        return !ascending;
    if (leftNode->kind == ProjectFilesNode::Directory)
        return ascending;
    return !ascending;
}

#include "moc_projectfilesmodelfilter.cpp"
