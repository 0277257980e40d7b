/*
 * Checks how ticking directories as application code works, first on the model alone and then
 * through the dialog with its buttons and tree view. Ticks are a set of paths kept apart from the
 * directory tree: the tree supplies the rows, and a row's state is worked out from the set and
 * from what lies below it. The tests build the tree with setDirectories(), find rows by full path
 * and compare both the set and the displayed states. In the dialog, OK hands the set to the index,
 * which either keeps detecting the directories itself or holds a fixed set.
 */
#include "gui/projectfiles/internaldirsdialog.h"
#include "gui/projectfiles/internaldirsdialogmodel.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/projectfilesnode.h"
#include "projectfilestree.h"
#include "testmain.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTreeView>

using namespace ProjectFilesTree;

namespace {

using Paths = QSet<QString>;

// The directory tree of the dialog, built as the index builds it.
void setDirectories(ProjectFilesIndex &index, const QStringList &paths)
{
    // Models on this index follow the two signals, so the tree may change only between them.
    // Asking for a path also creates its missing ancestors: "/a/b/c" gives "/", "/a", "/a/b" and
    // "/a/b/c".
    emit index.beginChangingInternalDirsModel();
    for (const QString &path : paths)
        mutableNode(index.internalDirsTree())->directoryForPath(path);
    emit index.endChangingInternalDirsModel();
}

// The path of a row, from the names of its ancestors.
QString pathOf(const QAbstractItemModel &model, const QModelIndex &index)
{
    // Climbs from the row to the top and puts each name in front, which leaves the names in order
    // from the root down.
    QStringList names;
    for (QModelIndex at = index; at.isValid(); at = model.parent(at))
        names.prepend(at.data().toString());
    // The top directory is itself named "/", so the name after it is added without a separator:
    // "/", "a", "b" become "/", "/a", "/a/b" and not "//a/b".
    QString path;
    for (const QString &name : names)
        path = path.isEmpty() ? name : path == QLatin1String("/") ? path + name : path + '/' + name;
    return path;
}

// The row of a directory path, searched depth first.
QModelIndex indexOfPath(const QAbstractItemModel &model, const QString &path, const QModelIndex &parent = {})
{
    // Full paths are compared and not names, so directories of the same name in different places
    // are not confused. The result belongs to the model passed in, which may be the dialog's view
    // model as well, and is invalid when no row has the path.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        if (pathOf(model, child) == path)
            return child;
        const QModelIndex below = indexOfPath(model, path, child);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

} // namespace

// The index is made anew for each test and data row; the models and dialogs are locals of the
// tests, so they are gone before cleanup() deletes the index.
class TestInternalDirsDialogModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tickStates_data();
    void tickStates();
    void onlyTheCheckRoleChangesTicks();
    void selectAllAndNone();
    void theTreeIsReplaced();

    void okKeepsOrLeavesAutomaticMode();
    void expandsToTheTickedDirectories();
    void withoutCancel();

private:
    std::unique_ptr<ProjectFilesIndex> m_index;
    // "/a/bc" begins with the text "/a/b" but is not below it. Unticking "/a/b" must leave it
    // ticked, which a comparison of bare prefixes would get wrong.
    const QStringList m_tree{"/a/b/c", "/a/bc", "/x/y"};
};

void TestInternalDirsDialogModel::init()
{
    m_index = std::make_unique<ProjectFilesIndex>(nullptr, QStringList());
}

void TestInternalDirsDialogModel::cleanup()
{
    m_index.reset();
}

