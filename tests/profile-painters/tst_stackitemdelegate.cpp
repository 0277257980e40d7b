// The ordinary cells of the profiler's stack models: value columns of an
// expanded node left blank per model, the position column elided on the
// left, and CPU function names in their category's colour (by the
// category's flag, or MPI names in any letter case), only while the model's
// time-glyph delegate lives. A view's cells copied from the kept images
// give the very pixels the style draws in place.

#include "glyphtesting.h"
#include "paintertesting.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"
#include "profiler/gui/graphs/orqparallelstackviewitemdelegate.h"
#include "testmain.h"

#include <QTest>
#include <QTreeView>

#include <memory>

using namespace GlyphTesting;
using namespace PainterTesting;

namespace {

// Enough for the widest table: the position column has index 9 in CPU mode, 5 for kernels and 6
// for transfers.
const int stackColumns = 10;

// Row 0: a node with a child row under every column; row 1: a leaf.
QStandardItemModel *stackModel(QObject *parent)
{
    auto *model = new QStandardItemModel(0, stackColumns, parent);
    for (int row = 0; row < 2; ++row) {
        QList<QStandardItem *> items;
        for (int column = 0; column < stackColumns; ++column) {
            auto *item = new QStandardItem(QStringLiteral("cell %1").arg(column));
            // Qt keeps children per item, so the child is appended under each column of row 0.
            // With a child under column 0 alone, hasChildren() would be false for the value
            // columns and they could not be tested as nodes.
            if (row == 0)
                item->appendRow(new QStandardItem(QStringLiteral("child")));
            items << item;
        }
        // The model takes ownership of the items, and the parent given to it owns the model, so
        // the tests delete neither.
        model->appendRow(items);
    }
    return model;
}

} // namespace

class TestStackItemDelegate : public QObject
{
    Q_OBJECT

private slots:
    void blankAndElidedColumns_data();
    void blankAndElidedColumns();
    void functionNameColours_data();
    void functionNameColours();
    void colouringEndsWithTheGlyphDelegate();
    void keptCellsPaintAsDrawn_data();
    void keptCellsPaintAsDrawn();
    void keptCellsFollowThePalette();
};

// A cell is left blank when three things meet: the index has children, the node is open, and the
// column is one of the mode's value columns. The rows vary one of them at a time.
void TestStackItemDelegate::blankAndElidedColumns_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("node");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("painted");
    QTest::addColumn<bool>("elided");
    QTest::newRow("cpu: expanded node, glyph") << 0 << 1 << true << true << false << false;
    QTest::newRow("cpu: expanded node, regions") << 0 << 6 << true << true << false << false;
    QTest::newRow("cpu: expanded node, name") << 0 << 0 << true << true << true << false;
    QTest::newRow("cpu: expanded node, library") << 0 << 7 << true << true << true << false;
    QTest::newRow("cpu: expanded node, source") << 0 << 8 << true << true << true << false;
    // The position is shown even in an expanded node and is elided on the left, which keeps the
    // end of a long path, with file name and line, in sight.
    QTest::newRow("cpu: expanded node, position") << 0 << 9 << true << true << true << true;
    // The same column as in the next row, once as a collapsed node and once as an open leaf.
    // Neither children nor the open state is enough alone to blank a cell.
    QTest::newRow("cpu: collapsed node, share") << 0 << 3 << true << false << true << false;
    QTest::newRow("cpu: open leaf, share") << 0 << 3 << false << true << true << false;
    QTest::newRow("kernels: expanded node, breakdown") << 1 << 1 << true << true << false << false;
    QTest::newRow("kernels: expanded node, blocked") << 1 << 3 << true << true << false << false;
    QTest::newRow("kernels: expanded node, column 4") << 1 << 4 << true << true << true << false;
    // Eliding on the left depends on the column and not on the node: here it applies to a closed
    // leaf.
    QTest::newRow("kernels: position") << 1 << 5 << false << false << true << true;
    // The glyph column of memory transfers is the glyph painter's.
    QTest::newRow("transfers: expanded node, glyph") << 2 << 1 << true << true << true << false;
    QTest::newRow("transfers: expanded node, bytes") << 2 << 2 << true << true << false << false;
    QTest::newRow("transfers: expanded node, calls") << 2 << 4 << true << true << false << false;
    QTest::newRow("transfers: expanded node, column 5") << 2 << 5 << true << true << true << false;
    QTest::newRow("transfers: position") << 2 << 6 << true << true << true << true;
    // Column 6 is blank in an expanded node, as tested above, but a leaf shows its value even with
    // the open state set.
    QTest::newRow("cpu: column 6 of a leaf") << 0 << 6 << false << true << true << false;
}

