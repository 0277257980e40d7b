// The attach dialog's two pages: the jobs found by a scan, each with a rank
// chooser, and the tree of all processes with its filter, selection tools
// and the list of processes it attaches to. Both are rebuilt only when
// shown after a scan.

#include "debugger/gui/control/attachdialog.h"

#include "common/proctableentry.h"
#include "config/sharedhelpers.h"
#include "debugger/gui/control/customtreewidgetitem.h"
#include "debugger/gui/sessiondialogs/jobdisplay.h"
#include "gui/rankswidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHash>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString yesText()
{
    return QStringLiteral("Yes");
}

QString rowKey(const QString &host, int pid)
{
    return host + QLatin1Char(':') + QString::number(pid);
}

// A row the filter left enabled.
bool isEligible(const QTreeWidgetItem *item)
{
    return !item->isDisabled();
}

// What the rows that count say about the program to attach to.
struct ExecutableSearch
{
    int counted = 0;
    QString first;
    bool several = false;

    void add(const QTreeWidgetItem *row)
    {
        ++counted;
        const QString executable = row->text(CustomTreeWidgetItem::Executable);
        if (several || executable.isEmpty())
            return;
        if (first.isEmpty())
            first = executable;
        else if (executable != first)
            several = true;
    }
};

// Sorts rows that are in no tree as the tree sorts them (the order of
// CustomTreeWidgetItem), reading each row's text once.
void sortRowsByColumn(QList<QTreeWidgetItem *> *rows, int column, Qt::SortOrder order)
{
    if (column > CustomTreeWidgetItem::Executable || rows->size() < 2)
        return;
    const bool numeric = column == CustomTreeWidgetItem::Pid || column == CustomTreeWidgetItem::ParentPid;
    struct Keyed
    {
        QString text;
        uint number = 0;
        QTreeWidgetItem *row = nullptr;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows->size());
    for (QTreeWidgetItem *row : std::as_const(*rows)) {
        const QString text = row->text(column);
        keyed.push_back(numeric ? Keyed{QString(), text.toUInt(), row} : Keyed{text, 0, row});
    }
    const auto less = [numeric](const Keyed &a, const Keyed &b) {
        return numeric ? a.number < b.number : a.text < b.text;
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(keyed.begin(), keyed.end(), less);
    else
        std::stable_sort(keyed.begin(), keyed.end(), [&less](const Keyed &a, const Keyed &b) { return less(b, a); });
    for (int i = 0; i < rows->size(); ++i)
        (*rows)[i] = keyed[i].row;
}

} // namespace

// --- Jobs -------------------------------------------------------------------------------------

void AttachDialog::buildJobs()
{
    mJobs.clear();
    for (const ProcTableEntry &entry : std::as_const(mAllProcesses)) {
        const QString key = entry.address();
        if (key.isEmpty())
            continue;
        auto found = mJobs.find(key);
        if (found == mJobs.end()) {
            AttachJob job;
            job.application = entry.executable();
            if (hasFixedPrefix(key))
                job.label = stripPrefix(key);
            found = mJobs.insert(key, job);
        }
        AttachJob &job = found.value();
        ++job.numProcesses;
        job.hosts.insert(entry.host());
        job.processes.append(entry);
    }
}

void AttachDialog::refreshJobsPage()
{
    mDirtyPages.remove(QStringLiteral("jobsPage"));
    clearJobPages();
    {
        const QSignalBlocker blocker(mJobToolBox);
        for (auto it = mJobs.constBegin(); it != mJobs.constEnd(); ++it) {
            auto *display = new JobDisplay(nullptr, it.value());
            mJobToolBox->addItem(display, display->title());
            mJobDisplays.append(display);
            mJobDisplayKeys.append(it.key());
        }
    }
    if (mJobToolBox->count() == 0)
        showNoJobsPage();
}

void AttachDialog::showNoJobsPage()
{
    const QSignalBlocker blocker(mJobToolBox);
    mJobToolBox->addItem(new QLabel(tr("Try the 'list of all processes' tab instead")), tr("No jobs found"));
}

void AttachDialog::clearJobPages()
{
    const QSignalBlocker blocker(mJobToolBox);
    qDeleteAll(mJobDisplays);
    mJobDisplays.clear();
    mJobDisplayKeys.clear();
    while (mJobToolBox->count() > 0) {
        QWidget *page = mJobToolBox->widget(0);
        mJobToolBox->removeItem(0);
        delete page;
    }
}

