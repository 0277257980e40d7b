#include "gui/vcs/annotationcontextactions.h"

#include "gui/vcs/itemmodel.h"

#include <QClipboard>
#include <QGuiApplication>

AnnotationContextActions::AnnotationContextActions(const QModelIndex &index, version_control::ItemModel *model,
                                                   QObject *parent)
    : QObject(parent), mIndex(index), mModel(model)
{
}

AnnotationContextActions::~AnnotationContextActions() = default;

void AnnotationContextActions::copy()
{
    if (!mModel)
        return;
    QGuiApplication::clipboard()->setText(mModel->commitMessageOfLine(mIndex.row()), QClipboard::Clipboard);
}

#include "moc_annotationcontextactions.cpp"