void TestStackItemDelegate::blankAndElidedColumns()
{
    QFETCH(int, mode);
    QFETCH(int, column);
    QFETCH(bool, node);
    QFETCH(bool, open);
    QFETCH(bool, painted);
    QFETCH(bool, elided);
    QStandardItemModel *model = stackModel(this);
    const QModelIndex index = model->index(node ? 0 : 1, column);
    // Checks the model itself, as the expectations for nodes mean nothing if the index has no
    // children.
    QCOMPARE(model->hasChildren(index), node);
    OrqParallelStackViewItemDelegate delegate(mode);
    QCOMPARE(delegate.mode(), mode);
    const QStyle::State state = open ? QStyle::State_Open : QStyle::State();
    QStyleOptionViewItem cell = option(QRect(0, 0, 60, 16), state);
    // prepareOption() returns false for a cell to be left blank. The elide mode is therefore
    // compared only when it returns true.
    QCOMPARE(delegate.prepareOption(cell, index), painted);
    if (painted)
        QCOMPARE(cell.textElideMode, elided ? Qt::ElideLeft : QStyleOptionViewItem().textElideMode);

    // A blank cell is not even filled.
    const QImage image = render(delegate, index, QSize(60, 16), QRect(0, 0, 60, 16), state);
    // One line of pixels through the middle of the cell is enough: any pixel that differs from the
    // image's first fill shows that something was painted. The loop stops at the first one.
    bool touched = false;
    for (int x = 0; x < image.width() && !touched; ++x)
        touched = pixel(image, x, 8) != untouched();
    QCOMPARE(touched, painted);
}

void TestStackItemDelegate::functionNameColours_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("colouredAs");
    // By the category's colour flag, whatever the name.
    QTest::newRow("pthread sync") << "PTHREAD_SYNC" << "wait_for_work" << 0 << "PTHREAD_SYNC";
    // The name "do_reduce" is no MPI name, so this colour can come from the category alone.
    QTest::newRow("mpi category") << "MPI_COLLECTIVE_MAIN_THREAD" << "do_reduce" << 0 << "MPI_COLLECTIVE_MAIN_THREAD";
    // By the MPI name test, in any letter case.
    QTest::newRow("lower-case mpi name") << "NONE" << "mpi_send" << 0 << "MPI_P2P_MAIN_THREAD";
    // A name found by the MPI test takes the colour of MPI_P2P_MAIN_THREAD, also for a collective
    // call such as this one.
    QTest::newRow("PMPI name") << "NONE" << "PMPI_Allreduce" << 0 << "MPI_P2P_MAIN_THREAD";
    QTest::newRow("shmem name") << "" << "shmem_put" << 0 << "MPI_P2P_MAIN_THREAD";
    QTest::newRow("start_pes") << "" << "START_PES" << 0 << "MPI_P2P_MAIN_THREAD";
    QTest::newRow("plain compute") << "NONE" << "compute" << 0 << "";
    // The letters "mpi" at the start are not enough to count as an MPI name.
    QTest::newRow("mpi-like but not mpi") << "NONE" << "mpiwrap" << 0 << "";
    // Only the function name column is coloured.
    QTest::newRow("library column") << "PTHREAD_SYNC" << "MPI_Send" << 7 << "";
}

void TestStackItemDelegate::functionNameColours()
{
    QFETCH(QString, category);
    QFETCH(QString, name);
    QFETCH(int, column);
    QFETCH(QString, colouredAs);
    QStandardItemModel *model = stackModel(this);
    const QModelIndex index = model->index(1, column);
    model->setData(index, name);
    const CategoryRef ref = category.isEmpty() ? nullptr : app()->findCategory(category);
    // The delegate finds the category under Qt::UserRole + 1. Rows with an empty category leave
    // that role unset, so the name has to decide by itself.
    if (ref)
        model->setData(index, QVariant::fromValue(ref), Qt::UserRole + 1);
    // These checks hold the table's assumptions: the flag is set for PTHREAD_SYNC and not for
    // NONE. If NONE had it, the rows meant for the name test would be coloured by the category
    // instead.
    if (category == QLatin1String("PTHREAD_SYNC"))
        QVERIFY(ref->colourFunctionNames());
    if (category == QLatin1String("NONE"))
        QVERIFY(!ref->colourFunctionNames());

    TimeGlyphDelegate glyphs;
    OrqParallelStackViewItemDelegate delegate(OrqParallelStackViewItemDelegate::CpuMode);
    delegate.setTimeGlyphDelegate(&glyphs);
    QStyleOptionViewItem cell = option(QRect(0, 0, 100, 16));
    // Read before prepareOption(), which may change the palette inside the option. It is the
    // colour expected wherever nothing is to be coloured.
    const QColor text = cell.palette.color(QPalette::Text);
    QVERIFY(delegate.prepareOption(cell, index));
    const QColor expected =
        colouredAs.isEmpty() ? text : CpuTimeGlyphDataCategoryInfo::instance()->colour(app()->findCategory(colouredAs));
    // Views draw with the inactive or disabled group when they lose focus or are disabled, so the
    // name's colour has to be in all three.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(cell.palette.color(group, QPalette::Text), expected);
    // The highlighted text of a selected row stays the palette's.
    QCOMPARE(cell.palette.color(QPalette::HighlightedText), QColor(Qt::white));

    // Other models colour nothing.
    OrqParallelStackViewItemDelegate gpu(OrqParallelStackViewItemDelegate::GpuKernelMode);
    // Same index and same glyph delegate as before, so the mode is the one thing that can suppress
    // the colour.
    gpu.setTimeGlyphDelegate(&glyphs);
    QStyleOptionViewItem plain = option(QRect(0, 0, 100, 16));
    QVERIFY(gpu.prepareOption(plain, index));
    QCOMPARE(plain.palette.color(QPalette::Text), text);
}

