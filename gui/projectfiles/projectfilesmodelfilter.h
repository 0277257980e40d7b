#pragma once

// Between the project files model and its view: hides empty groups and
// empty top directories of a code category, and keeps "Application Code"
// above "External Code" and, under each, its directories above "Headers"
// and "Sources" in either sort order; other rows sort by name, ignoring
// case.

#include <QSortFilterProxyModel>

class ProjectFilesIndex;

class ProjectFilesModelFilter : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(ProjectFilesModelFilter)

public:
    ProjectFilesModelFilter(ProjectFilesIndex *index, QObject *parent);
    ~ProjectFilesModelFilter() override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    ProjectFilesIndex *mIndex = nullptr;
};
