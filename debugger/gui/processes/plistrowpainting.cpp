// How a process-list row draws itself: the label column, the detailed view
// of one box per item and the summary view of counts.

#include "debugger/gui/processes/plistrow.h"

#include "common/texthelpers.h"
#include "config/sharedhelpers.h"
#include "debugger/gui/processes/plistview.h"
#include "debugger/model/vprocess.h"
#include "gui/processsettext.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QtDebug>

#include <algorithm>

// Derives the text colour from the background that the same flag selects, so text follows every
// change of row colour or mode.
QColor PListRow::getTextColor(bool strong) const
{
    return contrastingTextColour(getBackgroundColor(strong));
}

QColor PListRow::getMutedTextColor() const
{
    return darkerShade(getBackgroundColor(false));
}

QString PListRow::bracketed(const QString &text) const
{
    return QStringLiteral("[ ") + text + QStringLiteral(" ]");
}

// Draws the row into a pixmap and copies only the exposed rectangle to the widget. The tool tip
// areas are cleared first and rebuilt by the summary painting, which covers the whole row even
// when a small part is exposed; the detailed view leaves them empty.
void PListRow::paintEvent(QPaintEvent *event)
{
    toolTipAreas.clear();
    QPixmap buffer(size());
    QPainter painter(&buffer);
    QPainter onRow(this);
    for (QPainter *p : {&painter, &onRow}) {
        p->setPen(palette().color(QPalette::WindowText));
        p->setBackground(QBrush(palette().color(QPalette::Window), Qt::SolidPattern));
        p->setFont(font());
    }
    const QRect r = event->rect();
    // This must come first: a new pixmap has undefined content, and this fills just the exposed
    // rectangle, which is also the only part copied at the end.
    paintLabelColumn(painter, r);
    const int view = getEffectiveView();
    if (view == SummaryView) {
        paintSummary(painter);
    } else {
        // An unknown view value is logged and drawn as the detailed view, so the row never stays
        // blank.
        if (view != DetailedView)
            qWarning("View mode %d not recognised", view);
        paintDetailed(painter);
    }
    painter.end();
    onRow.drawPixmap(r, buffer, r);
}

// Fills the background of the exposed rectangle in two parts, split one gap before the boxes
// start. With a label width of 100 and a gap of 5, the label part ends at 110 and the boxes begin
// at 115.
void PListRow::paintLabelColumn(QPainter &painter, const QRect &r)
{
    const int gap = owner->getGap();
    const int end = owner->getLabelWidth() + 2 * gap;
    const bool faded = owner->isFadedMode();
    if (r.left() < end) {
        const QRect column(r.left(), r.top(), end - r.left(), r.height());
        if (faded) {
            painter.fillRect(column, rowColorFaded);
        } else if (isCurrentIndicated()) {
            painter.fillRect(column, rowColorHL);
        } else {
            // Darkens to black at the row's left edge.
            for (int x = r.left(); x < end; ++x) {
                // The shade depends on x within the row, not within the exposed part, so partial
                // repaints join without a seam. With an end of 110, x = 55 gives half the row
                // colour: 200 becomes 100.
                const float t = float(x) / float(end);
                painter.setPen(QColor(int(rowColor.red() * t), int(rowColor.green() * t),
                                      int(rowColor.blue() * t), 255));
                painter.drawLine(x, r.top(), x, r.bottom());
            }
            painter.setPen(Qt::white);
        }
    }
    if (r.right() >= end) {
        // QRect::right() is the last pixel inside, hence the + 1: from 110 to a right edge of 299
        // the width is 190.
        const QRect rest(end, r.top(), r.right() - end + 1, r.height());
        painter.fillRect(rest, faded ? rowColorFaded : isCurrentIndicated() ? rowColorHL : rowColor);
    }
}

// Draws the name in the pen the caller has set, places the expand button and records in
// nameEditorPlacement how the label was laid out: 2 with the button, 1 when the text is wider than
// the label column, otherwise 0.
void PListRow::paintLabel(QPainter &painter)
{
    const int gap = owner->getGap();
    const int labelW = owner->getLabelWidth();
    const bool faded = owner->isFadedMode();
    const bool withButton = showsExpandButton();
    QString text = name;
    int h = height();
    int flags = Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft;
    if (withButton) {
        text = shortName;
        nameEditorPlacement = 2;
        // The label takes the upper half and the button the lower. A height of 40 and a gap of 4
        // put the button at y = 22 with a height of 16.
        h = height() / 2;
        flags = Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignLeft;
    }
    QPalette buttonColours = expandButton->palette();
    buttonColours.setColor(QPalette::All, QPalette::Button, faded ? rowColorFaded : rowColor);
    buttonColours.setColor(QPalette::All, QPalette::ButtonText, getTextColor(false));
    expandButton->setPalette(buttonColours);
    if (faded)
        text = bracketed(text);
    painter.drawText(QRect(gap, 0, labelW, h), flags, text);
    // Child widgets change after the paint, through queued calls.
    if (withButton) {
        expandButton->setGeometry(gap, h + gap / 2, labelW - 4 * gap, h - gap);
        QMetaObject::invokeMethod(expandButton, &QWidget::show, Qt::QueuedConnection);
    } else {
        // The width is measured after the brackets were added, so a faded row can get 1 where the
        // plain name would still fit.
        nameEditorPlacement = fontMetrics().horizontalAdvance(text) > labelW ? 1 : 0;
        QMetaObject::invokeMethod(expandButton, &QWidget::hide, Qt::QueuedConnection);
    }
}