void TestStackItemDelegate::colouringEndsWithTheGlyphDelegate()
{
    QStandardItemModel *model = stackModel(this);
    const QModelIndex index = model->index(1, 0);
    model->setData(index, QStringLiteral("MPI_Send"));
    const QColor mpi = CpuTimeGlyphDataCategoryInfo::instance()->colour(app()->mpiP2PMainThread);

    // No glyph delegate is set yet, so even an MPI name keeps the palette's colour.
    OrqParallelStackViewItemDelegate delegate(OrqParallelStackViewItemDelegate::CpuMode);
    QStyleOptionViewItem cell = option(QRect(0, 0, 100, 16));
    QVERIFY(delegate.prepareOption(cell, index));
    QVERIFY(cell.palette.color(QPalette::Text) != mpi);

    auto glyphs = std::make_unique<TimeGlyphDelegate>();
    delegate.setTimeGlyphDelegate(glyphs.get());
    // A new option for each step: the palette of the previous one has already been changed by
    // prepareOption() and would carry the old colour along.
    cell = option(QRect(0, 0, 100, 16));
    QVERIFY(delegate.prepareOption(cell, index));
    QCOMPARE(cell.palette.color(QPalette::Text), mpi);

    // Deletes the glyph delegate while the other still refers to it. The reference must turn null
    // by itself, and colouring then ends without another call to setTimeGlyphDelegate().
    glyphs.reset();
    QCOMPARE(delegate.timeGlyphDelegate(), nullptr);
    cell = option(QRect(0, 0, 100, 16));
    QVERIFY(delegate.prepareOption(cell, index));
    QVERIFY(cell.palette.color(QPalette::Text) != mpi);

    // An invalid index goes to the base painter untouched.
    const QImage image = render(delegate, QModelIndex(), QSize(20, 10), QRect(0, 0, 20, 10));
    QCOMPARE(pixel(image, 10, 5), untouched());
}

void TestStackItemDelegate::keptCellsPaintAsDrawn_data()
{
    QTest::addColumn<bool>("alternatingRows");
    QTest::addColumn<QString>("baseColour");
    // An empty base colour leaves the view's palette as it is.
    QTest::newRow("plain rows") << false << QString();
    QTest::newRow("alternating rows") << true << QString();
    QTest::newRow("coloured base") << false << QStringLiteral("#203040");
}

