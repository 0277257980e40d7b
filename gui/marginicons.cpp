/*
 * Paints the margin symbols as 16 by 16 images, scales them into one set of pixmaps per requested
 * side, and keeps each set in a function-local table, so that later requests cost only a lookup. A
 * caller first fetches the set for its height and then picks a pixmap from it by kind, variant and
 * overlay, which are turned into a position in the set. The action icons take a separate path,
 * from Qt resources into static pointers. The tables take no lock and QPixmap belongs to the GUI
 * thread, so calls must stay on that thread.
 */
#include "gui/marginicons.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const int marginIconCount = 14;
const int marginPictureSide = 16;

// The pictures are drawn once at 16 by 16 pixels; every set scales them.
QImage newMarginPicture()
{
    QImage image(marginPictureSide, marginPictureSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without this fill the area around the shape would
    // hold garbage instead of letting the margin show through.
    image.fill(Qt::transparent);
    return image;
}

QImage ballPicture(const QColor &fill)
{
    QImage image = newMarginPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The highlight sits up and left of the ball's centre at (8, 8), which makes the disc look lit
    // from that side. Highlight and rim both derive from the fill, so one colour defines a whole
    // ball.
    QRadialGradient shine(QPointF(6, 5.5), 8);
    shine.setColorAt(0, fill.lighter(160));
    shine.setColorAt(1, fill);
    p.setPen(QPen(fill.darker(150), 1));
    p.setBrush(shine);
    p.drawEllipse(QRectF(2, 2, 12, 12));
    return image;
}

QImage cornerStarPicture()
{
    QImage image = newMarginPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    const QPointF centre(12, 12);
    // Ten points, 36 degrees apart, alternate between the outer radius 3.8 (even i) and the inner
    // radius 1.6 (odd i). The start angle of -90 degrees points up, as y grows downwards: i = 0
    // gives (12, 8.2).
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 ? 1.6 : 3.8;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(170, 130, 0), 0.8));
    p.setBrush(QColor(255, 215, 0));
    p.drawPath(star);
    return image;
}

// The wedge points down in the top-right corner and ends at y = 7, above the star's tip at 8.2, so
// the two overlays do not cover each other.
QImage cornerWedgePicture()
{
    QImage image = newMarginPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath wedge;
    wedge.moveTo(9, 1);
    wedge.lineTo(15, 1);
    wedge.lineTo(12, 7);
    wedge.closeSubpath();
    p.setPen(QPen(QColor(20, 110, 30), 0.8));
    p.setBrush(QColor(40, 180, 50));
    p.drawPath(wedge);
    return image;
}

QImage warningPicture(const QRectF &box)
{
    QImage image = newMarginPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(box.center().x(), box.top());
    triangle.lineTo(box.right(), box.bottom());
    triangle.lineTo(box.left(), box.bottom());
    triangle.closeSubpath();
    p.setPen(QPen(QColor(150, 110, 0), 1));
    p.setBrush(QColor(255, 204, 0));
    p.drawPath(triangle);
    // The exclamation mark.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const qreal x = box.center().x();
    // The stroke scales with the box but never gets thinner than one pixel: a box 15 wide gives
    // 1.875, one 8 wide gives exactly 1.
    const qreal w = qMax(1.0, box.width() / 8);
    p.drawRect(QRectF(x - w / 2, box.top() + box.height() * 0.35, w, box.height() * 0.35));
    p.drawRect(QRectF(x - w / 2, box.top() + box.height() * 0.78, w, w));
    return image;
}

// Grey by the standard weighting (11 red, 16 green, 5 blue, over 32), alpha kept.
QImage greyed(const QImage &picture)
{
    // The weights must act on the real colour values, so the premultiplied picture is converted
    // first. The conversion also yields a separate image, which leaves the caller's picture
    // coloured.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            // The weights add up to 32, so the result stays within 0 to 255. The breakpoint red
            // (220, 30, 30) gives (2420 + 480 + 150) / 32 = 95.
            const int grey = (qRed(px) * 11 + qGreen(px) * 16 + qBlue(px) * 5) / 32;
            line[x] = qRgba(grey, grey, grey, qAlpha(px));
        }
    }
    return image;
}

