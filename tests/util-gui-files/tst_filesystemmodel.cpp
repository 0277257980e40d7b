// The file dialogs' model over local temporary directories: a large
// directory loaded and sorted, paths and indexes, filters, renaming, new
// directories, removal (links as links, hidden entries, partial failure),
// the merge of the gatherer's reports, and the orders and texts shown.

#include "modeltesting.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using ModelTesting::loadRoot;
using ModelTesting::rowNames;

namespace {

// Returns false when the file could not be written, so callers wrap it in QVERIFY. A fixture file
// that is missing would otherwise only show up later as a puzzling difference in the row names.
bool touchFile(const QString &path, const QByteArray &bytes = QByteArray())
{
    return TestSupport::writeFile(path, bytes);
}

using UpdateBatch = QList<QPair<QString, QFileInfo>>;

} // namespace

// Each test that touches files makes its own temporary directory and its own model, so the tests
// do not depend on their order. The slots ending in _data fill the table for the slot of the same
// name, which Qt Test then runs once for each row. A failed QVERIFY or QCOMPARE returns from the
// slot, so later steps may rely on the earlier ones.
class tst_FileSystemModel : public QObject
{
    Q_OBJECT

private slots:
    void largeDirectoryLoadsSorted();
    void pathsIndexesAndRoot();
    void filterFlags_data();
    void filterFlags();
    void permissionFiltering_data();
    void permissionFiltering();
    void nameFilters();
    void renameKeepsRow();
    void mkdirAppendsRow();
    void removeTakesLinksAsLinks();
    void removeReportsPartialFailure();
    void mergeOfReports();
    void descendingKeepsAppendedRows();
    void compareFileNames_data();
    void compareFileNames();
    void sizeText_data();
    void sizeText();
    void presentation();
    void dragAndDrop();
};

// 20,000 files take a few seconds to make and list on a loaded machine.
void tst_FileSystemModel::largeDirectoryLoadsSorted()
{
    // The directory is declared before the model and therefore outlives it: the model and its
    // gatherer are gone before the files are deleted.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const int fileCount = 20000;
    for (int i = 0; i < fileCount; ++i)
        QVERIFY(touchFile(dir.filePath(QStringLiteral("f%1").arg(i))));
    // Made out of order on purpose. Compared character by character, d10 would come before d2; the
    // model has to compare the digits as numbers, which gives D1, d2, d10.
    for (const char *sub : {"d10", "d2", "D1"})
        QVERIFY(QDir(dir.path()).mkdir(QLatin1String(sub)));

    RemoteFileSystemModel model;
    // Rows are appended first and sorted by a delayed timer, so directoryLoaded alone is not
    // enough. loadRoot() also waits until no sort is pending; without that the order checked below
    // could still be the order of arrival.
    QVERIFY(loadRoot(model, dir.path()));
    const QModelIndex root = model.index(dir.path());
    QVERIFY(root.isValid());
    QCOMPARE(model.rowCount(root), fileCount + 3);
    // Directories come before files whatever their names, and the numbers in the names count up:
    // f2 stands before f10. Building the files by counting i therefore gives the exact row order.
    QStringList expected{QStringLiteral("D1"), QStringLiteral("d2"), QStringLiteral("d10")};
    for (int i = 0; i < fileCount; ++i)
        expected.append(QStringLiteral("f%1").arg(i));
    QCOMPARE(rowNames(model, root), expected);
    // Rows 0 to 2 are the three directories, so row 3 is the first file, and its path must be
    // built from the same node as its name.
    QCOMPARE(model.filePath(model.index(3, 0, root)), dir.filePath(QStringLiteral("f0")));

    // A reversal only flips the rows: directories last.
    int layoutChanges = 0;
    connect(&model, &QAbstractItemModel::layoutChanged, this, [&] { ++layoutChanges; });
    model.sort(0, Qt::DescendingOrder);
    // sort() called directly does its work before it returns, so the counter can be read without
    // waiting, unlike the delayed sort after a listing.
    QCOMPARE(layoutChanges, 1);
    // With 20,003 rows, ascending row r moves to 20,002 - r: f19999 goes from the last row to row
    // 0, and D1 from row 0 to row 20,002.
    QCOMPARE(model.index(0, 0, root).data().toString(), QStringLiteral("f19999"));
    QCOMPARE(model.index(fileCount + 2, 0, root).data().toString(), QStringLiteral("D1"));
    // Nothing pending and nothing changed: no layout change at all.
    model.sort(0, Qt::DescendingOrder);
    QCOMPARE(layoutChanges, 1);
}

