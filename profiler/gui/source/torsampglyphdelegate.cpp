/*
 * Draws sample counts as framed bars, sums them up for folded lines, and words the matching tool
 * tips. The painting, tool tip and width methods all fetch their records through glyphOf, so
 * indexes without data are skipped or handled the same way throughout. The sums start out
 * undefined, which keeps "no data" distinct from a real total of zero. frameOf, groupOf and
 * torsampCountText are shared by paint and paintIndexes, so single and summary glyphs line up and
 * look alike.
 */
#include "profiler/gui/source/torsampglyphdelegate.h"

#include "common/texthelpers.h"
#include "profiler/gui/source/torsampglyphdata.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QString paragraphStart = QStringLiteral("<p style='white-space:pre;'>");
const QString paragraphEnd = QStringLiteral("</p>");
const QChar sigma(0x03A3);

// The glyph record of an index with data: valid, and both numbers defined.
bool glyphOf(const QModelIndex &index, TorsampGlyphData *glyph)
{
    if (!index.isValid())
        return false;
    const QVariant display = index.data(Qt::DisplayRole);
    if (!display.canConvert<TorsampGlyphData>())
        return false;
    *glyph = display.value<TorsampGlyphData>();
    // The record has already been overwritten when undefined numbers make this false, so callers
    // must check the result before using it.
    return glyph->hasData();
}

QPalette::ColorGroup groupOf(const QStyleOptionViewItem &option)
{
    // Disabled is tested first, so a disabled cell in an active window still gets the disabled
    // colours.
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

QRect frameOf(const QRect &cell)
{
    // drawRect puts its right and bottom lines one pixel outside the rectangle, so the larger
    // insets there leave equal margins: three pixels left and right, one above and below.
    return cell.adjusted(3, 1, -4, -2);
}

double fractionOf(const TorsampGlyphData &glyph)
{
    const double fraction = glyph.value.toDouble() / glyph.maximum.toDouble();
    // Zero divided by zero gives NaN, which would pass through the clamp below and into the
    // integer conversion in paint. A positive count over a zero maximum is infinite and is clamped
    // to 1.
    if (std::isnan(fraction))
        return 0.0;
    return std::max(std::min(fraction, 1.0), 0.0);
}

QString boldNumber(const MetricValue &value)
{
    // Tool tips allow two decimals where the cells are painted with one: 12.34 here, 12.3 in the
    // cell.
    return htmlBold(torsampCountText(value, 2));
}

} // namespace

TorsampGlyphDelegate::TorsampGlyphDelegate(QObject *parent) : MultiIndexAbstractItemDelegate(parent)
{
    registerTorsampGlyphDataMetaType();
}

TorsampGlyphDelegate::~TorsampGlyphDelegate() = default;

void TorsampGlyphDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    TorsampGlyphData glyph;
    if (!glyphOf(index, &glyph)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QPalette::ColorGroup group = groupOf(option);
    const QPalette &palette = option.palette;
    painter->save();
    const QVariant decoration = index.data(Qt::DecorationRole);
    const QBrush bar = decoration.canConvert<QColor>() && decoration.value<QColor>().isValid()
                           ? QBrush(decoration.value<QColor>())
                           : palette.brush(group, QPalette::Highlight);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, palette.brush(group, QPalette::Highlight));
    const QRect frame = frameOf(option.rect);
    // Laid over the selection highlight inside the frame; otherwise a bar that falls back to the
    // highlight colour would vanish in a selected cell.
    painter->fillRect(frame, palette.brush(group, QPalette::Window));
    painter->setPen(palette.color(group, QPalette::Dark));
    painter->drawRect(frame);
    const double fraction = fractionOf(glyph);
    QRect filled = frame.adjusted(1, 1, 0, 0);
    // Example: a frame 101 pixels wide has 100 to fill, and a fraction of 0.25 moves the right
    // edge by -75, leaving 25. The conversion truncates toward zero, so a fraction of 0.001 moves
    // it by -99 and still shows one pixel.
    filled.setRight(filled.right() + int((frame.width() - 1) * (fraction - 1.0)));
    painter->fillRect(filled, bar);
    painter->setPen(palette.color(group, QPalette::Text));
    painter->drawText(frame, Qt::AlignCenter, torsampCountText(glyph.value, 1));
    painter->restore();
}