JobDisplay *AttachDialog::currentJobDisplay() const
{
    return qobject_cast<JobDisplay *>(mJobToolBox->currentWidget());
}

void AttachDialog::updateJobRanks()
{
    const bool haveJobs = !mJobDisplays.isEmpty();
    mRanksWidget->setEnabled(haveJobs);
    mRanksLabel->setEnabled(haveJobs);
    if (!haveJobs)
        return;
    const int index = mJobDisplays.indexOf(currentJobDisplay());
    const AttachJob job = mJobs.value(mJobDisplayKeys.value(index));
    mRanksWidget->setAllowedRanks(ProcessSet(0, job.numProcesses));
}

void AttachDialog::updateJobsPageAttachText()
{
    JobDisplay *display = mJobDisplays.isEmpty() ? nullptr : currentJobDisplay();
    if (!display) {
        mAttachButton->setText(tr("&Attach to..."));
        mAttachButton->setEnabled(false);
        return;
    }
    const AttachJob job = mJobs.value(mJobDisplayKeys.value(mJobDisplays.indexOf(display)));
    setApplicationQuietly(job.application);
    const int chosen = mRanksWidget->ranks().size();
    mAttachButton->setText(tr("&Attach to %0 (%1)")
                               .replace(QLatin1String("%0"), display->applicationFileName())
                               .replace(QLatin1String("%1"), pluralText(chosen, tr("%0 process"), tr("%0 processes"))));
    mAttachButton->setEnabled(mRanksWidget->isValid());
}

// --- The list of all processes ----------------------------------------------------------------

void AttachDialog::refreshProcessesPage()
{
    mDirtyPages.remove(QStringLiteral("processesPage"));
    mTreeWidget->clear();
    mItemsByKey.clear();

    // The name of every process by host and pid: a pid names a process on
    // its own host only, so that the ranks of one program on several nodes
    // are not taken for forked children of each other.
    QHash<QString, QString> names;
    names.reserve(mAllProcesses.size());
    for (const ProcTableEntry &entry : std::as_const(mAllProcesses)) {
        if (entry.pid() >= 0 && entry.parentPid() >= 0)
            names.insert(rowKey(entry.host(), entry.pid()), entry.name());
    }

    // The rows are built outside the tree and join it sorted, at once.
    const qint64 ownPid = QCoreApplication::applicationPid();
    const QString localhost = QStringLiteral("localhost");
    mItemsByKey.reserve(mAllProcesses.size());
    QList<QTreeWidgetItem *> topLevel;
    topLevel.reserve(mAllProcesses.size());
    QList<QTreeWidgetItem *> parents;
    for (const ProcTableEntry &entry : std::as_const(mAllProcesses)) {
        if (entry.pid() == ownPid && entry.host() == localhost)
            continue;
        const bool forked = entry.pid() >= 0 && entry.parentPid() >= 0
            && names.value(rowKey(entry.host(), entry.parentPid())) == entry.name();
        auto *row = new CustomTreeWidgetItem(
            {entry.name(), entry.host(), QString::number(entry.pid()), QString::number(entry.parentPid()),
             forked ? yesText() : QStringLiteral("No"), entry.executable(), QString::number(entry.index()),
             QString()});
        QTreeWidgetItem *parent = entry.address().isEmpty() ? nullptr : mItemsByKey.value(entry.address());
        if (parent) {
            if (parent->childCount() == 0)
                parents.append(parent);
            parent->addChild(row);
        } else {
            topLevel.append(row);
        }
        mItemsByKey.insert(rowKey(entry.host(), entry.pid()), row);
    }
    const int column = mTreeWidget->sortColumn();
    const Qt::SortOrder order = mTreeWidget->header()->sortIndicatorOrder();
    const auto sortRows = [column, order](QList<QTreeWidgetItem *> *rows) {
        sortRowsByColumn(rows, column, order);
    };
    sortRows(&topLevel);
    for (QTreeWidgetItem *parent : std::as_const(parents)) {
        QList<QTreeWidgetItem *> children = parent->takeChildren();
        sortRows(&children);
        parent->addChildren(children);
    }
    // The filter as applyFilter() would apply it, its enabled flags set
    // while the rows are outside the tree.
    RowsShown shown;
    const bool anyVisible = filterRows(topLevel, &shown);
    enableShownRows(topLevel, shown);
    mTreeWidget->addTopLevelItems(topLevel);
    QAbstractItemModel *model = mTreeWidget->model();
    for (int i = 0; i < topLevel.size(); ++i) {
        if (topLevel.at(i)->childCount() > 0)
            mTreeWidget->expand(model->index(i, 0));
    }
    hideRows(shown);
    mHaveAttachable = !topLevel.isEmpty() && anyVisible && !mRunning;
    updateAttachEnabledForProcesses();
}

