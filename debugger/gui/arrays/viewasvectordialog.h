#pragma once

// Asks how many elements of a pointer to show as a vector.

#include <QDialog>

class QSpinBox;

class ViewAsVectorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ViewAsVectorDialog(QWidget *parent = nullptr);

    void setElementCount(int count);
    int elementCount() const;

private:
    QSpinBox *m_count = nullptr;
};
