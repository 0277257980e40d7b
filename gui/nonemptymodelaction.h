#pragma once

// An action that is enabled while its model has rows at the top level.

#include <QAction>
#include <QPointer>

class QAbstractItemModel;

class NonEmptyModelAction : public QAction
{
    Q_OBJECT

public:
    NonEmptyModelAction(QAbstractItemModel *model, const QIcon &icon, const QString &text, QObject *parent);
    NonEmptyModelAction(QAbstractItemModel *model, const QString &text, QObject *parent);
    NonEmptyModelAction(QAbstractItemModel *model, QObject *parent);

public slots:
    void onModelChanged();

private:
    void follow();

    QPointer<QAbstractItemModel> m_model;
};
