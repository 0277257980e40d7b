#pragma once

// The project files tree view: scrolling to an item moves vertically only,
// so deep items do not pull the tree sideways.

#include <QTreeView>

class ProjectFilesTreeView : public QTreeView
{
    Q_OBJECT
    Q_DISABLE_COPY(ProjectFilesTreeView)

public:
    explicit ProjectFilesTreeView(QWidget *parent = nullptr);
    ~ProjectFilesTreeView() override;

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
};
