/*
 * Implements a header widget that places equally sized sections along one axis and stacks its
 * label lines in bands across the other. Section numbers pass through m_hidden to become visual
 * positions, which are multiplied by the section size and shifted by m_offset for painting.
 * Changes to the count or the label lines run through recalcLayout(), which derives the spans and
 * the header's thickness and, for the column header, reports a width to the table. Painting starts
 * at the section under the near edge of the damaged area and draws blocks until the far edge is
 * reached.
 */
#include "libs/util-gui/mdatableheader.h"

#include "libs/util-gui/mdatable.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QStyleOptionHeader>

#include <algorithm>

namespace {

// Lies 32768 below INT_MAX, so a position capped here still converts to int without loss.
const qint64 headerPixelLimit = 0x7FFF7FFF; // 2147450879

// Multiplies in 64 bits and caps the result. The division catches a too large product beforehand,
// so a huge section count cannot overflow: at size 20 the bound is 2147450879 / 20 + 1 = 107372544
// sections; that many give the limit, while 107372543 give 2147450860.
int saturatedPixels(qint64 sections, int sectionSize)
{
    const qint64 limit = headerPixelLimit;
    if (sections > 0 && sectionSize > 0 && sections >= limit / sectionSize + 1)
        return int(limit);
    const qint64 product = sections * sectionSize;
    return int(product >= limit ? limit : product);
}

} // namespace

MDATableHeader::MDATableHeader(MDATable *table, QWidget *parent, const char *name)
    : QWidget(parent), m_table(table)
{
    init(0, name);
}

MDATableHeader::MDATableHeader(qint64 count, MDATable *table, QWidget *parent, const char *name)
    : QWidget(parent), m_table(table)
{
    init(count, name);
}

MDATableHeader::~MDATableHeader() = default;

void MDATableHeader::init(qint64 count, const char *name)
{
    setObjectName(QString::fromLatin1(name));
    m_orientation = Qt::Horizontal;
    // Keeps recalcLayout(), run by setLines(0) below, from sending fixedExtentChanged or calling
    // into the table while the header is still being constructed.
    m_ready = false;
    m_fixedExtent = 0;
    m_count = count;
    m_offset = 0;
    m_sectionSize = 20;
    setBackgroundRole(QPalette::Button);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setLines(0);
    m_ready = true;
    m_nameWidth = 0;
    m_lineHeight = fontMetrics().height();
}

void MDATableHeader::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    update();
    updateGeometry();
}

void MDATableHeader::setCount(qint64 count)
{
    m_count = count;
    recalcLayout();
}

void MDATableHeader::reset()
{
    m_count = 0;
    m_hidden.clear();
}

void MDATableHeader::setSectionSize(int size)
{
    // A section size below 1 would make sectionAt divide by zero.
    if (size < 1 || size == m_sectionSize)
        return;
    m_sectionSize = size;
    update();
    emit sectionSizeChanged();
}

void MDATableHeader::setLines(int lines)
{
    m_lines.resize(std::max(lines, 0));
    recalcLayout();
}

void MDATableHeader::setLineNameAndBounds(int line, const QString &name, qint64 min, qint64 max)
{
    if (line < 0 || line >= m_lines.size()) {
        qWarning("MDATableHeader: no label line %d (the header has %d)", line, int(m_lines.size()));
        return;
    }
    // Equal bounds are accepted and give one label. Refusing max < min keeps max - min + 1 at 1 or
    // more; recalcLayout() multiplies it into the spans and paintEvent() divides by it.
    if (max < min) {
        qWarning("MDATableHeader: label line %d has bounds %lld > %lld", line, qlonglong(min), qlonglong(max));
        return;
    }
    m_lines[line].name = name;
    m_lines[line].min = min;
    m_lines[line].max = max;
    recalcLayout();
}

// pos counts from the start of the first section without the scroll offset, so a caller holding a
// widget coordinate adds m_offset first, as paintEvent() does. Position 45 at size 20 is visual
// index 2, which m_hidden maps to a section; a result past the last section becomes -1.
qint64 MDATableHeader::sectionAt(int pos) const
{
    if (pos < 0)
        return -1;
    const qint64 l = m_hidden.logicalFromVisual(pos / m_sectionSize);
    return l < m_count ? l : -1;
}

// Also relative to the first section: subtract m_offset for a widget coordinate. Very distant
// sections share one capped position.
int MDATableHeader::sectionPos(qint64 section) const
{
    return saturatedPixels(m_hidden.visualFromLogical(section), m_sectionSize);
}