// Covers the lookup between paths and indexes in three states of the model: before a root is set,
// with a directory as root, and with the top level as root. The order matters, as the first part
// relies on nothing having been listed yet.
void tst_FileSystemModel::pathsIndexesAndRoot()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub/deeper")));
    // Two files whose names differ only in case need a file system that keeps them apart; on one
    // that ignores case the second call would only rewrite the first file.
    QVERIFY(touchFile(dir.filePath(QStringLiteral("Makefile"))));
    QVERIFY(touchFile(dir.filePath(QStringLiteral("makefile"))));

    RemoteFileSystemModel model;
    // Before a root is given nothing is listed, though more could be.
    QVERIFY(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    // canFetchMore() says yes, yet fetchMore() must not start a listing while there is no root; a
    // listing of the top level would leave children here.
    QVERIFY(model.privateState()->topNode.children.empty());

    // The POSIX root is a first-level node "/"; "/" alone is the top level.
    const QModelIndex deeper = model.index(dir.filePath(QStringLiteral("sub/deeper")));
    // No root has been set and no directory listed, so the lookup by path has to make the nodes
    // from the top down to this entry itself.
    QVERIFY(deeper.isValid());
    QCOMPARE(model.filePath(deeper), dir.filePath(QStringLiteral("sub/deeper")));
    QVERIFY(model.isDir(deeper));
    QModelIndex top = deeper;
    // Climbs until the parent is the invalid index, which stands for the top level. The last valid
    // index is then the first-level node.
    while (top.parent().isValid())
        top = top.parent();
    QCOMPARE(top.data().toString(), QStringLiteral("/"));
    QCOMPARE(model.filePath(top), QStringLiteral("/"));
    // Nodes made on the way carry their own entry's details.
    QVERIFY(model.isDir(deeper.parent()));
    QVERIFY(!model.index(QStringLiteral("/")).isValid());

    // A missing path: invalid, no node, no root change.
    const size_t firstLevel = model.privateState()->topNode.children.size();
    QVERIFY(!model.index(dir.filePath(QStringLiteral("none/such"))).isValid());
    // With false as second argument nodeForPath() does not make a node for the path. For a path it
    // cannot resolve it answers with a node that has no parent, so a null parentNode means that
    // nothing was found.
    QVERIFY(!model.privateState()->nodeForPath(dir.filePath(QStringLiteral("none")), false)->parentNode);
    QCOMPARE(model.privateState()->topNode.children.size(), firstLevel);

    QVERIFY(loadRoot(model, dir.path()));
    const QModelIndex root = model.index(dir.path());
    // Names that differ only in case are two entries (their order is open).
    QStringList names = rowNames(model, root);
    // The directory sorts first and is taken off. The two files compare equal without case, so the
    // model may show them either way round; sorting the copy makes the comparison independent of
    // that.
    QCOMPARE(names.takeFirst(), QStringLiteral("sub"));
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("Makefile"), QStringLiteral("makefile")}));
    // Made after loadRoot(), so that the change to the first root is not counted and the size can
    // be compared with 0.
    QSignalSpy changed(&model, &RemoteFileSystemModel::rootPathChanged);
    // The path is cleaned before it is compared: dir/sub/..// is dir again, so the current root
    // comes back and no change is signalled.
    QCOMPARE(model.setRootPath(dir.path() + QStringLiteral("/sub/..//")), root);
    // A path that does not exist leaves the root alone, and the index of the root still in force
    // is returned, not an invalid one.
    QCOMPARE(model.setRootPath(dir.filePath(QStringLiteral("none"))), root);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(model.rootPath(), dir.path());

    // The top level: the drives are listed.
    QVERIFY(!model.privateState()->topNode.listed);
    // The empty path selects the top level. An invalid index is the right answer here, since the
    // top level has no index of its own; success shows in the signal and in the empty rootPath().
    QVERIFY(!model.setRootPath(QString()).isValid());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toString(), QString());
    QVERIFY(model.privateState()->topNode.listed);
    QCOMPARE(model.rootPath(), QString());
    // The old root is listed afresh when it is shown again.
    QVERIFY(!model.privateState()->nodeForPath(dir.path(), false)->listed);
}

