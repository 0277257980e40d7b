/*
 * Signals the release of Return or Enter and marks a changed value by switching between two
 * palettes taken at construction.
 */
#include "gui/customspinbox.h"

#include <QKeyEvent>

namespace {

const QColor &changedSpinBoxColour()
{
    static const QColor colour(160, 180, 200);
    return colour;
}

} // namespace

CustomSpinBox::CustomSpinBox(QWidget *parent)
    : QSpinBox(parent), m_normalPalette(palette()), m_changedPalette(palette())
{
    // Only the active colour group changes, so the box has its usual base colour while its window
    // is inactive.
    m_changedPalette.setBrush(QPalette::Active, QPalette::Base, changedSpinBoxColour());
}

void CustomSpinBox::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit enterPressed();
    QSpinBox::keyReleaseEvent(event);
}

void CustomSpinBox::setChanged(bool changed)
{
    setPalette(changed ? m_changedPalette : m_normalPalette);
}

#include "moc_customspinbox.cpp"
