#pragma once

// The tooltip of a variable view's items, shown only once the item's type
// is known: the first hover over an item whose type was never asked asks
// for it and waits; when the type arrives the tooltip appears where that
// hover was. Installed on the view's viewport. Types and values are shown
// as plain text ("std::vector<int>" whole).

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>

class VariableModel;

class VariableViewToolTip : public QObject
{
    Q_OBJECT

public:
    explicit VariableViewToolTip(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool isWaiting() const { return m_waiting; }

public slots:
    void dataChanged(const QModelIndex &index);

private:
    bool m_waiting = false;
    QPersistentModelIndex m_index;
    QPointer<QObject> m_target;
    int m_eventType = 0;
    QPoint m_position;
    QPoint m_globalPosition;
    QPointer<VariableModel> m_model;
};