QPixmap scaledTo(const QImage &picture, int side)
{
    // Source and target are both square, so ignoring the aspect ratio distorts nothing.
    return QPixmap::fromImage(
        picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QVector<QPixmap> buildMarginSet(int side)
{
    const QImage breakpoint = ballPicture(QColor(220, 30, 30));
    const QImage tracepoint = ballPicture(QColor(40, 170, 50));
    const QImage star = cornerStarPicture();
    const QImage wedge = cornerWedgePicture();
    // Positions that are not assigned below, 4 and 5, stay null pixmaps.
    QVector<QPixmap> set(marginIconCount);
    // marginIcon() computes positions from this order: a greyed copy directly follows its coloured
    // picture, and the wedge lies four places after the tracepoint. Moving an entry means changing
    // that arithmetic too.
    set[0] = scaledTo(ballPicture(QColor(90, 90, 90)), side);
    set[1] = scaledTo(ballPicture(QColor(190, 190, 190)), side);
    set[2] = scaledTo(breakpoint, side);
    set[3] = scaledTo(greyed(breakpoint), side);
    set[6] = scaledTo(tracepoint, side);
    set[7] = scaledTo(greyed(tracepoint), side);
    set[8] = scaledTo(star, side);
    set[9] = scaledTo(greyed(star), side);
    set[10] = scaledTo(wedge, side);
    set[11] = scaledTo(greyed(wedge), side);
    set[12] = scaledTo(warningPicture(QRectF(0.5, 0.5, 15, 15)), side);
    set[13] = scaledTo(warningPicture(QRectF(0.5, 0.5, 8, 7.5)), side);
    return set;
}

// The slot refers to the caller's static pointer, so the icon stored here survives the call. Each
// icon needs a slot of its own, or the one loaded first would be returned for both.
QIcon resourceIcon(QIcon *&slot, const char *resource)
{
    // Created on first use and kept, as the code views ask for them often.
    if (!slot)
        slot = new QIcon(QString::fromLatin1(resource));
    return *slot;
}

} // namespace

QVector<QPixmap> marginIconsForHeight(int height)
{
    // A height of zero or less also gets an entry, with 14 null pixmaps, so every set has the same
    // length.
    static QHash<int, QVector<QPixmap>> sets;
    auto it = sets.find(height);
    if (it == sets.end())
        it = sets.insert(height, height > 0 ? buildMarginSet(height) : QVector<QPixmap>(marginIconCount));
    // The copy shares its data with the table, and it stays valid when a later insertion
    // rearranges the hash.
    return it.value();
}

// A greyed tracepoint beside a breakpoint (kind 2, variant 1, overlay 1) gives 6 + 1 + 4 = 11; a
// greyed breakpoint gives 2 + 1 = 3. The overlay counts for kind 2 only.
QPixmap marginIcon(const QVector<QPixmap> &set, int kind, int variant, int overlay)
{
    int position = 2;
    if (kind == 0)
        position = 2 + variant;
    else if (kind == 1)
        position = 0;
    else if (kind == 2)
        position = 6 + variant + 4 * overlay;
    // value() returns a null pixmap for a position outside the set, for instance when the set is
    // empty, where at() would assert.
    return set.value(position);
}

QIcon breakpointIcon(bool conditional)
{
    static QIcon *plain = nullptr;
    static QIcon *withCondition = nullptr;
    return conditional ? resourceIcon(withCondition, ":/codedoc/breakpoint-conditional.xpm")
                       : resourceIcon(plain, ":/codedoc/breakpoint.xpm");
}

QIcon tracepointIcon(bool conditional)
{
    // These are separate objects from the equally named statics in breakpointIcon(), as a local
    // static belongs to its function.
    static QIcon *plain = nullptr;
    static QIcon *withCondition = nullptr;
    return conditional ? resourceIcon(withCondition, ":/codedoc/tracepoint-conditional.xpm")
                       : resourceIcon(plain, ":/codedoc/tracepoint.xpm");
}

QIcon addBreakpointIcon()
{
    static QIcon *icon = nullptr;
    return resourceIcon(icon, ":/codedoc/add-breakpoint.xpm");
}

QIcon addTracepointIcon()
{
    static QIcon *icon = nullptr;
    return resourceIcon(icon, ":/codedoc/add-tracepoint.xpm");
}
