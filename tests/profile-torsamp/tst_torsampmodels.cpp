// The Torsamp models and delegates over tables made in code: the per-line
// model of a file (rows, the largest count of a line's positions, relative
// paths), the table colours and their fallbacks, the glyph delegate's
// painting, tooltips and column width, the tree model's flat and grouped
// forms and texts, and the sort proxy's column rules.

#include "torsampprofile.h"

#include "config/editorconfig.h"
#include "profiler/gui/source/torsampfileprofilemodel.h"
#include "profiler/gui/source/torsampglyphdata.h"
#include "profiler/gui/source/torsampglyphdelegate.h"
#include "profiler/gui/source/torsampmodelrootitem.h"
#include "profiler/gui/source/torsampsortfilterproxymodel.h"
#include "profiler/gui/source/torsamptreeviewmodel.h"
#include "testmain.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using TorsampProfile::Entry;

namespace {

// The folder holding the tables' source files, joined by TorsampProfile::table as "/src/app" + "/"
// + "compute.c". Nothing is created there: treeModelTexts expects the "Source file not found" text
// for /src/app/main.c, so the path has to stay one that does not exist on the machine.
const QString dir = QStringLiteral("/src/app");

// Every table made here has the display name "Custom" and empty descriptions. The machine name
// matters for the colour: torsampColour treats the name in llcName as a known event, while other
// names get a colour by table index. Pass a name when the test depends on that, as treeModelTexts
// does.
PositionMetricTable tableOf(const QList<Entry> &entries, const QString &name = QStringLiteral("t.custom"))
{
    return TorsampProfile::table(dir, name, QStringLiteral("Custom"), QString(), QString(), entries);
}

// One glyph cell in a model of its own.
struct GlyphCell
{
    // The colour goes under DecorationRole just when it is valid. A cell made without one
    // therefore has no decoration at all, which is the case where the delegate has to fall back to
    // the palette's highlight.
    GlyphCell(const TorsampGlyphData &glyph, const QColor &colour = QColor())
    {
        auto *item = new QStandardItem;
        item->setData(QVariant::fromValue(glyph), Qt::DisplayRole);
        if (colour.isValid())
            item->setData(colour, Qt::DecorationRole);
        // appendRow hands the item over to the model, which deletes it.
        model.appendRow(item);
    }
    // The index points into this cell's own model, so the cell has to outlive each use of it.
    QModelIndex index() const { return model.index(0, 0); }
    QStandardItemModel model;
};

// The cell painted on white, 100 by 20 pixels.
QImage paintGlyph(const TorsampGlyphDelegate &delegate, const QModelIndex &index)
{
    QImage image(100, 20, QImage::Format_RGB32);
    // The white ground tells the two ways of painting apart: the delegate's own painting covers
    // the cell's inside with the Window colour or the bar, while default painting leaves white at
    // the pixel that glyphPainting probes.
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.palette = QApplication::palette();
    // State_Active makes the palette's Active group the one in force, and the pixel checks in
    // glyphPainting read their colours from that group.
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

QStringList childFunctions(const TorsampModelItem *item)
{
    QStringList names;
    for (const TorsampModelItem *child : item->children())
        names << QStringLiteral("%1:%2").arg(child->position().function).arg(child->position().line);
    names.sort();
    return names;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot whose name ends in _data fills
// the rows for the slot of the same name. The class has no fields, so no test depends on what
// another one left behind.
class TorsampModelsTest : public QObject
{
    Q_OBJECT

private slots:
    void perLineModelRows();
    void aLineShowsTheLargestOfItsPositions();
    void tableColours_data();
    void tableColours();
    void glyphPainting_data();
    void glyphPainting();
    void glyphToolTipsAndWidth();
    void countTexts_data();
    void countTexts();
    void treeModelForms();
    void treeModelTexts();
    void sortRules_data();
    void sortRules();
};

void TorsampModelsTest::perLineModelRows()
{
    const PositionMetricTable table = tableOf(TorsampProfile::llcEntries());
    TorsampFileProfileModel compute(dir + QStringLiteral("/compute.c"), table, 0, nullptr);
    // Rows are numbered by source line. The highest sampled line of compute.c is 8, which gives
    // rows 0 to 8, nine in all; row 0 stands for no line.
    QCOMPARE(compute.rowCount(), 9);
    for (int row : {0, 1, 4, 6})
        QVERIFY(!compute.data(compute.index(row), Qt::DisplayRole).isValid());
    const TorsampGlyphData line5 = compute.data(compute.index(5)).value<TorsampGlyphData>();
    QCOMPARE(line5.value, MetricValue(4u));
    QCOMPARE(line5.maximum, MetricValue(30u));
    QCOMPARE(line5.tableDisplayName, QStringLiteral("Custom"));
    QCOMPARE(compute.data(compute.index(5), Qt::DecorationRole).value<QColor>(), compute.colour());
    // The model leaves the tooltip out; TorsampGlyphDelegate builds its text from the glyph data
    // instead.
    QVERIFY(!compute.data(compute.index(5), Qt::ToolTipRole).isValid());
    QVERIFY(!compute.headerData(0, Qt::Horizontal).isValid());

    // A file without samples, and one recorded as a relative path.
    TorsampFileProfileModel other(dir + QStringLiteral("/other.c"), table, 0, nullptr);
    QCOMPARE(other.rowCount(), 0);
    const PositionMetricTable relativeTable =
        TorsampProfile::table(QString(), QStringLiteral("t"), QStringLiteral("T"), QString(), QString(),
                              {{QStringLiteral("f"), QStringLiteral("app/main.c"), 12, QStringLiteral("3"), QString()}});
    TorsampFileProfileModel main(dir + QStringLiteral("/main.c"), relativeTable, 0, nullptr);
    QCOMPARE(main.rowCount(), 13);
    QVERIFY(main.data(main.index(12)).isValid());
}

void TorsampModelsTest::aLineShowsTheLargestOfItsPositions()
{
    // Eight functions inlined on one line, the largest count in the middle:
    // whatever order the table's hash hands them out in, the line shows it.
    QList<Entry> entries;
    // f3 has the largest count, 40, and f5 comes close with 39. A model that kept the first or the
    // last position it met would show 40 just when the hash happened to put f3 there.
    const QList<int> counts{7, 3, 12, 40, 5, 39, 1, 20};
    for (int i = 0; i < counts.size(); ++i)
        entries.append({QStringLiteral("f%1").arg(i), QStringLiteral("hot.c"), 3, QString::number(counts[i]),
                        QString()});
    // A second sampled line shows that the largest count is taken line by line: row 4 keeps its 2
    // beside the 40 of row 3. It also sets the row count to 5.
    entries.append({QStringLiteral("g"), QStringLiteral("hot.c"), 4, QStringLiteral("2"), QString()});
    const PositionMetricTable table = tableOf(entries);
    TorsampFileProfileModel model(dir + QStringLiteral("/hot.c"), table, 0, nullptr);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.data(model.index(3)).value<TorsampGlyphData>().value, MetricValue(40u));
    QCOMPARE(model.data(model.index(4)).value<TorsampGlyphData>().value, MetricValue(2u));
}

void TorsampModelsTest::tableColours_data()
{
    // Each row pairs a scheme file with a table name and index. The order of choice is: the
    // event's own style if the name is known and its foreground is valid, then the colour of the
    // index, then the palette's highlight.
    QTest::addColumn<QString>("styles"); // the style file's entries
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("colour"); // invalid: the palette's highlight

    const QString llc = TorsampProfile::llcName;
    const QString own = QStringLiteral("<style name=\"EventLlcMiss\" foreground=\"#123456\"/>");
    QTest::newRow("known event, its own style") << own << llc << 3 << QColor(0x12, 0x34, 0x56);
    QTest::newRow("known event, style missing: region of its index") << QString() << llc << 1 << QColor(255, 127, 14);
    // The style exists but gives no foreground, so it counts as missing and index 0 supplies the
    // colour.
    QTest::newRow("known event, invalid foreground") << QStringLiteral("<style name=\"EventLlcMiss\"/>") << llc << 0
                                                      << QColor(31, 119, 180);
    // Index 15 is the last one with a colour of its own; 16 and -1 lie just outside the range on
    // either side. The scheme does hold a style for the known event here, and the name "x" must
    // not pick it up.
    QTest::newRow("other name, index 15") << own << QStringLiteral("x") << 15 << QColor(196, 156, 148);
    QTest::newRow("other name, index 16") << own << QStringLiteral("x") << 16 << QColor();
    QTest::newRow("other name, index -1") << own << QStringLiteral("x") << -1 << QColor();
    // Both steps fail together: there is no style for the known event, and its index is past the
    // last colour.
    QTest::newRow("known event, style missing, index 16") << QString() << llc << 16 << QColor();
}

void TorsampModelsTest::tableColours()
{
    QFETCH(QString, styles);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QColor, colour);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString path = temp.filePath(QStringLiteral("scheme.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<style-scheme version=\"1.0\" name=\"Test\">%1</style-scheme>").arg(styles).toUtf8());
    // The file is closed before the configuration reads it, because written bytes may sit in
    // QFile's buffer until then.
    file.close();
    EditorConfig config;
    config.readConfigValue(QStringLiteral("editor"), QStringLiteral("colour scheme"), path);
    // An invalid colour in the row stands for the highlight, which is looked up here in the
    // palette the application is running with.
    const QColor expected = colour.isValid() ? colour : QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    QCOMPARE(torsampColour(index, name, &config), expected);
}

void TorsampModelsTest::glyphPainting_data()
{
    // The counts are held as QVariant so that a row can leave one out: an invalid variant becomes
    // an undefined MetricValue in glyphPainting.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("maximum");
    QTest::addColumn<QColor>("decoration");
    QTest::addColumn<int>("barEnd"); // the last column of the bar; -1 none; -2 default painting

    // A full bar fills columns 4 to 95, which is 92 columns. A count of 25 out of 100 takes a
    // quarter of them, 23, so its last column is 4 + 23 - 1 = 26.
    const QColor red(Qt::red);
    // The frame spans columns 3 to 95 (width 93); the bar starts at 4.
    QTest::newRow("a quarter") << QVariant(25) << QVariant(100) << red << 26;
    // 250 of 100 would run two and a half times the width; the bar is cut at the frame and ends in
    // column 95 like a count equal to the maximum.
    QTest::newRow("above the maximum: full") << QVariant(250) << QVariant(100) << red << 95;
    // A maximum of 0 leaves no ratio to form. The frame and its ground are still painted, which
    // sets this case apart from the undefined maximum below, where the delegate paints no glyph.
    QTest::newRow("0 of 0: no bar") << QVariant(0.0) << QVariant(0.0) << red << -1;
    QTest::newRow("no colour: highlight") << QVariant(100) << QVariant(100) << QColor() << 95;
    QTest::newRow("undefined maximum: default painting") << QVariant(5) << QVariant() << red << -2;
}

void TorsampModelsTest::glyphPainting()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, maximum);
    QFETCH(QColor, decoration);
    QFETCH(int, barEnd);
    // Turns a row's variant into a metric of the same kind: invalid to undefined, double to
    // double, and anything else through toInt. The rows above use ints, doubles and empty
    // variants.
    const auto metric = [](const QVariant &v) {
        return !v.isValid() ? MetricValue() : (v.type() == QVariant::Double ? MetricValue(v.toDouble()) : MetricValue(v.toInt()));
    };
    GlyphCell cell(TorsampGlyphData(metric(value), metric(maximum), QStringLiteral("T")), decoration);
    TorsampGlyphDelegate delegate(nullptr);
    const QImage image = paintGlyph(delegate, cell.index());
    const QColor bar = decoration.isValid() ? decoration : QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    // Row 3 lies inside the frame, above the count's text.
    const int y = 3;
    // Default painting draws no frame and no ground, so the pixel just inside the frame's place is
    // still the white of paintGlyph.
    if (barEnd == -2) {
        QCOMPARE(image.pixel(4, y), (QColor(Qt::white)).rgb());
        return;
    }
    QCOMPARE(image.pixel(3, y), (QApplication::palette().color(QPalette::Active, QPalette::Dark)).rgb());
    // With no bar, the first column inside the frame shows the ground colour. This check must come
    // after the -2 case, since both values are below zero.
    if (barEnd < 0) {
        QCOMPARE(image.pixel(4, y), (QApplication::palette().color(QPalette::Active, QPalette::Window)).rgb());
        return;
    }
    // The first and last columns of the bar and the column after it pin down its length exactly. A
    // full bar ends at the frame, so there is no ground behind it to look at.
    QCOMPARE(image.pixel(4, y), (bar).rgb());
    QCOMPARE(image.pixel(barEnd, y), (bar).rgb());
    if (barEnd < 95)
        QCOMPARE(image.pixel(barEnd + 1, y), (QApplication::palette().color(QPalette::Active, QPalette::Window)).rgb());
}