// Each row starts from the set in "ticked", sends the state in "sent" to the row "clicked" and
// expects the set in "after". The states are listed separately, because a partly checked box
// exists only in the display and is not stored in the set.
void TestInternalDirsDialogModel::tickStates_data()
{
    QTest::addColumn<Paths>("ticked");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("sent");
    QTest::addColumn<Paths>("after");
    // States of "/", /a, /a/b, /a/b/c, /a/bc, /x, /x/y, in that order.
    QTest::addColumn<QList<int>>("states");

    // The column holds plain integers, so the check states are converted once here.
    const int U = Qt::Unchecked, P = Qt::PartiallyChecked, C = Qt::Checked;
    const Paths all{"/", "/a", "/a/b", "/a/b/c", "/a/bc", "/x", "/x/y"};
    QTest::newRow("leaf under an unticked parent") << Paths() << "/a/b/c" << C << Paths{"/a/b/c"}
                                                    << QList<int>{U, U, U, C, U, U, U};
    QTest::newRow("ticking ticks the whole subtree") << Paths() << "/a" << C << Paths{"/a", "/a/b", "/a/b/c", "/a/bc"}
                                                     << QList<int>{U, C, C, C, C, U, U};
    // "/a" stays in the set, but its box becomes partly checked because "/a/b" and "/a/b/c" below
    // it are no longer ticked.
    QTest::newRow("unticking a middle directory")
        << Paths{"/a", "/a/b", "/a/b/c", "/a/bc"} << "/a/b" << U << Paths{"/a", "/a/bc"}
        << QList<int>{U, P, U, U, C, U, U};
    QTest::newRow("a partly checked box ticks all") << Paths{"/a", "/a/bc"} << "/a" << P
                                                    << Paths{"/a", "/a/b", "/a/b/c", "/a/bc"}
                                                    << QList<int>{U, C, C, C, C, U, U};
    // The parent "/x" is not in the set, and ticking all its children does not add it. Partly
    // checked is reserved for a ticked directory with something unticked below it.
    QTest::newRow("ticked children leave the parent unticked") << Paths{"/x/y"} << "/x/y" << C << Paths{"/x/y"}
                                                               << QList<int>{U, U, U, U, U, U, C};
    // "/a/b/gone" has no row, so it can be removed only by comparing paths, not by walking the
    // children of "/a/b".
    QTest::newRow("unticking removes paths no longer in the tree")
        << Paths{"/a", "/a/b", "/a/b/gone", "/a/bc"} << "/a/b" << U << Paths{"/a", "/a/bc"}
        << QList<int>{U, P, U, U, C, U, U};
    // The top directory "/" unticks everything below it too.
    QTest::newRow("unticking the top directory") << all << "/" << U << Paths() << QList<int>{U, U, U, U, U, U, U};
    QTest::newRow("ticking the top directory") << Paths() << "/" << C << all << QList<int>{C, C, C, C, C, C, C};
}

void TestInternalDirsDialogModel::tickStates()
{
    QFETCH(Paths, ticked);
    QFETCH(QString, clicked);
    QFETCH(int, sent);
    QFETCH(Paths, after);
    QFETCH(QList<int>, states);

    setDirectories(*m_index, m_tree);
    InternalDirsDialogModel model(m_index.get(), m_index->internalDirsTree(), nullptr);
    model.setCheckedPaths(ticked);
    const QModelIndex target = indexOfPath(model, clicked);
    QVERIFY(target.isValid());
    // 113 is 1 + 16 + 32 + 64 in Qt's item flags: selectable, checkable by the user, enabled and
    // automatically tristate.
    QCOMPARE(model.flags(target), Qt::ItemFlags(113));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(target, sent, Qt::CheckStateRole));
    // One click can change the boxes of ancestors and descendants too, so the test asks for at
    // least one signal and not for an exact number.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(model.checkedPaths(), after);

    const QStringList order{"/", "/a", "/a/b", "/a/b/c", "/a/bc", "/x", "/x/y"};
    QList<int> seen;
    // The rows are looked up by path in the fixed order of the data column, so the order in which
    // the model sorts siblings does not matter.
    for (const QString &path : order)
        seen << indexOfPath(model, path).data(Qt::CheckStateRole).toInt();
    QCOMPARE(seen, states);
}

