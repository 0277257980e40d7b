// The attach dialog's two pages: the jobs found by a scan, each with a rank
// chooser, and the tree of all processes (a view of AttachProcessesModel)
// with its filter, selection tools and the list of processes it attaches
// to. Both are rebuilt only when
// shown after a scan.

#include "debugger/gui/control/attachdialog.h"

#include "common/proctableentry.h"
#include "config/sharedhelpers.h"
#include "debugger/gui/control/attachprocessesmodel.h"
#include "debugger/gui/sessiondialogs/jobdisplay.h"
#include "gui/rankswidget.h"
#include "gui/windowgrowth.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollArea>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeView>

#include <vector>

namespace {

// What the rows that count say about the program to attach to.
struct ExecutableSearch
{
    int counted = 0;
    QString first;
    bool several = false;

    void add(const QString &executable)
    {
        ++counted;
        if (several || executable.isEmpty())
            return;
        if (first.isEmpty())
            first = executable;
        else if (executable != first)
            several = true;
    }
};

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
            addJobPage(display, display->title());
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
    if (!mScanFailure.isEmpty()) {
        // The reason names paths and hosts: shown as text.
        auto *label = new QLabel(mScanFailure);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        addJobPage(label, tr("The scan could not run"));
        return;
    }
    addJobPage(new QLabel(tr("Try the 'list of all processes' tab instead")), tr("No jobs found"));
}

void AttachDialog::addJobPage(QWidget *page, const QString &title)
{
    mJobToolBox->addItem(page, title);
    for (QScrollArea *area : mJobToolBox->findChildren<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly))
        area->setFocusPolicy(Qt::NoFocus);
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
    // The choice goes first, as a change of the choice.
    mTreeWidget->selectionModel()->clear();
    mCollapsed.clear();
    const QHeaderView *header = mTreeWidget->header();
    mProcessesModel->setProcesses(mAllProcesses, QCoreApplication::applicationPid(), header->sortIndicatorSection(),
                                  header->sortIndicatorOrder());
    const bool anyVisible = mProcessesModel->applyFilter(mFilterEdit->text(), mHideForkedChildren->isChecked());
    expandShownRows();
    mHaveAttachable = mProcessesModel->topLevelCount() > 0 && anyVisible && !mRunning;
    updateAttachEnabledForProcesses();
}

void AttachDialog::applyFilter()
{
    bool anyVisible = false;
    keepingViewState([this, &anyVisible] {
        anyVisible = mProcessesModel->applyFilter(mFilterEdit->text(), mHideForkedChildren->isChecked());
    });
    mHaveAttachable = mProcessesModel->topLevelCount() > 0 && anyVisible && !mRunning;
    updateAttachEnabledForProcesses();
}

// The dialog widens, as far as the screen lets it, until the process
// list's columns show whole: its first size is narrower than the two
// 250-pixel columns and the four between them. It never narrows, so a
// width the user chose holds. The page fills the tab widget's pages, so
// the list's width is known before the page was first laid out.
void AttachDialog::widenToProcessColumns()
{
    if (QLayout *own = layout())
        own->activate();
    const QWidget *pages = mProcessesPage->parentWidget();
    const QMargins margins = mProcessesPage->layout()->contentsMargins();
    const int listWidth = (pages ? pages->width() : mProcessesPage->width()) - margins.left() - margins.right();
    const QScrollBar *bar = mTreeWidget->verticalScrollBar();
    const int needed = mTreeWidget->header()->length() + 2 * mTreeWidget->frameWidth()
                       + (bar->isVisible() ? bar->width() : 0);
    if (needed > listWidth)
        growTowards(this, size() + QSize(needed - listWidth, 0), screenRoom(this));
}

void AttachDialog::expandShownRows()
{
    for (int record : mProcessesModel->shownTopLevel()) {
        if (!mProcessesModel->shownChildren(record).empty() && !mCollapsed.contains(record))
            mTreeWidget->expand(mProcessesModel->indexOf(record));
    }
}