void TorsampModelsTest::glyphToolTipsAndWidth()
{
    TorsampGlyphDelegate delegate(nullptr);
    QStandardItemModel model;
    // Appends a glyph cell and returns its index. Rows are added at the end, so the indexes handed
    // out earlier keep pointing at their own cells.
    const auto add = [&model](const MetricValue &value, const MetricValue &maximum, const QString &name) {
        auto *item = new QStandardItem;
        item->setData(QVariant::fromValue(TorsampGlyphData(value, maximum, name)), Qt::DisplayRole);
        model.appendRow(item);
        return model.index(model.rowCount() - 1, 0);
    };
    const QModelIndex a = add(MetricValue(12.5), MetricValue(12.5), QStringLiteral("A <b>&"));
    const QModelIndex b = add(MetricValue(17.5), MetricValue(12.5), QStringLiteral("A <b>&"));
    const QModelIndex other = add(MetricValue(1), MetricValue(2), QStringLiteral("B"));
    // This cell has a count but an undefined maximum, and so no glyph: below it gives no tooltip,
    // adds nothing to a total and asks for no width.
    const QModelIndex empty = add(MetricValue(3), MetricValue(), QStringLiteral("A <b>&"));

    QCOMPARE(delegate.indexToolTipText(a),
             QStringLiteral("<p style='white-space:pre;'><strong>12.50</strong> A &lt;b&gt;&amp; samples recorded on "
                            "this line<br/>    with <strong>12.50</strong> being the most recorded on any line</p>"
                            "<p style='white-space:pre;'>Counts are total samples taken across all threads, and "
                            "averaged over all processes (ranks)</p>"));
    QVERIFY(delegate.indexToolTipText(empty).isEmpty());
    QVERIFY(delegate.indexToolTipText(QModelIndex()).isEmpty());
    // The total is 12.5 + 17.5 = 30; the 3 of the cell without a maximum is left out. It is
    // written as "30" because whole counts drop their decimals, while the 12.50 above keeps its
    // two.
    QCOMPARE(delegate.indexesToolTipText({empty, a, b}),
             QStringLiteral("<p style='white-space:pre;'>A total of <strong>30</strong> A &lt;b&gt;&amp; samples "
                            "were recorded on lines folded here</p>"));
    // Cells of two tables, "A <b>&" and "B", have no common total or name to state, so the text is
    // empty.
    QVERIFY(delegate.indexesToolTipText({a, other}).isEmpty());
    QVERIFY(delegate.indexesToolTipText({empty}).isEmpty());

    const QFontMetrics metrics(QApplication::font());
    const QChar sigma(0x03A3);
    // The expected width is that of the number between two sigmas, each set off by a blank, plus
    // 12 pixels. It is measured in the application's font, as the delegate was made without a
    // parent.
    const auto widthOf = [&](const QString &number) {
        return metrics.horizontalAdvance(QString(sigma) + QLatin1Char(' ') + number + QLatin1Char(' ') + sigma) + 12;
    };
    // Counts of 12.5 and 17.5 still ask for the room of "1000.00", a lower limit that keeps
    // columns with small counts equally wide. A larger count, 2345.5 below, goes beyond it.
    QCOMPARE(delegate.preferredWidth({a, b}), widthOf(QStringLiteral("1000.00")));
    const QModelIndex big = add(MetricValue(2345.5), MetricValue(10), QStringLiteral("A <b>&"));
    QCOMPARE(delegate.preferredWidth({big}), widthOf(QStringLiteral("2345.50")));
    QCOMPARE(delegate.preferredWidth({empty}), 0);
}

