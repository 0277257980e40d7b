#pragma once

#include <QDialog>

// A dialog whose contents decide its height: while the constraint is on it
// keeps exactly the height its layout needs and can only be resized
// sideways. It opens at that height.
class FixedHeightDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FixedHeightDialog(QWidget *parent = nullptr);
    ~FixedHeightDialog() override;

public slots:
    // On: the height follows the layout's minimum size and the size grip is
    // hidden. Off: the height is free (though no lower than the layout's
    // minimum size), the size grip is shown and the dialog takes the height
    // of its size hint.
    void setFixedHeightConstraint(bool on);

protected:
    bool event(QEvent *event) override;

private:
    void keepLeastHeight();

    bool m_fixedHeightConstraint = true;
};
