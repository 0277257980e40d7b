/*
 * A small modal-style form that asks for an element count, with 0 meaning off. The constructor
 * builds the controls and ties the buttons to accept and reject; the spin box itself holds the
 * value, so the setter and getter just pass through to it. A caller sets the count, runs the
 * dialog and reads the count back if it was accepted.
 */
#include "debugger/gui/arrays/viewasvectordialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The dialog's texts belong to its base's translation context.
QString viewAsVectorText(const char *text)
{
    // Looks the text up under the context name given here; under another name the translations
    // would not be found and the source text would be shown.
    return QCoreApplication::translate("FixedHeightDialog", text);
}

} // namespace

ViewAsVectorDialog::ViewAsVectorDialog(QWidget *parent) : FixedHeightDialog(parent)
{
    resize(150, 80);
    setWindowTitle(viewAsVectorText("View as vector"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);

    auto *label = new QLabel(viewAsVectorText("Enter number of elements to view:"), this);
    m_elementCountSpinBox = new QSpinBox(this);
    m_elementCountSpinBox->setObjectName(QStringLiteral("elementCountSpinBox"));
    // The special text replaces the number at the range's minimum, so 0 reads "Off". Raising the
    // minimum would move that text to another value.
    m_elementCountSpinBox->setRange(0, MaximumElementCount);
    m_elementCountSpinBox->setSingleStep(1);
    m_elementCountSpinBox->setSpecialValueText(viewAsVectorText("Off"));
    m_elementCountSpinBox->setGeometry(10, 10, 130, 25);
    label->setBuddy(m_elementCountSpinBox);

    auto *buttons = new QHBoxLayout;
    // The expanding spacer takes the spare width and pushes both buttons to the right.
    buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_okButton = new QPushButton(viewAsVectorText("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    // Enter accepts the dialog.
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(viewAsVectorText("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    layout->addWidget(label);
    layout->addWidget(m_elementCountSpinBox);
    layout->addLayout(buttons);
    // The user can type a number at once, without clicking first.
    m_elementCountSpinBox->setFocus(Qt::OtherFocusReason);
}

ViewAsVectorDialog::~ViewAsVectorDialog() = default;

void ViewAsVectorDialog::setElementCount(int count)
{
    // The spin box limits the count to its range: -5 becomes 0 and shows "Off".
    m_elementCountSpinBox->setValue(count);
}

int ViewAsVectorDialog::elementCount() const
{
    // Cancelling does not restore the earlier value, so the count only means something together
    // with the dialog's result.
    return m_elementCountSpinBox->value();
}
