// The cached size-hint delegate (estimates at once, one measured batch
// later, one relayout per batch) and the variable list delegate (layout of
// groups of texts and pictures, sizes and clicks).

#include "debugger/gui/variables/cachedsizehintitemdelegate.h"
#include "debugger/gui/variables/variablelistdelegate.h"
#include "testmain.h"

#include <QFontMetrics>
#include <QPixmap>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QWidget>

namespace {

// Sizes cells by their text length, and counts the measurements.
class CountingDelegate : public CachedSizeHintItemDelegate
{
public:
    // Every size can be traced to its cell: "abc" in row 0 is 30 by 5 and "abcdef" in row 1 is 60
    // by 6.
    QSize computeSizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        ++measured;
        return QSize(10 * index.data().toString().size(), 5 + index.row());
    }
    // Mutable because computeSizeHint() is const and still has to count.
    mutable int measured = 0;
};

// The model belongs to the parent, here the delegate under test, and is deleted with it; the items
// belong to the model.
QStandardItemModel *textModel(QObject *parent, const QList<QStringList> &rows)
{
    auto *model = new QStandardItemModel(parent);
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &text : row)
            items << new QStandardItem(text);
        model->appendRow(items);
    }
    return model;
}

// Layout tests compare exact pixels, so the expected widths are measured with the view's own font
// and not written as numbers, which would differ between machines.
int boldWidth(const QWidget &view, const QString &text)
{
    QFont bold = view.font();
    bold.setWeight(75);
    return QFontMetrics(bold).size(Qt::TextSingleLine, text).width();
}

int plainWidth(const QWidget &view, const QString &text)
{
    return QFontMetrics(view.font()).size(Qt::TextSingleLine, text).width();
}

} // namespace

class TestVariableDelegates : public QObject
{
    Q_OBJECT

private slots:
    void estimatesThenOneBatch();
    void queuedCellRemovedBeforeTheBatch();
    void layoutOfGroups();
    void sizes_data();
    void sizes();
    void clicks_data();
    void clicks();
};

void TestVariableDelegates::estimatesThenOneBatch()
{
    CountingDelegate delegate;
    QStandardItemModel *model = textModel(&delegate, {{"abc", "x"}, {"abcdef", "y"}});
    QSignalSpy changed(&delegate, &QAbstractItemDelegate::sizeHintChanged);
    const QStyleOptionViewItem option;

    // Nothing has been measured yet, so the first estimate is 0 by 0; asking for it also queues
    // the cell.
    QCOMPARE(delegate.sizeHint(option, model->index(0, 0)), QSize(0, 0));
    delegate.sizeHint(option, model->index(0, 0)); // queued twice
    QCOMPARE(delegate.measured, 0);
    // Runs the event loop until the batch has been worked off; the signal comes at its end.
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(0, 0));
    // Both queue entries are measured, yet the batch sends a single signal.
    QCOMPARE(delegate.measured, 2);
    // The measured size is kept in the model under SizeHintRole, from where the next question is
    // answered. Code that clears this role therefore makes the cell count as unmeasured.
    QCOMPARE(model->index(0, 0).data(Qt::SizeHintRole).toSize(), QSize(30, 5));
    QCOMPARE(delegate.sizeHint(option, model->index(0, 0)), QSize(30, 5));

    // A new cell of that column is estimated from what was measured, and
    // a column not yet seen counts as 0 wide.
    QCOMPARE(delegate.sizeHint(option, model->index(1, 0)), QSize(30, 5));
    QCOMPARE(delegate.sizeHint(option, model->index(1, 1)), QSize(0, 5));
    // Runs the second batch directly instead of waiting for it. It measures the two cells just
    // estimated, and the column width grows from 30 to the widest cell, 60.
    delegate.doBatchedUpdateCachedSizeHints();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(delegate.cachedColumnWidth(0), 60);
    QCOMPARE(delegate.cachedColumnWidth(1), 10);
    // The 7 matches no row of this model, and the answer is still 6, the height measured in row 1.
    QCOMPARE(delegate.cachedRowHeight(7), 6);

    // Rescheduling drops the stored hint; row 0 asking again starts the
    // estimates afresh.
    delegate.scheduleSizeHintUpdate(model->index(1, 0));
    QVERIFY(!model->index(1, 0).data(Qt::SizeHintRole).isValid());
    // Without clearing the stored hint, the question below would be answered with the old 30 by 5
    // and would not reach the estimates.
    model->setData(model->index(0, 0), QVariant(), Qt::SizeHintRole);
    QCOMPARE(delegate.sizeHint(option, model->index(0, 0)), QSize(0, 0));
}

void TestVariableDelegates::queuedCellRemovedBeforeTheBatch()
{
    CountingDelegate delegate;
    QStandardItemModel *model = textModel(&delegate, {{"a"}, {"bb"}, {"ccc"}});
    QSignalSpy changed(&delegate, &QAbstractItemDelegate::sizeHintChanged);
    delegate.sizeHint(QStyleOptionViewItem(), model->index(0, 0));
    delegate.sizeHint(QStyleOptionViewItem(), model->index(2, 0));
    // The cell in row 0 is still queued when its row goes, and "ccc" moves from row 2 to row 1.
    // The queue must follow such moves: the height of 6 below is 5 plus the new row, where the old
    // one would give 7.
    model->removeRow(0);
    delegate.doBatchedUpdateCachedSizeHints();
    // Only the cell that still exists is measured; its row moved up.
    QCOMPARE(delegate.measured, 1);
    // This is "bb" now, for which no size was ever asked.
    QVERIFY(!model->index(0, 0).data(Qt::SizeHintRole).isValid());
    QCOMPARE(model->index(1, 0).data(Qt::SizeHintRole).toSize(), QSize(30, 6));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(1, 0));
    QVERIFY(!delegate.hasPendingSizeHints());
}