std::vector<int> AttachDialog::selectedRecords(std::vector<char> *selected) const
{
    // A row is selected when its first cell is, as a tree widget's item is.
    selected->assign(size_t(mProcessesModel->recordCount()), 0);
    std::vector<int> inOrder;
    const QItemSelection selection = mTreeWidget->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        if (range.left() != 0 || range.model() != mProcessesModel)
            continue;
        const QModelIndex parent = range.parent();
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const int record = mProcessesModel->recordOf(mProcessesModel->index(row, 0, parent));
            if (record < 0 || (*selected)[size_t(record)])
                continue;
            (*selected)[size_t(record)] = 1;
            inOrder.push_back(record);
        }
    }
    return inOrder;
}

// The shown rows are made anew by a filter, a sort or a removal; the rows
// that stay keep their selection, and the one that was current stays so.
// The view's selection signals stay quiet: nothing was chosen.
void AttachDialog::keepingViewState(const std::function<void()> &change)
{
    QItemSelectionModel *selectionModel = mTreeWidget->selectionModel();
    std::vector<char> selected;
    selectedRecords(&selected);
    const int current = mProcessesModel->recordOf(selectionModel->currentIndex());
    const int resets = mProcessesModel->resetCount();
    change();
    if (mProcessesModel->resetCount() == resets)
        return;
    expandShownRows();

    QItemSelection selection;
    const int last = AttachProcessesModel::shownColumns - 1;
    const auto selectRuns = [&](const std::vector<int> &records) {
        for (size_t i = 0; i < records.size(); ++i) {
            if (!selected[size_t(records[i])])
                continue;
            size_t end = i;
            while (end + 1 < records.size() && selected[size_t(records[end + 1])])
                ++end;
            selection.select(mProcessesModel->indexOf(records[i]), mProcessesModel->indexOf(records[end], last));
            i = end;
        }
    };
    selectRuns(mProcessesModel->shownTopLevel());
    for (int record : mProcessesModel->shownTopLevel())
        selectRuns(mProcessesModel->shownChildren(record));
    const QSignalBlocker blocker(selectionModel);
    if (!selection.isEmpty())
        selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    const QModelIndex currentIndex = mProcessesModel->indexOf(current);
    if (currentIndex.isValid())
        selectionModel->setCurrentIndex(currentIndex, QItemSelectionModel::NoUpdate);
}

void AttachDialog::updateAttachEnabledForProcesses()
{
    mAttachButton->setEnabled(mHaveAttachable && mRescanButton->isEnabled());
}

void AttachDialog::itemClicked(const QModelIndex &index)
{
    const int record = mProcessesModel->recordOf(index);
    QItemSelectionModel *selectionModel = mTreeWidget->selectionModel();
    if (record >= 0 && mProcessesModel->parentRecord(record) < 0
        && selectionModel->isSelected(index.siblingAtColumn(0))) {
        keepingViewState([this, record] { mProcessesModel->showChildren(record); });
        const std::vector<int> &children = mProcessesModel->shownChildren(record);
        if (!children.empty())
            selectionModel->select(QItemSelection(mProcessesModel->indexOf(children.front()),
                                                  mProcessesModel->indexOf(children.back(),
                                                                           AttachProcessesModel::shownColumns - 1)),
                                   QItemSelectionModel::Select);
    }
    updateProcessesPageAttachText();
}

void AttachDialog::invertSelection()
{
    // One selection change for all rows.
    const int last = AttachProcessesModel::shownColumns - 1;
    QItemSelection toggled;
    const auto add = [&](const std::vector<int> &records) {
        if (!records.empty())
            toggled.select(mProcessesModel->indexOf(records.front()), mProcessesModel->indexOf(records.back(), last));
    };
    add(mProcessesModel->shownTopLevel());
    for (int record : mProcessesModel->shownTopLevel())
        add(mProcessesModel->shownChildren(record));
    mTreeWidget->setUpdatesEnabled(false);
    mTreeWidget->selectionModel()->select(toggled, QItemSelectionModel::Toggle);
    mTreeWidget->setUpdatesEnabled(true);
}

