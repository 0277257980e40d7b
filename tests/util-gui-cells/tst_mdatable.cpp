/*
 * Exercises MDATable from outside: the current cell and selections, hiding and header geometry,
 * dense and sparse cell storage, painting, keyboard, mouse, wheel and clipboard. Most tests build
 * their own small table, change it through its public methods or through simulated input, and
 * compare what its getters and signals report. Some tables have 2^32 rows or more, so that any
 * step through a 32-bit number shows up as a wrong position or a mixed-up cell. Text painting is
 * checked with a recording paint device instead of pixels. Tests that send keys or clicks to a
 * laid-out table show it and wait for exposure first.
 */
#include "libs/util-gui/mdatable.h"

#include "tests/support/testmain.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QTest>

#include <climits>

namespace {

// A table with numbered texts "r,c"-free cells: cell (r, c) holds r * 10 + c.
void fillNumbers(MDATable &table)
{
    // Values are distinct for up to ten columns; with more, cells (0, 10) and (1, 0) would both
    // hold 10.
    for (qint64 r = 0; r < table.numRows(); ++r)
        for (qint64 c = 0; c < table.numCols(); ++c)
            table.setText(r, c, QString::number(r * 10 + c));
}

void press(MDATable &table, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&table, Qt::Key(key), modifiers);
}

// Writes a selection as top,left-bottom,right, so the corner it was started from does not show. An
// inactive one-cell selection reads "1,2-1,2 inactive".
QString selectionText(const MDATableSelection &s)
{
    return QString("%1,%2-%3,%4%5").arg(s.topRow()).arg(s.leftCol()).arg(s.bottomRow()).arg(s.rightCol())
        .arg(s.isActive() ? "" : " inactive");
}


// A paint device that keeps the texts drawn on it: each text item's text
// and the span it covers across, in the painter's coordinates (a cell's,
// when the table paints one cell on it).
class TextRecorder : public QPaintDevice
{
public:
    struct Drawn {
        QString text;
        qreal left = 0;
        qreal right = 0;
    };
    QList<Drawn> drawn;

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    // Describes a 400 by 100 pixel device at 96 dpi without scaling. The resolution matters
    // because point-sized fonts are converted to pixels with it.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 400;
        case PdmHeight: return 100;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt passes fractional pixel ratios as integers multiplied by this scale, so a ratio of 1
        // is the scale itself.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming all features keeps QPainter from emulating missing ones. Text then arrives as
        // text items, and the transform comes separately through updateState().
        explicit Engine(TextRecorder *device) : QPaintEngine(AllFeatures), m_device(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // Keeps the latest transform, since drawTextItem() receives its position before any
        // translation or scaling is applied.
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        // p is the left end of the baseline. The rectangle serves just to map the horizontal span,
        // so its height of 1 has no meaning: an item 30 wide at x 2 under a shift of 10 is
        // recorded as 12 to 42.
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            const QRectF span = m_transform.mapRect(QRectF(p.x(), p.y() - item.ascent(), item.width(), 1));
            m_device->drawn.append({item.text(), span.left(), span.right()});
        }
        // Pixmaps and shapes, such as backgrounds and lines, are discarded; the tests read nothing
        // but text from this device.
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        Type type() const override { return User; }

    private:
        TextRecorder *m_device;
        QTransform m_transform;
    };
    // Mutable because paintEngine() is const yet has to return a non-const pointer. The engine
    // only stores the device pointer while being constructed, so it may receive this before the
    // recorder is complete.
    mutable Engine m_engine{this};
};

} // namespace