// A tick arrives through the check role; any other role tested here is refused and leaves the set
// empty. Rows offer a name but no tooltip, the header has no text, and an invalid index counts as
// unchecked.
void TestInternalDirsDialogModel::onlyTheCheckRoleChangesTicks()
{
    setDirectories(*m_index, m_tree);
    InternalDirsDialogModel model(m_index.get(), m_index->internalDirsTree(), nullptr);
    const QModelIndex a = indexOfPath(model, QStringLiteral("/a"));
    QVERIFY(!model.setData(a, Qt::Checked, Qt::DisplayRole));
    QVERIFY(model.checkedPaths().isEmpty());
    QCOMPARE(a.data().toString(), QStringLiteral("a"));
    QVERIFY(!a.data(Qt::ToolTipRole).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
    QVERIFY(!model.isChecked(QModelIndex()));
    // Directories only: rows never show files.
    QCOMPARE(model.rowCount(indexOfPath(model, QStringLiteral("/a/b/c"))), 0);
    QCOMPARE(model.parent(indexOfPath(model, QStringLiteral("/a/bc"))), a);
}

// On an index without directories there is nothing to tick, so selecting all gives an empty set.
void TestInternalDirsDialogModel::selectAllAndNone()
{
    InternalDirsDialogModel empty(m_index.get(), m_index->internalDirsTree(), nullptr);
    empty.selectAll();
    QVERIFY(empty.checkedPaths().isEmpty());

    setDirectories(*m_index, m_tree);
    InternalDirsDialogModel model(m_index.get(), m_index->internalDirsTree(), nullptr);
    model.selectAll();
    QCOMPARE(model.checkedPaths(), Paths({"/", "/a", "/a/b", "/a/b/c", "/a/bc", "/x", "/x/y"}));
    QCOMPARE(indexOfPath(model, QStringLiteral("/")).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A path without a row can still be in the set. Selecting none has to clear the whole set, not
    // merely the boxes that can be seen.
    model.setCheckedPaths({"/elsewhere", "/a"});
    QVERIFY(model.containsPath(QStringLiteral("/elsewhere")));
    model.selectNone();
    QVERIFY(model.checkedPaths().isEmpty());
}

// The ticks must outlive the nodes. They are kept as paths, so they apply again to whatever rows a
// new tree has.
void TestInternalDirsDialogModel::theTreeIsReplaced()
{
    setDirectories(*m_index, m_tree);
    InternalDirsDialogModel model(m_index.get(), m_index->internalDirsTree(), nullptr);
    model.setCheckedPaths({"/a", "/a/bc", "/x"});
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // A recomputation deletes the old tree and makes a new one.
    m_index->updateInternalCodeDirs(false);
    QCOMPARE(reset.count(), 1);
    setDirectories(*m_index, {"/a/bc", "/z"});
    // "/x" has no row in the new tree but stays in the set, so it would show as ticked again if
    // the directory came back.
    QCOMPARE(model.checkedPaths(), Paths({"/a", "/a/bc", "/x"}));
    // In the old tree "/a" would be partly checked because of the unticked "/a/b". Now its one
    // child "/a/bc" is ticked, so the box is fully checked.
    QCOMPARE(indexOfPath(model, QStringLiteral("/a")).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(indexOfPath(model, QStringLiteral("/z")).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!indexOfPath(model, QStringLiteral("/x")).isValid());
}

// The four blocks share one index and depend on their order: automatic stays automatic, then a set
// is fixed, then Cancel leaves it fixed, and at last the defaults bring automatic mode back.
void TestInternalDirsDialogModel::okKeepsOrLeavesAutomaticMode()
{
    setDirectories(*m_index, m_tree);
    QVERIFY(m_index->autoInternalDirectories());
    // Taken before any dialog changes the index, as the value the later blocks compare with.
    const Paths detected = m_index->detectedInternalDirectories();
    {
        // Unchanged: still automatic.
        InternalDirsDialog dialog(m_index.get(), nullptr);
        dialog.show();
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(m_index->autoInternalDirectories());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    {
        // Ticking another set fixes it.
        InternalDirsDialog dialog(m_index.get(), nullptr);
        dialog.show();
        // The detected set plus two more paths is sure to differ from the detected set alone, and
        // that difference makes OK switch automatic mode off.
        dialog.model()->setCheckedPaths(detected + Paths{"/x", "/x/y"});
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!m_index->autoInternalDirectories());
        QCOMPARE(m_index->internalDirectories(), detected + Paths({"/x", "/x/y"}));
    }
    {
        // Cancel touches nothing.
        InternalDirsDialog dialog(m_index.get(), nullptr);
        dialog.show();
        dialog.findChild<QPushButton *>(QStringLiteral("buttonSelectNone"))->click();
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        // The mode is still the fixed one left by the block before. Had the cleared set been
        // applied, the index would have been changed by a cancelled dialog.
        QVERIFY(!m_index->autoInternalDirectories());
    }
    {
        // Restore Defaults ticks the detected set, and OK goes back to automatic.
        InternalDirsDialog dialog(m_index.get(), nullptr);
        dialog.show();
        QSignalSpy help(&dialog, &InternalDirsDialog::launchAssistant);
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Help)->click();
        QCOMPARE(help.value(0).value(0).toString(),
                 QStringLiteral("kyr/source_code/project_files.html#application-code-and-external-code"));
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::RestoreDefaults)->click();
        QCOMPARE(dialog.model()->checkedPaths(), detected);
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        // No separate switch is pressed: a set equal to the detected one is enough for OK to
        // return to automatic mode.
        QVERIFY(m_index->autoInternalDirectories());
    }
}

// Checks what the dialog opens on its own, first without any ticks and then with one ticked
// directory deep in the tree.
void TestInternalDirsDialogModel::expandsToTheTickedDirectories()
{
    setDirectories(*m_index, {"/a/b/c/d", "/a/e", "/q/r/s"});
    {
        // Nothing ticked: the whole tree opens.
        InternalDirsDialog dialog(m_index.get(), nullptr);
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view->isHeaderHidden());
        // The view answers for indexes of its own model only, so the rows are searched in that
        // model and not in dialog.model().
        const QAbstractItemModel &shown = *view->model();
        QVERIFY(view->isExpanded(indexOfPath(shown, QStringLiteral("/q/r"))));
        QVERIFY(view->isExpanded(indexOfPath(shown, QStringLiteral("/a/b/c"))));
    }
    // "/a/b/f" gives "/a/b" a second child. Otherwise "/a/b/c" would be the end of a chain of
    // single directories and would open together with its parent.
    const QStringList tree{"/a/b/c/d", "/a/b/f", "/a/e", "/q/r/s"};
    m_index->setInternalDirs({"/a/b/c"});
    setDirectories(*m_index, tree);
    InternalDirsDialog dialog(m_index.get(), nullptr);
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    const QAbstractItemModel &shown = *view->model();
    // Its ancestors open, nothing else.
    QVERIFY(view->isExpanded(indexOfPath(shown, QStringLiteral("/"))));
    QVERIFY(view->isExpanded(indexOfPath(shown, QStringLiteral("/a"))));
    QVERIFY(view->isExpanded(indexOfPath(shown, QStringLiteral("/a/b"))));
    // The ticked directory is made visible by opening its ancestors, but it is not opened itself,
    // although it has a child "d".
    QVERIFY(!view->isExpanded(indexOfPath(shown, QStringLiteral("/a/b/c"))));
    QVERIFY(!view->isExpanded(indexOfPath(shown, QStringLiteral("/q"))));
    // Expanding a chain of single directories opens all of it.
    view->expand(indexOfPath(shown, QStringLiteral("/q")));
    // "/q" has the single child "/q/r", so opening the first opens the second without another
    // click.
    QVERIFY(view->isExpanded(indexOfPath(shown, QStringLiteral("/q/r"))));
}

// Cancel is hidden when the caller needs an answer. The dialog is shown first because isVisible()
// is false for every button of a hidden dialog, which would make the check on Cancel pass for the
// wrong reason.
void TestInternalDirsDialogModel::withoutCancel()
{
    InternalDirsDialog dialog(m_index.get(), nullptr);
    dialog.setAllowCancel(false);
    dialog.show();
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(!box->button(QDialogButtonBox::Cancel)->isVisible());
    QVERIFY(box->button(QDialogButtonBox::Ok)->isVisible());
    QVERIFY(box->button(QDialogButtonBox::Help)->isVisible());
    QVERIFY(box->button(QDialogButtonBox::RestoreDefaults)->isVisible());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Application Directory Selector"));
}

CORVETH_TEST_MAIN(TestInternalDirsDialogModel)
#include "tst_internaldirsdialogmodel.moc"
