#include "debugger/gui/messagequeues/messagequeueheader.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QStyle>

namespace {

constexpr int mostTitleLines = 3;

int widestLine(const QFontMetrics &metrics, const QStringList &lines)
{
    int widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The words from `first` on, set on `lines` lines or fewer as narrowly as
// they go (the lines' widest), by trying each end of the first line.
QStringList narrowestLines(const QFontMetrics &metrics, const QStringList &words, int first, int lines)
{
    const QStringList rest = words.mid(first);
    QStringList best{rest.join(QLatin1Char(' '))};
    if (lines <= 1)
        return best;
    int bestWidth = widestLine(metrics, best);
    for (int end = first + 1; end < words.size(); ++end) {
        QStringList candidate{words.mid(first, end - first).join(QLatin1Char(' '))};
        candidate += narrowestLines(metrics, words, end, lines - 1);
        const int width = widestLine(metrics, candidate);
        if (width < bestWidth) {
            best = candidate;
            bestWidth = width;
        }
    }
    return best;
}

} // namespace

MessageQueueHeader::MessageQueueHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // As a table's own header is made.
    setSectionsClickable(true);
    setHighlightSections(true);
    setDefaultAlignment(Qt::Alignment(int(Qt::AlignCenter) | int(Qt::TextWordWrap)));
    // A title is wrapped, never cut short: its column is as wide as its
    // widest line.
    setTextElideMode(Qt::ElideNone);
    // The arrow's room moves with the sort column.
    connect(this, &QHeaderView::sortIndicatorChanged, this, &MessageQueueHeader::measure);
}

QStringList MessageQueueHeader::wrappedTitle(const QFontMetrics &metrics, const QString &title)
{
    return narrowestLines(metrics, title.split(QLatin1Char(' '), Qt::SkipEmptyParts), 0, mostTitleLines);
}

// Qt measures a title on one line, in bold (a highlighted title is drawn
// so), and keeps room for the sort arrow in every column: the room of the
// line is given back for the wrapped title's widest line, that of the
// arrow kept in the sort column only, as much as the style takes for it
// beside a label as high as the header's tallest title.
QSize MessageQueueHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (!model())
        return size;
    const QString title = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    if (title.isEmpty())
        return size;
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    const QStringList lines = wrappedTitle(metrics, title);
    const int lineHeight = size.height();
    // One pixel more than the lines measure: the drawn text is laid out in
    // fractions of a pixel.
    size.rwidth() -= metrics.horizontalAdvance(title) - widestLine(metrics, lines) - 1;
    size.rheight() += (lines.size() - 1) * metrics.lineSpacing();
    if (isSortIndicatorShown()) {
        size.rwidth() -= lineHeight + margin;
        if (sortIndicatorSection() == logicalIndex)
            size.rwidth() += (lineHeight + (tallestTitle(metrics) - 1) * metrics.lineSpacing()) / 2 + 2 * margin;
    }
    return size;
}

// The most lines a title of the header takes.
int MessageQueueHeader::tallestTitle(const QFontMetrics &metrics) const
{
    int tallest = 1;
    for (int column = 0; column < count(); ++column) {
        const QString title = model()->headerData(column, orientation(), Qt::DisplayRole).toString();
        tallest = qMax(tallest, int(wrappedTitle(metrics, title).size()));
    }
    return tallest;
}

void MessageQueueHeader::measure()
{
    resizeSections();
}
