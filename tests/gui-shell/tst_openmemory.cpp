#include "gui/openmemory.h"

#include "gui/guiworkpace.h"

#include "testmain.h"

#include <QtTest>

#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>

#include <functional>

namespace {

// A model refreshed by a reset, announcing it as the variable models do.
class RefreshingModel : public QStandardItemModel
{
    Q_OBJECT

public:
    // Rows as "a/b" or "a/b/c": the texts from the top row down; the rows
    // above the last are the last rows of those texts, the last is new.
    void fill(const QStringList &rows)
    {
        emit modelAboutToBeRefreshed();
        beginResetModel();
        blockSignals(true);
        clear();
        for (const QString &row : rows) {
            const QStringList parts = row.split('/');
            QStandardItem *parent = invisibleRootItem();
            for (int level = 0; level + 1 < parts.size(); ++level) {
                QStandardItem *above = nullptr;
                for (int i = 0; i < parent->rowCount(); ++i)
                    if (parent->child(i)->text() == parts[level])
                        above = parent->child(i);
                if (!above) {
                    above = new QStandardItem(parts[level]);
                    parent->appendRow(above);
                }
                parent = above;
            }
            parent->appendRow(new QStandardItem(parts.last()));
        }
        if (columns > 1) {
            setColumnCount(columns);
            for (int i = 0; i < invisibleRootItem()->rowCount(); ++i)
                invisibleRootItem()->child(i)->setColumnCount(columns);
        }
        blockSignals(false);
        endResetModel();
        emit modelRefreshed();
    }

    // Rebuilds the rows through `build` within one reset.
    void rebuild(const std::function<void()> &build)
    {
        beginResetModel();
        blockSignals(true);
        build();
        blockSignals(false);
        endResetModel();
    }

    // Columns beyond the first are empty, as a table's cells may be.
    int columns = 1;

signals:
    void modelAboutToBeRefreshed();
    void modelRefreshed();
};

// A model that counts more rows than it gives indexes for, as a sorted model
// does while its sort order is stale.
class MiscountingModel : public QStandardItemModel
{
public:
    int extraRows = 0;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return QStandardItemModel::rowCount(parent) + extraRows;
    }
};

QModelIndex indexOf(QAbstractItemModel *model, int top, int child = -1)
{
    const QModelIndex parent = model->index(top, 0);
    return child < 0 ? parent : model->index(child, 0, parent);
}

} // namespace

class TestOpenMemory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keepsExpandedCurrentAndScroll();
    void goneAndNewItems();
    void equalSiblingsKeepTheirOwnState();
    void manyEqualSiblings();
    void firstSaveWinsAndRestoreIsSilent();
    void currentInsideCollapsedBranchKeepsTheOldPath();
    void aCurrentCellBeyondTheFirstColumnIsKept();
    void rowsWithoutAnIndexAreSkipped();
    void aResetToNoRowsRecordsNothing();
    void aRecordMadeAheadHoldsUntilTheRowsChange_data();
    void aRecordMadeAheadHoldsUntilTheRowsChange();
    void aLaidOutViewIsRecordedAsTheWalkRecordsIt();
    void rowsKeyedByWhatTheyAreKeepTheirStateWhenTheirTextsChange();
    void rowsOpenedAgainInALaidOutViewAreLaidOutOnce();
    void closedRowsBelowAnOpenRowAreClosedWithoutAWalk();
    void rowsKeptByHandleAreKeyedWhereARestoreComparesThem();
    void aPacedRestoreLaysNothingOutAtItsHandOvers();

private:
    std::unique_ptr<RefreshingModel> m_model;
    std::unique_ptr<QTreeView> m_view;
    OpenMemory *m_memory = nullptr;
};

void TestOpenMemory::init()
{
    m_model = std::make_unique<RefreshingModel>();
    m_view = std::make_unique<QTreeView>();
    m_view->setModel(m_model.get());
    m_view->resize(200, 120);
    m_memory = new OpenMemory(m_view.get(), m_view.get());
    m_memory->track(m_model.get(), &RefreshingModel::modelAboutToBeRefreshed, &RefreshingModel::modelRefreshed);
}

