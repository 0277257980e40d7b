#include "gui/marginicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

const int marginIconCount = 14;

QColor paled(QColor c)
{
    c.setAlpha(90);
    return c;
}

void drawDisc(QPainter &p, int side, const QColor &fill, const QColor &outline)
{
    const qreal m = side * 0.12;
    p.setPen(QPen(outline, qMax(1.0, side / 16.0)));
    p.setBrush(fill);
    p.drawEllipse(QRectF(m, m, side - 2 * m, side - 2 * m));
}

// A diamond; `inset` narrows it to the right half for the form drawn
// beside a breakpoint.
void drawDiamond(QPainter &p, int side, const QColor &fill, bool beside)
{
    const qreal left = beside ? side * 0.45 : side * 0.1;
    const qreal right = side * 0.9;
    const qreal mid = (left + right) / 2;
    QPainterPath path;
    path.moveTo(mid, side * 0.1);
    path.lineTo(right, side / 2.0);
    path.lineTo(mid, side * 0.9);
    path.lineTo(left, side / 2.0);
    path.closeSubpath();
    p.setPen(QPen(fill.darker(150), qMax(1.0, side / 16.0)));
    p.setBrush(fill);
    p.drawPath(path);
}

void drawConditionOverlay(QPainter &p, int side, const QColor &c)
{
    const qreal r = side * 0.32;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(side - r - 1, side - r - 1, r, r));
}

// A warning triangle; small in the corner when drawn over other icons.
void drawMessage(QPainter &p, int side, bool small)
{
    const qreal s = small ? side * 0.55 : side * 0.9;
    const qreal x = small ? side - s : (side - s) / 2;
    const qreal y = small ? 0 : (side - s) / 2;
    QPainterPath path;
    path.moveTo(x + s / 2, y);
    path.lineTo(x + s, y + s);
    path.lineTo(x, y + s);
    path.closeSubpath();
    p.setPen(QPen(QColor(160, 120, 0), 1));
    p.setBrush(QColor(255, 204, 0));
    p.drawPath(path);
}

QPixmap drawMarginIcon(int index, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(220, 30, 30);
    const QColor blue(40, 110, 220);
    const QColor yellow(250, 200, 0);
    switch (index) {
    case 0: drawDisc(p, side, QColor(170, 170, 170), QColor(110, 110, 110)); break;
    case 1: drawDisc(p, side, paled(red), paled(red.darker(140))); break;
    case 2: drawDisc(p, side, red, red.darker(140)); break;
    case 3: drawDisc(p, side, paled(red), paled(red.darker(140))); break;
    case 6: drawDiamond(p, side, blue, false); break;
    case 7: drawDiamond(p, side, paled(blue), false); break;
    case 8: drawConditionOverlay(p, side, yellow); break;
    case 9: drawConditionOverlay(p, side, paled(yellow)); break;
    case 10: drawDiamond(p, side, blue, true); break;
    case 11: drawDiamond(p, side, paled(blue), true); break;
    case 12: drawMessage(p, side, false); break;
    case 13: drawMessage(p, side, true); break;
    default: break;
    }
    return pixmap;
}

} // namespace

QVector<QPixmap> marginIconsForHeight(int height)
{
    static QHash<int, QVector<QPixmap>> cache;
    const int side = qMax(1, height);
    auto it = cache.find(side);
    if (it == cache.end()) {
        QVector<QPixmap> icons;
        icons.reserve(marginIconCount);
        for (int i = 0; i < marginIconCount; ++i)
            icons.append(drawMarginIcon(i, side));
        it = cache.insert(side, icons);
    }
    return it.value();
}