void TorsampGlyphDelegate::paintIndexes(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QList<QModelIndex> &indexes) const
{
    MetricValue sum;
    for (const QModelIndex &index : indexes) {
        TorsampGlyphData glyph;
        // The first value replaces the undefined sum and later ones are added to it.
        if (glyphOf(index, &glyph))
            sum = sum.isUndefined() ? glyph.value : sum + glyph.value;
    }
    if (sum.isUndefined())
        return;
    const QPalette::ColorGroup group = groupOf(option);
    const QPalette &palette = option.palette;
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, palette.brush(group, QPalette::Highlight));
    const QRect frame = frameOf(option.rect);
    painter->setPen(palette.color(group, QPalette::Dark));
    painter->drawRect(frame);
    painter->setPen(palette.color(group, QPalette::Text));
    // The sign sits at the left edge while the sum is centred in the whole frame; preferredWidth
    // has to leave room for both.
    painter->drawText(frame.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, QString(sigma));
    painter->drawText(frame, Qt::AlignCenter, torsampCountText(sum, 1));
    painter->restore();
}

QString TorsampGlyphDelegate::indexToolTipText(const QModelIndex &index) const
{
    TorsampGlyphData glyph;
    if (!glyphOf(index, &glyph))
        return QString();
    // All arguments go into a single arg call, which replaces the markers in one pass, so a
    // percent sign and digit inside a table name are not taken for a marker.
    return tr("%1%2 %3 samples recorded on this line%4    with %5 being the most recorded on any line%6%7Counts are "
              "total samples taken across all threads, and averaged over all processes (ranks)%8")
        .arg(paragraphStart, boldNumber(glyph.value), htmlEscape(glyph.tableDisplayName, true),
             QStringLiteral("<br/>"), boldNumber(glyph.maximum), paragraphEnd, paragraphStart, paragraphEnd);
}

QString TorsampGlyphDelegate::indexesToolTipText(const QList<QModelIndex> &indexes) const
{
    MetricValue total;
    QString tableName;
    for (const QModelIndex &index : indexes) {
        TorsampGlyphData glyph;
        if (!glyphOf(index, &glyph))
            continue;
        // The first record with data fixes the table name that the later ones must match; indexes
        // without data do not count as a mismatch.
        if (total.isUndefined()) {
            total = glyph.value;
            tableName = glyph.tableDisplayName;
        } else if (glyph.tableDisplayName != tableName) {
            // Counts of different tables are not added up.
            return QString();
        } else {
            total += glyph.value;
        }
    }
    if (total.isUndefined())
        return QString();
    return tr("%1A total of %2 %3 samples were recorded on lines folded here%4")
        .arg(paragraphStart, boldNumber(total), htmlEscape(tableName, true), paragraphEnd);
}

int TorsampGlyphDelegate::preferredWidth(const QList<QModelIndex> &indexes) const
{
    MetricValue sum;
    MetricValue largest;
    for (const QModelIndex &index : indexes) {
        TorsampGlyphData glyph;
        if (!glyphOf(index, &glyph))
            continue;
        sum = sum.isUndefined() ? glyph.value : sum + glyph.value;
        largest = largest.isUndefined() ? glyph.maximum : max(largest, glyph.maximum);
    }
    if (sum.isUndefined())
        return 0;
    // Wide enough for the folded sum as well as the largest single count, with 1000 as the floor:
    // a sum of 300 and a maximum of 450 are measured as "1000.00".
    const double widest = std::max({sum.toDouble(), largest.toDouble(), 1000.0});
    // The sign is measured on both sides because the number is centred: the room needed on its
    // left must also exist on its right.
    const QString text = QString(sigma) + QLatin1Char(' ') + QString::number(widest, 'f', 2) + QLatin1Char(' ') + sigma;
    return QFontMetrics(QApplication::font()).horizontalAdvance(text) + 12;
}