void tst_FileSystemModel::filterFlags_data()
{
    // The flags travel through the table as int and are turned back into QDir::Filters in
    // filterFlags().
    QTest::addColumn<int>("filters");
    QTest::addColumn<QStringList>("shown");
    const QDir::Filters standard = QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot;
    // The link points at a file, so it is listed among the files, after the directory, and needs
    // no flag of its own.
    QTest::newRow("default") << int(standard) << QStringList{"dir", "file", "link"};
    // A leading dot sorts before letters, but only within its group: .hdir precedes dir, and
    // .hfile still comes after both directories.
    QTest::newRow("hidden") << int(standard | QDir::Hidden) << QStringList{".hdir", "dir", ".hfile", "file", "link"};
    QTest::newRow("no links") << int(standard | QDir::NoSymLinks) << QStringList{"dir", "file"};
    // Neither Dirs nor AllDirs is set, so the directory goes, while the link to a file stays.
    QTest::newRow("files only") << int(QDir::Files | QDir::NoDotAndDotDot) << QStringList{"file", "link"};
    QTest::newRow("dot and dotdot") << int(QDir::AllEntries | QDir::AllDirs)
                                    << QStringList{".", "..", "dir", "file", "link"};
    // One of the two flags hides both.
    QTest::newRow("no dot") << int(QDir::AllEntries | QDir::AllDirs | QDir::NoDot)
                            << QStringList{"dir", "file", "link"};
}

// Builds one of each kind: a directory and a file, both plain and hidden, and a link to the file.
// The names shown are compared as an ordered list, so a wrong order fails as well as a wrong
// entry.
void tst_FileSystemModel::filterFlags()
{
    QFETCH(int, filters);
    QFETCH(QStringList, shown);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dir")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".hdir")));
    QVERIFY(touchFile(dir.filePath(QStringLiteral("file"))));
    QVERIFY(touchFile(dir.filePath(QStringLiteral(".hfile"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("link"))));

    RemoteFileSystemModel model;
    // Set before the root, so the first listing is already filtered and no second wait for a
    // refilter is needed.
    model.setFilter(QDir::Filters(filters));
    QVERIFY(loadRoot(model, dir.path()));
    QCOMPARE(rowNames(model, model.index(dir.path())), shown);
}

// Some but not all of the three permission flags filter by what the user
// may do: an entry is hidden when it grants what the flags leave out.
void tst_FileSystemModel::permissionFiltering_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("shown");
    // With Readable alone, rw is hidden because it grants writing and rx because it grants
    // execution; ro grants nothing beyond the flag.
    QTest::newRow("readable alone") << int(QDir::Readable) << QStringList{"ro"};
    QTest::newRow("readable and writable") << int(QDir::Readable | QDir::Writable) << QStringList{"ro", "rw"};
    QTest::newRow("all three") << int(QDir::Readable | QDir::Writable | QDir::Executable)
                               << QStringList{"ro", "rw", "rx"};
    // No flag at all means no permission filter, the same result as naming all three.
    QTest::newRow("none") << 0 << QStringList{"ro", "rw", "rx"};
}

void tst_FileSystemModel::permissionFiltering()
{
    QFETCH(int, flags);
    QFETCH(QStringList, shown);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Every file is readable by its owner; rw and rx add one more right each, so each row of the
    // table differs by exactly one right from its neighbour.
    const QFile::Permissions read = QFile::ReadOwner | QFile::ReadUser;
    const QList<QPair<const char *, QFile::Permissions>> files{
        {"ro", read}, {"rw", read | QFile::WriteOwner | QFile::WriteUser}, {"rx", read | QFile::ExeOwner | QFile::ExeUser}};
    for (const auto &file : files) {
        QVERIFY(touchFile(dir.filePath(QLatin1String(file.first))));
        QVERIFY(QFile::setPermissions(dir.filePath(QLatin1String(file.first)), file.second));
    }
    // A user who may write to everything, such as the superuser, sees ro as writable, and the
    // filter would rightly hide it. That only affects rows with some flag set but not Writable, so
    // of the four rows just "readable alone" is skipped.
    if (QFileInfo(dir.filePath(QStringLiteral("ro"))).isWritable() && flags && !(flags & QDir::Writable))
        QSKIP("this user may write to a read-only file");
    RemoteFileSystemModel model;
    model.setFilter(QDir::Files | QDir::NoDotAndDotDot | QDir::Filters(flags));
    QVERIFY(loadRoot(model, dir.path()));
    QCOMPARE(rowNames(model, model.index(dir.path())), shown);
}

