/*
 * Lets the base class scroll both ways, then restores the horizontal position read beforehand,
 * which leaves just the vertical part of the move.
 */
#include "gui/projectfiles/projectfilestreeview.h"

#include <QScrollBar>

ProjectFilesTreeView::ProjectFilesTreeView(QWidget *parent) : QTreeView(parent) {}

ProjectFilesTreeView::~ProjectFilesTreeView() = default;

void ProjectFilesTreeView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const int horizontal = horizontalScrollBar()->value();
    QTreeView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(horizontal);
}

#include "moc_projectfilestreeview.cpp"
