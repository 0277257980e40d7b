#include "config/fixedheightdialog.h"

#include <QEvent>
#include <QLayout>

FixedHeightDialog::FixedHeightDialog(QWidget *parent)
    : QDialog(parent)
{
}

FixedHeightDialog::~FixedHeightDialog() = default;

void FixedHeightDialog::setFixedHeightConstraint(bool on)
{
    m_fixedHeightConstraint = on;
    if (on) {
        setFixedHeight(minimumSizeHint().height());
        setSizeGripEnabled(false);
        return;
    }
    setMaximumHeight(QWIDGETSIZE_MAX);
    setMinimumHeight(0);
    setSizeGripEnabled(true);
    resize(width(), sizeHint().height());
    if (QLayout *dialogLayout = layout())
        dialogLayout->activate();
}

bool FixedHeightDialog::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && m_fixedHeightConstraint)
        setFixedHeight(minimumSizeHint().height());
    return QDialog::event(event);
}

#include "moc_fixedheightdialog.cpp"