void PListRow::drawItemShape(QPainter &painter, const QRect &box) const
{
    switch (owner->getItemShape()) {
    case EllipseShape:
        painter.drawEllipse(box);
        break;
    case RectangleShape:
        painter.fillRect(box, painter.brush());
        // A one pixel outline reaches one pixel beyond the rectangle's width and height, so it is
        // shrunk to stay inside the box.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        break;
    }
}

void PListRow::paintDetailed(QPainter &painter)
{
    // The entry field belongs to the summary view and would otherwise stay on top of the boxes
    // after a change of view.
    itemEntry->hide();
    painter.setPen(getTextColor(true));
    paintLabel(painter);

    const int gap = owner->getGap();
    const int cols = owner->getColumns();
    const int left = owner->getLabelWidth() + 3 * gap;
    const int lastItem = owner->getLastItem();
    const bool focusRing = rowSelected && hasFocus();
    QPoint at(left, gap);
    int column = 1;
    // The selection is walked alongside the items: both are in order.
    auto nextSelected = selected.begin();
    for (const int item : items) {
        // Skips selected items that this row does not hold, as the selection is not limited to the
        // row's items. With items 1, 3, 5 and selection 2, 3, the walk passes 2 on reaching 3 and
        // then matches.
        while (nextSelected != selected.end() && *nextSelected < item)
            ++nextSelected;
        // The selection of a row that is not current is not shown.
        const bool isSelected = rowSelected && nextSelected != selected.end() && *nextSelected == item;
        paintBox(painter, item, at, isSelected, focusRing && item == lastItem);
        // With three columns the third box raises the counter to 4, so the next box starts a new
        // line at the left edge.
        if (++column > cols) {
            column = 1;
            at = QPoint(left, at.y() + gap + owner->getBoxHeight());
        } else {
            at.rx() += gap + owner->getBoxWidth();
        }
    }
}

void PListRow::paintBox(QPainter &painter, int item, const QPoint &at, bool isSelected, bool dotted)
{
    const int gap = owner->getGap();
    const int boxW = owner->getBoxWidth();
    const int boxH = owner->getBoxHeight();
    const int x = at.x();
    const int y = at.y();
    const bool faded = owner->isFadedMode();
    painter.setPen(QPen(Qt::black, 1, dotted ? Qt::DotLine : Qt::SolidLine));
    const QBrush savedBrush = painter.brush();
    QColor fill;
    if (owner->isUsingStates()) {
        // Painted before the box, which then covers the middle and leaves a highlighted frame
        // reaching into the gaps around it.
        if (faded && isSelected)
            painter.fillRect(x - gap, y - gap, boxW + 2 * gap, boxH + 2 * gap, rowColorHL);
        fill = owner->getStateColor(item, isSelected);
    } else if (isSelected) {
        fill = QColor(191, 255, 191);
    } else {
        fill = faded ? QColor(127, 127, 127) : QColor(136, 223, 136);
    }
    painter.setBrush(QBrush(fill, Qt::SolidPattern));
    drawItemShape(painter, QRect(x + 1, y + 1, boxW - 2, boxH - 2));
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.setBrush(savedBrush);

    const QString label = owner->isUsingItemLabels() ? owner->getItemLabel(item) : QString::number(item);
    painter.drawText(QRect(x, y, boxW, boxH), Qt::AlignCenter | Qt::TextSingleLine, label);
    // A picture overlaps the gaps right of and below the box.
    if (size_t(item) < pixmaps.size() && !pixmaps[size_t(item)].isNull()) {
        const QPixmap &picture = pixmaps[size_t(item)];
        painter.drawPixmap(QPoint(x + boxW + gap, y + boxH + gap) - QPoint(picture.width(), picture.height()),
                           picture);
    }
}