void TestOpenMemory::keepsExpandedCurrentAndScroll()
{
    QStringList rows;
    for (int i = 0; i < 30; ++i)
        rows << QStringLiteral("r%1").arg(i);
    rows << "a/b" << "a/c";
    m_model->fill(rows);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_view->expand(indexOf(m_model.get(), 30));
    m_view->setCurrentIndex(indexOf(m_model.get(), 30, 1));
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
    const int scroll = m_view->verticalScrollBar()->value();
    QVERIFY(scroll > 0);

    m_model->fill(rows); // a reset: every index and the scroll position are lost
    QVERIFY(m_view->isExpanded(indexOf(m_model.get(), 30)));
    QCOMPARE(m_view->currentIndex(), indexOf(m_model.get(), 30, 1));
    QCOMPARE(m_view->verticalScrollBar()->value(), scroll);
    QVERIFY(!m_memory->isSaved());
    QCOMPARE(m_memory->recordedRows(), 0);
}

void TestOpenMemory::goneAndNewItems()
{
    m_model->fill({"a/b", "gone/x"});
    m_view->expand(indexOf(m_model.get(), 0));
    m_view->expand(indexOf(m_model.get(), 1));
    m_model->fill({"a/b", "a/new", "fresh/y"});
    QVERIFY(m_view->isExpanded(indexOf(m_model.get(), 0)));
    QVERIFY(!m_view->isExpanded(indexOf(m_model.get(), 1)));
}

void TestOpenMemory::equalSiblingsKeepTheirOwnState()
{
    m_model->fill({"a/one", "a/two"});
    // Two top-level rows with the same text: //a and //ax.
    auto *second = new QStandardItem(QStringLiteral("a"));
    second->appendRow(new QStandardItem(QStringLiteral("z")));
    m_model->invisibleRootItem()->appendRow(second);
    m_view->expand(indexOf(m_model.get(), 1));
    m_memory->saveDisplayState();
    m_view->collapseAll();
    m_memory->restoreDisplayState();
    QVERIFY(!m_view->isExpanded(indexOf(m_model.get(), 0)));
    QVERIFY(m_view->isExpanded(indexOf(m_model.get(), 1)));
}

void TestOpenMemory::manyEqualSiblings()
{
    // Rows whose first column reads the same, as rows of equal times do,
    // and one whose own text is a suffixed path: row 1 "ax" takes //ax, so
    // row k of the others is //a with k x's.
    constexpr int rows = 2000;
    QStandardItem *root = m_model->invisibleRootItem();
    for (int i = 0; i < rows; ++i) {
        auto *row = new QStandardItem(i == 1 ? QStringLiteral("ax") : QStringLiteral("a"));
        row->appendRow(new QStandardItem(QStringLiteral("z")));
        root->appendRow(row);
    }
    m_view->expand(indexOf(m_model.get(), 1));
    m_view->expand(indexOf(m_model.get(), rows - 1));
    m_view->setCurrentIndex(indexOf(m_model.get(), rows - 1, 0));
    m_memory->saveDisplayState();
    const QString last = QStringLiteral("//a") + QString(rows - 1, QLatin1Char('x'));
    QCOMPARE(m_memory->currentPath(), last + QStringLiteral("/z"));
    m_view->collapseAll();
    m_view->setCurrentIndex(QModelIndex());
    m_memory->restoreDisplayState();
    QVERIFY(m_view->isExpanded(indexOf(m_model.get(), 1)));
    QVERIFY(!m_view->isExpanded(indexOf(m_model.get(), 2)));
    QVERIFY(m_view->isExpanded(indexOf(m_model.get(), rows - 1)));
    QCOMPARE(m_view->currentIndex(), indexOf(m_model.get(), rows - 1, 0));
}

