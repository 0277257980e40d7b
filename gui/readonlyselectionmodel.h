#pragma once

// A selection model whose selection cannot be changed while it is read
// only (from construction): select, clear and reset do nothing, so neither
// clicks, keys nor calls change the selection. The current index still
// follows. The tree widget installs one over its own items.

#include <QItemSelectionModel>
#include <QTreeWidget>

class ReadOnlySelectionModel : public QItemSelectionModel
{
    Q_OBJECT

public:
    ReadOnlySelectionModel(QAbstractItemModel *model, QObject *parent = nullptr);

    bool isReadOnly() const { return m_readOnly; }
    // Lets a caller change the selection itself between two read-only
    // spells.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

public slots:
    void select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;
    void clear() override;
    void reset() override;

private:
    bool m_readOnly = true;
};

class ReadOnlySelectionTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit ReadOnlySelectionTreeWidget(QWidget *parent = nullptr);

    bool isSelectionReadOnly() const { return m_selectionModel->isReadOnly(); }
    ReadOnlySelectionModel *readOnlySelectionModel() const { return m_selectionModel; }

private:
    ReadOnlySelectionModel *m_selectionModel = nullptr;
};