// Takes one pattern, *.c, through three states: entries that do not match disabled, then hidden,
// then matched by case. Each change may leave a delayed sort behind, hence the wait before the
// rows are read again.
void tst_FileSystemModel::nameFilters()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The directory does not match the pattern and yet stays in every list below: name filters
    // apply to files, or the user could no longer walk down to the matching ones.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("src")));
    QVERIFY(touchFile(dir.filePath(QStringLiteral("a.c"))));
    QVERIFY(touchFile(dir.filePath(QStringLiteral("a.h"))));
    // The upper-case suffix tells the two ways of matching apart: B.C matches *.c until the
    // case-sensitive flag is set.
    QVERIFY(touchFile(dir.filePath(QStringLiteral("B.C"))));

    RemoteFileSystemModel model;
    QVERIFY(loadRoot(model, dir.path()));
    const QModelIndex root = model.index(dir.path());
    model.setNameFilters({QStringLiteral("*.c")});
    QVERIFY(TestSupport::waitUntil([&] { return ModelTesting::settled(model); }));
    // Disabled, not hidden.
    QCOMPARE(rowNames(model, root), (QStringList{"src", "a.c", "a.h", "B.C"}));
    const Qt::ItemFlags header = model.flags(model.index(dir.filePath(QStringLiteral("a.h"))));
    QVERIFY(!(header & Qt::ItemIsEnabled));
    QVERIFY(!(header & Qt::ItemIsDragEnabled));
    QVERIFY(model.flags(model.index(dir.filePath(QStringLiteral("a.c")))) & Qt::ItemIsDragEnabled);

    model.setNameFilterDisables(false);
    QVERIFY(TestSupport::waitUntil([&] { return ModelTesting::settled(model); }));
    QCOMPARE(rowNames(model, root), (QStringList{"src", "a.c", "B.C"}));
    // The case-sensitive flag reaches the patterns already set.
    model.setFilter(model.filter() | QDir::CaseSensitive);
    QVERIFY(TestSupport::waitUntil([&] { return ModelTesting::settled(model); }));
    QCOMPARE(rowNames(model, root), (QStringList{"src", "a.c"}));
    // Changing the filter flags must alter how the patterns match, not the patterns handed back to
    // the caller.
    QCOMPARE(model.nameFilters(), QStringList{QStringLiteral("*.c")});
}

// A renamed entry keeps its row until the next sort, so a view does not lose the item being
// edited. The first part checks that a read-only model refuses to rename at all.
void tst_FileSystemModel::renameKeepsRow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char *name : {"a.txt", "m.txt", "z.txt"})
        QVERIFY(touchFile(dir.filePath(QLatin1String(name))));
    RemoteFileSystemModel model;
    QVERIFY(loadRoot(model, dir.path()));
    const QModelIndex root = model.index(dir.path());
    const QModelIndex entry = model.index(dir.filePath(QStringLiteral("a.txt")));

    // Read-only: nothing may be edited; write permissions are not reported.
    QVERIFY(!(model.flags(entry) & Qt::ItemIsEditable));
    // The files were just made by this user and can be written; the model masks the write bits out
    // of its answer while it is read-only.
    QVERIFY(!(model.permissions(entry) & (QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup)));
    QVERIFY(!model.setData(entry, QStringLiteral("q.txt")));

    model.setReadOnly(false);
    QSignalSpy renamed(&model, &RemoteFileSystemModel::fileRenamed);
    // Entering the unchanged name counts as success but does nothing: no rename on disk and no
    // fileRenamed.
    QVERIFY(model.setData(entry, QStringLiteral("a.txt")));
    QCOMPARE(renamed.size(), 0);
    QVERIFY(model.setData(entry, QStringLiteral("y.txt")));
    QCOMPARE(renamed.size(), 1);
    // The signal carries the directory, the old name and the new name, the names without a path.
    QCOMPARE(renamed.first(), (QVariantList{dir.path(), QStringLiteral("a.txt"), QStringLiteral("y.txt")}));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("y.txt"))));
    // Sorted order would be m, y, z with y.txt in row 1. The event loop has not run since
    // setData(), so no delayed sort can have moved it, and it is still in row 0.
    QCOMPARE(model.index(0, 0, root).data().toString(), QStringLiteral("y.txt"));
    QCOMPARE(model.filePath(model.index(0, 0, root)), dir.filePath(QStringLiteral("y.txt")));

    // Refused names: the message, nothing changed.
    ModelTesting::ModalCloser closer;
    // The message is modal and holds setData() until it is closed. The closer's timer fires inside
    // the message's own event loop and closes it; without the closer this call would not return.
    // The three names are refused for a separator, for being empty and for belonging to another
    // file.
    QVERIFY(!model.setData(entry, QStringLiteral("x/y")));
    QVERIFY(!model.setData(entry, QString()));
    QVERIFY(!model.setData(entry, QStringLiteral("m.txt")));
    QCOMPARE(closer.closed, 3);
    QCOMPARE(renamed.size(), 1);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("y.txt"))));
}

