#pragma once

// The table of the signal dispositions dialog: one row per known signal of
// the target system, with its name, its description and what the debuggers
// do when a process receives it ("Ignore", "Stop" or its default). The
// edited choices are a map from a signal's short name to "stop" or
// "ignore"; a signal not in the map keeps its default.
//
// The known signals are process-wide: the backend's signal lists replace
// them, and the window refreshes them from the target's description.

#include "protocol/replies/targetsignal.h"

#include <QAbstractItemModel>
#include <QMap>
#include <QStyledItemDelegate>
#include <QVector>

class SignalDispositionModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    SignalDispositionModel(const QVector<Signal> &signalList, QObject *parent);

    static QVector<Signal> knownSignals();
    static void setKnownSignals(const QVector<Signal> &signalList);
    // Replaces the known signals by the signal list of the current portal's
    // system description (an empty list when it cannot be had).
    static void loadKnownSignals();

    // Resets the model around the map given.
    void setDispositions(const QMap<QString, QString> &dispositions);
    QMap<QString, QString> dispositions() const { return m_dispositions; }
    // "Ignore", "Stop" or "Default (<default word>)".
    QString actionText(const Signal &signal) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    static QString defaultText(const Signal &signal);
    // The signal of the row, or an empty one outside the table.
    Signal signalAt(int row) const { return m_signalList.value(row); }

private:
    bool less(const Signal &a, const Signal &b, int column) const;
    bool isValidCell(const QModelIndex &index) const;

    QVector<Signal> m_signalList;
    QMap<QString, QString> m_dispositions;
};

// The chooser of the "Action" column.
class SignalDispositionDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    // The action list of the current row is one field of the dialog: Tab
    // and Shift+Tab leave the table, Escape reaches the dialog, and Up,
    // Down, Page Up and Page Down move to another row (whose list opens as
    // it becomes current); Space, F4, Alt+Down and a letter choose in it.
    bool eventFilter(QObject *object, QEvent *event) override;
};
