#pragma once

// The annotation column's "Copy commit message" entry for one clicked
// line: a child of the context menu, holding the line's index and the
// model weakly, so that it does nothing once the model is gone.

#include <QModelIndex>
#include <QObject>
#include <QPointer>

namespace version_control {
class ItemModel;
}

class AnnotationContextActions : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AnnotationContextActions)

public:
    AnnotationContextActions(const QModelIndex &index, version_control::ItemModel *model, QObject *parent);
    ~AnnotationContextActions() override;

public slots:
    void copy();

private:
    QModelIndex mIndex;
    QPointer<version_control::ItemModel> mModel;
};