void TestVariableDelegates::layoutOfGroups()
{
    QWidget view;
    VariableListDelegate delegate(&view);
    QStandardItemModel model;
    QPixmap spark(20, 6);
    spark.fill(Qt::blue);
    auto *item = new QStandardItem;
    item->setData(QVariantList{QVariantList{"x:", "5"}, QVariantList{QVariant::fromValue(spark), 42, "f(a)"}},
                  Qt::DisplayRole);
    model.appendRow(item);
    // The cell starts at 100, so the first item at 108 shows a margin of 8. Items within a group
    // are 8 apart and the groups 16.
    const QList<VariableListDelegate::GroupLayout> groups = delegate.layout(QRect(100, 10, 400, 30), model.index(0, 0));
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups.at(0).size(), 2);
    const QRect label = groups.at(0).at(0).first;
    const QRect value = groups.at(0).at(1).first;
    QCOMPARE(label.left(), 108);
    QCOMPARE(label.width(), plainWidth(view, "x:"));
    QCOMPARE(value.left(), 108 + label.width() + 8);
    QCOMPARE(value.width(), boldWidth(view, "5"));
    QCOMPARE(value.top(), 10);
    QCOMPARE(value.height(), 30);
    // The picture is centred vertically; the number is skipped; the text
    // ending in ")" is measured bold.
    QCOMPARE(groups.at(1).size(), 2);
    const QRect picture = groups.at(1).at(0).first;
    // The top is 10 + (30 - 6) / 2 = 22, and the picture keeps its own 20 by 6, while texts take
    // the full height of the cell.
    QCOMPARE(picture, QRect(value.left() + value.width() + 16, 22, 20, 6));
    // The gap here is 16 and not 8, with the skipped 42 standing between the picture and the text.
    QCOMPARE(groups.at(1).at(1).first.left(), picture.left() + 20 + 16);
    QCOMPARE(groups.at(1).at(1).first.width(), boldWidth(view, "f(a)"));
}

void TestVariableDelegates::sizes_data()
{
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<int>("width");
    QTest::newRow("no groups") << QVariant(QVariantList()) << 8;
    // Comes to the bare margin of 8 although the first group holds a text.
    QTest::newRow("empty last group") << QVariant(QVariantList{QVariantList{"a"}, QVariantList()}) << 8;
    // One group, spelt as a variant: a list of one list in braces is a copy
    // of the inner list for some compilers.
    QTest::newRow("label and value") << QVariant(QVariantList{QVariant(QVariantList{"x:", "5"})}) << -1;
}

void TestVariableDelegates::sizes()
{
    QFETCH(QVariant, cell);
    QFETCH(int, width);
    QWidget view;
    VariableListDelegate delegate(&view);
    QStandardItemModel model;
    auto *item = new QStandardItem;
    item->setData(cell, Qt::DisplayRole);
    model.appendRow(item);
    if (width < 0)
        width = 8 + plainWidth(view, "x:") + 8 + boldWidth(view, "5") + 8;
    QCOMPARE(delegate.computeSizeHint(QStyleOptionViewItem(), model.index(0, 0)),
             QSize(width, QFontMetrics(view.font()).lineSpacing()));
}

void TestVariableDelegates::clicks_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("group");
    // Positions count from the left edge of the cell and not of the view: the cell is placed at
    // 300, yet 3 lies in the margin and 9 is one pixel into the label, which starts at 8.
    QTest::newRow("before the first item") << 3 << -1;
    QTest::newRow("on the label") << 9 << 0;
    // Becomes the end of the picture minus its width of 20, which is the picture's first pixel and
    // so tests its left edge.
    QTest::newRow("on the picture") << -20 << 1;
    QTest::newRow("between the groups") << -3 << -1;
}

void TestVariableDelegates::clicks()
{
    QFETCH(int, x);
    QFETCH(int, group);
    QWidget view;
    VariableListDelegate delegate(&view);
    QStandardItemModel model;
    QPixmap spark(20, 10);
    spark.fill(Qt::red);
    auto *item = new QStandardItem;
    item->setData(QVariantList{QVariantList{"ab:"}, QVariantList{QVariant::fromValue(spark)}}, Qt::DisplayRole);
    model.appendRow(item);
    // Negative positions count back from the picture's end.
    const int pictureEnd = 8 + plainWidth(view, "ab:") + 16 + 20;
    // The value -3 is an exception to the counting back: it stands for 4 pixels past the end of
    // the label, inside the gap of 16 before the picture.
    if (x < 0)
        x = x == -3 ? 8 + plainWidth(view, "ab:") + 4 : pictureEnd + x;
    QSignalSpy clicked(&delegate, &VariableListDelegate::variableClicked);
    delegate.handleClick(QRect(300, 40, 500, 20), model.index(0, 0), x, 10);
    // A click that hits no item must send no signal at all, rather than one with a group of -1.
    if (group < 0) {
        QCOMPARE(clicked.count(), 0);
    } else {
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(1).toInt(), group);
        QCOMPARE(clicked.at(0).at(0).toModelIndex(), model.index(0, 0));
    }
}

CORVETH_TEST_MAIN(TestVariableDelegates)
#include "tst_variabledelegates.moc"