// One form for every count a Torsamp view writes: whole counts whole,
// whatever their kind, and no group separators (a copied table keeps one
// cell per value).
void TorsampModelsTest::countTexts_data()
{
    QTest::addColumn<MetricValue>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << MetricValue(quint64(88920)) << 1 << QStringLiteral("88920");
    QTest::newRow("fraction") << MetricValue(2242.5) << 1 << QStringLiteral("2242.5");
    QTest::newRow("whole double") << MetricValue(88920.0) << 1 << QStringLiteral("88920");
    QTest::newRow("two decimals") << MetricValue(12.5) << 2 << QStringLiteral("12.50");
    // Two decimals are asked for and none written, since 30.0 is whole. The delegate's total of 30
    // for folded lines depends on this.
    QTest::newRow("whole, two decimals") << MetricValue(30.0) << 2 << QStringLiteral("30");
}

void TorsampModelsTest::countTexts()
{
    QFETCH(MetricValue, value);
    QFETCH(int, decimals);
    // QTEST compares the result with the row's "text" column.
    QTEST(torsampCountText(value, decimals), "text");
}

void TorsampModelsTest::treeModelForms()
{
    const PositionMetricTable table = tableOf(TorsampProfile::llcEntries());
    TorsampModelRootItem flat(2, table, TorsampModelRootItem::Flat);
    // The flat form has one child for each position of the table. Their total is 4 + 10 + 6 + 30 +
    // 2.5 + 1 = 53.5.
    QCOMPARE(flat.childCount(), 6);
    QCOMPARE(flat.childrenTotal(), MetricValue(53.5));
    QCOMPARE(flat.maximum(), MetricValue(30u));
    QCOMPARE(flat.tableIndex(), 2);
    QCOMPARE(flat.root(), &flat);

    TorsampModelRootItem grouped(2, table, TorsampModelRootItem::GroupedByFunction);
    QCOMPARE(childFunctions(&grouped),
             (QStringList{"??:-1", "compute:0", "compute_inlined:7", "main:9"}));
    // The function row's own value is 0, so adding up just the direct children would give 30 + 2.5
    // + 1 = 33.5. The total has to include the 20 held one level down.
    QCOMPARE(grouped.childrenTotal(), MetricValue(53.5));
    const TorsampModelItem *function = nullptr;
    // The function row is found by its having children; the others must carry a count themselves.
    for (TorsampModelItem *child : grouped.children()) {
        if (child->childCount() > 0)
            function = child;
        else
            QVERIFY(child->value() != MetricValue(0));
    }
    QVERIFY(function);
    QCOMPARE(function->value(), MetricValue(0));
    QCOMPARE(function->childrenTotal(), MetricValue(20u));
    QCOMPARE(function->library(), QStringLiteral("app"));
    QCOMPARE(childFunctions(function), (QStringList{"compute:5", "compute:7", "compute:8"}));
    QCOMPARE(function->children().first()->parent(), function);
    QCOMPARE(function->children().first()->root(), &grouped);

    // The form 7 is neither of the two used above, and the root is left without children.
    TorsampModelRootItem none(0, table, 7);
    QCOMPARE(none.childCount(), 0);
    TorsampModelRootItem emptyTable(0, tableOf({}), TorsampModelRootItem::GroupedByFunction);
    QCOMPARE(emptyTable.childCount(), 0);
    // With no positions there is no largest count, and the maximum is undefined, not 0. The glyph
    // delegate treats the two differently.
    QVERIFY(emptyTable.maximum().isUndefined());
}

