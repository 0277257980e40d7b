/*
 * Checks the project file tree as the index builds it, as the item model exposes it, and as the
 * sort filter, item delegate and tree view present it. Each test builds a model on a fresh index,
 * fills the index either before or after that, and then finds rows by their displayed names.
 * Direct edits of the node tree sit between the index's beginChangingTreeModel and
 * endChangingTreeModel signals, so attached models can follow the change. Expected lists are
 * exact, so an extra, missing or reordered row fails a test.
 */
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/projectfilesitemdelegate.h"
#include "gui/projectfiles/projectfilesmodel.h"
#include "gui/projectfiles/projectfilesmodelfilter.h"
#include "gui/projectfiles/projectfilesnode.h"
#include "gui/projectfiles/projectfilestreeview.h"
#include "gui/projectfiles/sourcefileclassification.h"
#include "gui/projectfiles/symbolicons.h"
#include "projectfilestree.h"
#include "testmain.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace ProjectFilesTree;

namespace {

// Reads column 0 through the abstract interface, so the same helper serves the raw model and the
// filter. An invalid parent lists the top-level rows.
QStringList rowNames(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}

// Returns the first row whose display text matches exactly, or an invalid index if there is none.
// With duplicate names under one parent, later ones can't be reached this way.
QModelIndex childNamed(const QAbstractItemModel &model, const QModelIndex &parent, const QString &name)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        if (child.data().toString() == name)
            return child;
    }
    return QModelIndex();
}

// The model index of a path of names from the top.
QModelIndex indexAt(const QAbstractItemModel &model, const QStringList &names)
{
    // The default index is the invisible root, so the first name is looked up among the top-level
    // rows.
    QModelIndex index;
    for (const QString &name : names) {
        index = childNamed(model, index, name);
        // Stopping here matters: an invalid index also means the root, so carrying on would look
        // for the next name at the top level and could return an unrelated row.
        if (!index.isValid())
            break;
    }
    return index;
}

// These must equal the display texts of the two category rows, because lookups go by text.
const QString application = QStringLiteral("Application Code");
const QString external = QStringLiteral("External Code");

} // namespace

class TestProjectFilesModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each data row of a
    // data-driven one.
    void init();
    void cleanup();

    void withoutIndex();
    void rowsAndParents();
    void namesIconsAndTips();
    // Supplies the rows for symbolIcons(); Qt Test pairs the two by the _data suffix.
    void symbolIcons_data();
    void symbolIcons();
    void debuggerPathLookup();
    void filterHidesEmptyGroups();
    void fixedRowsInBothSortOrders();
    void missingFilesPaintDisabled();
    void scrollingKeepsTheHorizontalPosition();

private:
    // The models receive this as a raw pointer. They are locals of the test functions, so they are
    // gone before cleanup() destroys the index.
    std::unique_ptr<ProjectFilesIndex> m_index;
};

void TestProjectFilesModel::init()
{
    // A new index for each run keeps files added by one test out of the row lists of the next.
    m_index = std::make_unique<ProjectFilesIndex>(nullptr, QStringList());
}

void TestProjectFilesModel::cleanup()
{
    m_index.reset();
}

void TestProjectFilesModel::withoutIndex()
{
    // With a null index the model must act as an empty one: no rows, invalid indexes and an empty
    // path.
    ProjectFilesModel model(nullptr, nullptr);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());
    QVERIFY(!model.parent(QModelIndex()).isValid());
    QCOMPARE(model.localPath(QModelIndex()), QString());
    QVERIFY(!model.indexForDebugPath(QStringLiteral("/a.c"), false).isValid());
}