void TestOpenMemory::firstSaveWinsAndRestoreIsSilent()
{
    m_model->fill({"a/b", "c/d"});
    m_view->expand(indexOf(m_model.get(), 0));
    m_memory->saveDisplayState();
    m_view->collapse(indexOf(m_model.get(), 0));
    m_view->expand(indexOf(m_model.get(), 1));
    m_memory->saveDisplayState(); // nested: ignored
    QSignalSpy expanded(m_view.get(), &QTreeView::expanded);
    QSignalSpy collapsed(m_view.get(), &QTreeView::collapsed);
    m_memory->interimRestoreDisplayState();
    QVERIFY(m_memory->isSaved());
    QVERIFY(m_view->isExpanded(indexOf(m_model.get(), 0)));
    QVERIFY(!m_view->isExpanded(indexOf(m_model.get(), 1)));
    m_memory->restoreDisplayState();
    QVERIFY(!m_memory->isSaved());
    QCOMPARE(expanded.count(), 0);
    QCOMPARE(collapsed.count(), 0);
    m_view->collapseAll();
    m_memory->restoreDisplayState(); // idle: nothing happens
    QVERIFY(!m_view->isExpanded(indexOf(m_model.get(), 0)));
}

void TestOpenMemory::currentInsideCollapsedBranchKeepsTheOldPath()
{
    m_model->fill({"a/b", "c/d"});
    m_view->expand(indexOf(m_model.get(), 0));
    m_view->setCurrentIndex(indexOf(m_model.get(), 0, 0));
    m_model->fill({"a/b", "c/d"});
    QCOMPARE(m_memory->currentPath(), QStringLiteral("//a/b"));
    m_view->expand(indexOf(m_model.get(), 1));
    m_view->setCurrentIndex(indexOf(m_model.get(), 1, 0));
    m_view->collapse(indexOf(m_model.get(), 1)); // the current item is hidden
    m_model->fill({"a/b", "c/d"});
    QCOMPARE(m_memory->currentPath(), QStringLiteral("//a/b"));
    QCOMPARE(m_view->currentIndex(), indexOf(m_model.get(), 0, 0));
}

// A row chosen in a cell of a later column is the same row, and that cell
// is current again; an empty cell's text does not stand for the row.
void TestOpenMemory::aCurrentCellBeyondTheFirstColumnIsKept()
{
    m_model->columns = 3;
    m_model->fill({"a/b", "a/c", "d/e"});
    const auto cell = [this](int top, int child, int column) {
        return m_model->index(child, column, indexOf(m_model.get(), top));
    };
    m_view->expand(indexOf(m_model.get(), 0));
    m_view->setCurrentIndex(cell(0, 1, 2));
    m_model->fill({"d/e", "a/c", "a/b"});
    QCOMPARE(m_memory->currentPath(), QStringLiteral("//a/c"));
    QCOMPARE(m_view->currentIndex(), cell(1, 0, 2));
    QVERIFY(m_view->selectionModel()->isRowSelected(0, indexOf(m_model.get(), 1)));

    // Back in the first column, the column goes with it.
    m_view->setCurrentIndex(cell(1, 1, 0));
    m_model->fill({"a/b", "a/c", "d/e"});
    QCOMPARE(m_view->currentIndex(), cell(0, 0, 0));
}

void TestOpenMemory::rowsWithoutAnIndexAreSkipped()
{
    MiscountingModel model;
    auto *parent = new QStandardItem(QStringLiteral("a"));
    parent->appendRow(new QStandardItem(QStringLiteral("b")));
    model.invisibleRootItem()->appendRow(parent);
    QTreeView view;
    view.setModel(&model);
    view.expand(model.index(0, 0));
    model.extraRows = 1; // row 1 of every level has no index
    OpenMemory memory(&view, nullptr);
    memory.track(&model);
    // Walking the invalid index as if it were the root again never ended.
    memory.saveDisplayState();
    view.collapseAll();
    memory.restoreDisplayState();
    QVERIFY(view.isExpanded(model.index(0, 0)));
}