void TorsampModelsTest::treeModelTexts()
{
    const PositionMetricTable table = tableOf(TorsampProfile::llcEntries(), TorsampProfile::llcName);
    // The root is declared before the model and so is destroyed after it; the model works on this
    // object through the pointer given to setRoot.
    TorsampModelRootItem grouped(1, table, TorsampModelRootItem::GroupedByFunction);
    TorsampTreeViewModel model(nullptr);
    // A model without a root answers as an empty one: no rows, and no data for the invalid index
    // that index(0, 0) then gives.
    QVERIFY(!model.data(model.index(0, 0)).isValid());
    QCOMPARE(model.rowCount(), 0);
    model.setRoot(&grouped);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(model.colour(), torsampColour(1, TorsampProfile::llcName, nullptr));

    // The order of the rows is not fixed without a sort, so they are looked up by function name.
    // The names are unique at the top level, where compute appears once as the function row.
    QHash<QString, QModelIndex> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.insert(model.index(row, 0).data().toString(), model.index(row, 0));
    const QModelIndex function = rows.value(QStringLiteral("compute"));
    QVERIFY(model.hasChildren(function));
    QVERIFY(!model.parent(function).isValid());
    QCOMPARE(model.parent(model.index(0, 0, function)), function);
    // The function row spans several lines and so has no position text of its own.
    QVERIFY(model.sibling(function.row(), 2, function).data().toString().isEmpty());
    const QModelIndex main = rows.value(QStringLiteral("main"));
    const auto text = [&model](const QModelIndex &index, int column) {
        return model.index(index.row(), column, index.parent()).data().toString();
    };
    // The position shows the file name without its folder, whereas the text for a missing source
    // gives the full path.
    QCOMPARE(text(main, 2), QStringLiteral("main.c:9"));
    QCOMPARE(text(main, 3), QStringLiteral("Source file not found: /src/app/main.c"));
    QCOMPARE(text(main, 4), QStringLiteral("2.5"));
    QCOMPARE(text(main, 5), QStringLiteral("app"));
    QCOMPARE(model.index(main.row(), 3).data(Qt::FontRole).value<QFont>(), model.sourceFont());
    QCOMPARE(model.index(main.row(), 1).data(Qt::DecorationRole).value<QColor>(), model.colour());
    const TorsampGlyphData glyph = model.index(main.row(), 1).data().value<TorsampGlyphData>();
    QCOMPARE(glyph.value, MetricValue(2.5));
    // The glyph's maximum is the table's 30, not the row's own 2.5, so bars can be compared
    // between rows.
    QCOMPARE(glyph.maximum, MetricValue(30u));
    const QModelIndex unknown = rows.value(QStringLiteral("??"));
    QCOMPARE(text(unknown, 2), QString());
    QCOMPARE(text(unknown, 3), QStringLiteral("?? (no debug info)"));
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Samples"));
    // The glyph column has an empty header.
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString());

    // Out of range: an invalid index and a debug message.
    QTest::ignoreMessage(QtDebugMsg, "(TorsampTreeViewModel::index) Requested row 4 but only 4 children available");
    // The model has four top-level rows, 0 to 3, and six columns, 0 to 5, so both requests are one
    // past the end. The message has to be announced before the call that writes it, or it would
    // not be matched.
    QVERIFY(!model.index(4, 0).isValid());
    QVERIFY(!model.index(0, 6).isValid());

    // The search compares file and function only: the function row first.
    QCOMPARE(model.findPosition(Position(QStringLiteral("compute"), QStringLiteral("compute.c"), 8, -1, 0)), function);
    QVERIFY(!model.findPosition(Position(QStringLiteral("compute"), QStringLiteral("other.c"), 8, -1, 0)).isValid());

    model.setRoot(nullptr);
    QCOMPARE(model.rowCount(), 0);
    // Without a root the colour is the one for index -1 and an empty name.
    QCOMPARE(model.colour(), torsampColour(-1, QString(), nullptr));
}

