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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeWidget>

#include <utility>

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

    const qint64 ownPid = QCoreApplication::applicationPid();
    const QString localhost = QStringLiteral("localhost");
    mItemsByKey.reserve(mAllProcesses.size());
    QList<QTreeWidgetItem *> topLevel;
    topLevel.reserve(mAllProcesses.size());
    QList<QTreeWidgetItem *> parents;
    mTreeWidget->setSortingEnabled(false);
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
    mTreeWidget->addTopLevelItems(topLevel);
    // Rows expand only once they are in the tree.
    for (QTreeWidgetItem *row : std::as_const(parents))
        row->setExpanded(true);
    mTreeWidget->setSortingEnabled(true);
    applyFilter();
}

void AttachDialog::applyFilter()
{
    const QString filter = mFilterEdit->text();
    const bool hideForked = mHideForkedChildren->isChecked();
    const auto matches = [&filter](const QTreeWidgetItem *row) {
        return row->text(CustomTreeWidgetItem::Name).contains(filter, Qt::CaseSensitive);
    };
    const auto show = [](QTreeWidgetItem *row, bool on) {
        if (row->isDisabled() == on)
            row->setDisabled(!on);
        if (row->isHidden() == on)
            row->setHidden(!on);
    };

    bool anyVisible = false;
    const int count = mTreeWidget->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *row = mTreeWidget->topLevelItem(i);
        bool visible = matches(row)
            && !(hideForked && row->text(CustomTreeWidgetItem::Forked) == yesText());
        const int children = row->childCount();
        if (visible) {
            for (int c = 0; c < children; ++c)
                show(row->child(c), true);
        }
        for (int c = 0; c < children; ++c) {
            QTreeWidgetItem *child = row->child(c);
            if (matches(child)) {
                show(child, true);
                visible = true;
            }
        }
        if (!visible) {
            for (int c = 0; c < children; ++c)
                show(row->child(c), false);
        }
        show(row, visible);
        anyVisible = anyVisible || visible;
    }
    mHaveAttachable = count > 0 && anyVisible && !mRunning;
    updateAttachEnabledForProcesses();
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
    mTreeWidget->setUpdatesEnabled(false);
    {
        const QSignalBlocker blocker(mTreeWidget);
        for (QTreeWidgetItemIterator it(mTreeWidget); *it; ++it) {
            if (!(*it)->isDisabled())
                (*it)->setSelected(!(*it)->isSelected());
        }
    }
    mTreeWidget->setUpdatesEnabled(true);
    updateProcessesPageAttachText();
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
    for (QTreeWidgetItemIterator it(mTreeWidget, QTreeWidgetItemIterator::NotHidden); *it; ++it) {
        const QTreeWidgetItem *row = *it;
        if (!wanted(row))
            continue;
        bool childTaken = false;
        for (int c = 0; c < row->childCount() && !childTaken; ++c)
            childTaken = wanted(row->child(c));
        if (childTaken)
            continue;
        bool isNumber = false;
        const int index = row->text(CustomTreeWidgetItem::Index).toInt(&isNumber);
        if (!isNumber)
            continue;
        const QTreeWidgetItem *parent = row->parent();
        const QString jobKey = parent ? parent->text(CustomTreeWidgetItem::Host) + QLatin1Char(':')
                + parent->text(CustomTreeWidgetItem::Pid)
                                      : QString();
        mAttachTargets.append(ProcTableEntry(row->text(CustomTreeWidgetItem::Pid).toInt(),
                                             row->text(CustomTreeWidgetItem::ParentPid).toInt(),
                                             row->text(CustomTreeWidgetItem::Name),
                                             row->text(CustomTreeWidgetItem::Executable),
                                             row->text(CustomTreeWidgetItem::Host), jobKey, index));
    }
    mEntireJobList.clear();
}