void TestOpenMemory::aResetToNoRowsRecordsNothing()
{
    m_model->fill({"a/b", "c/d"});
    m_view->expand(indexOf(m_model.get(), 0));
    m_view->setCurrentIndex(indexOf(m_model.get(), 0, 0));
    int recorded = -1;
    connect(m_model.get(), &QAbstractItemModel::modelAboutToBeReset, m_view.get(),
            [this, &recorded] { recorded = m_memory->recordedRows(); });
    m_memory->forgetBeforeEmptyReset();
    m_model->fill({});
    QCOMPARE(recorded, 0);
    // Nothing of the rows before comes back to a tree that has them again.
    m_model->fill({"a/b", "c/d"});
    QVERIFY(!m_view->isExpanded(indexOf(m_model.get(), 0)));
    QVERIFY(!m_view->currentIndex().isValid());

    // Within a save already made, the record stays for its restore.
    m_view->expand(indexOf(m_model.get(), 1));
    m_memory->saveDisplayState();
    m_memory->forgetBeforeEmptyReset();
    m_view->collapseAll();
    m_memory->restoreDisplayState();
    QVERIFY(m_view->isExpanded(indexOf(m_model.get(), 1)));
}

void TestOpenMemory::aRecordMadeAheadHoldsUntilTheRowsChange_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("nothing changed") << 0;
    QTest::newRow("a row opened") << 1;
    QTest::newRow("a row closed") << 2;
    QTest::newRow("another row chosen") << 3;
    QTest::newRow("dropped, no reset") << 4;
}

// Recorded while the next tree is built, the rows are given back as they
// stand at the reset: a record that a later opening, closing or choice
// would make stale is not taken; one no reset took goes.
void TestOpenMemory::aRecordMadeAheadHoldsUntilTheRowsChange()
{
    QFETCH(int, change);
    const QStringList rows = {"a/b", "a/c", "d/e", "f/g"};
    m_model->fill(rows);
    // a and f open, c chosen.
    m_view->expand(indexOf(m_model.get(), 0));
    m_view->expand(indexOf(m_model.get(), 2));
    m_view->setCurrentIndex(indexOf(m_model.get(), 0, 1));
    m_memory->recordAhead();
    QVERIFY(m_memory->recordedRows() > 0);
    if (change == 1)
        m_view->expand(indexOf(m_model.get(), 1));
    if (change == 2)
        m_view->collapse(indexOf(m_model.get(), 2));
    if (change == 3)
        m_view->setCurrentIndex(indexOf(m_model.get(), 2, 0));
    if (change == 4) {
        m_memory->dropAhead();
        QCOMPARE(m_memory->recordedRows(), 0);
    }
    const auto state = [this] {
        QStringList open;
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_view->isExpanded(indexOf(m_model.get(), row)))
                open << m_model->index(row, 0).data().toString();
        return open.join(',') + QStringLiteral(" current ") + m_view->currentIndex().data().toString();
    };
    const QString atReset = state();
    m_model->fill(rows);
    QCOMPARE(state(), atReset);
    QCOMPARE(m_memory->recordedRows(), 0);
}