void TorsampModelsTest::sortRules_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    // The rows in order: their function names when sorting by function,
    // their Position texts when sorting by position, else function:line.
    QTest::addColumn<QStringList>("rows");

    // Flat rows: compute:5 (4) compute:7 (10) compute:8 (6) compute_inlined:7 (30) main:9 (2.5) ??:-1 (1),
    // plus unnamed positions in other files.
    QTest::newRow("glyph, descending")
        << 1 << int(Qt::DescendingOrder)
        << QStringList{"compute_inlined:7", "compute:7", "compute:8", "compute:5", "main:9", "z:10", "??:-1", "a:9"};
    QTest::newRow("function, ascending: unknown names last")
        << 0 << int(Qt::AscendingOrder)
        << QStringList{"a", "compute", "compute", "compute", "compute_inlined", "main", "z", "??"};
    QTest::newRow("position, ascending: lines within a file, file names across")
        << 2 << int(Qt::AscendingOrder)
        << QStringList{"a.c:9", "compute.c:5", "compute.c:7", "compute.c:7", "compute.c:8", "main.c:9", "zeta.c:10", ""};
    // QSortFilterProxyModel itself goes back to the source model's order for column -1. The
    // expected rows are those of the descending glyph sort that sortRules does first.
    QTest::newRow("column -1 keeps the order")
        << -1 << int(Qt::AscendingOrder)
        << QStringList{"compute_inlined:7", "compute:7", "compute:8", "compute:5", "main:9", "z:10", "??:-1", "a:9"};
}