void AttachDialog::applyFilter()
{
    QTreeWidgetItem *root = mTreeWidget->invisibleRootItem();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(root->childCount());
    for (int i = 0; i < root->childCount(); ++i)
        rows.append(root->child(i));
    RowsShown shown;
    const bool anyVisible = filterRows(rows, &shown);
    bool enabledChanges = false;
    for (int i = 0; i < rows.size() && !enabledChanges; ++i) {
        const QTreeWidgetItem *row = rows.at(i);
        enabledChanges = row->isDisabled() == bool(shown.rows[i]);
        for (int c = 0; c < row->childCount() && !enabledChanges; ++c)
            enabledChanges = row->child(c)->isDisabled() == bool(shown.children[i][c]);
    }
    if (enabledChanges)
        setRowsEnabled(shown);
    hideRows(shown);
    mHaveAttachable = !rows.isEmpty() && anyVisible && !mRunning;
    updateAttachEnabledForProcesses();
}

// The filter: a name matches when it holds the filter text (any name for an
// empty one). A top-level row is shown when its name matches and it is no
// forked child that is to be hidden, or when one of its children matches;
// a shown row shows all its children, a hidden one none.
bool AttachDialog::filterRows(const QList<QTreeWidgetItem *> &rows, RowsShown *shown) const
{
    const QString text = mFilterEdit->text();
    const bool hideForked = mHideForkedChildren->isChecked();
    const auto matches = [&text](const QTreeWidgetItem *row) {
        return row->text(CustomTreeWidgetItem::Name).contains(text, Qt::CaseSensitive);
    };
    shown->rows.assign(rows.size(), 0);
    shown->children.assign(rows.size(), std::vector<char>());
    bool anyVisible = false;
    for (int i = 0; i < rows.size(); ++i) {
        const QTreeWidgetItem *row = rows.at(i);
        const int children = row->childCount();
        std::vector<char> &childShown = shown->children[i];
        bool visible = matches(row) && !(hideForked && row->text(CustomTreeWidgetItem::Forked) == yesText());
        childShown.assign(children, visible ? 1 : 0);
        for (int c = 0; c < children; ++c) {
            if (matches(row->child(c))) {
                childShown[c] = 1;
                visible = true;
            }
        }
        if (!visible)
            std::fill(childShown.begin(), childShown.end(), 0);
        shown->rows[i] = visible;
        anyVisible = anyVisible || visible;
    }
    return anyVisible;
}

// Enables the shown rows and disables the others; for rows outside the
// tree (a parent before its children, which inherit a disabled parent's
// state).
void AttachDialog::enableShownRows(const QList<QTreeWidgetItem *> &rows, const RowsShown &shown)
{
    for (int i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem *row = rows.at(i);
        if (row->isDisabled() == bool(shown.rows[i]))
            row->setDisabled(!shown.rows[i]);
        for (int c = 0; c < row->childCount(); ++c) {
            if (row->child(c)->isDisabled() == bool(shown.children[i][c]))
                row->child(c)->setDisabled(!shown.children[i][c]);
        }
    }
}

// Rows are hidden by their place: a row's own lookup of its place in a
// large tree is slow.
void AttachDialog::hideRows(const RowsShown &shown)
{
    QAbstractItemModel *model = mTreeWidget->model();
    for (int i = 0; i < int(shown.rows.size()); ++i) {
        if (mTreeWidget->isRowHidden(i, QModelIndex()) == bool(shown.rows[i]))
            mTreeWidget->setRowHidden(i, QModelIndex(), !shown.rows[i]);
        const std::vector<char> &childShown = shown.children[i];
        if (childShown.empty())
            continue;
        const QModelIndex parent = model->index(i, 0);
        for (int c = 0; c < int(childShown.size()); ++c) {
            if (mTreeWidget->isRowHidden(c, parent) == bool(childShown[c]))
                mTreeWidget->setRowHidden(c, parent, !childShown[c]);
        }
    }
}