// The save reads a laid-out view's own list of its rows; a view not laid
// out is walked through the model. Both give the same rows back: the open
// ones (leaves among them, as "*" opens them), equal siblings and the
// current row, chosen in a later cell.
void TestOpenMemory::aLaidOutViewIsRecordedAsTheWalkRecordsIt()
{
    const QStringList rows = {"a/x", "a/x", "a/y", "b/z", "a/x", "c/w", "c/v", "d"};
    const auto prepare = [&rows](RefreshingModel &model, QTreeView &view) {
        model.columns = 2;
        model.fill(rows);
        view.setModel(&model);
        // a, b and c open, and three of a's four leaves (two of its three
        // x among them); c's v chosen in its second cell.
        for (int row : {0, 1, 2})
            view.expand(indexOf(&model, row));
        for (int child : {0, 1, 2})
            view.expand(indexOf(&model, 0, child));
        view.setCurrentIndex(indexOf(&model, 2, 1).siblingAtColumn(1));
    };
    const auto state = [](RefreshingModel &model, QTreeView &view) {
        QStringList open;
        std::vector<QModelIndex> pending{QModelIndex()};
        while (!pending.empty()) {
            const QModelIndex at = pending.back();
            pending.pop_back();
            if (at.isValid() && view.isExpanded(at))
                open << QStringLiteral("%1.%2").arg(at.parent().row()).arg(at.row());
            for (int row = 0; row < model.rowCount(at); ++row)
                pending.push_back(model.index(row, 0, at));
        }
        const QModelIndex current = view.currentIndex();
        return open.join(' ') + QStringLiteral(" current %1.%2.%3").arg(current.parent().row()).arg(current.row())
            .arg(current.column());
    };
    RefreshingModel shownModel;
    QTreeView shown;
    prepare(shownModel, shown);
    auto *shownMemory = new OpenMemory(&shown, &shown);
    shownMemory->track(&shownModel, &RefreshingModel::modelAboutToBeRefreshed, &RefreshingModel::modelRefreshed);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    RefreshingModel walkedModel;
    QTreeView walked;
    prepare(walkedModel, walked);
    auto *walkedMemory = new OpenMemory(&walked, &walked);
    walkedMemory->track(&walkedModel, &RefreshingModel::modelAboutToBeRefreshed, &RefreshingModel::modelRefreshed);
    const QString before = state(walkedModel, walked);
    QCOMPARE(state(shownModel, shown), before);

    // b goes, a's last x goes, d gains a row.
    const QStringList next = {"a/x", "a/x", "a/y", "c/w", "c/v", "d/u"};
    shownModel.fill(next);
    walkedModel.fill(next);
    QCOMPARE(state(shownModel, shown), state(walkedModel, walked));
    QCOMPARE(state(walkedModel, walked), QStringLiteral("-1.1 -1.0 0.2 0.1 0.0 current 1.1.1"));
}

// Rows named by what they hold, in an order that changes from one tree to
// the next ("f, g" and "g, f"), keyed by what they are (a role of their
// own here): the row opened keeps its state, the other its own.
void TestOpenMemory::rowsKeyedByWhatTheyAreKeepTheirStateWhenTheirTextsChange()
{
    constexpr int identityRole = Qt::UserRole + 7;
    m_memory->setRowKey([](const QModelIndex &index) {
        return OpenMemory::RowKey{index.data(identityRole).toString(), quint64(index.data(identityRole + 1).toInt())};
    });
    const auto fill = [this](const QStringList &texts) {
        emit m_model->modelAboutToBeRefreshed();
        m_model->clear();
        for (int line = 0; line < texts.size(); ++line) {
            auto *row = new QStandardItem(texts.at(line));
            row->setData(QStringLiteral("main"), identityRole);
            row->setData(6 + line, identityRole + 1);
            row->appendRow(new QStandardItem(QStringLiteral("f")));
            m_model->appendRow(row);
        }
        emit m_model->modelRefreshed();
    };
    fill({QStringLiteral("f, g"), QStringLiteral("g, f")});
    m_view->expand(indexOf(m_model.get(), 0));
    m_view->setCurrentIndex(indexOf(m_model.get(), 0, 0));
    fill({QStringLiteral("g, f"), QStringLiteral("f, g")});
    QVERIFY(m_view->isExpanded(indexOf(m_model.get(), 0)));
    QVERIFY(!m_view->isExpanded(indexOf(m_model.get(), 1)));
    QCOMPARE(m_view->currentIndex(), indexOf(m_model.get(), 0, 0));
}