void TorsampModelsTest::sortRules()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, rows);
    QList<Entry> entries = TorsampProfile::llcEntries();
    // Directories differ, file names decide: "a.c" before "compute.c".
    entries.append({QStringLiteral("a"), QStringLiteral("zzz/a.c"), 9, QStringLiteral("0.5"), QString()});
    // Sorted by full path, aaa/zeta.c would come before compute.c and zzz/a.c after main.c, the
    // reverse of what the position rows expect.
    entries.append({QStringLiteral("z"), QStringLiteral("aaa/zeta.c"), 10, QStringLiteral("2"), QString()});
    const PositionMetricTable table = tableOf(entries);
    TorsampModelRootItem flat(0, table, TorsampModelRootItem::Flat);
    TorsampTreeViewModel model(nullptr);
    model.setRoot(&flat);
    TorsampSortFilterProxyModel proxy({0, 1, 2, 3, 4, 5}, nullptr);
    proxy.setSourceModel(&model);
    // This first sort gives column -1 an order to keep; for the other rows the second sort
    // replaces it.
    proxy.sort(1, Qt::DescendingOrder);
    proxy.sort(column, Qt::SortOrder(order));
    QStringList shown;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        // itemOf reads the item out of an index of the source model, so the proxy's index has to
        // be mapped first.
        const TorsampModelItem *item = TorsampTreeViewModel::itemOf(proxy.mapToSource(proxy.index(row, 0)));
        // Sorting by function leaves the three compute rows equal, so their lines are left out of
        // the comparison instead of relying on an order between them.
        if (column == 0)
            shown << item->position().function;
        else if (column == 2)
            shown << TorsampTreeViewModel::positionText(item);
        else
            shown << QStringLiteral("%1:%2").arg(item->position().function).arg(item->position().line);
    }
    QCOMPARE(shown, rows);
}

CORVETH_TEST_MAIN(TorsampModelsTest)

#include "tst_torsampmodels.moc"
