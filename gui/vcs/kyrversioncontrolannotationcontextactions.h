#pragma once

// The debugger's entries of the annotation column's context menu for one
// clicked line: a child of the menu that holds the line's index and the
// model weakly and names the line's revision when an entry is chosen.

#include <QModelIndex>
#include <QObject>
#include <QPointer>

namespace version_control {
class ItemModel;
}

class KyrVersionControlAnnotationContextActions : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(KyrVersionControlAnnotationContextActions)

public:
    KyrVersionControlAnnotationContextActions(const QModelIndex &index, version_control::ItemModel *model,
                                              QObject *parent);
    ~KyrVersionControlAnnotationContextActions() override;

signals:
    void addBreakpointsAtRevision(const QString &revision);
    void addTracepointsAtRevision(const QString &revision);

public slots:
    void setBreakpoints();
    void setTracepoints();

private:
    QModelIndex mIndex;
    QPointer<version_control::ItemModel> mModel;
};