void PListRow::paintSummary(QPainter &painter)
{
    painter.setPen(getTextColor(true));
    paintLabel(painter);
    painter.setPen(getTextColor(false));

    const QFontMetrics fm(font());
    const int gap = owner->getGap();
    const int a = owner->getLabelWidth() + 3 * gap;
    // A selected row is split into two lines: counts above, the selected item below.
    const int h = rowSelected ? height() / 2 : height();

    QString longList;
    const QString summary = getSummaryText(&longList);
    const QString currentlySelected = tr("Currently selected:");
    // Taking the label's width into account as well keeps the entry field on the second line clear
    // of it, since both lines share this column.
    const int f = std::max(fm.horizontalAdvance(currentlySelected), owner->getMaxSummaryTextWidth());
    QRect drawn;
    painter.drawText(QRect(a, 0, f, h), Qt::AlignVCenter | Qt::AlignLeft, summary, &drawn);
    if (!longList.isEmpty())
        toolTipAreas.emplace_back(drawn, longList);

    // The summary column is as wide as the widest summary of all rows, so
    // the state columns of all rows line up; every row reserves room for the
    // largest count the job can have.
    const int g = fm.horizontalAdvance(QStringLiteral("0000000"));
    const int x0 = a + f + g;
    const int digits = std::max(4, int(QString::number(VProcess::processCount()).size()));
    const int numStates = owner->getNumStates();
    // A negative state count would turn into a huge size_t, so it is clamped to zero.
    std::vector<int> positions(size_t(std::max(0, numStates)));
    int x = x0;
    for (int s = 0; s < numStates; ++s) {
        positions[size_t(s)] = x;
        const QString label = owner->getStateName(s) + QStringLiteral(": ");
        const int columnWidth = fm.horizontalAdvance(QStringLiteral("0")) * digits + fm.horizontalAdvance(label);
        // Limits the state's set to this row's items, so that the count and the tool tip describe
        // this row alone.
        const ProcessSet set = owner->getItemsInState(s).intersected(items);
        const int n = set.size();
        painter.setPen(n > 0 ? getTextColor(false) : getMutedTextColor());
        painter.drawText(QRect(x, 0, columnWidth, h), Qt::AlignVCenter | Qt::AlignLeft, label + QString::number(n),
                         &drawn);
        // The drawn rectangle is the bounding box of the text, so the tip belongs to the visible
        // label and count rather than the full column.
        toolTipAreas.emplace_back(drawn, processSetToString(set, 150, 80, true, nullptr, true));
        x += gap + columnWidth;
    }
    painter.setPen(getTextColor(false));

    if (!rowSelected) {
        itemEntry->hide();
        return;
    }
    painter.drawText(QRect(a, h, width(), h), Qt::AlignVCenter | Qt::AlignLeft, currentlySelected);
    QPalette entryColours = itemEntry->palette();
    entryColours.setColor(QPalette::All, QPalette::WindowText, getTextColor(false));
    entryColours.setColor(QPalette::All, QPalette::Window, owner->isFadedMode() ? rowColorFaded : rowColor);
    itemEntry->setPalette(entryColours);
    // The field starts where the first state column does and is as wide as seven zeros. Its
    // geometry must be set before the description is painted, which reads it.
    itemEntry->setGeometry(x0, h + gap / 2, g, h - gap);
    itemEntry->show();
    paintSelectedDescription(painter, positions, h);
}

// Writes the tool tip text of the lowest selected item on the second line, lined up with a state
// column where possible.
void PListRow::paintSelectedDescription(QPainter &painter, const std::vector<int> &positions, int h)
{
    if (selected.isEmpty())
        return;
    QString description = owner->getItemToolTip(selected.first());
    if (description.isEmpty())
        return;
    description = htmlToPlainText(description);
    // The first state column right of the entry field; without one, just
    // right of the field.
    const int start = itemEntry->geometry().right() + 1 + owner->getGap();
    // With columns at 371 and 458 and a field 56 wide starting at 371, a gap of 5 gives a start of
    // 432, so the text begins at 458.
    const auto column = std::find_if(positions.begin(), positions.end(), [start](int x) { return x >= start; });
    const int x = column != positions.end() ? *column : start;
    const bool manyLines = description.contains(QLatin1Char('\n'));
    QString shown = description;
    // The dot also matches line breaks here, so one match takes everything after the first line:
    // three lines a, b, c become "a ...", and the full text goes into the tool tip.
    if (manyLines)
        shown.replace(QRegularExpression(QStringLiteral("\n.*"), QRegularExpression::DotMatchesEverythingOption),
                      QStringLiteral(" ..."));
    QRect drawn;
    painter.drawText(QRect(x, h, width(), h), Qt::AlignVCenter | Qt::AlignLeft, shown, &drawn);
    if (manyLines)
        toolTipAreas.emplace_back(drawn, description);
}