class TestMDATable : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        // With no rows there is no cell to be current, which both getters report as -1 even though
        // five columns exist.
        MDATable empty(0, 5, nullptr, "t");
        QCOMPARE(empty.currentRow(), qint64(-1));
        QCOMPARE(empty.currentColumn(), qint64(-1));
        MDATable table(3, 4, nullptr, nullptr);
        QCOMPARE(table.objectName(), QString());
        QCOMPARE(table.currentRow(), qint64(0));
        QCOMPARE(table.currentColumn(), qint64(0));
        QCOMPARE(table.numRows(), qint64(3));
        QCOMPARE(table.property("numCols").toLongLong(), qint64(4));
        QVERIFY(table.findChild<QWidget *>("left table header"));
        QVERIFY(table.findChild<QWidget *>("right table header"));
    }

    void hidingMovesTheCurrentCell()
    {
        MDATable table(8, 4, nullptr, "t");
        QSignalSpy shown(&table, &MDATable::currentChanged);
        table.setCurrentCell(3, 3);
        // The current row 3 lies inside the hidden run, so it moves to the first visible row after
        // it, 5.
        table.hideRows(2, 4);
        QCOMPARE(table.currentRow(), qint64(5));
        table.hideColumn(3); // the last column: move left
        QCOMPARE(table.currentColumn(), qint64(2));
        // Showing sections again must neither emit currentChanged nor bring the current cell back
        // to where it was before the hiding.
        const int changes = shown.count();
        table.showRows(2, 4);
        table.showColumn(3);
        QCOMPARE(shown.count(), changes);
        QCOMPARE(table.currentRow(), qint64(5));
    }

    void headerGeometry()
    {
        MDATable table(12, 1000, nullptr, "t");
        table.setColumnWidth(30);
        table.setRowHeight(20);
        table.hideColumns(4, 7);
        // Hidden columns take no width: 4 to 7 collapse, so column 8 starts where column 4 does,
        // at 120.
        QCOMPARE(table.columnPos(8), table.columnPos(4));
        QCOMPARE(table.columnPos(8), 4 * 30);
        QCOMPARE(table.cellGeometry(0, 5).width(), 0);
        QCOMPARE(table.columnAt(4 * 30 + 1), qint64(8));
        QCOMPARE(table.rowAt(45), qint64(2));
        // Twelve rows of 20 pixels end at 240, and a position past the last row belongs to no row.
        QCOMPARE(table.rowAt(12 * 20 + 1), qint64(-1));

        // Two label lines raise the top margin to the header's extent.
        QWidget *top = table.findChild<QWidget *>("right table header");
        // The number of lines is set first, because naming a line that the header does not have is
        // refused, as checked below.
        table.setTopHeaderLines(2);
        table.setTopHeaderLineNameAndBounds(0, "j", 0, 3);
        table.setTopHeaderLineNameAndBounds(1, "i", 0, 2);
        QVERIFY(top->property("count").toLongLong() == 1000);
        QCOMPARE(table.viewport()->geometry().top() - table.frameWidth(), top->sizeHint().height());
        QVERIFY(top->sizeHint().height() > 0);

        // Label lines that do not exist, or bounds the wrong way round, are
        // refused with a warning.
        QTest::ignoreMessage(QtWarningMsg, "MDATableHeader: no label line 2 (the header has 2)");
        table.setTopHeaderLineNameAndBounds(2, "x", 0, 1);
        // Must be announced before the call that warns. QTest also fails the test if the message
        // does not arrive, so this checks the warning itself and not just its silence.
        QTest::ignoreMessage(QtWarningMsg, "MDATableHeader: label line 0 has bounds 5 > 3");
        table.setTopHeaderLineNameAndBounds(0, "x", 5, 3);
        table.setColumnWidth(0); // a zero section size is ignored
        QVERIFY(table.columnWidth() > 0);

        // Sections of a header with billions of rows saturate within int.
        MDATable huge(qint64(1) << 40, 2, nullptr, "huge");
        huge.setSparse(true);
        // 2^39 rows exceed an int at any height of a pixel or more, so the position stops at a cap
        // slightly below INT_MAX instead of wrapping to a negative one.
        QCOMPARE(huge.rowPos(qint64(1) << 39), 0x7FFF7FFF);
        QCOMPARE(huge.rowAt(100), qint64(100 / huge.rowHeight()));
    }

    // Counts and hidden runs past INT_MAX: a section beyond 2^32 whose
    // predecessors are hidden sits near the start of its header, and a
    // single hidden section at 2^31 is not mistaken for its int neighbours.
    void hiddenRangesPastIntMax()
    {
        const qint64 rows = qint64(1) << 33;
        // Cut to 32 bits, the row count would become 0 and the column count 10, so a count that
        // passes through an int is noticed at once.
        const qint64 cols = (qint64(1) << 32) + 10;
        MDATable table(rows, cols, nullptr, "wide");
        table.setSparse(true);
        table.setColumnWidth(30);
        table.setRowHeight(20);
        QCOMPARE(table.numRows(), rows);
        QCOMPARE(table.numCols(), cols);

        table.hideRows(1, qint64(1) << 32);
        // Only row 0 is visible before this row, so it starts at 20 pixels although its number is
        // above 4 billion.
        const qint64 firstShown = (qint64(1) << 32) + 1;
        QVERIFY(table.isRowHidden(qint64(1) << 31));
        QVERIFY(!table.isRowHidden(firstShown));
        QCOMPARE(table.rowPos(firstShown), 20);
        QCOMPARE(table.rowAt(20 + 1), firstShown);
        QCOMPARE(table.rowAt(2 * 20 + 1), firstShown + 1);

        table.hideColumn(qint64(1) << 31);
        QVERIFY(table.isColumnHidden(qint64(1) << 31));
        QVERIFY(!table.isColumnHidden((qint64(1) << 31) - 1));
        QVERIFY(!table.isColumnHidden((qint64(1) << 31) + 1));
        QVERIFY(!table.isColumnHidden(0));
        // Leaves 0, 1, 2 and the last four columns visible, seven in all. Column cols - 4
        // therefore starts at 3 * 30, the last one at 6 * 30, and 7 * 30 + 1 is past the end.
        table.hideColumns(3, cols - 5);
        QCOMPARE(table.columnAt(3 * 30 + 1), cols - 4);
        QCOMPARE(table.columnPos(cols - 1), 6 * 30);
        QCOMPARE(table.columnAt(7 * 30 + 1), qint64(-1));
        // Shows one column from inside the hidden run. It comes right after column 2 and takes the
        // place that cols - 4 had.
        table.showColumns(cols - 6, cols - 6);
        QCOMPARE(table.columnAt(3 * 30 + 1), cols - 6);

        table.setText(firstShown, cols - 1, QStringLiteral("far"));
        QCOMPARE(table.text(firstShown, cols - 1), QStringLiteral("far"));
        table.setCurrentCell(firstShown, cols - 1);
        QCOMPARE(table.currentRow(), firstShown);
        QCOMPARE(table.currentColumn(), cols - 1);
    }

    void rightToLeftMargin()
    {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        MDATable table(3, 3, nullptr, "t");
        table.setLeftMargin(40);
        table.resize(300, 200);
        // Restored before the comparison: a failing QCOMPARE leaves the function at once and would
        // otherwise pass the right-to-left direction on to later tests.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // QRect::right() is the last pixel inside, one less than the edge, hence the extra - 1.
        // What remains between the viewport and the frame is the margin, here on the right side.
        QCOMPARE(table.width() - table.frameWidth() - table.viewport()->geometry().right() - 1, 40);
    }

    void selectionsFromEveryCorner_data()
    {
        QTest::addColumn<int>("anchorRow");
        QTest::addColumn<int>("anchorCol");
        QTest::addColumn<int>("endRow");
        QTest::addColumn<int>("endCol");
        QTest::newRow("top-left") << 1 << 1 << 3 << 4;
        QTest::newRow("top-right") << 1 << 4 << 3 << 1;
        QTest::newRow("bottom-left") << 3 << 1 << 1 << 4;
        QTest::newRow("bottom-right") << 3 << 4 << 1 << 1;
    }

    void selectionsFromEveryCorner()
    {
        QFETCH(int, anchorRow);
        QFETCH(int, anchorCol);
        QFETCH(int, endRow);
        QFETCH(int, endCol);
        MDATable table(6, 6, nullptr, "t");
        QSignalSpy changed(&table, &MDATable::selectionChanged);
        // The four rows of data drag the same rectangle from different corners. The edges must
        // come out sorted as 1,1-3,4, while the anchor stays the corner where the selection began.
        const int index = table.addSelection(MDATableSelection(anchorRow, anchorCol, endRow, endCol));
        QCOMPARE(index, table.numSelections() - 1);
        QCOMPARE(changed.count(), 1);
        const MDATableSelection s = table.getCurrentSelection();
        QCOMPARE(selectionText(s), QString("1,1-3,4"));
        QCOMPARE(s.anchorRow(), qint64(anchorRow));
        QCOMPARE(s.anchorCol(), qint64(anchorCol));
        QVERIFY(table.isSelected(2, 3));
        QVERIFY(!table.isSelected(4, 3));

        // Clamped to the table: the far corner is cut at the last row/column.
        MDATable small(3, 3, nullptr, "small");
        // For "top-left" this spans rows 3 to 11 and columns 4 to 11, wholly outside a 3 by 3
        // table. It must be pulled back to existing cells and still hold at least one row.
        small.addSelection(MDATableSelection(anchorRow + 10, anchorCol + 10, endRow, endCol));
        QCOMPARE(small.getCurrentSelection().numRows() > 0, true);
        QVERIFY(small.getCurrentSelection().bottomRow() <= 2);
        QVERIFY(small.getCurrentSelection().rightCol() <= 2);
    }

    void selectionEdges()
    {
        MDATable table(3, 4, nullptr, "t");
        QVERIFY(table.isSelected(0, 0)); // the start cell's one-cell selection
        table.clearSelection();
        QVERIFY(!table.isSelected(0, 0)); // current cell, but no selection listed
        // A default-constructed selection is refused with -1, and the negative row below is
        // ignored, so the list stays empty.
        QCOMPARE(table.addSelection(MDATableSelection()), -1);
        table.selectRow(-3);
        QCOMPARE(table.numSelections(), 0);
        // Created while nothing is selected, to check that clearing an empty list emits no signal.
        QSignalSpy changed(&table, &MDATable::selectionChanged);
        table.clearSelection();
        QCOMPARE(changed.count(), 0);

        QSignalSpy current(&table, &MDATable::currentChanged);
        // Out-of-range positions are clamped: (5, 7) becomes (2, 3) in this 3 by 4 table. Setting
        // (2, 3) again is no change and emits nothing.
        table.setCurrentCell(5, 7);
        QCOMPARE(table.currentRow(), qint64(2));
        QCOMPARE(table.currentColumn(), qint64(3));
        QCOMPARE(current.count(), 1);
        table.setCurrentCell(2, 3);
        QCOMPARE(current.count(), 1);
        // Moving leaves an inactive one-cell selection: the current cell
        // now counts as selected.
        QCOMPARE(table.numSelections(), 1);
        QVERIFY(table.isSelected(2, 3));
        QVERIFY(!table.getCurrentSelection().isActive());

        table.selectRow(1);
        QVERIFY(table.isRowSelected(1, true));
        // The true argument asks for the full extent. Selecting row 1 covers just one cell of
        // column 1, which is not enough.
        QVERIFY(!table.isColumnSelected(1, true));
        table.removeSelection(table.getCurrentSelection());
        QVERIFY(!table.isRowSelected(1, true));
        table.removeSelection(99); // no such selection
    }

    void storageDenseAndSparse()
    {
        MDATable table(3, 3, nullptr, "t");
        table.setText(1, 1, "middle");
        MDATableItem *middle = table.item(1, 1);
        QVERIFY(middle);
        QCOMPARE(middle->row(), qint64(1));
        QCOMPARE(middle->table(), &table);
        QVERIFY(table.widestCellWidth() >= middle->sizeHint().width());
        table.setText(1, 1, "again");
        // New text goes into the existing item, so a pointer to it stays valid.
        QCOMPARE(table.item(1, 1), middle);
        QVERIFY(!table.item(-1, 0) && !table.item(3, 0) && !table.item(0, 3));

        // Growing the column count keeps items at their cells; shrinking
        // destroys the removed columns' items.
        table.setText(2, 2, "corner");
        // A cell's slot is row * columns + column, so a new column count shifts it: (1, 1) goes
        // from slot 4 to slot 6, and (2, 2) from 8 to 12. Items have to be moved, not just given a
        // longer vector.
        table.setNumCols(5);
        QCOMPARE(table.text(1, 1), QString("again"));
        QCOMPARE(table.text(2, 2), QString("corner"));
        // With two columns, (1, 1) moves down to slot 3, and column 2 goes away with its item.
        table.setNumCols(2);
        QCOMPARE(table.text(1, 1), QString("again"));
        QVERIFY(!table.item(2, 2));

        // Sparse cells move into the vector at the same cell, and dense items
        // from before the switch to sparse do not come back.
        table.setSparse(true);
        QVERIFY(!table.item(1, 1));
        table.setText(0, 1, "sparse");
        table.setSparse(false);
        QCOMPARE(table.text(0, 1), QString("sparse"));
        QVERIFY(!table.item(1, 1));

        // A sparse table whose row count changes loses its cells.
        table.setSparse(true);
        table.setText(0, 0, "x");
        table.setNumRows(4);
        QVERIFY(!table.item(0, 0));

        MDATableItem *taken = nullptr;
        table.setSparse(false);
        table.setText(0, 0, "a");
        table.setText(0, 1, "b");
        taken = table.item(0, 0);
        // Taking an item detaches it: it has no row and no table any more, its neighbour stays,
        // and the caller now owns it and has to delete it.
        table.takeItem(taken);
        QCOMPARE(taken->row(), qint64(-1));
        QVERIFY(!taken->table());
        QCOMPARE(table.text(0, 1), QString("b"));
        delete taken;

        // Removes the items but keeps the dimensions. Dropping the last column afterwards leaves
        // no cell to be current.
        table.clearData();
        QVERIFY(!table.item(0, 1));
        QCOMPARE(table.numRows(), qint64(4));
        table.setNumCols(0);
        QCOMPARE(table.currentRow(), qint64(-1));
        QCOMPARE(table.currentColumn(), qint64(-1));
    }

    // A dense table too large for 32-bit slot indexes refuses to store a
    // cell with a warning instead of ending the process; sparse storage
    // holds it.
    void denseRefusedOverIntMax()
    {
        MDATable table(nullptr, "big");
        // The columns come first: with no rows there are still zero cells, so the size limit is
        // first hit by setNumRows() below.
        table.setNumCols(100000);
        QTest::ignoreMessage(QtWarningMsg, "resizeData called with len > INT_MAX: 10000000000");
        table.setNumRows(100000); // 10^10 cells: no dense vector
        QCOMPARE(table.numRows(), qint64(100000));
        // Storing a cell tries to allocate the vector again, so the size warning comes a second
        // time, followed by the one that names the cell.
        QTest::ignoreMessage(QtWarningMsg, "resizeData called with len > INT_MAX: 10000000000");
        QTest::ignoreMessage(QtWarningMsg,
                             "MDATable: cell (99999, 5) not stored: 10000000000 cells need sparse storage");
        table.setText(99999, 5, "lost");
        QVERIFY(!table.item(99999, 5));
        table.setSparse(true);
        table.setText(99999, 5, "kept");
        QCOMPARE(table.text(99999, 5), QString("kept"));
        QCOMPARE(table.cellGeometry(99999, 5).top(), table.rowPos(99999));
    }

    // Tables of more than 2^63 cells: cells whose row * columns + column
    // would wrap onto one number stay apart in sparse storage, and a dense
    // table of that size refuses a cell with a warning rather than placing
    // it past its vector.
    void cellCountsPastInt64()
    {
        const qint64 side = qint64(1) << 32;
        // 2^33 rows of 2^32 columns are 2^65 cells. The number of cell (side, 0) would be 2^32 *
        // 2^32 = 2^64, which wraps to 0, the number of cell (0, 0).
        MDATable vast(2 * side, side, nullptr, "vast");
        vast.setSparse(true);
        vast.setText(0, 0, "first");
        vast.setText(side, 0, "wraps onto the first");
        vast.setText(2 * side - 1, side - 1, "last");
        QCOMPARE(vast.text(0, 0), QString("first"));
        QCOMPARE(vast.text(side, 0), QString("wraps onto the first"));
        QCOMPARE(vast.text(2 * side - 1, side - 1), QString("last"));
        // Clearing one of the two cells that would share a wrapped number must leave the other
        // untouched.
        vast.clearCell(side, 0);
        QCOMPARE(vast.text(0, 0), QString("first"));
        QVERIFY(!vast.item(side, 0));

        // Its 2^64 cells do not fit a 64-bit count, and the product would wrap to 0. The messages
        // therefore name rows and columns instead of a total.
        MDATable dense(side, side, nullptr, "dense");
        QTest::ignoreMessage(QtWarningMsg, "MDATable: cell (1, 1) not stored: 4294967296 rows of 4294967296 "
                                           "columns need sparse storage");
        dense.setText(1, 1, "lost");
        QVERIFY(!dense.item(1, 1));
        QTest::ignoreMessage(QtWarningMsg, "MDATable: 4294967296 rows of 4294967296 columns are more cells than "
                                           "can be addressed; they need sparse storage");
        // The count is the one it already has, yet the call still warns that the cells cannot be
        // addressed.
        dense.setNumRows(side); // the count stays, the cells still have no vector
        QCOMPARE(dense.numRows(), side);
        QVERIFY(!dense.item(side - 1, side - 1));
    }

    void alignmentAndAdjust()
    {
        MDATable table(1, 1, nullptr, "t");
        // The alignment follows from the text: what reads as a number, including a sign, decimals
        // and an exponent, goes right, and anything else goes left.
        QCOMPARE(MDATableItem(&table, "42").alignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(MDATableItem(&table, "-1.5e3").alignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(MDATableItem(&table, "x1").alignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
        MDATable empty(nullptr, "e");
        empty.adjustColumnWidth();
        // With no cells to measure, the width falls back to 20 pixels, or to the global strut if
        // that is wider.
        QCOMPARE(empty.columnWidth(), qMax(20, QApplication::globalStrut().width()));
    }

    // A cell shows its whole value: in a column that fits it, as it is;
    // in a narrower one, its leading digits followed by "…", never some
    // of its digits alone as if they were the value. What the table draws
    // lies within the cell's margins, where it is cut off.
    void cellsShowTheirWholeValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fitted");
        QTest::newRow("six digits, fitted") << "160000" << true;
        QTest::newRow("four digits, narrow") << "1024" << false;
        QTest::newRow("six digits, narrow") << "160000" << false;
    }
    void cellsShowTheirWholeValue()
    {
        QFETCH(QString, value);
        QFETCH(bool, fitted);
        MDATable table(2, 2, nullptr, "t");
        table.setText(0, 0, "7");
        table.setText(1, 1, value);
        // Narrow: as wide as the value's digits, which leaves them too
        // little room inside the cell's margins.
        if (fitted)
            table.adjustColumnWidth();
        else
            table.setColumnWidth(table.fontMetrics().horizontalAdvance(value));
        const QRect cell = table.cellRect(1, 1);
        // The cell's margin is 2 pixels on either side. The extra 0.01 on the right allows for
        // rounding in fractional text widths.
        const qreal textLeft = 2;
        const qreal textRight = cell.width() - 2 + 0.01;
        TextRecorder recorder;
        {
            // The inner block ends the painter before the recorded texts are read.
            QPainter painter(&recorder);
            painter.setFont(table.font());
            table.paintCell(&painter, 1, 1, cell, false);
        }
        QString shown;
        for (const TextRecorder::Drawn &text : recorder.drawn) {
            // The value may be drawn in several pieces; they are joined in drawing order, and each
            // has to lie within the margins.
            shown += text.text;
            QVERIFY2(text.left >= textLeft && text.right <= textRight,
                     qPrintable(QString("%1 drawn from %2 to %3 in a cell %4 wide").arg(text.text).arg(text.left)
                                    .arg(text.right).arg(cell.width())));
        }
        if (fitted) {
            QCOMPARE(shown, value);
        } else {
            // The length check rejects a lone ellipsis. Without its last character the text must
            // be a prefix of the value: "16…" passes for 160000, while "60…" does not.
            QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() > 1, qPrintable(shown));
            QVERIFY2(value.startsWith(shown.chopped(1)), qPrintable(shown));
        }
    }

    void keyboardNavigation()
    {
        MDATable table(8, 6, nullptr, "t");
        table.resize(300, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.setFocus();
        table.setCurrentCell(2, 3);
        // Created after the current cell is set, so it counts just the four Shift presses: three
        // that extend the selection from row 2 to row 5 and one that shrinks it to row 4.
        QSignalSpy changed(&table, &MDATable::selectionChanged);
        for (int i = 0; i < 3; ++i)
            press(table, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(selectionText(table.getCurrentSelection()), QString("2,3-5,3"));
        QCOMPARE(table.getCurrentSelection().anchorRow(), qint64(2));
        press(table, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(selectionText(table.getCurrentSelection()), QString("2,3-4,3"));
        QCOMPARE(changed.count(), 4);

        // Return walks down the selection and wraps to its top-left.
        table.clearSelection();
        table.setCurrentCell(1, 1);
        table.addSelection(MDATableSelection(1, 1, 2, 2));
        QStringList walk;
        for (int i = 0; i < 4; ++i) {
            // The walk goes down column 1, on to the top of column 2, and from the bottom-right
            // cell back to the start.
            press(table, Qt::Key_Return);
            walk << QString("%1,%2").arg(table.currentRow()).arg(table.currentColumn());
        }
        QCOMPARE(walk.join(' '), QString("2,1 1,2 2,2 1,1"));

        // Inside an active selection a plain arrow key keeps it; elsewhere
        // it leaves one inactive selection at the new cell.
        press(table, Qt::Key_Right);
        // The two are the inactive one left by setCurrentCell(1, 1) and the added block, which (1,
        // 2) still lies in. The next Right reaches column 3, outside the block, and replaces both.
        QCOMPARE(table.numSelections(), 2);
        press(table, Qt::Key_Right);
        press(table, Qt::Key_Left);
        QCOMPARE(table.numSelections(), 1);
        QCOMPARE(selectionText(table.getCurrentSelection()), QString("1,2-1,2 inactive"));

        // Hidden rows are skipped.
        table.hideRow(2);
        press(table, Qt::Key_Down);
        QCOMPARE(table.currentRow(), qint64(3));

        // Two pages are more than the eight rows can fill at this height, so the move must stop at
        // the last row, and on the way back at row 0.
        press(table, Qt::Key_PageDown);
        press(table, Qt::Key_PageDown);
        QCOMPARE(table.currentRow(), qint64(7));
        press(table, Qt::Key_PageUp);
        press(table, Qt::Key_PageUp);
        QCOMPARE(table.currentRow(), qint64(0));

        // One wheel notch scrolls by 120 pixels.
        MDATable tall(1000, 3, nullptr, "tall");
        tall.resize(300, 200);
        tall.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tall));
        tall.verticalScrollBar()->setValue(500);
        // The pixel delta is null, so the distance comes from the angle delta. A negative y
        // scrolls down, taking 500 to 620.
        QWheelEvent wheel(QPointF(10, 10), tall.viewport()->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tall.viewport(), &wheel);
        QCOMPARE(tall.verticalScrollBar()->value(), 620);

        // Tab in the last column stays there instead of going on to the next row, and Backtab in
        // column 0 stays likewise.
        table.setCurrentCell(0, 5);
        press(table, Qt::Key_Tab);
        QCOMPARE(table.currentColumn(), qint64(5));
        table.setCurrentCell(0, 0);
        press(table, Qt::Key_Backtab);
        QCOMPARE(table.currentColumn(), qint64(0));
        press(table, Qt::Key_Tab);
        QCOMPARE(table.currentColumn(), qint64(1));
    }

    void clipboardQuotesLikeCsv()
    {
        MDATable table(3, 3, nullptr, "t");
        table.setText(0, 0, "a");
        table.setText(0, 2, "c");
        table.setText(1, 0, "d");
        table.setText(1, 1, "e");
        table.setText(1, 2, "f");
        table.addSelection(MDATableSelection(0, 0, 1, 2));
        // A known text beforehand shows whether copy() really wrote to the clipboard.
        QApplication::clipboard()->setText("untouched");
        table.copy();
        // Cell (0, 1) was never set; it still yields an empty field, so later values keep their
        // columns.
        QCOMPARE(QApplication::clipboard()->text(), QString("a,,c\nd,e,f"));

        // One cell for each reason to quote: a comma, a double quote, which is also doubled, and a
        // line break.
        table.setText(2, 0, "1,5");
        table.setText(2, 1, "say \"hi\"");
        table.setText(2, 2, "two\nlines");
        table.addSelection(MDATableSelection(2, 0, 2, 2));
        // Goes through the key handler instead of calling copy(). The result holds the newest
        // selection alone, although the first block is still listed.
        QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("\"1,5\",\"say \"\"hi\"\"\",\"two\nlines\""));

        // No active selection: the clipboard is left alone.
        QApplication::clipboard()->setText("untouched");
        table.clearSelection();
        table.copy();
        QCOMPARE(QApplication::clipboard()->text(), QString("untouched"));
    }

    void mouseSelection()
    {
        MDATable table(6, 6, nullptr, "t");
        table.setColumnWidth(40);
        table.resize(400, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QWidget *vp = table.viewport();
        // Cell geometry is used directly as a viewport position, which holds as long as the table
        // is not scrolled.
        const QPoint cell11 = table.cellGeometry(1, 1).center();
        const QPoint cell33 = table.cellGeometry(3, 3).center();
        QSignalSpy clicked(&table, &MDATable::clicked);
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, cell11);
        QCOMPARE(table.currentRow(), qint64(1));
        QCOMPARE(clicked.count(), 1);
        // The earlier click made (1, 1) current, and the Shift click extends from there.
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, cell33);
        QCOMPARE(selectionText(table.getCurrentSelection()), QString("1,1-3,3"));
        // A plain click inside keeps the selection until release, then
        // leaves an inactive one-cell selection there.
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, table.cellGeometry(2, 2).center());
        QCOMPARE(selectionText(table.getCurrentSelection()), QString("1,1-3,3"));
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, table.cellGeometry(2, 2).center());
        QCOMPARE(selectionText(table.getCurrentSelection()), QString("2,2-2,2 inactive"));
    }

    void rendersCells()
    {
        MDATable table(20, 8, nullptr, "t");
        table.setLeftHeaderLines(1);
        table.setLeftHeaderLineNameAndBounds(0, "i", 0, 19);
        // The inner line counts 0 to 1 and the outer 0 to 3, so together they label 2 * 4 = 8
        // columns, as many as the table has.
        table.setTopHeaderLines(2);
        table.setTopHeaderLineNameAndBounds(0, "k", 0, 3);
        table.setTopHeaderLineNameAndBounds(1, "j", 0, 1);
        fillNumbers(table);
        // Comes after the cells are filled, since the width is taken from their texts.
        table.adjustColumnWidth();
        table.addSelection(MDATableSelection(1, 1, 2, 3));
        // The region is in cells, with x as the column and y as the row: 8 wide and 20 high covers
        // the whole table.
        table.addValidRegion(QRegion(0, 0, 8, 20));
        // Leaves one cell without an item, so that painting also meets an empty cell.
        table.clearCell(4, 4);
        table.resize(420, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QImage image(table.size(), QImage::Format_ARGB32);
        // Magenta marks pixels that were not painted. The count below leaves it out, so an
        // unpainted area cannot pass as content.
        image.fill(Qt::magenta);
        table.render(&image);
        const QRgb base = table.palette().color(QPalette::Base).rgb();
        // The image shows the whole widget, so the viewport is mapped into it to keep headers and
        // frame out of the count.
        const QRect cells(table.viewport()->mapTo(&table, QPoint(0, 0)), table.viewport()->size());
        int other = 0;
        for (int y = cells.top(); y < cells.bottom(); y += 2)
            for (int x = cells.left(); x < cells.right(); x += 2)
                if (image.pixel(x, y) != base && image.pixel(x, y) != qRgb(255, 0, 255))
                    ++other;
        QVERIFY2(other > 200, "the cell area holds more than the background");
        // Saves a picture when the variable names a directory; the test's result does not depend
        // on it.
        const QString shot = qEnvironmentVariable("CORVETH_SCREENSHOT_DIR");
        if (!shot.isEmpty())
            table.grab().save(shot + "/mdatable.png");
    }
};

CORVETH_TEST_MAIN(TestMDATable)
#include "tst_mdatable.moc"