// A view whose rows are laid out between the reset and the restore (as a
// window that opens a new tree's heavy rows itself lays them out) opens
// the recorded rows again and lays them out once, where each opening laid
// out the view and measured it again.
void TestOpenMemory::rowsOpenedAgainInALaidOutViewAreLaidOutOnce()
{
    class CountingView : public QTreeView
    {
    public:
        int geometries = 0;

    protected:
        void updateGeometries() override
        {
            ++geometries;
            QTreeView::updateGeometries();
        }
    };
    RefreshingModel model;
    CountingView view;
    view.setModel(&model);
    view.resize(200, 120);
    auto *memory = new OpenMemory(&view, &view);
    memory->track(&model, &RefreshingModel::modelAboutToBeRefreshed, &RefreshingModel::modelRefreshed);
    QStringList rows;
    for (int i = 0; i < 200; ++i)
        rows << QStringLiteral("r%1/c").arg(i);
    model.fill(rows);
    view.expandAll();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    const int scroll = view.verticalScrollBar()->value();
    QObject layingOut;
    connect(&model, &QAbstractItemModel::modelReset, &layingOut, [&view] {
        view.doItemsLayout();
        view.geometries = 0;
    });

    model.fill(rows);
    for (int i = 0; i < 200; ++i)
        QVERIFY(view.isExpanded(indexOf(&model, i)));
    QVERIFY2(view.geometries <= 2, qPrintable(QString::number(view.geometries)));
    QCOMPARE(view.verticalScrollBar()->value(), scroll);
}

void TestOpenMemory::closedRowsBelowAnOpenRowAreClosedWithoutAWalk()
{
    // Each top row open, the rows below it closed though they have rows
    // of their own: the restore opens the top rows and looks no further,
    // except where the view opened a row itself at the reset (as a stack
    // view's expansion of a new tree does), which it closes.
    RefreshingModel model;
    QTreeView view;
    view.setModel(&model);
    auto *memory = new OpenMemory(&view, &view);
    int keyed = 0;
    memory->track(&model, &RefreshingModel::modelAboutToBeRefreshed, &RefreshingModel::modelRefreshed);
    memory->setRowKey([&keyed](const QModelIndex &index) {
        ++keyed;
        return OpenMemory::RowKey{index.data().toString(), 0};
    });
    QStringList rows;
    for (int i = 0; i < 100; ++i)
        rows << QStringLiteral("r%1/c%1/l%1").arg(i);
    model.fill(rows);
    for (int i = 0; i < 100; ++i)
        view.expand(indexOf(&model, i));

    // The view's own opening comes between the model's reset and the
    // restore.
    QObject opening;
    connect(&model, &QAbstractItemModel::modelReset, &opening, [&] {
        view.expand(indexOf(&model, 7, 0));
        keyed = 0;
    });
    model.fill(rows);
    for (int i = 0; i < 100; ++i) {
        QVERIFY(view.isExpanded(indexOf(&model, i)));
        QVERIFY2(!view.isExpanded(indexOf(&model, i, 0)), qPrintable(QString::number(i)));
    }
    // The top rows, and the row below the one the view opened.
    QCOMPARE(keyed, 100 + 1);
}

