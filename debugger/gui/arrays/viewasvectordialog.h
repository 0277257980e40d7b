#pragma once

// Asks how many elements of a pointer to show as a vector (0, shown as
// "Off", for not as a vector). The caller runs it modally.

#include "config/fixedheightdialog.h"

class QPushButton;
class QSpinBox;

class ViewAsVectorDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    static constexpr int MaximumElementCount = 1000000000;

    explicit ViewAsVectorDialog(QWidget *parent = nullptr);
    ~ViewAsVectorDialog() override;

    void setElementCount(int count);
    int elementCount() const;

    QSpinBox *elementCountSpinBox() const { return m_elementCountSpinBox; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    Q_DISABLE_COPY(ViewAsVectorDialog)

    QSpinBox *m_elementCountSpinBox = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