void TestProjectFilesModel::rowsAndParents()
{
    ProjectFilesModel model(m_index.get(), nullptr);
    // The raw model puts external code at row 0 and application code at row 1. The filter shows
    // them the other way round, so row numbers can't be carried over between the two.
    QCOMPARE(rowNames(model), QStringList({external, application}));
    const QModelIndex app = model.index(1, 0);
    QVERIFY(!model.parent(app).isValid());
    const QModelIndex headers = model.index(0, 0, app);
    QCOMPARE(headers.data().toString(), QStringLiteral("Headers"));
    QCOMPARE(model.parent(headers), app);

    // Directories first in creation order, then named children in insertion order.
    emit m_index->beginChangingTreeModel();
    // Missing parents are created on the way: "/x" gives a "/" directory in the category with "x"
    // below it, which is the path looked up afterwards.
    MutableProjectFilesNode *dir = mutableNode(m_index->applicationCodeCategory())->directoryForPath("/x");
    dir->directory("b");
    dir->directory("a");
    // The names are deliberately out of alphabetical order, so a model that sorted by itself would
    // fail the row comparison.
    for (const char *name : {"f3.c", "f1.c", "f2.c"})
        dir->file(name, QStringLiteral("/x/") + name, QString(), true);
    emit m_index->endChangingTreeModel();

    const QModelIndex x = indexAt(model, {application, "/", "x"});
    QVERIFY(x.isValid());
    // Two directories and three files make rows 0 to 4, so row 5 must give an invalid index.
    QCOMPARE(model.rowCount(x), 5);
    QCOMPARE(rowNames(model, x), QStringList({"b", "a", "f3.c", "f1.c", "f2.c"}));
    QVERIFY(!model.index(5, 0, x).isValid());
    // Every row's parent is the row it came from, with its row number.
    const QModelIndex f1 = model.index(3, 0, x);
    QCOMPARE(model.parent(f1), x);
    QCOMPARE(model.parent(model.index(1, 0, x)), x);
    QCOMPARE(model.parent(x).data().toString(), QStringLiteral("/"));
    // "/" now takes row 0 of the category, where "Headers" was before the change, so the earlier
    // headers index must not be used from here on.
    QCOMPARE(model.parent(x).row(), 0);
    // The app index was taken before the tree changed and must still compare equal afterwards.
    QCOMPARE(model.parent(model.parent(x)), app);
    QVERIFY(model.isFile(f1) && !model.isDirectory(f1));
    QVERIFY(model.isDirectory(x));
    QCOMPARE(model.localPath(f1), QStringLiteral("/x/f1.c"));
    QCOMPARE(model.canonicalDebuggerPath(f1), QStringLiteral("/x/f1.c"));
    QVERIFY(!model.isExternalCode(f1));

    // A directory's picture is refreshed alone; other rows send nothing.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // For a file row the call must stay silent; only a directory row may emit dataChanged.
    model.refreshDirectoryIcon(f1);
    QCOMPARE(changed.count(), 0);
    model.refreshDirectoryIcon(x);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), x);
}

void TestProjectFilesModel::namesIconsAndTips()
{
    // "/src" decides the category: files below it land in application code, and "/usr/lib/x.c" in
    // external code. The last list names files that count as not found, which FoundRole reports
    // further down.
    fill(*m_index, {"/src"}, {"/src/main.c", "/src/util.h", "/usr/lib/x.c"},
         {{"/src/main.c", "solve", 12, IndexEntry::Function}}, {"/usr/lib/x.c"});
    ProjectFilesModel model(m_index.get(), nullptr);
    const QVector<QPixmap> &strip = fileIconStrip();
    const auto icon = [](const QModelIndex &index) {
        // Copies of a QPixmap share a cache key while separately created ones differ, so equal
        // keys show that the model hands out the strip's own picture and not just a similar one.
        return index.data(Qt::DecorationRole).value<QPixmap>().cacheKey();
    };

    const QModelIndex app = indexAt(model, {application});
    const QModelIndex ext = indexAt(model, {external});
    QCOMPARE(icon(app), strip.at(ProjectIcon).cacheKey());
    QCOMPARE(app.data(Qt::ToolTipRole).toString(),
             QStringLiteral("All headers and source files considered user code (your code, as opposed to external "
                            "libraries)"));
    QCOMPARE(ext.data(Qt::ToolTipRole).toString(),
             QStringLiteral("All headers and source files considered external code (libraries and resources, as "
                            "opposed to your code)"));
    const QModelIndex headers = indexAt(model, {application, "Headers"});
    QCOMPARE(icon(headers), strip.at(HeaderFileIcon).cacheKey());
    QCOMPARE(headers.data(Qt::ToolTipRole).toString(), QStringLiteral("All header files flagged as user code"));
    const QModelIndex sources = indexAt(model, {external, "Sources"});
    QCOMPARE(icon(sources), strip.at(SourceFileIcon).cacheKey());
    QCOMPARE(sources.data(Qt::ToolTipRole).toString(),
             QStringLiteral("All source files flagged as external code (i.e. system libraries)"));
    QCOMPARE(indexAt(model, {external, "Headers"}).data(Qt::ToolTipRole).toString(),
             QStringLiteral("All header files flagged as external code (i.e. system libraries)"));
    QCOMPARE(indexAt(model, {application, "Sources"}).data(Qt::ToolTipRole).toString(),
             QStringLiteral("All source files flagged as user code"));

    const QModelIndex main = indexAt(model, {application, "Sources", "main.c"});
    QCOMPARE(icon(main), strip.at(CFileIcon).cacheKey());
    QCOMPARE(main.data(Qt::ToolTipRole).toString(), QStringLiteral("/src/main.c"));
    QCOMPARE(main.data(ProjectFilesModel::FoundRole).toBool(), true);
    QCOMPARE(icon(indexAt(model, {application, "Sources"}).parent()), strip.at(ProjectIcon).cacheKey());
    const QModelIndex solve = childNamed(model, main, QStringLiteral("solve"));
    // A symbol's tip is its type text, a colon and its name, while a file's tip is its path.
    QCOMPARE(solve.data(Qt::ToolTipRole).toString(),
             IndexEntry::typeToString(IndexEntry::Function) + QStringLiteral(": solve"));
    QVERIFY(model.isSymbol(solve));
    const QModelIndex folder = indexAt(model, {application, "/"});
    QCOMPARE(icon(folder), strip.at(FolderIcon).cacheKey());
    QCOMPARE(folder.data(Qt::ToolTipRole).toString(), QStringLiteral("/"));

    const QModelIndex missing = indexAt(model, {external, "Sources", "x.c"});
    QCOMPARE(missing.data(ProjectFilesModel::FoundRole).toBool(), false);
    QVERIFY(model.isExternalCode(missing));
    QVERIFY(!model.isExternalCode(main));
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
}

