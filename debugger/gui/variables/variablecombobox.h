#pragma once

// An editable combo box for expressions that keeps earlier entries (the
// newest at the top, no duplicates) and takes a variable dragged from a
// variable view.

#include <QComboBox>

class VariableComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit VariableComboBox(QWidget *parent = nullptr, const QString &name = QString());

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