// A view with a selected row, the current cell, an MPI name in its colour,
// a long position elided on the left and an expanded node: every repaint
// with kept images equals the same view painted by the style, also after a
// cell's text changed.
void TestStackItemDelegate::keptCellsPaintAsDrawn()
{
    QFETCH(bool, alternatingRows);
    QFETCH(QString, baseColour);
    QStandardItemModel *model = stackModel(this);
    // The new rows come after the two of stackModel() and have the indexes 2 to 7. Their texts
    // grow by three letters per row, from none to 15, so that short and cut-off texts both occur.
    for (int row = 0; row < 6; ++row) {
        QList<QStandardItem *> items;
        for (int column = 0; column < stackColumns; ++column)
            items << new QStandardItem(QStringLiteral("%1.%2 %3").arg(row).arg(column).arg(QString(row * 3, QLatin1Char('x'))));
        model->appendRow(items);
    }
    model->setData(model->index(3, 0), QStringLiteral("MPI_Allreduce"));
    model->setData(model->index(4, 9), QStringLiteral("/a/rather/long/path/to/some/source/file.cpp:1234"));

    // The view does not own its delegate, and the delegate does not own the glyph delegate.
    // Declared in this order they are destroyed from the view backwards, so none outlives what it
    // uses.
    auto glyphs = std::make_unique<TimeGlyphDelegate>();
    OrqParallelStackViewItemDelegate delegate(OrqParallelStackViewItemDelegate::CpuMode);
    delegate.setTimeGlyphDelegate(glyphs.get());
    QTreeView view;
    view.resize(700, 260);
    view.setModel(model);
    view.setItemDelegate(&delegate);
    view.setAlternatingRowColors(alternatingRows);
    if (!baseColour.isEmpty()) {
        QPalette palette = view.palette();
        palette.setColor(QPalette::Base, QColor(baseColour));
        view.setPalette(palette);
    }
    for (int column = 0; column < stackColumns; ++column)
        view.setColumnWidth(column, 70);
    // Expanding gives row 0 the open state, so the blank value cells of a node are part of the
    // compared images.
    view.expandAll();
    view.selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.setCurrentIndex(model->index(5, 3));

    // Renders the whole view into a new transparent image, so nothing left from an earlier paint
    // can hide a difference.
    const auto paint = [&view] {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image);
        return image;
    };
    // Pass 0 compares the first texts and then changes a cell to "changed 0". Pass 1 fails if an
    // image kept from pass 0 is still used for that cell.
    for (int pass = 0; pass < 2; ++pass) {
        // The reference is painted without kept images, directly by the style, and again in each
        // pass because the model has changed in between.
        delegate.setImageCacheEnabled(false);
        const QImage drawn = paint();
        delegate.setImageCacheEnabled(true);
        const QImage first = paint(); // makes the images
        // Without this check the test would also pass if no image were ever kept, as it would then
        // compare the style's painting with itself.
        QVERIFY(delegate.cachedImageCount() > 0);
        const QImage kept = paint(); // copies them
        QCOMPARE(first, drawn);
        QCOMPARE(kept, drawn);
        model->setData(model->index(4, 2), QStringLiteral("changed %1").arg(pass));
    }
}

// The kept images follow a change of the view's palette, also for the
// coloured function names and the model's own text colours.
void TestStackItemDelegate::keptCellsFollowThePalette()
{
    QStandardItemModel *model = stackModel(this);
    model->setData(model->index(1, 0), QStringLiteral("MPI_Send"));
    // A colour from the model itself. Together with the MPI name in column 0 it gives the row two
    // text colours that do not come from the palette.
    model->setData(model->index(1, 3), QBrush(QColor(200, 20, 20)), Qt::ForegroundRole);
    auto glyphs = std::make_unique<TimeGlyphDelegate>();
    // The view with kept images, and one that draws every cell in place.
    OrqParallelStackViewItemDelegate kept(OrqParallelStackViewItemDelegate::CpuMode);
    OrqParallelStackViewItemDelegate inPlace(OrqParallelStackViewItemDelegate::CpuMode);
    // The delegate that serves as the reference. Both views share the model and the glyph delegate
    // and get the same sizes and palettes, so kept images are the one difference between them.
    inPlace.setImageCacheEnabled(false);
    QTreeView views[2];
    OrqParallelStackViewItemDelegate *delegates[2] = {&kept, &inPlace};
    for (int i = 0; i < 2; ++i) {
        delegates[i]->setTimeGlyphDelegate(glyphs.get());
        // At 70 pixels per column, 500 pixels show about seven of the ten. Columns 0 and 3 with
        // the special colours end at 280 and are in view.
        views[i].resize(500, 120);
        views[i].setModel(model);
        views[i].setItemDelegate(delegates[i]);
        for (int column = 0; column < stackColumns; ++column)
            views[i].setColumnWidth(column, 70);
    }
    const auto paint = [](QTreeView &view) {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image);
        return image;
    };
    // The text colour alone, then the base too.
    const QColor texts[] = {QColor(10, 120, 10), QColor(30, 30, 200)};
    for (const QColor &text : texts) {
        // The images have to exist before the palette changes. If they were first made afterwards,
        // they would have the new colours anyway and a stale image could not show up.
        paint(views[0]); // keeps the images of the palette before
        QVERIFY(kept.cachedImageCount() > 0);
        for (QTreeView &view : views) {
            QPalette palette = view.palette();
            palette.setColor(QPalette::Text, text);
            // The loop variable is a reference into the array, so its address equals the array's
            // start in the first round only. That round changes the text colour alone, the second
            // one the base as well.
            if (&text != texts)
                palette.setColor(QPalette::Base, text.lighter(190));
            view.setPalette(palette);
        }
        const QImage drawn = paint(views[1]);
        // Painted twice on purpose: the first paint has to replace the images of the old palette,
        // and the second has to give the same pixels from those now kept.
        QCOMPARE(paint(views[0]), drawn);
        QCOMPARE(paint(views[0]), drawn);
    }
}

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it is
// included at the end, where the class is already known.
CORVETH_TEST_MAIN(TestStackItemDelegate)
#include "tst_stackitemdelegate.moc"
