#pragma once

// The painter of the energy cells of the Functions view: the energy as a
// right-aligned number in the cell's unit, then a bar whose filled part is
// the row's share of the whole tree's energy.

#include <QItemDelegate>

class EnergyItemDelegate : public QItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(EnergyItemDelegate)

public:
    explicit EnergyItemDelegate(QObject *parent = nullptr);
    ~EnergyItemDelegate() override;

    // Background, then, for a cell holding an energy value, its text and
    // its bar (none without a valid bar colour). A selected cell is painted
    // like any other.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The fixed width of an energy column: the widest watt-hour text, 170
    // pixels of bar and 4 of margins, at most a quarter of the screen.
    static int preferredWidth();
    // The room the text of a unit takes in a font: the advance of its widest
    // text ("999.0%", "9999999.0J", "99999.0Wh"); 0 for other units.
    static int textWidth(int unit, const QFont &font);
    // The filled part of the bar of a cell: the bar area right of the text,
    // filled as far as the share (percent) reaches, rounded half up.
    static QRect barRect(const QRect &cell, int textWidth, double sharePercent);
};