int MDATableHeader::totalSize() const
{
    return saturatedPixels(m_hidden.visualFromLogical(m_count), m_sectionSize);
}

// Hiding or showing sections shifts what follows them but not what precedes them, so the repaint
// starts at the first changed section. When that one is scrolled off before the start, p is
// negative and the rectangle still reaches the far edge.
void MDATableHeader::damageFrom(qint64 section)
{
    const int p = sectionPos(section) - m_offset;
    if (m_orientation == Qt::Horizontal) {
        if (p < width())
            update(p, 0, width() - p, m_fixedExtent);
    } else if (p < height()) {
        update(0, p, m_fixedExtent, height() - p);
    }
}

void MDATableHeader::hideSection(qint64 s)
{
    m_hidden.hide(s);
    damageFrom(s);
}

void MDATableHeader::hideSections(qint64 from, qint64 to)
{
    m_hidden.hideRange(from, to);
    damageFrom(from);
}

void MDATableHeader::showSection(qint64 s)
{
    m_hidden.show(s);
    damageFrom(s);
}

void MDATableHeader::showSections(qint64 from, qint64 to)
{
    m_hidden.showRange(from, to);
    damageFrom(from);
}

// Walks the lines from the innermost outwards. A line's span is the number of sections one of its
// labels covers, which is the product of the label counts of the lines before it: bounds 0..9,
// 1..3 and 0..4 give spans 1, 10 and 30.
void MDATableHeader::recalcLayout()
{
    const QFontMetrics fm = fontMetrics();
    m_nameWidth = 0;
    int widestLabel = 0;
    qint64 span = 1;
    for (HeaderLine &line : m_lines) {
        line.span = span;
        widestLabel = std::max(widestLabel, fm.horizontalAdvance(QString::number(line.max) + QLatin1Char('W')) + 6);
        m_nameWidth = std::max(m_nameWidth, fm.horizontalAdvance(line.name) + 6);
        span *= line.max - line.min + 1;
    }
    const int n = m_lines.size();
    // The row header sets its own section size here, while the column header passes a wanted width
    // to the table below.
    if (m_ready && m_orientation == Qt::Vertical) {
        const int extent = n * std::max(widestLabel + m_nameWidth, 40);
        if (extent != m_fixedExtent) {
            m_fixedExtent = extent;
            emit fixedExtentChanged(extent);
        }
        setSectionSize(std::max({ fm.height() + 6, 20, QApplication::globalStrut().height() }));
    }
    if (m_ready && m_orientation == Qt::Horizontal) {
        const int extent = n * (m_lineHeight + fm.height() + 8);
        if (extent != m_fixedExtent) {
            m_fixedExtent = extent;
            emit fixedExtentChanged(extent);
        }
        int w = std::max(QApplication::globalStrut().width(), 30);
        if (n > 0)
            w = std::max(w, fm.horizontalAdvance(QString::number(m_lines.at(0).max) + QLatin1Char('W')) + 6);
        if (m_table) {
            m_table->noteCellWidth(w);
            m_table->adjustColumnWidth();
        }
    }
    update();
}

int MDATableHeader::length() const
{
    return m_orientation == Qt::Horizontal ? width() : height();
}

int MDATableHeader::bandThickness() const
{
    return m_lines.isEmpty() ? 0 : m_fixedExtent / m_lines.size();
}

int MDATableHeader::bandStart(int line) const
{
    const int n = m_lines.size();
    return n == 0 ? 0 : (n - line - 1) * m_fixedExtent / n;
}

QRect MDATableHeader::nameRect(int line) const
{
    if (m_orientation == Qt::Horizontal)
        return QRect(0, bandStart(line), std::min(totalSize(), width() + 4), m_lineHeight + 4);
    return QRect(bandStart(line), 0, m_nameWidth, std::min(totalSize(), height() + 4));
}

// A hidden last section adds no size of its own to the block. The label takes the part of the band
// that the name leaves free: below the name strip in the column header, right of the name column
// in the row header.
QRect MDATableHeader::labelRect(int line, qint64 first, qint64 last) const
{
    const int a = sectionPos(first) - m_offset;
    const int len = sectionPos(last) + (isSectionHidden(last) ? 0 : m_sectionSize) - sectionPos(first);
    const int e = bandThickness();
    if (m_orientation == Qt::Horizontal)
        return QRect(a, bandStart(line) + m_lineHeight + 4, len, e - m_lineHeight - 4);
    return QRect(bandStart(line) + m_nameWidth, a, e - m_nameWidth, len);
}

