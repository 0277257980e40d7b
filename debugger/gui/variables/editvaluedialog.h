#pragma once

// Assigns a new value to a variable or expression, in every process of a
// chosen group or in one process. Processes that play are paused first,
// after asking; the opener reads `applied` to know whether anything was
// sent.

#include "config/fixedheightdialog.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

namespace Ui {
class EditValue;
}
class VProcessGroup;

class EditValueDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    explicit EditValueDialog(QWidget *parent = nullptr);
    ~EditValueDialog() override;

    QString newValue() const;
    bool applied() const { return m_applied; }
    QString expression() const { return m_expression; }

    // The value text as shown, cut to what can be typed back: the text
    // before a quoted character or string or an angle-bracketed symbol; a
    // marker such as "<optimised out>" gives an empty text.
    static QString editableValue(const QString &shown);
    // The expression to assign to, with a language tag in front of a
    // debugger variable ("[C]$rax") turned back into the variable ("$rax").
    static QString assignableExpression(const QString &expression);

public slots:
    void setExpression(const QString &expression);
    void setValue(const QString &value);
    void okClicked();
    void groupChosen(int index);
    void helpRequested();

signals:
    void launchAssistant(const QString &page);

private:
    std::unique_ptr<Ui::EditValue> m_ui;
    // The groups of the combo box, in its order.
    QList<QPointer<VProcessGroup>> m_groups;
    QString m_expression;
    bool m_applied = false;
};
