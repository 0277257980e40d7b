#pragma once

// Context-menu actions whose enabled state follows an item view's
// selection. Triggering one reports the current index. Subclasses in the
// views give their own rule in isEnabledFor().

#include <QAction>
#include <QModelIndex>
#include <QPointer>

class QItemSelectionModel;

class ModelAction : public QAction
{
    Q_OBJECT

public:
    ModelAction(QItemSelectionModel *selectionModel, const QIcon &icon, const QString &text, QObject *parent);
    ModelAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent);
    ModelAction(QItemSelectionModel *selectionModel, QObject *parent);

    // There is a selection; the index is not looked at.
    virtual bool isEnabledFor(const QModelIndex &index);

    QItemSelectionModel *selectionModel() const { return m_selectionModel.data(); }

signals:
    void triggered(const QModelIndex &index, bool checked);

public slots:
    // Enables the action (and its menu) by isEnabledFor() of the current
    // index.
    virtual void onSelectionChanged();
    void onTriggered(bool checked);

private:
    void follow();
    QModelIndex currentIndex() const;

    QPointer<QItemSelectionModel> m_selectionModel;
};

// Enabled for a selection whose current index is a valid top-level row.
class TopLevelModelAction : public ModelAction
{
    Q_OBJECT

public:
    using ModelAction::ModelAction;

    bool isEnabledFor(const QModelIndex &index) override;
};
