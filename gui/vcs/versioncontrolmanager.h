#pragma once

// The GUI's one entry to version control. It follows the portal (one
// system registry per portal), offers "Version Control Information" (View
// menu) and "Co&mmit..." (File menu), owns the annotation models of the
// annotated files and the commit messages known per working copy, starts
// the gather jobs and reports their failures, runs the commit conversation
// and makes each code editor's annotation controller (the debugger's
// manager overrides the factory and the failure reactions).

#include "gui/vcs/commitdialog.h"
#include "gui/vcs/systemregistry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class CodeEditor;
class Portal;
class QAction;
class QWidget;

namespace Scrivel {
class BaseScrivelWidget;
}

namespace version_control {

class AnnotationController;
class CommitMessageCache;
class ItemModel;

class Manager : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Manager)

public:
    // The main GUI's manager: its portal, the main GUI as parent and the
    // main window as parent of its dialogs.
    Manager(Portal *portal, QObject *parent, QWidget *dialogParent);
    // A manager without portal (editors shown on their own): nothing is
    // tracked until a portal is given with onPortalChanged.
    explicit Manager(QObject *parent = nullptr);
    ~Manager() override;

    // A new controller for the editor, child of its text widget.
    virtual AnnotationController *createAnnotationController(CodeEditor *editor,
                                                             Scrivel::BaseScrivelWidget *textWidget);
    virtual bool isInfoWanted();

    QList<QAction *> viewMenuActions() const;
    Q_INVOKABLE QList<QAction *> fileMenuActions() const;
    QAction *infoAction() const { return mInfoAction; }
    QAction *commitAction() const { return mCommitAction; }

    // "Version Control Information" is enabled and checked.
    bool isAnnotationEnabled() const;
    SystemType systemTypeFor(const QString &path);
    // The file's model, made when the file's system names a working-copy
    // root; null otherwise (asked again on the next call).
    ItemModel *itemModel(const QString &filePath);
    ItemModel *existingItemModel(const QString &filePath) const;
    bool canGatherInfoForFile(const QString &filePath);
    SystemRegistry *systemRegistry() const { return mRegistry.get(); }
    QWidget *dialogParent() const { return mDialogParent.data(); }
    // The commit dialog while the user is asked; null otherwise.
    CommitDialog *commitDialog() const { return mCommitDialog.data(); }

signals:
    void enableAnnotation(bool enabled);
    void gatherFailed(const QString &errorMessage);
    void requestLocalPathToEntryPointFile(QString *path);
    void requestPromptSaveAllUnsavedChanges(bool *success);

public slots:
    void clearCaches();
    void onPortalAboutToChange();
    void onPortalChanged(Portal *newPortal);
    virtual void onGatherFailed(const QString &reason);
    virtual void onGatherTimeout();
    void requestInfoAndCommitMessages(const QString &filePath);
    void updateActionsEnabled(bool editingAllowed);

private slots:
    void infoGathered(const QString &filePath);
    void commit();
    void commit0();

private:
    void reportGatherFailure(const QString &text);
    void connectJob(class GatherJobBase *job);
    // The standing proxy of the path's system, or null.
    System *systemFor(const QString &path);

    QPointer<CommitDialog> mCommitDialog;
    QString mEntryPointPath;
    std::unique_ptr<SystemRegistry> mRegistry;
    QAction *mInfoAction = nullptr;
    QAction *mCommitAction = nullptr;
    QHash<QString, ItemModel *> mItemModels;
    QHash<QString, CommitMessageCache *> mCommitMessageCaches;
    QHash<QString, SystemType> mSystemTypes;
    QPointer<QWidget> mDialogParent;
};

} // namespace version_control
