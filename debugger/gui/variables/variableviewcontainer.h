#pragma once

// The widget a variable view's dock holds: the view above a one-line label
// with the type of the current item ("Type: %1", as plain text).

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class VariableView;

class VariableViewContainer : public QWidget
{
    Q_OBJECT

public:
    explicit VariableViewContainer(QWidget *parent = nullptr);

    // Placed above the label; the container follows its current item and
    // its model's changes.
    void setView(VariableView *view);
    VariableView *view() const { return m_view; }
    void setTypeLabelVisible(bool visible);
    QLabel *typeLabel() const { return m_typeLabel; }

public slots:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous);
    void dataChanged(const QModelIndex &index);
    void modelReset();

private:
    VariableView *m_view = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_typeLabel = nullptr;
    QPersistentModelIndex m_typeAsked;
};