void TestProjectFilesModel::symbolIcons_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sameAs");
    // True when looking up the picture must also log a debug message.
    QTest::addColumn<bool>("warned");
    QTest::newRow("subroutine like function") << int(IndexEntry::Subroutine) << int(IndexEntry::Function) << false;
    // A sameAs of -1 means no type to share with; the picture then has to differ from the one for
    // Unknown.
    QTest::newRow("macro") << int(IndexEntry::Macro) << -1 << false;
    QTest::newRow("variable is other") << int(IndexEntry::Variable) << int(IndexEntry::Unknown) << false;
    QTest::newRow("file has none") << int(IndexEntry::File) << int(IndexEntry::Unknown) << true;
    // A value that is no valid type still yields the Unknown picture, along with the message.
    QTest::newRow("out of range") << 25 << int(IndexEntry::Unknown) << true;
}

void TestProjectFilesModel::symbolIcons()
{
    QFETCH(int, type);
    QFETCH(int, sameAs);
    QFETCH(bool, warned);
    if (warned) {
        // The expectation has to be registered before icon() is called. Qt Test fails the run if
        // the announced message never arrives, so this also proves that the message is sent.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("SymbolIcons: symbol type without icon: ")
                                        + IndexEntry::typeToString(IndexEntry::Type(type))));
    }
    const QPixmap picture = SymbolIcons::icon(type);
    QVERIFY(!picture.isNull());
    if (sameAs >= 0)
        QCOMPARE(picture.cacheKey(), SymbolIcons::icon(sameAs).cacheKey());
    else
        QVERIFY(picture.cacheKey() != SymbolIcons::icon(IndexEntry::Unknown).cacheKey());
}

void TestProjectFilesModel::debuggerPathLookup()
{
    fill(*m_index, {"/src"}, {"/src/main.c", "rel.c"});
    ProjectFilesModel model(m_index.get(), nullptr);
    // A file has two rows, and the flag picks one: false finds it in the flat "Sources" group,
    // true finds it in the directory tree under "src".
    const QModelIndex flat = model.indexForDebugPath(QStringLiteral("/src/main.c"), false);
    QVERIFY(flat.isValid());
    QCOMPARE(model.parent(flat).data().toString(), QStringLiteral("Sources"));
    // Going up to the parent and back down by row number must reach the same index, which ties the
    // row that the lookup computes to the one index() uses.
    QCOMPARE(model.index(flat.row(), 0, model.parent(flat)), flat);
    const QModelIndex inTree = model.indexForDebugPath(QStringLiteral("/src/main.c"), true);
    QVERIFY(inTree.isValid());
    QCOMPARE(model.parent(inTree).data().toString(), QStringLiteral("src"));
    QCOMPARE(model.index(inTree.row(), 0, model.parent(inTree)), inTree);
    // A relative file lives only in its group.
    QVERIFY(model.indexForDebugPath(QStringLiteral("rel.c"), false).isValid());
    QVERIFY(!model.indexForDebugPath(QStringLiteral("rel.c"), true).isValid());
    QVERIFY(!model.indexForDebugPath(QStringLiteral("/src/none.c"), false).isValid());
}

