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
    keepLeastHeight();
    setSizeGripEnabled(true);
    resize(width(), sizeHint().height());
    if (QLayout *dialogLayout = layout())
        dialogLayout->activate();
}

// Free, the height is still no lower than the contents need, and the
// window system is told so. Left to the layout, a dialog whose contents'
// height follows their width (a wrapped label) would tell it no least
// height at all: the window manager would then grant whatever height it is
// asked for, a shorter one the user drags its frame to, or the folded height
// of a request that was on its way when the height was freed, and the pane
// that unfolded would be squeezed shut.
void FixedHeightDialog::keepLeastHeight()
{
    setMinimumHeight(minimumSizeHint().height());
}

bool FixedHeightDialog::event(QEvent *event)
{
    // The layout's request comes once the dialog is on the screen: a
    // dialog that went there at its form's height would then shrink or
    // grow in front of the user, and a window system that reports late
    // could still show the form's height for a while. So the height is
    // also taken on the way to the screen, with the layout in place and
    // before the dialog centres itself.
    const bool showing = event->type() == QEvent::Show && !event->spontaneous();
    if (event->type() == QEvent::LayoutRequest || showing) {
        if (m_fixedHeightConstraint)
            setFixedHeight(minimumSizeHint().height());
        else
            keepLeastHeight();
    }
    return QDialog::event(event);
}

#include "moc_fixedheightdialog.cpp"
