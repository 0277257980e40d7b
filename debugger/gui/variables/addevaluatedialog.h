#pragma once

// The small dialog in which an Evaluate expression is typed (addExpr) or
// edited (editExpr, after prepare() with the expression's row).

#include "config/fixedheightdialog.h"

#include <QPersistentModelIndex>

#include <memory>

namespace Ui {
class AddEvaluateDialog;
}

class AddEvaluateDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    explicit AddEvaluateDialog(QWidget *parent, const char *name = nullptr);
    ~AddEvaluateDialog() override;

    QString text() const;

signals:
    void addExpr(const QString &expression);
    void editExpr(const QModelIndex &index, const QString &expression);

public slots:
    virtual void cancelClicked();
    // A non-empty text is announced (edited when a row was prepared, else
    // added); the dialog closes as accepted either way and forgets the row.
    virtual void okClicked();
    virtual void prepare(const QModelIndex &target);
    virtual void setPrompt(const QString &s);
    virtual void setText(const QString &s);

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::AddEvaluateDialog> m_ui;
    QPersistentModelIndex m_target;
};