// Rows given by handle (a model that keeps the rows of its last tree until
// the restore has ended) are recorded without their keys: the record asks
// the keys of the current row's way, and the restore those of the rows it
// compares (the rows below the rows it opens again), each once, and the
// rows come back as keyed rows do.
void TestOpenMemory::rowsKeptByHandleAreKeyedWhereARestoreComparesThem()
{
    constexpr int handleRole = Qt::UserRole + 3;
    // The keys of every row handed out, by handle: the rows the model keeps.
    QHash<quintptr, QString> kept;
    QHash<quintptr, int> asked;
    quintptr next = 1;
    m_memory->track(m_model.get());
    m_memory->setRowKeys([](const QModelIndex &index) { return quintptr(index.data(handleRole).toULongLong()); },
                         [&](quintptr handle) {
                             ++asked[handle];
                             return OpenMemory::RowKey{kept.value(handle), 0};
                         });
    // Fifty top rows, each with a row below it that has one of its own and
    // a leaf, the top rows in the given order.
    const auto fill = [&](bool reversed) {
        m_model->clear();
        for (int i = 0; i < 50; ++i) {
            const int top = reversed ? 49 - i : i;
            const auto row = [&](const QString &text) {
                auto *item = new QStandardItem(text);
                item->setData(next, handleRole);
                kept.insert(next++, text);
                return item;
            };
            QStandardItem *parent = row(QStringLiteral("r%1").arg(top));
            QStandardItem *inner = row(QStringLiteral("c"));
            inner->appendRow(row(QStringLiteral("l")));
            parent->appendRow(inner);
            parent->appendRow(row(QStringLiteral("d")));
            m_model->appendRow(parent);
        }
    };
    const auto topRow = [this](const QString &text) {
        return m_model->findItems(text).value(0) ? m_model->findItems(text).value(0)->index() : QModelIndex();
    };
    fill(false);
    const quintptr oldHandles = next;
    for (int i = 0; i < 50; ++i)
        m_view->expand(indexOf(m_model.get(), i));
    m_view->expand(indexOf(m_model.get(), 3, 0));
    m_view->setCurrentIndex(indexOf(m_model.get(), 5, 1));

    m_model->rebuild([&fill] { fill(true); });

    for (int i = 0; i < 50; ++i) {
        const QModelIndex top = topRow(QStringLiteral("r%1").arg(i));
        QVERIFY(m_view->isExpanded(top));
        QCOMPARE(m_view->isExpanded(m_model->index(0, 0, top)), i == 3);
    }
    QCOMPARE(m_view->currentIndex(), m_model->index(1, 0, topRow(QStringLiteral("r5"))));
    // Of the old rows: the top rows, and the rows below r3 (opened below)
    // and r5 (the current row's way), not the 101 rows below the others.
    int oldAsked = 0;
    for (auto at = asked.cbegin(); at != asked.cend(); ++at) {
        QCOMPARE(at.value(), 1);
        oldAsked += at.key() < oldHandles ? 1 : 0;
    }
    QCOMPARE(oldAsked, 50 + 2 + 2);
}

// A reset leaves the view's scroll bars to be placed once the events run;
// a paced restore hands over to the events while it opens the rows, and
// placing them then laid out the rows opened so far. They are placed
// before the rows are opened: the hand-overs lay nothing out.
void TestOpenMemory::aPacedRestoreLaysNothingOutAtItsHandOvers()
{
    class CountingView : public QTreeView
    {
    public:
        int layouts = 0;
        void doItemsLayout() override
        {
            ++layouts;
            QTreeView::doItemsLayout();
        }
    };
    RefreshingModel model;
    CountingView view;
    view.setModel(&model);
    view.resize(200, 120);
    // The view lays out the new tree's few rows at the reset (as a stack
    // view does, opening a new tree's first rows itself): no scroll bar.
    QObject layingOut;
    connect(&model, &QAbstractItemModel::modelReset, &layingOut, [&view] { view.doItemsLayout(); });
    auto *memory = new OpenMemory(&view, &view);
    memory->track(&model);
    QStringList rows;
    for (int i = 0; i < 400; ++i)
        rows << QStringLiteral("a/r%1/c").arg(i);
    model.fill(rows);
    view.expandAll();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.verticalScrollBar()->isVisible());
    int handOvers = 0;
    int laidOutInHandOvers = 0;
    {
        const GuiWorkPace::Scope pace(
            [&](const GuiWorkPace::Step &) {
                ++handOvers;
                const int before = view.layouts;
                QCoreApplication::processEvents();
                laidOutInHandOvers += view.layouts - before;
                return true;
            },
            0);
        model.fill(rows);
    }
    QVERIFY2(handOvers > 1, qPrintable(QString::number(handOvers)));
    QCOMPARE(laidOutInHandOvers, 0);
    QVERIFY(view.isExpanded(indexOf(&model, 0)));
    for (int i = 0; i < 400; ++i)
        QVERIFY(view.isExpanded(indexOf(&model, 0, i)));
    QCoreApplication::processEvents();
    QVERIFY(view.verticalScrollBar()->isVisible());
}

CORVETH_TEST_MAIN(TestOpenMemory)
#include "tst_openmemory.moc"