void MDATableHeader::drawSection(QPainter &painter, const QRect &rect, const QString &text, qint64 first,
                                 qint64 last, bool isName)
{
    QStyleOptionHeader option;
    option.palette = palette();
    option.rect = rect;
    option.state = m_orientation == Qt::Horizontal ? (QStyle::State_Horizontal | QStyle::State_Off) : QStyle::State_Off;
    if (isEnabled())
        option.state |= QStyle::State_Enabled;
    option.state |= QStyle::State_Raised;
    // The style option holds an int, so a larger section number is capped instead of wrapping.
    option.section = int(std::min<qint64>(first, INT_MAX));
    if (isName || m_count == 1)
        option.position = QStyleOptionHeader::OnlyOneSection;
    else if (first == 0)
        option.position = QStyleOptionHeader::Beginning;
    else if (m_count == last + 1)
        option.position = QStyleOptionHeader::End;
    else
        option.position = QStyleOptionHeader::Middle;
    option.selectedPosition = QStyleOptionHeader::NotAdjacent;
    style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, this);

    // A long block keeps its label at the visible start of the block, but
    // never further than the start of its last section.
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    QRect textRect;
    // With a section size of 20, a block from -150 to 50 puts its text at 0, and one from -190 to
    // 10 puts it at -10, where its last section starts.
    if (m_orientation == Qt::Horizontal) {
        const int x = std::min(std::max(rect.x(), 0), rect.x() + rect.width() - m_sectionSize);
        const int w = rect.x() + rect.width() - x;
        textRect = QRect(x + margin, rect.y() + 2, w - 6, rect.height() - 4);
    } else {
        const int y = std::min(std::max(rect.y(), 0), rect.y() + rect.height() - m_sectionSize);
        const int h = rect.y() + rect.height() - y;
        textRect = QRect(rect.x() + margin, y + 2, rect.width() - 6, h - 4);
    }
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(textRect, Qt::AlignLeft | Qt::TextSingleLine, text);
}

void MDATableHeader::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::ButtonText));
    const QRect area = event->rect();
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int edge = horizontal ? area.left() : area.top();
    qint64 s = sectionAt(edge + m_offset);
    if (s < 0) {
        if (edge > 0)
            return;
        s = 0;
    }
    for (int i = 0; i < m_lines.size(); ++i) {
        const HeaderLine &line = m_lines.at(i);
        const qint64 g = line.span;
        if (g == 0)
            continue;
        const qint64 blocks = (m_count + g - 1) / g;
        const qint64 labels = line.max - line.min + 1;
        for (qint64 k = s / g; k < blocks; ++k) {
            const qint64 first = k * g;
            const qint64 last = first + g - 1;
            const QRect rect = labelRect(i, first, last);
            if (!m_hidden.isRangeHidden(first, last))
                drawSection(painter, rect, QString::number(line.min + k % labels), first, last, false);
            if ((horizontal ? rect.right() : rect.bottom()) >= (horizontal ? area.right() : area.bottom()))
                break;
        }
        const QRect name = nameRect(i);
        if (m_nameWidth > 0 && m_lineHeight > 0 && !name.isEmpty())
            drawSection(painter, name, line.name, 0, 0, true);
    }
}

void MDATableHeader::setOffset(int pos)
{
    const int old = m_offset;
    m_offset = pos;
    // Content shorter than the widget is pinned to the start.
    if (totalSize() < length())
        m_offset = 0;
    // Moving the offset from 100 to 130 gives -30: the pixels move towards the start.
    const int delta = old - m_offset;
    if (delta == 0)
        return;
    const int n = m_lines.size();
    const bool horizontal = m_orientation == Qt::Horizontal;
    if (n < 2) {
        if (horizontal)
            scroll(delta, 0);
        else
            scroll(0, delta);
        return;
    }
    // Only the innermost line moves by pixels; the outer lines keep their
    // labels' texts at the visible start, so they are redrawn.
    const int e = bandThickness();
    const int outer = (n - 1) * m_fixedExtent / n;
    if (horizontal) {
        scroll(delta, 0, QRect(0, outer, width(), e));
        repaint(0, 0, width(), outer);
    } else {
        scroll(0, delta, QRect(outer, 0, e, height()));
        repaint(0, 0, outer, height());
    }
}

QSize MDATableHeader::sizeHint() const
{
    const QSize hint = m_orientation == Qt::Horizontal ? QSize(totalSize(), m_fixedExtent)
                                                       : QSize(m_fixedExtent, totalSize());
    return hint.expandedTo(QApplication::globalStrut());
}

void MDATableHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (totalSize() < length())
        m_offset = 0;
}

#include "moc_mdatableheader.cpp"