// A row enabled or disabled in the tree looks up its place there, which
// takes time in the number of rows; outside the tree it does not. So the
// rows leave the tree, change, and come back in the same order, with their
// expansion and the selection as they were.
void AttachDialog::setRowsEnabled(const RowsShown &shown)
{
    const QSignalBlocker blocker(mTreeWidget);
    QAbstractItemModel *model = mTreeWidget->model();
    const QList<QTreeWidgetItem *> selectedRows = mTreeWidget->selectedItems();
    const QSet<QTreeWidgetItem *> selected(selectedRows.begin(), selectedRows.end());
    QTreeWidgetItem *current = mTreeWidget->currentItem();
    const int count = int(shown.rows.size());
    std::vector<char> expanded(count, 0);
    for (int i = 0; i < count; ++i)
        expanded[i] = mTreeWidget->isExpanded(model->index(i, 0));

    QList<QTreeWidgetItem *> rows = mTreeWidget->invisibleRootItem()->takeChildren();
    enableShownRows(rows, shown);
    mTreeWidget->addTopLevelItems(rows);

    QItemSelection selection;
    QModelIndex currentIndex;
    const int last = model->columnCount() - 1;
    const auto restore = [&](QTreeWidgetItem *row, const QModelIndex &index) {
        if (selected.contains(row))
            selection.select(index, index.siblingAtColumn(last));
        if (row == current)
            currentIndex = index;
    };
    for (int i = 0; i < count; ++i) {
        const QModelIndex index = model->index(i, 0);
        if (expanded[i])
            mTreeWidget->expand(index);
        QTreeWidgetItem *row = rows.at(i);
        restore(row, index);
        for (int c = 0; c < row->childCount(); ++c)
            restore(row->child(c), model->index(c, 0, index));
    }
    if (!selection.isEmpty())
        mTreeWidget->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (currentIndex.isValid())
        mTreeWidget->selectionModel()->setCurrentIndex(currentIndex, QItemSelectionModel::NoUpdate);
}

void AttachDialog::updateAttachEnabledForProcesses()
{
    mAttachButton->setEnabled(mHaveAttachable && mRescanButton->isEnabled());
}

void AttachDialog::itemClicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    if (item && !item->isDisabled() && !item->parent() && item->isSelected()) {
        for (int c = 0; c < item->childCount(); ++c) {
            QTreeWidgetItem *child = item->child(c);
            child->setDisabled(false);
            child->setHidden(false);
            child->setSelected(true);
        }
    }
    updateProcessesPageAttachText();
}

void AttachDialog::invertSelection()
{
    // One selection change for all rows: selecting them one by one would
    // look up each row's place in the tree.
    QAbstractItemModel *model = mTreeWidget->model();
    const int last = model->columnCount() - 1;
    QItemSelection toggled;
    const auto add = [&](const QTreeWidgetItem *row, const QModelIndex &index) {
        if (!row->isDisabled())
            toggled.select(index, index.siblingAtColumn(last));
    };
    QTreeWidgetItem *root = mTreeWidget->invisibleRootItem();
    for (int i = 0; i < root->childCount(); ++i) {
        const QTreeWidgetItem *row = root->child(i);
        const QModelIndex index = model->index(i, 0);
        add(row, index);
        for (int c = 0; c < row->childCount(); ++c)
            add(row->child(c), model->index(c, 0, index));
    }
    mTreeWidget->setUpdatesEnabled(false);
    mTreeWidget->selectionModel()->select(toggled, QItemSelectionModel::Toggle);
    mTreeWidget->setUpdatesEnabled(true);
}

void AttachDialog::removeSelected()
{
    // A selected row goes with its children; one under a selected row goes
    // with that row.
    QList<QTreeWidgetItem *> doomed;
    for (QTreeWidgetItem *row : mTreeWidget->selectedItems()) {
        if (!row->parent() || !row->parent()->isSelected())
            doomed.append(row);
    }
    for (QTreeWidgetItem *row : std::as_const(doomed)) {
        for (int c = 0; c < row->childCount(); ++c)
            mItemsByKey.remove(static_cast<CustomTreeWidgetItem *>(row->child(c))->key());
        mItemsByKey.remove(static_cast<CustomTreeWidgetItem *>(row)->key());
        delete row;
    }
    applyFilter();
    updateProcessesPageAttachText();
}