// A new directory is appended as a row at once, without waiting for the watcher, so that the
// caller gets a valid index it can select or edit.
void tst_FileSystemModel::mkdirAppendsRow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(touchFile(dir.filePath(QStringLiteral("b"))));
    RemoteFileSystemModel model;
    QVERIFY(loadRoot(model, dir.path()));
    const QModelIndex root = model.index(dir.path());
    // The invalid index names no directory to create in, so the call fails.
    QVERIFY(!model.mkdir(QModelIndex(), QStringLiteral("x")).isValid());
    const QModelIndex made = model.mkdir(root, QStringLiteral("a"));
    QVERIFY(made.isValid());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a"))).isDir());
    // Sorted, the directory would come before the file b, in row 0. Row 1 shows that it was
    // appended and not yet sorted in.
    QCOMPARE(made.row(), 1);
    QVERIFY(model.isDir(made));
    // The directory exists by now, so making it fails on disk and the invalid index reports that.
    QVERIFY(!model.mkdir(root, QStringLiteral("a")).isValid());
}

// A directory goes with everything in it, hidden entries too; links go as
// links and what they point at stays.
void tst_FileSystemModel::removeTakesLinksAsLinks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir base(dir.path());
    // mkpath makes all three levels, and the hidden one holds a file of its own. If the removal
    // overlooked hidden entries, sub would not be empty and could not be removed.
    QVERIFY(base.mkpath(QStringLiteral("victim/sub/.hidden-dir")));
    QVERIFY(base.mkpath(QStringLiteral("keep")));
    QVERIFY(touchFile(dir.filePath(QStringLiteral("keep/precious"))));
    QVERIFY(touchFile(dir.filePath(QStringLiteral("keepfile"))));
    QVERIFY(touchFile(dir.filePath(QStringLiteral("victim/plain"))));
    QVERIFY(touchFile(dir.filePath(QStringLiteral("victim/.hidden"))));
    QVERIFY(touchFile(dir.filePath(QStringLiteral("victim/sub/.hidden-dir/x"))));
    // A removal that followed this link would empty keep and delete precious, which is checked
    // below.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("keep")), dir.filePath(QStringLiteral("victim/linkdir"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("keepfile")), dir.filePath(QStringLiteral("victim/linkfile"))));
    // The target is never made. An existence check follows the link and answers no, so a removal
    // that asked first would skip the link and be left with a victim directory that is not empty.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("victim/dangling"))));

    RemoteFileSystemModel model;
    QVERIFY(loadRoot(model, dir.path()));
    QVERIFY(model.remove(model.index(dir.filePath(QStringLiteral("victim")))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("victim"))));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("keep/precious"))));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("keepfile"))));
    // The watcher reports the removal; the row goes.
    QVERIFY(TestSupport::waitUntil(
        [&] { return !rowNames(model, model.index(dir.path())).contains(QStringLiteral("victim")); }));

    // A single file, and a link to a directory on its own.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("keep")), dir.filePath(QStringLiteral("alias"))));
    // Looking up the path finds the entry on disk even if the watcher has not reported the new
    // link yet, so no wait is needed here.
    const QModelIndex alias = model.index(dir.filePath(QStringLiteral("alias")));
    QVERIFY(alias.isValid());
    QVERIFY(model.remove(alias));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("keep/precious"))));
    QVERIFY(model.remove(model.index(dir.filePath(QStringLiteral("keepfile")))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("keepfile"))));
    QVERIFY(!model.remove(QModelIndex()));
}

