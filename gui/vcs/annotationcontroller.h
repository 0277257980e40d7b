#pragma once

// The version-control annotation column of one code editor: it follows
// the manager's "Version Control Information" switch for the file the
// editor shows, fetches the file's annotation model from the manager,
// hands the model and its delegate to the editor's text widget once the
// record is there, and fills the column's context menu. Switching on is
// refused while the editor's text is edited, because the record of the
// committed file would not match the lines.

#include "gui/vcs/itemmodel.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "gui/vcs/annotationdelegate.h"

#include <QMetaObject>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

class CodeEditor;
class QMenu;

namespace Scrivel {
class BaseScrivelWidget;
}

namespace version_control {

class ItemModel;
class Manager;

class AnnotationController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AnnotationController)

public:
    // The annotation id of the column in the text widget.
    static constexpr int annotationId = 1;

    AnnotationController(CodeEditor *codeEditor, Scrivel::BaseScrivelWidget *editorWidget, Manager *manager);
    ~AnnotationController() override;

    // Records the file the editor opened, follows the manager's switch from
    // now on and applies its current state; returns what setEnabled gave.
    bool setFilePath(const QString &path);
    QString filePath() const { return mFilePath; }
    ItemModel *model() const { return mModel.data(); }
    AnnotationDelegate *delegate() { return &mDelegate; }
    Manager *manager() const { return mManager.data(); }
    // Fourteen zeros in the text widget's font.
    int annotationWidth() const;

    static QString cantShowUncommittedChangesId() { return QStringLiteral("cant-show-uncommitted-changes"); }

public slots:
    bool setEnabled(bool enabled);
    void contextMenuRequested(int annotationId, int line, const QModelIndex &index, QMenu *contextMenu);
    void setAnnotationWidth();
    void setDelegateAndModel();

protected:
    virtual void addContextMenuActions(const QModelIndex &index, QMenu *menu);

private:
    bool enable();
    void disable();
    // No delegate or model on the widget and no connections to it.
    void takeColumnOffWidget();
    // The model went away (the manager cleared its caches): the column is
    // taken off the widget and the next Enable asks for a new model.
    void dropModel();

    QString mFilePath;
    QPointer<Manager> mManager;
    QPointer<ItemModel> mModel;
    QPointer<CodeEditor> mCodeEditor;
    QPointer<Scrivel::BaseScrivelWidget> mEditorWidget;
    AnnotationDelegate mDelegate;
    QMetaObject::Connection mModelDestroyed;
    QMetaObject::Connection mInfoSet;
};

} // namespace version_control
