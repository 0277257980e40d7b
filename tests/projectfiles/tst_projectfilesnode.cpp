/*
 * Builds small project trees in memory and checks how nodes are found, created, renamed, moved and
 * deleted. A tree starts from a root without a parent, and the calls that add nodes return the
 * existing node when one already fits, so repeated calls are part of the checks. Directories are
 * counted and indexed apart from the named children, which are also looked up by key through
 * childrenByKey. Several tests therefore check that list order, parent links and that lookup still
 * agree after a change.
 */
#include "gui/projectfiles/projectfilesnode.h"
#include "testmain.h"

#include <QTest>

namespace {

QStringList directoryNames(const ProjectFilesNode *node)
{
    QStringList names;
    for (int i = 0; i < node->directoryCount(); ++i)
        names << node->directoryAt(i)->name;
    return names;
}

// Collects keys rather than names, since two files in one directory may share a name and differ
// only by key.
QStringList namedKeys(const ProjectFilesNode *node)
{
    QStringList keys;
    for (int i = 0; i < node->namedChildCount(); ++i)
        keys << node->namedChildAt(i)->key();
    return keys;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the rows for the slot it
// is named after, which then runs once per row.
class TestProjectFilesNode : public QObject
{
    Q_OBJECT

private slots:
    // Each row lists the paths of the nodes from just below the start down to the last one,
    // outermost first.
    void directoryChains_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("paths");
        // A leading separator is a node of its own, so this path makes three nodes and not two.
        QTest::newRow("absolute from an empty path") << "" << "/usr/include" << QStringList{"/", "/usr", "/usr/include"};
        QTest::newRow("relative below a directory") << "/opt" << "a/b" << QStringList{"/opt/a", "/opt/a/b"};
        // Without a leading separator no "/" node is made, yet the resulting path still begins
        // with one.
        QTest::newRow("relative from an empty path") << "" << "src" << QStringList{"/src"};
        QTest::newRow("doubled separators") << "" << "/a//b/" << QStringList{"/", "/a", "/a/b"};
        // An empty path returns the start node itself, so the walk below has nothing to collect.
        QTest::newRow("no components") << "" << "" << QStringList{};
    }
    void directoryChains()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QStringList, paths);
        MutableProjectFilesNode root(nullptr);
        MutableProjectFilesNode *start = base.isEmpty() ? &root : root.directoryForPath(base);
        MutableProjectFilesNode *last = start->directoryForPath(path);
        QStringList walked;
        // Climbs by parent links, so the start must be the last node or one of its ancestors for
        // the loop to end.
        for (const ProjectFilesNode *node = last; node != start; node = node->parent) {
            QCOMPARE(node->kind, int(ProjectFilesNode::Directory));
            QVERIFY(node->found);
            QCOMPARE(node->line, -1);
            QCOMPARE(node->symbolType, 18);
            walked.prepend(node->path);
        }
        QCOMPARE(walked, paths);
        // A second call creates nothing and finds the same node.
        const QSet<QString> before = root.descendantDirectoryPaths();
        QCOMPARE(start->directoryForPath(path), last);
        QCOMPARE(root.descendantDirectoryPaths(), before);
        QVERIFY(start->hasDirectoryPath(path));
        QVERIFY(!start->hasDirectoryPath(path + QStringLiteral("/missing")));
    }

    void rootAndCategories()
    {
        MutableProjectFilesNode root(nullptr);
        QCOMPARE(root.name, QStringLiteral("<Root ProjectFilesNode>"));
        QCOMPARE(root.kind, int(ProjectFilesNode::Root));
        QVERIFY(root.found);
        MutableProjectFilesNode *external = root.category(QStringLiteral("External Code"));
        MutableProjectFilesNode *application = root.category(QStringLiteral("Application Code"));
        QCOMPARE(root.category(QStringLiteral("External Code")), external);
        // The order is that of creation, not of the alphabet, and the repeated request added no
        // third entry.
        QCOMPARE(namedKeys(&root), (QStringList{"External Code", "Application Code"}));
        QCOMPARE(application->parent, &root);
        QCOMPARE(root.indexOfNamedChild(application), 1);
        // An index past the end gives null, here 5 with two children.
        QCOMPARE(root.namedChildAt(5), nullptr);
    }

    void filesKeepTheirFirstNode()
    {
        MutableProjectFilesNode root(nullptr);
        MutableProjectFilesNode *dir = root.directoryForPath(QStringLiteral("/src"));
        // With an empty path argument the file's path is built from the directory and the name.
        // The second argument is the key.
        MutableProjectFilesNode *first = dir->file(QStringLiteral("x.c"), QStringLiteral("a/x.c"), QString(), true);
        QCOMPARE(first->path, QStringLiteral("/src/x.c"));
        QCOMPARE(first->key(), QStringLiteral("a/x.c"));
        // The key alone decides the match: a different name, path and found flag leave the first
        // node as it was.
        MutableProjectFilesNode *again =
            dir->file(QStringLiteral("other.c"), QStringLiteral("a/x.c"), QStringLiteral("/elsewhere/other.c"), false);
        QCOMPARE(again, first);
        QCOMPARE(again->name, QStringLiteral("x.c"));
        QVERIFY(again->found);
        MutableProjectFilesNode *second = dir->file(QStringLiteral("x.c"), QStringLiteral("b/x.c"), QString(), false);
        QVERIFY(second != first);
        QCOMPARE(namedKeys(dir), (QStringList{"a/x.c", "b/x.c"}));
    }

    void symbolsKeepTheSmallestPositiveLine_data()
    {
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<int>("line");
        // 40 is taken first, 0 is ignored, 12 replaces 40 as the smaller, and 25 is too large to
        // replace 12.
        QTest::newRow("40, 0, 12, 25") << QList<int>{40, 0, 12, 25} << 12;
        QTest::newRow("first 0 stays until a positive one") << QList<int>{0} << 0;
        // A positive line replaces a negative one although it is larger.
        QTest::newRow("negative then positive") << QList<int>{-3, 7} << 7;
        QTest::newRow("negative then nothing") << QList<int>{-3, 0} << -3;
    }
    void symbolsKeepTheSmallestPositiveLine()
    {
        QFETCH(QList<int>, lines);
        QFETCH(int, line);
        MutableProjectFilesNode root(nullptr);
        MutableProjectFilesNode *file = root.file(QStringLiteral("x.c"), QStringLiteral("x.c"), QStringLiteral("/s/x.c"),
                                                  false);
        MutableProjectFilesNode *symbol = nullptr;
        // The first line comes with symbol type 1 and the later ones with 5, so the final type
        // shows that the first call's value stays.
        for (int l : lines)
            symbol = file->symbol(QStringLiteral("run"), l, l == lines.first() ? 1 : 5);
        QCOMPARE(file->namedChildCount(), 1);
        QCOMPARE(symbol->line, line);
        QCOMPARE(symbol->symbolType, 1);
        QCOMPARE(symbol->path, QStringLiteral("/s/x.c"));
        QCOMPARE(symbol->canonicalDebuggerPath, QStringLiteral("x.c"));
        QVERIFY(!symbol->found);
    }

    void deletingUnlinksAndKeepsOrder()
    {
        MutableProjectFilesNode root(nullptr);
        MutableProjectFilesNode *category = root.category(QStringLiteral("Application Code"));
        MutableProjectFilesNode *headers = category->category(QStringLiteral("Headers"));
        category->category(QStringLiteral("Sources"));
        headers->file(QStringLiteral("a.h"), QStringLiteral("/s/a.h"), QString(), true);
        ProjectFilesNode *b = headers->file(QStringLiteral("b.h"), QStringLiteral("/s/b.h"), QString(), true);
        headers->file(QStringLiteral("c.h"), QStringLiteral("/s/c.h"), QString(), true);
        category->directoryForPath(QStringLiteral("/s/t"));
        // Deleting a node directly must take it out of both the parent's ordered list and its key
        // lookup, or a later search would return a dangling pointer.
        delete b;
        QCOMPARE(namedKeys(headers), (QStringList{"/s/a.h", "/s/c.h"}));
        QVERIFY(!headers->childrenByKey.contains(QStringLiteral("/s/b.h")));

        // Drops the whole directory chain but leaves the named children and what hangs below them.
        category->deleteDirectories();
        QCOMPARE(category->directoryCount(), 0);
        QCOMPARE(namedKeys(category), (QStringList{"Headers", "Sources"}));
        QCOMPARE(headers->namedChildCount(), 2);

        // Builds the chain afresh after the deletion, then deletes a single directory to check
        // that directories unlink themselves too.
        MutableProjectFilesNode *dir = category->directoryForPath(QStringLiteral("/s"));
        ProjectFilesNode *lone = dir->directory(QStringLiteral("lone"));
        delete lone;
        QCOMPARE(dir->directoryCount(), 0);
        headers->deleteChildren();
        QCOMPARE(headers->namedChildCount(), 0);
        QVERIFY(headers->childrenByKey.isEmpty());
    }

    void replaceDirectoryFoldsAChain()
    {
        MutableProjectFilesNode root(nullptr);
        MutableProjectFilesNode *before = root.directory(QStringLiteral("before"));
        MutableProjectFilesNode *a = root.directory(QStringLiteral("a"));
        root.directory(QStringLiteral("after"));
        MutableProjectFilesNode *c = a->directory(QStringLiteral("b"))->directory(QStringLiteral("c"));
        c->file(QStringLiteral("x.c"), QStringLiteral("/a/b/c/x.c"), QString(), true);
        c->directory(QStringLiteral("d"));
        // Moves c from two levels below into the slot of a, index 1 between its siblings. Its file
        // and its subdirectory d come along, while a and b vanish from the root's list.
        MutableProjectFilesNode::replaceDirectory(a, c);
        QCOMPARE(directoryNames(&root), (QStringList{"before", "c", "after"}));
        QCOMPARE(c->parent, &root);
        QCOMPARE(c->namedChildCount(), 1);
        QCOMPARE(directoryNames(c), QStringList{"d"});
        QCOMPARE(root.indexOfDirectory(c), 1);
        QCOMPARE(root.indexOfDirectory(before), 0);

        // Renaming a directory leaves the parent's named children alone.
        c->rename(QStringLiteral("/a/b/c"));
        // The new name holds separators but is kept as one label and not split into a chain, and
        // the slot stays the same.
        QCOMPARE(directoryNames(&root), (QStringList{"before", "/a/b/c", "after"}));
        QCOMPARE(root.namedChildCount(), 0);
    }

    void renamingACategoryOrSymbolRekeys()
    {
        MutableProjectFilesNode root(nullptr);
        root.category(QStringLiteral("one"));
        MutableProjectFilesNode *two = root.category(QStringLiteral("two"));
        root.category(QStringLiteral("three"));
        // The node keeps its place in the list while its key changes. The old key must go from the
        // lookup, and asking for the new one must find this node instead of creating another.
        two->rename(QStringLiteral("deux"));
        QCOMPARE(namedKeys(&root), (QStringList{"one", "deux", "three"}));
        QCOMPARE(root.childrenByKey.value(QStringLiteral("deux")), two);
        QVERIFY(!root.childrenByKey.contains(QStringLiteral("two")));
        QCOMPARE(root.category(QStringLiteral("deux")), two);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestProjectFilesNode)
#include "tst_projectfilesnode.moc"