// Removal is not undone when one entry fails: what could be deleted stays deleted, what could not
// stays in place, and the result is false.
void tst_FileSystemModel::removeReportsPartialFailure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("victim/sub")));
    QVERIFY(touchFile(dir.filePath(QStringLiteral("victim/a"))));
    QVERIFY(touchFile(dir.filePath(QStringLiteral("victim/sub/locked"))));
    // Declared before the model, so it is still registered while the model and its gatherer shut
    // down.
    ModelTesting::ClaimingHandler handler;
    // The handler compares the file name as a plain string, so this must be spelled just as the
    // model spells it when it removes the file. It is set before the model starts a listing
    // thread, since create() reads it without a lock.
    handler.refusedRemoval = dir.filePath(QStringLiteral("victim/sub/locked"));

    RemoteFileSystemModel model;
    QVERIFY(loadRoot(model, dir.path()));
    QVERIFY(!model.remove(model.index(dir.filePath(QStringLiteral("victim")))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("victim/a"))));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("victim/sub/locked"))));
    // An empty directory goes with rmdir; a full one does not.
    QVERIFY(!model.rmdir(model.index(dir.filePath(QStringLiteral("victim")))));
}

// Plays the gatherer by emitting its signals by hand, to check how each kind of report changes the
// rows.
void tst_FileSystemModel::mergeOfReports()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Each file starts with four bytes, the size the first listing stores for it.
    for (const char *name : {"keep", "vanish", "grow"})
        QVERIFY(touchFile(dir.filePath(QLatin1String(name)), "1234"));
    RemoteFileSystemModel model;
    QVERIFY(loadRoot(model, dir.path()));
    RemoteFileInfoGatherer *gatherer = model.privateState()->gatherer;
    // Reports from here on come from the test alone.
    gatherer->removePath(dir.path());
    const QModelIndex root = model.index(dir.path());

    // Equal details (same path, type and permissions): nothing changes,
    // although the size did.
    QVERIFY(touchFile(dir.filePath(QStringLiteral("grow")), "123456789"));
    QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
    // The emit comes from the model's own thread and the slot runs within it, so the result can be
    // checked on the next line without waiting.
    emit gatherer->updates(dir.path(),
                           UpdateBatch{qMakePair(QStringLiteral("grow"), QFileInfo(dir.filePath(QStringLiteral("grow"))))});
    QCOMPARE(dataChanged.size(), 0);
    // The file now has nine bytes, but the model still answers from the details it stored, which
    // the report did not replace.
    QCOMPARE(model.size(model.index(dir.filePath(QStringLiteral("grow")))), qint64(4));

    // An entry that is gone drops its row.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("vanish"))));
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The file info is built after the deletion and so describes an entry that does not exist;
    // that is what tells the model to drop the row.
    emit gatherer->updates(dir.path(), UpdateBatch{qMakePair(QStringLiteral("vanish"),
                                                             QFileInfo(dir.filePath(QStringLiteral("vanish"))))});
    QCOMPARE(removed.size(), 1);
    QCOMPARE(rowNames(model, root), (QStringList{"grow", "keep"}));

    // A name list without a child drops it.
    emit gatherer->newListOfFiles(dir.path(), {QStringLiteral("keep")});
    QCOMPARE(rowNames(model, root), QStringList{"keep"});
}