void TestProjectFilesModel::filterHidesEmptyGroups()
{
    ProjectFilesModel model(m_index.get(), nullptr);
    ProjectFilesModelFilter filter(m_index.get(), nullptr);
    filter.setSourceModel(&model);
    filter.setDynamicSortFilter(true);
    // Sorting is switched on while the tree is still empty, so the rows added below must be
    // filtered and sorted as they arrive.
    filter.sort(0);
    // Nothing in either code category: both hidden.
    QCOMPARE(rowNames(filter), QStringList());

    fill(*m_index, {"/src"}, {"/src/main.c"});
    QCOMPARE(rowNames(filter), QStringList({application}));
    // The empty "Headers" group is hidden, the directories come first.
    QCOMPARE(rowNames(filter, indexAt(filter, {application})), QStringList({"/", "Sources"}));

    // A top directory of a code category with nothing in it is hidden; an
    // empty directory deeper down is shown.
    emit m_index->beginChangingTreeModel();
    // External code now has a child but no file, so the whole category must stay hidden.
    mutableNode(m_index->externalCodeCategory())->directory(QStringLiteral("empty"));
    mutableNode(m_index->applicationCodeCategory())->directoryForPath(QStringLiteral("/src/deeper"));
    emit m_index->endChangingTreeModel();
    QCOMPARE(rowNames(filter), QStringList({application}));
    QVERIFY(indexAt(filter, {application, "/", "src", "deeper"}).isValid());

    // External code appears with its first file.
    emit m_index->beginChangingTreeModel();
    // The file lies outside "/src", so it goes to external code, in both the directory tree and
    // "Headers". The directory "empty" and the group "Sources" remain hidden there, hence just two
    // rows.
    m_index->addFileToTree(QStringLiteral("/usr/include/stdio.h"), QStringLiteral("/usr/include/stdio.h"));
    emit m_index->endChangingTreeModel();
    QCOMPARE(rowNames(filter), QStringList({application, external}));
    QCOMPARE(rowNames(filter, indexAt(filter, {external})), QStringList({"/", "Headers"}));
}

void TestProjectFilesModel::fixedRowsInBothSortOrders()
{
    // b.c is added before A.c, so the ascending result can't come from insertion order.
    fill(*m_index, {"/src"}, {"/src/b.c", "/src/A.c", "/src/c.h", "/usr/x.c"});
    ProjectFilesModel model(m_index.get(), nullptr);
    ProjectFilesModelFilter filter(m_index.get(), nullptr);
    filter.setSourceModel(&model);
    filter.setDynamicSortFilter(true);

    filter.sort(0, Qt::AscendingOrder);
    QCOMPARE(rowNames(filter), QStringList({application, external}));
    QCOMPARE(rowNames(filter, indexAt(filter, {application})), QStringList({"/", "Headers", "Sources"}));
    QCOMPARE(rowNames(filter, indexAt(filter, {application, "Sources"})), QStringList({"A.c", "b.c"}));
    QCOMPARE(rowNames(filter, indexAt(filter, {application, "/", "src"})), QStringList({"A.c", "b.c", "c.h"}));

    // QSortFilterProxyModel swaps the operands of its comparison for descending order, so a
    // comparison that ignored the order would turn the fixed rows upside down. Only the files may
    // reverse: "A.c", "b.c", "c.h" becomes "c.h", "b.c", "A.c", while categories, "/" and the
    // groups stay put.
    filter.sort(0, Qt::DescendingOrder);
    QCOMPARE(rowNames(filter), QStringList({application, external}));
    QCOMPARE(rowNames(filter, indexAt(filter, {application})), QStringList({"/", "Headers", "Sources"}));
    QCOMPARE(rowNames(filter, indexAt(filter, {application, "Sources"})), QStringList({"b.c", "A.c"}));
    QCOMPARE(rowNames(filter, indexAt(filter, {application, "/", "src"})), QStringList({"c.h", "b.c", "A.c"}));
}

