#include "debugger/gui/arrays/viewasvectordialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

ViewAsVectorDialog::ViewAsVectorDialog(QWidget *parent) : QDialog(parent), m_count(new QSpinBox(this))
{
    setWindowTitle(tr("View As Vector"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("Enter number of elements to view:"), this);
    label->setBuddy(m_count);
    m_count->setRange(0, std::numeric_limits<int>::max());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(m_count);
    layout->addWidget(buttons);
}

void ViewAsVectorDialog::setElementCount(int count)
{
    m_count->setValue(count);
}

int ViewAsVectorDialog::elementCount() const
{
    return m_count->value();
}