// Three sorted names shown reversed, two appended below in append order;
// a removed row leaves the others where the views expect them.
void tst_FileSystemModel::descendingKeepsAppendedRows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char *name : {"a", "b", "c"})
        QVERIFY(touchFile(dir.filePath(QLatin1String(name))));
    RemoteFileSystemModel model;
    QVERIFY(loadRoot(model, dir.path()));
    RemoteFileInfoGatherer *gatherer = model.privateState()->gatherer;
    // Stops watching the directory, so that the files made and deleted below reach the model only
    // through the emitted batches and the counts stay exact.
    gatherer->removePath(dir.path());
    const QModelIndex root = model.index(dir.path());
    model.sort(0, Qt::DescendingOrder);
    QCOMPARE(rowNames(model, root), (QStringList{"c", "b", "a"}));

    for (const char *name : {"e", "d"})
        QVERIFY(touchFile(dir.filePath(QLatin1String(name))));
    // Both new names come in one batch, e before d. The reversal covers just the sorted rows: if
    // it took in the new ones too, d would stand above e.
    emit gatherer->updates(dir.path(), UpdateBatch{qMakePair(QStringLiteral("e"), QFileInfo(dir.filePath("e"))),
                                                   qMakePair(QStringLiteral("d"), QFileInfo(dir.filePath("d")))});
    QCOMPARE(rowNames(model, root), (QStringList{"c", "b", "a", "e", "d"}));

    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("b"))));
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    emit gatherer->updates(dir.path(), UpdateBatch{qMakePair(QStringLiteral("b"), QFileInfo(dir.filePath("b")))});
    QCOMPARE(removed.size(), 1);
    // Argument 1 of rowsRemoved is the first row removed. Flipped within the three sorted rows, b
    // is at 3 - 1 - 1 = 1; flipped over all five it would be 5 - 1 - 1 = 3, and views would drop
    // the wrong row.
    QCOMPARE(removed.first().at(1).toInt(), 1);
    QCOMPARE(rowNames(model, root), (QStringList{"c", "a", "e", "d"}));

    // The delayed sort puts the new names in place.
    QVERIFY(TestSupport::waitUntil([&] { return ModelTesting::settled(model); }));
    // Now the appended names are part of the sorted rows and follow the descending order like the
    // rest.
    QCOMPARE(rowNames(model, root), (QStringList{"e", "d", "c", "a"}));
}

void tst_FileSystemModel::compareFileNames_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("order");
    // The digits are compared as numbers, 2 against 10; compared as characters, '2' would come
    // after '1'.
    QTest::newRow("numbers") << "file2" << "file10" << -1;
    QTest::newRow("numbers reversed") << "file10" << "file2" << 1;
    // Both numbers are 2, so the numeric comparison is a tie and the plain one decides: '0' comes
    // before '2'.
    QTest::newRow("leading zeros, then plain") << "file02" << "file2" << -1;
    QTest::newRow("spaces, then plain") << "a b" << "ab" << -1;
    // A result of 0 leaves the order of two such names open, which is why pathsIndexesAndRoot()
    // sorts its names before comparing them.
    QTest::newRow("case ignored") << "Readme" << "readme" << 0;
    QTest::newRow("prefix") << "ab" << "abc" << -1;
    QTest::newRow("letters") << "b" << "a" << 1;
}

void tst_FileSystemModel::compareFileNames()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, order);
    const int result = RemoteFileSystemModelPrivate::compareFileNames(left, right, Qt::CaseInsensitive);
    // Only the sign of the result matters to a sort, so it is reduced to -1, 0 or 1 before the
    // comparison.
    QCOMPARE(result < 0 ? -1 : result > 0 ? 1 : 0, order);
}

void tst_FileSystemModel::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // The expected texts go through the default locale, so the test holds whatever group and
    // decimal signs are in force.
    const QLocale locale;
    QTest::newRow("bytes") << qint64(1023) << QStringLiteral("%1 bytes").arg(locale.toString(1023));
    QTest::newRow("1 KB") << qint64(1024) << QStringLiteral("%1 KB").arg(locale.toString(1));
    // 1048575 is one byte short of 1024 * 1024. Divided by 1024 it is just under 1024, and the
    // fraction is cut off to 1023 instead of being rounded up to 1024 KB.
    QTest::newRow("KB truncated") << qint64(1048575) << QStringLiteral("%1 KB").arg(locale.toString(1023));
    // From here on decimals are shown, one more for each larger unit: one for MB, two for GB,
    // three for TB.
    QTest::newRow("MB") << qint64(1048576) << QStringLiteral("%1 MB").arg(locale.toString(1.0, 'f', 1));
    QTest::newRow("GB") << qint64(1073741824) << QStringLiteral("%1 GB").arg(locale.toString(1.0, 'f', 2));
    QTest::newRow("TB") << qint64(1099511627776) << QStringLiteral("%1 TB").arg(locale.toString(1.0, 'f', 3));
}

void tst_FileSystemModel::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(RemoteFileSystemModelPrivate::sizeText(bytes), text);
}

