#pragma once

// The check-box tree of the internal directories dialog: one column over
// the index's directory tree (directories only), whose ticks come from a
// set of ticked directory paths. A directory is unchecked when its path is
// not in the set, checked when it and every directory below it are, and
// partly checked otherwise. Ticking a directory ticks everything below it;
// unticking removes it and everything below it, never an ancestor.

#include <QAbstractItemModel>
#include <QSet>

class ProjectFilesIndex;
class ProjectFilesNode;

class InternalDirsDialogModel : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY(InternalDirsDialogModel)

public:
    InternalDirsDialogModel(ProjectFilesIndex *index, const ProjectFilesNode *root, QObject *parent);
    ~InternalDirsDialogModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool containsPath(const QString &path) const { return mCheckedPaths.contains(path); }
    // Whether the directory's own path is ticked.
    bool isChecked(const QModelIndex &index) const;
    QSet<QString> checkedPaths() const { return mCheckedPaths; }
    void setCheckedPaths(const QSet<QString> &paths);

public slots:
    void selectAll();
    void selectNone();
    void receiveBeginChangingModel();
    void receiveEndChangingModel();
    // Announces a change of every row below the index, depth first.
    void allDataChanged(const QModelIndex &index);

private:
    static const ProjectFilesNode *nodeOf(const QModelIndex &index);
    Qt::CheckState checkState(const ProjectFilesNode *node) const;
    bool subtreeTicked(const ProjectFilesNode *node) const;
    void checkSubtree(const QModelIndex &index);
    void uncheckSubtree(const QModelIndex &index);

    ProjectFilesIndex *mIndex = nullptr;
    const ProjectFilesNode *mRoot = nullptr;
    QSet<QString> mCheckedPaths;
};
