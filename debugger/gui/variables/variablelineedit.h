#pragma once

// A line edit for an expression that also takes a variable dragged from a
// variable view, and completes the names of local variables while typing.

#include <QLineEdit>

class VariableLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit VariableLineEdit(QWidget *parent = nullptr, const QString &name = QString());

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