void tst_FileSystemModel::presentation()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(touchFile(dir.filePath(QStringLiteral("ten")), QByteArray(10, 'x')));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    RemoteFileSystemModel model;
    QVERIFY(loadRoot(model, dir.path()));
    const QModelIndex file = model.index(dir.filePath(QStringLiteral("ten")));
    const QModelIndex sub = model.index(dir.filePath(QStringLiteral("sub")));

    // The model's map replaces the one of the base class instead of adding to it, so the display
    // role is absent.
    QCOMPARE(model.roleNames().size(), 4);
    QVERIFY(!model.roleNames().contains(Qt::DisplayRole));
    QCOMPARE(model.roleNames().value(RemoteFileSystemModel::FilePathRole), QByteArray("filePath"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Type"));
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Date Modified"));
    // Only column 0 has children. An index in another column must report none, or a tree view
    // would find the same subtree under every column.
    QCOMPARE(model.columnCount(file.sibling(file.row(), 1)), 0);
    QCOMPARE(model.rowCount(file.sibling(file.row(), 1)), 0);
    QCOMPARE(model.columnCount(QModelIndex()), 4);

    QCOMPARE(file.sibling(file.row(), 1).data().toString(), RemoteFileSystemModelPrivate::sizeText(10));
    // A directory shows an empty size text, although size() gives 0 for it further down; the text
    // is not simply made from the number.
    QCOMPARE(sub.sibling(sub.row(), 1).data().toString(), QString());
    QCOMPARE(file.sibling(file.row(), 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    QCOMPARE(file.data(RemoteFileSystemModel::FilePathRole).toString(), dir.filePath(QStringLiteral("ten")));
    QCOMPARE(model.fileName(file), QStringLiteral("ten"));
    QCOMPARE(model.fileInfo(file).size(), qint64(10));
    QCOMPARE(model.size(file), qint64(10));
    QCOMPARE(model.size(sub), qint64(0));
    QVERIFY(!model.type(file).isEmpty());
    QVERIFY(model.lastModified(file).isValid());
    QVERIFY(!model.fileIcon(sub).isNull());

    // By size: directories first, then by size.
    model.sort(1, Qt::AscendingOrder);
    QCOMPARE(rowNames(model, model.index(dir.path())), (QStringList{"sub", "ten"}));
}

// The steps build on each other: the refused drops must leave the target empty for the first copy
// to succeed, and that copy is what makes the second one fail.
void tst_FileSystemModel::dragAndDrop()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("target")));
    QVERIFY(touchFile(dir.filePath(QStringLiteral("one")), "1"));
    QVERIFY(touchFile(dir.filePath(QStringLiteral("two")), "2"));
    RemoteFileSystemModel model;
    QVERIFY(loadRoot(model, dir.path()));
    const QModelIndex one = model.index(dir.filePath(QStringLiteral("one")));
    const QModelIndex two = model.index(dir.filePath(QStringLiteral("two")));
    const QModelIndex target = model.index(dir.filePath(QStringLiteral("target")));

    QCOMPARE(model.mimeTypes(), QStringList{QStringLiteral("text/uri-list")});
    // The caller owns the returned object. Index one is passed in two columns, as a view does with
    // a selected row, and must still give a single URL.
    std::unique_ptr<QMimeData> data(model.mimeData({one, one.sibling(one.row(), 2), two}));
    QCOMPARE(data->urls().size(), 2);
    QCOMPARE(data->urls().first().toLocalFile(), model.filePath(one));

    // Read-only: nothing is touched.
    QVERIFY(!model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, target));
    model.setReadOnly(false);
    // Writable now, but the invalid index names no directory to copy into.
    QVERIFY(!model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    // Checked after both refused drops, so it covers the read-only one as well.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("target/one"))));
    QVERIFY(model.flags(target) & Qt::ItemIsDropEnabled);
    // Row and column -1 mean a drop on the item itself, not between its children.
    QVERIFY(model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, target));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("target/one"))));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("one"))));
    // Copying again fails for every file, and says so.
    QVERIFY(!model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, target));
    QVERIFY(!model.dropMimeData(data.get(), Qt::IgnoreAction, -1, -1, target));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included here, after the class.
CORVETH_TEST_MAIN(tst_FileSystemModel)
#include "tst_filesystemmodel.moc"