void AttachDialog::updateProcessesPageAttachText()
{
    // A row counts when it is eligible and none of its eligible children
    // does (with `selectedOnly`, none of its eligible selected children).
    const auto counts = [](const QTreeWidgetItem *row, bool selectedOnly) {
        if (!isEligible(row))
            return false;
        for (int c = 0; c < row->childCount(); ++c) {
            const QTreeWidgetItem *child = row->child(c);
            if (isEligible(child) && (!selectedOnly || child->isSelected()))
                return false;
        }
        return true;
    };

    ExecutableSearch selected;
    for (const QTreeWidgetItem *row : mTreeWidget->selectedItems()) {
        if (counts(row, true))
            selected.add(row);
    }
    if (selected.counted > 0) {
        mApplicationWidget->setVisible(selected.first.isEmpty());
        if (!selected.first.isEmpty())
            setApplicationQuietly(selected.first);
        mAppNameProcesses->setVisible(!selected.several);
        mMultipleExes->setVisible(selected.several);
        mAppNameProcesses->setEnabled(selected.first.isEmpty());
        mAppButtonProcesses->setEnabled(selected.first.isEmpty());
        mAttachButton->setText(tr("&Attach to selected processes"));
        mAttachButton->setEnabled(true);
        mRemoveButton->setEnabled(true);
        return;
    }

    ExecutableSearch all;
    for (QTreeWidgetItemIterator it(mTreeWidget); *it; ++it) {
        if (counts(*it, false))
            all.add(*it);
    }
    if (!all.first.isEmpty())
        setApplicationQuietly(all.first);
    mAppNameProcesses->setVisible(!all.several);
    mMultipleExes->setVisible(all.several);
    const bool unknown = all.counted > 0 && all.first.isEmpty();
    mAppNameProcesses->setEnabled(unknown);
    mAppButtonProcesses->setEnabled(unknown);
    mAttachButton->setText(tr("&Attach to listed processes"));
    mAttachButton->setEnabled(all.counted > 0);
    mRemoveButton->setEnabled(false);
}

void AttachDialog::attachToProcesses()
{
    mAttachTargets.clear();
    const bool selectedOnly = mAttachButton->text() == tr("&Attach to selected processes");
    const auto wanted = [selectedOnly](const QTreeWidgetItem *row) {
        return !row->isDisabled() && (row->isSelected() || !selectedOnly);
    };
    const auto take = [&](const QTreeWidgetItem *row) {
        if (!wanted(row))
            return;
        for (int c = 0; c < row->childCount(); ++c) {
            if (wanted(row->child(c)))
                return;
        }
        bool isNumber = false;
        const int index = row->text(CustomTreeWidgetItem::Index).toInt(&isNumber);
        if (!isNumber)
            return;
        const QTreeWidgetItem *parent = row->parent();
        const QString jobKey = parent ? parent->text(CustomTreeWidgetItem::Host) + QLatin1Char(':')
                + parent->text(CustomTreeWidgetItem::Pid)
                                      : QString();
        mAttachTargets.append(ProcTableEntry(row->text(CustomTreeWidgetItem::Pid).toInt(),
                                             row->text(CustomTreeWidgetItem::ParentPid).toInt(),
                                             row->text(CustomTreeWidgetItem::Name),
                                             row->text(CustomTreeWidgetItem::Executable),
                                             row->text(CustomTreeWidgetItem::Host), jobKey, index));
    };
    // Shown rows in tree order, found by their place in the tree.
    QAbstractItemModel *model = mTreeWidget->model();
    QTreeWidgetItem *root = mTreeWidget->invisibleRootItem();
    for (int i = 0; i < root->childCount(); ++i) {
        if (mTreeWidget->isRowHidden(i, QModelIndex()))
            continue;
        const QTreeWidgetItem *row = root->child(i);
        take(row);
        const QModelIndex index = model->index(i, 0);
        for (int c = 0; c < row->childCount(); ++c) {
            if (!mTreeWidget->isRowHidden(c, index))
                take(row->child(c));
        }
    }
    mEntireJobList.clear();
}