void TestProjectFilesModel::missingFilesPaintDisabled()
{
    fill(*m_index, {"/src"}, {"/src/here.c", "/src/gone.c"}, {{"/src/gone.c", "lost", 3, IndexEntry::Function}},
         {"/src/gone.c"});
    ProjectFilesModel model(m_index.get(), nullptr);
    ProjectFilesItemDelegate delegate;

    // Text drawn in pure red when enabled, pure blue when disabled.
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 20);
    option.palette.setColor(QPalette::Active, QPalette::Text, Qt::red);
    option.palette.setColor(QPalette::Inactive, QPalette::Text, Qt::red);
    option.palette.setColor(QPalette::Disabled, QPalette::Text, Qt::blue);
    // Selected text uses this role, so it gets the same red and blue; the white highlight below
    // keeps the selection background out of the pixel count.
    option.palette.setColor(QPalette::Active, QPalette::HighlightedText, Qt::red);
    option.palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::red);
    option.palette.setColor(QPalette::Disabled, QPalette::HighlightedText, Qt::blue);
    option.palette.setColor(QPalette::All, QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::All, QPalette::Highlight, Qt::white);
    option.palette.setColor(QPalette::All, QPalette::Window, Qt::white);
    option.font.setPixelSize(16);
    // Without the enabled state even a found file would be drawn with the disabled palette, and
    // the two cases could not be told apart.
    option.state |= QStyle::State_Enabled | QStyle::State_Active;

    const auto colourOf = [&](const QModelIndex &index, bool selected) {
        // Works on a copy, so the selected state of one call doesn't leak into the next.
        QStyleOptionViewItem drawn(option);
        if (selected)
            drawn.state |= QStyle::State_Selected;
        QImage image(200, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The inner scope ends the painter, and with it the painting, before the pixels are
            // read.
            QPainter painter(&image);
            delegate.paint(&painter, drawn, index);
        }
        int red = 0, blue = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                // Only nearly pure colours count. White (255, 255, 255) fails the green limit, and
                // so does an antialiased edge such as (255, 128, 128), so neither adds to a total.
                red += qRed(px) > 200 && qGreen(px) < 80 && qBlue(px) < 80;
                blue += qBlue(px) > 200 && qGreen(px) < 80 && qRed(px) < 80;
            }
        }
        // The larger count wins; a tie, including an image with no coloured pixels, gives "none".
        return red > blue ? QStringLiteral("red") : blue > red ? QStringLiteral("blue") : QStringLiteral("none");
    };
    const QModelIndex here = indexAt(model, {application, "Sources", "here.c"});
    const QModelIndex gone = indexAt(model, {application, "Sources", "gone.c"});
    const QModelIndex lost = childNamed(model, gone, QStringLiteral("lost"));
    QCOMPARE(colourOf(here, false), QStringLiteral("red"));
    QCOMPARE(colourOf(gone, false), QStringLiteral("blue"));
    QCOMPARE(colourOf(gone, true), QStringLiteral("blue"));
    // A symbol has no found state of its own in the fill data, so it must follow its missing file.
    QCOMPARE(colourOf(lost, false), QStringLiteral("blue"));
    // A top-level row is never drawn disabled.
    QCOMPARE(colourOf(indexAt(model, {application}), false), QStringLiteral("red"));
}

void TestProjectFilesModel::scrollingKeepsTheHorizontalPosition()
{
    // Eleven nested directories below "/" indent the rows far beyond the narrow view, and sixty
    // files make the list much taller than it.
    QStringList files;
    for (int i = 0; i < 60; ++i)
        files << QStringLiteral("/src/a/very/long/directory/name/that/goes/on/and/on/file%1.c").arg(i);
    fill(*m_index, {"/src"}, files);
    ProjectFilesModel model(m_index.get(), nullptr);
    ProjectFilesTreeView view;
    view.setModel(&model);
    // A stretched last section would fit the only column to the viewport and leave nothing to
    // scroll sideways; sizing to contents keeps the full width.
    view.header()->setStretchLastSection(false);
    view.header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view.resize(120, 120);
    view.expandAll();
    view.show();
    // The scroll bar ranges depend on the layout, so they are read only once the window is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Without a horizontal range the position would stay 0 whatever scrollTo() did, and the test
    // would prove nothing.
    QVERIFY(view.horizontalScrollBar()->maximum() > 0);
    view.horizontalScrollBar()->setValue(0);
    // The tree row of the last file is both deeply indented and far below the visible part.
    const QModelIndex deep = model.indexForDebugPath(files.last(), true);
    QVERIFY(deep.isValid());
    const int before = view.verticalScrollBar()->value();
    // A plain QTreeView may also move sideways to reveal a wide cell. Here the horizontal value
    // must stay at 0, while the vertical one has to grow, which shows that scrolling did take
    // place.
    view.scrollTo(deep);
    QCOMPARE(view.horizontalScrollBar()->value(), 0);
    QVERIFY(view.verticalScrollBar()->value() > before);
}

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included after
// the declaration.
CORVETH_TEST_MAIN(TestProjectFilesModel)
#include "tst_projectfilesmodel.moc"