void AttachDialog::removeSelected()
{
    // A selected row goes with its children; one under a selected row goes
    // with that row.
    std::vector<char> selected;
    std::vector<int> doomed;
    for (int record : selectedRecords(&selected)) {
        const int parent = mProcessesModel->parentRecord(record);
        if (parent < 0 || !selected[size_t(parent)])
            doomed.push_back(record);
    }
    keepingViewState([this, &doomed] { mProcessesModel->removeRecords(doomed); });
    applyFilter();
    updateProcessesPageAttachText();
}

void AttachDialog::updateProcessesPageAttachText()
{
    // A row counts when it is eligible (shown) and none of its shown
    // children is (with `selectedOnly`, none of its shown selected
    // children).
    std::vector<char> selected;
    const std::vector<int> chosen = selectedRecords(&selected);
    const auto counts = [this, &selected](int record, bool selectedOnly) {
        for (int child : mProcessesModel->shownChildren(record)) {
            if (!selectedOnly || selected[size_t(child)])
                return false;
        }
        return true;
    };
    const auto executable = [this](int record) { return mProcessesModel->entry(record).executable(); };

    ExecutableSearch chosenSearch;
    for (int record : chosen) {
        if (counts(record, true))
            chosenSearch.add(executable(record));
    }
    if (chosenSearch.counted > 0) {
        mApplicationWidget->setVisible(chosenSearch.first.isEmpty());
        if (!chosenSearch.first.isEmpty())
            setApplicationQuietly(chosenSearch.first);
        mAppNameProcesses->setVisible(!chosenSearch.several);
        mMultipleExes->setVisible(chosenSearch.several);
        mAppNameProcesses->setEnabled(chosenSearch.first.isEmpty());
        mAppButtonProcesses->setEnabled(chosenSearch.first.isEmpty());
        mAttachButton->setText(tr("&Attach to selected processes"));
        mAttachButton->setEnabled(true);
        mRemoveButton->setEnabled(true);
        return;
    }

    // Every shown row in tree order, a row before its children.
    ExecutableSearch all;
    for (int record : mProcessesModel->shownTopLevel()) {
        if (counts(record, false))
            all.add(executable(record));
        for (int child : mProcessesModel->shownChildren(record))
            all.add(executable(child));
    }
    if (!all.first.isEmpty())
        setApplicationQuietly(all.first);
    mAppNameProcesses->setVisible(!all.several);
    mMultipleExes->setVisible(all.several);
    // The field stays open while the filter (which its own text sets)
    // leaves no row of a list that has some: closed, it would keep the
    // letters that hid them and no way to take them back.
    const bool listed = all.counted > 0 || mProcessesModel->topLevelCount() > 0;
    const bool unknown = listed && all.first.isEmpty();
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
    std::vector<char> selected;
    selectedRecords(&selected);
    const auto wanted = [&](int record) { return !selectedOnly || selected[size_t(record)]; };
    const auto take = [&](int record) {
        if (!wanted(record))
            return;
        for (int child : mProcessesModel->shownChildren(record)) {
            if (wanted(child))
                return;
        }
        const ProcTableEntry &entry = mProcessesModel->entry(record);
        const int parent = mProcessesModel->parentRecord(record);
        const QString jobKey = parent >= 0 ? mProcessesModel->entry(parent).host() + QLatin1Char(':')
                + QString::number(mProcessesModel->entry(parent).pid())
                                           : QString();
        mAttachTargets.append(ProcTableEntry(entry.pid(), entry.parentPid(), entry.name(), entry.executable(),
                                             entry.host(), jobKey, entry.index()));
    };
    // Shown rows in tree order.
    for (int record : mProcessesModel->shownTopLevel()) {
        take(record);
        for (int child : mProcessesModel->shownChildren(record))
            take(child);
    }
    mEntireJobList.clear();
}
