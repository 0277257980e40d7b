#pragma once

// The project files tree as a one-column item model over the index's file
// tree: a model index carries its node. Rows of a node are its directories
// (in creation order), then its named children (categories, files,
// symbols) in insertion order. The model keeps no copy: it resets between
// the index's begin and end signals around every rebuild of the tree.

#include <QAbstractItemModel>
#include <QPointer>

class ProjectFiles;
class ProjectFilesIndex;
class ProjectFilesNode;

class ProjectFilesModel : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY(ProjectFilesModel)

public:
    // Role of a node's found flag (it has a local copy).
    static constexpr int FoundRole = Qt::UserRole;

    ProjectFilesModel(ProjectFilesIndex *index, ProjectFiles *pane);
    ~ProjectFilesModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    virtual QString toolTipText(const QModelIndex &index, const ProjectFilesNode *node) const;

    static const ProjectFilesNode *nodeOf(const QModelIndex &index);
    QString localPath(const QModelIndex &index) const;
    QString canonicalDebuggerPath(const QModelIndex &index) const;
    // The first File node registered for the debugger path, under a
    // "Headers"/"Sources" group (inDirectoryPart false) or in a directory
    // tree (true); invalid when none.
    QModelIndex indexForDebugPath(const QString &debugPath, bool inDirectoryPart) const;
    bool isExternalCode(const QModelIndex &index) const;
    bool isFile(const QModelIndex &index) const;
    bool isDirectory(const QModelIndex &index) const;
    bool isSymbol(const QModelIndex &index) const;
    // A directory's folder picture follows its row's expansion.
    void refreshDirectoryIcon(const QModelIndex &index);

public slots:
    void receiveBeginChangingModel();
    void receiveEndChangingModel();

private:
    const ProjectFilesNode *rootNode() const;
    QModelIndex indexOfNode(const ProjectFilesNode *node) const;
    QVariant decoration(const QModelIndex &index, const ProjectFilesNode *node) const;

    // The index may go before the pane that owns this model (a tool switch
    // deletes the main GUI's index while the window still shows the pane).
    QPointer<ProjectFilesIndex> mIndex;
    ProjectFiles *mPane = nullptr;
};
