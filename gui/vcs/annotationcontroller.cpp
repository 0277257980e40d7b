#include "gui/vcs/annotationcontroller.h"

#include "editor/plainscrivelwidget.h"
#include "gui/marginicons.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/vcs/annotationcontextactions.h"
#include "gui/vcs/itemmodel.h"
#include "gui/vcs/systemregistry.h"
#include "gui/vcs/versioncontrolmanager.h"

#include <QAction>
#include <QFontMetrics>
#include <QIcon>
#include <QMenu>

namespace version_control {

namespace {
// The icon of the editor's "This file has been edited." bar.
const int editedIconHeight = 16;
const int editedIconIndex = 12;
} // namespace

AnnotationController::AnnotationController(CodeEditor *codeEditor, Scrivel::BaseScrivelWidget *editorWidget,
                                           Manager *manager)
    : QObject(editorWidget), mManager(manager), mCodeEditor(codeEditor), mEditorWidget(editorWidget)
{
}

AnnotationController::~AnnotationController()
{
    QObject::disconnect(mModelDestroyed);
}

bool AnnotationController::setFilePath(const QString &path)
{
    // Another file: the model of the old one must not annotate its lines.
    if (path != mFilePath && mModel) {
        disable();
        dropModel();
    }
    mFilePath = path;
    if (!mManager)
        return false;
    connect(mManager.data(), &Manager::enableAnnotation, this, &AnnotationController::setEnabled,
            Qt::UniqueConnection);
    return setEnabled(mManager->isAnnotationEnabled());
}

bool AnnotationController::setEnabled(bool enabled)
{
    if (enabled && mCodeEditor && mCodeEditor->isEdited())
        return false;
    if (enabled)
        return enable();
    disable();
    return true;
}

bool AnnotationController::enable()
{
    if (mFilePath.isEmpty() || !mManager)
        return false;
    if (!mModel) {
        ItemModel *model = mManager->itemModel(mFilePath);
        if (!model)
            return false;
        mModel = model;
        mDelegate.setModel(model);
        mInfoSet = connect(model, &ItemModel::infoSet, this, &AnnotationController::setDelegateAndModel);
        mModelDestroyed = connect(model, &QObject::destroyed, this, &AnnotationController::dropModel);
    }
    if (mModel->hasInfo() || mManager->canGatherInfoForFile(mFilePath)) {
        mManager->requestInfoAndCommitMessages(mFilePath);
        if (mModel && mModel->hasInfo())
            setDelegateAndModel();
        return true;
    }
    if (mCodeEditor) {
        const SystemType type = mManager->systemTypeFor(mFilePath);
        const QIcon icon(marginIconsForHeight(editedIconHeight).value(editedIconIndex));
        mCodeEditor->pushBanner(cantShowUncommittedChangesId(),
                                tr("Version control information cannot be displayed for files with uncommitted "
                                   "changes using %1.")
                                    .arg(SystemRegistry::systemName(type)),
                                QString(), icon, false);
    }
    return false;
}

void AnnotationController::disable()
{
    if (mCodeEditor)
        mCodeEditor->removeBanner(cantShowUncommittedChangesId());
    takeColumnOffWidget();
}

void AnnotationController::takeColumnOffWidget()
{
    if (!mEditorWidget)
        return;
    disconnect(mEditorWidget.data(), &Scrivel::BaseScrivelWidget::requestFontZoom, this,
               &AnnotationController::setAnnotationWidth);
    disconnect(mEditorWidget.data(), &Scrivel::BaseScrivelWidget::annotationContextMenuRequested, this,
               &AnnotationController::contextMenuRequested);
    mEditorWidget->setLineAnnotationDelegate(annotationId, nullptr, 0);
    mEditorWidget->setLineAnnotationModel(annotationId, nullptr, -1);
}

void AnnotationController::dropModel()
{
    QObject::disconnect(mModelDestroyed);
    QObject::disconnect(mInfoSet);
    // Off the widget before anything can paint with a model that is gone.
    takeColumnOffWidget();
    mDelegate.setModel(nullptr);
    mModel = nullptr;
}

void AnnotationController::setDelegateAndModel()
{
    if (!mEditorWidget || !mModel)
        return;
    connect(mEditorWidget.data(), &Scrivel::BaseScrivelWidget::requestFontZoom, this,
            &AnnotationController::setAnnotationWidth,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(mEditorWidget.data(), &Scrivel::BaseScrivelWidget::annotationContextMenuRequested, this,
            &AnnotationController::contextMenuRequested, Qt::UniqueConnection);
    mEditorWidget->setLineAnnotationDelegate(annotationId, &mDelegate, annotationWidth());
    mEditorWidget->setLineAnnotationModel(annotationId, mModel.data(), -1);
}

int AnnotationController::annotationWidth() const
{
    if (!mEditorWidget)
        return 0;
    const QFontMetrics metrics(mEditorWidget->font());
    return metrics.horizontalAdvance(QString(AnnotationDelegate::maximumTextLength() + 1, QLatin1Char('0')));
}

void AnnotationController::setAnnotationWidth()
{
    if (mEditorWidget)
        mEditorWidget->setLineAnnotationWidth(annotationId, annotationWidth());
}

void AnnotationController::contextMenuRequested(int id, int line, const QModelIndex &index, QMenu *contextMenu)
{
    Q_UNUSED(line);
    if (id != annotationId || !index.isValid() || !mModel || !contextMenu)
        return;
    if (mModel->isLineUncommitted(index.row()))
        return;
    if (mModel->hasCommitMessage(index.row()))
        addContextMenuActions(index, contextMenu);
}

void AnnotationController::addContextMenuActions(const QModelIndex &index, QMenu *menu)
{
    auto *actions = new AnnotationContextActions(index, mModel.data(), menu);
    QAction *copy = menu->addAction(tr("Copy commit message"));
    copy->setShortcut(QKeySequence());
    connect(copy, &QAction::triggered, actions, &AnnotationContextActions::copy);
}

} // namespace version_control

#include "moc_annotationcontroller.cpp"
