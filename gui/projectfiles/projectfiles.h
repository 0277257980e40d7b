#pragma once

// The Project Files pane inside its dock: the index's file tree
// ("Application Code" and "External Code", their header and source groups
// and directory trees, the files and their symbols), a search field with
// completion over file and function names that opens the find dialog, and
// a progress strip while the index works in the background. Its context
// menu offers the index's actions. The pane never opens a file itself:
// every choice ends in requestJumpTo (debugger path, line).

#include <QMenu>
#include <QModelIndex>
#include <QString>
#include <QWidget>

class ElidedLabel;
class FindFileOrFunction;
class ProjectFilesIndex;
class ProjectFilesModel;
class ProjectFilesModelFilter;
class ProjectFilesTreeView;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

class ProjectFiles : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ProjectFiles)

public:
    // A child of the dock, which may be null; the widgets come with
    // createWidgets().
    explicit ProjectFiles(QWidget *dock);
    ~ProjectFiles() override;

    virtual void createWidgets();
    virtual ProjectFilesTreeView *createTreeView();
    virtual ProjectFilesModel *createModel(ProjectFilesIndex *index);
    virtual ProjectFilesModelFilter *createFilterModel(ProjectFilesIndex *index);
    virtual void configureTreeView(ProjectFilesTreeView *view);

    // Detaches the current index (its models, completer and find dialog go)
    // and attaches another one, or none.
    void setProjectFilesIndex(ProjectFilesIndex *index);
    ProjectFilesIndex *projectFilesIndex() const { return mIndex; }
    // Shows the file of the debugger path in the tree.
    void selectFile(const QString &path, bool expand = false);
    // Whether the view shows the row of a model index expanded.
    bool isExpanded(const QModelIndex &modelIndex) const;
    FindFileOrFunction *findFileOrFunctionDialog() const { return mFindDialog; }

    ProjectFilesTreeView *treeView() const { return mTreeView; }
    ProjectFilesModel *model() const { return mModel; }
    ProjectFilesModelFilter *filterModel() const { return mFilterModel; }
    QMenu *contextMenu() { return &mContextMenu; }

signals:
    void requestJumpTo(const QString &canonicalDebuggerPath, int line);
    void launchAssistant(const QString &page);

public slots:
    void focusOnSearchBox();
    void showInternalDirsDialog(bool allowCancel = true);
    void closeFloatingSearchBox();
    void showFloatingSearchBox();
    void clearSearchText();
    virtual void doModelReset();
    void updatePlaceholderText();
    void showFindFilesOrFunctionsDialog();
    void receiveFilesOrFunctionsCompleterActivated(const QString &text);
    void receiveVisibilityChanged(bool visible);
    void nodeCollapsed(const QModelIndex &index);
    void nodeExpanded(const QModelIndex &index);
    void nodeClicked(const QModelIndex &index);
    void fileTreeNodeExpanded(const QModelIndex &index);
    void clickedAddSourceDirectory();
    void clickedAddSourceFile();
    void clickedRemoveSourceFile();
    void clickedScanForFiles();
    void clickedRebuildIndex();
    void receiveCleared();
    void receiveProgress(int percent);
    void receiveStatusText(const QString &text);
    void receivePleaseWaitText(const QString &text);
    void setShowProgressPage(bool busy);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QToolButton *createFindButton();
    void createSearchRows();
    void createProgressFrame();
    void detachIndex();
    void attachModels(ProjectFilesIndex *index);
    QModelIndex toModel(const QModelIndex &viewIndex) const;
    void fillContextMenu(const QModelIndex &row);
    void addManualFile(const QString &name, const QString &path, bool external);

    ProjectFilesTreeView *mTreeView = nullptr;
    QToolButton *mFloatingFindButton = nullptr;
    QToolButton *mFixedFindButton = nullptr;
    QLineEdit *mFloatingSearchField = nullptr;
    QLineEdit *mFixedSearchField = nullptr;
    QWidget *mFloatingSearchRow = nullptr;
    QWidget *mFixedSearchRow = nullptr;
    ProjectFilesModel *mModel = nullptr;
    ProjectFilesModelFilter *mFilterModel = nullptr;
    ProjectFilesIndex *mIndex = nullptr;
    QWidget *mDock = nullptr;
    QString mSelectedPath;
    QFrame *mFloatingSearchBox = nullptr;
    QMenu mContextMenu;
    ElidedLabel *mStatusLabel = nullptr;
    QProgressBar *mProgressBar = nullptr;
    QFrame *mProgressFrame = nullptr;
    FindFileOrFunction *mFindDialog = nullptr;
    bool mDockVisible = true;
    // The index's please-wait text; kept, not shown.
    QLabel *mPleaseWaitLabel = nullptr;
};
