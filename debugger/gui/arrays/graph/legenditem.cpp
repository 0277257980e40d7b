/*
 * Builds a legend row from one check box whose icon is painted here in the process's colour. A
 * change of the box, by the user or through setChecked, runs through toggled and leaves as clicked
 * with the rank.
 */
#include "debugger/gui/arrays/graph/legenditem.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

LegendItem::LegendItem(QWidget *parent, int pid, const QColor &colour)
    : QWidget(parent)
    , m_checkBox(new QCheckBox(this))
    , m_pid(pid)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_checkBox);
    QSizePolicy policy = m_checkBox->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    m_checkBox->setSizePolicy(policy);

    // The swatch: a square in the colour with a black border, as tall as
    // the check box's text or its icon, whichever is smaller.
    const int side = std::max(1, std::min(QFontMetrics(m_checkBox->font()).height(), m_checkBox->iconSize().height()));
    QPixmap swatch(side, side);
    swatch.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon.
        QPainter painter(&swatch);
        painter.setPen(Qt::black);
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        // The outline reaches one pixel beyond the given size, hence side - 1.
        painter.drawRect(0, 0, side - 1, side - 1);
    }
    m_checkBox->setIcon(QIcon(swatch));

    // Checked before the connection is made, so building a row emits no clicked.
    m_checkBox->setChecked(true);
    m_text = tr("Process %0").arg(pid);
    m_checkBox->setText(m_text);
    connect(m_checkBox, &QCheckBox::toggled, this, &LegendItem::toggled);
    show();
    adjustSize();
}

LegendItem::~LegendItem() = default;

QSize LegendItem::sizeHint() const
{
    return QSize();
}

void LegendItem::setChecked(bool c)
{
    m_checkBox->setChecked(c);
}

void LegendItem::toggled(bool b)
{
    emit clicked(m_pid, b);
}
