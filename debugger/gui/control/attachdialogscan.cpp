// The attach dialog's host scan: the attach hosts file is checked, the
// enabled hosts of the configuration are listed by the background task
// "ListProcessesTask", hosts that could not be read are offered for
// disabling, and duplicates are removed before the pages are rebuilt.

#include "debugger/gui/control/attachdialog.h"

#include "common/tasks/gui/backgroundtaskmanager.h"
#include "common/tasks/gui/backgroundtaskprogress.h"
#include "common/textexpansion.h"
#include "common/texthelpers.h"
#include "common/timinglog.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/gui/control/attachprocessesmodel.h"
#include "debugger/gui/sessiondialogs/hostsdialog.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/remotefileinfo.h"
#include "portal/sessionlaunch.h"
#include "portal/systeminfo.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeView>

#include <memory>

namespace {

QString timedEventName()
{
    return QStringLiteral("scan");
}

} // namespace

void AttachDialog::startScan()
{
    // A scan asked for while one still runs (shown again right after a
    // hide, whose cancel has not come back yet) waits for that one to end,
    // so that its late result is not taken for the new scan's.
    if (mScanProgress) {
        rescan();
        return;
    }
    TimingLog::instance()->start(timedEventName());
    // The choice goes first, as a change of the choice.
    mTreeWidget->selectionModel()->clear();
    mProcessesModel->clear();
    mCollapsed.clear();
    mAllProcesses.clear();
    mFailedHostErrors.clear();
    mScanFailure.clear();
    mScanFailureLabel->hide();
    mScanFailureLabel->clear();
    mJobs.clear();

    if (!hostsFileAccepted()) {
        TimingLog::instance()->finish(timedEventName());
        return;
    }

    mAttachButton->setEnabled(false);
    mRemoveButton->setEnabled(false);
    mHaveAttachable = false;
    showSearchingPage();
    setBusyCursor(true);

    QStringList hostNames;
    LaunchConfig launchConfig;
    if (KyrConfig *config = KyrConfig::instance()) {
        const HostInfoMap nodes = config->nodeMap();
        for (auto it = nodes.constBegin(); it != nodes.constEnd(); ++it) {
            if (it.value())
                hostNames << it.key();
        }
        launchConfig = config->launchConfig();
    }
    const QVariantMap properties{{QStringLiteral("launchConfig"), QVariant::fromValue(launchConfig)},
                                 {QStringLiteral("hostNames"), hostNames}};
    mScanProgress = BackgroundTaskManager::instance()->startTask(
        BackgroundTaskManager::NodeScan, QStringLiteral("ListProcessesTask"), properties, tr("Scan Nodes"),
        tr("Please wait while %1 scans your nodes for processes...").arg(MorvaneTool::currentProductName()), this,
        "scanComplete", "nodeComplete", true);
    if (mScanProgress) {
        mScanProgress->setParent(this);
        connect(mScanProgress, &ProgressObject::statusTextChanged, mStatusLabel, &QLabel::setText);
    }
    updateScanButtonStates();
}

// The far side's check of the attach hosts file, when one is configured
// and the hosts were not edited here; false when no scan may start.
bool AttachDialog::hostsFileAccepted()
{
    KyrConfig *config = KyrConfig::instance();
    if (!mCheckHostsFile || !config)
        return true;
    const QString file = config->nodeListFile(true);
    if (file.isEmpty())
        return true;
    Portal *portal = Portal::instance();
    SessionLaunch *launch = portal ? portal->sessionLaunch() : nullptr;
    if (!launch)
        return false;
    const Maybe<BoolQStringQPair> checked = launch->checkAttachNodeList(file);
    if (!checked.isValid())
        return false;
    if (checked.value().first)
        return true;
    const QString message = checked.value().second;
    const QString text = message.isEmpty()
        ? tr("The 'Attach hosts' file specified (\"%1\") does not contain a newline-delimited list of "
             "hostnames\nPlease select another in the options dialog.")
              .arg(file)
        : message + QLatin1Char('\n')
            + tr("Please edit the hosts file \"%1\" or select another in the options dialog.").arg(file);
    // The message may quote a host name from the file: it is shown as text.
    QMessageBox box(QMessageBox::Warning, tr("Attach file invalid"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return false;
}

void AttachDialog::showSearchingPage()
{
    clearJobPages();
    const QSignalBlocker blocker(mJobToolBox);
    auto *label = new QLabel(tr("%1 is scanning for processes...").arg(MorvaneTool::currentProductName()));
    addJobPage(label, tr("Searching..."));
}

void AttachDialog::nodeComplete(const QVariant &result)
{
    if (result.userType() == QMetaType::QVariantMap) {
        // A host that answered with an error instead of its processes.
        const QVariantMap failure = result.toMap();
        const QString host = failure.value(QStringLiteral("failedHost")).toString();
        if (!host.isEmpty())
            mFailedHostErrors.insert(host, failure.value(QStringLiteral("errorOutput")).toString());
        return;
    }
    if (result.canConvert<AttachList>())
        mAllProcesses += result.value<AttachList>();
}

void AttachDialog::scanComplete(const QVariant &result, bool success)
{
    if (!mScanProgress)
        return;
    // A scan cancelled by closing the dialog (or by a rescan) is no longer
    // the user's: its failure opens no box.
    if (mScanProgress->isAborted && !mScanProgress->isCancelled)
        reportScanAborted(*mScanProgress);
    const QStringList failed = result.toStringList();
    if (!failed.isEmpty())
        reportFailedHosts(failed);

    removeDuplicateProcesses();
    mDirtyPages << QStringLiteral("jobsPage") << QStringLiteral("processesPage");
    mHaveAttachable = !mAllProcesses.isEmpty();
    mAttachButton->setEnabled(mHaveAttachable && !mRunning);
    mRemoveButton->setEnabled(true);
    setBusyCursor(false);
    TimingLog::instance()->finish(timedEventName());

    buildJobs();
    if (mJobs.isEmpty() && mShowAllWhenNoJobs && mTabWidget->currentIndex() == 0) {
        mTabWidget->setCurrentIndex(1);
        mFilterEdit->setFocus();
        mFilterEdit->selectAll();
        mShowAllWhenNoJobs = false;
    } else {
        tabChanged(mTabWidget->currentIndex());
    }

    const bool cancelled = mScanProgress->isCancelled;
    BackgroundTaskProgress *progress = mScanProgress;
    mScanProgress = nullptr;
    if (!success && !cancelled && !progress->isAborted) {
        // A failure whose abort has not come yet (the task manager may hear
        // the end first): its box opens when it comes, unless the dialog
        // was closed meanwhile (see hideEvent).
        mAbortToCome = progress;
        connect(progress, &ProgressObject::aborted, this, [this, progress] {
            reportScanAborted(*progress);
            progress->deleteLater();
        });
    } else {
        progress->deleteLater();
    }
    if (cancelled)
        emit scanCancelled();
    else
        emit scanCompleted();
    updateScanButtonStates();
}

// An aborted scan sent no final status: the last one still says that nodes
// are being scanned, so it goes before the box opens.
void AttachDialog::reportScanAborted(const ProgressObject &progress)
{
    mStatusLabel->clear();
    setBusyCursor(false);
    QMessageBox box(QMessageBox::Critical, progress.abortReason, progress.abortDetails, QMessageBox::Abort, this);
    box.setObjectName(QStringLiteral("scanAbortedBox"));
    // The details name paths and hosts: shown as text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // Without a word of it the empty pages would read as a scan that ran
    // and found nothing.
    mScanFailure = progress.abortReason.isEmpty() ? progress.abortDetails
                                                  : progress.abortReason + QStringLiteral(": ") + progress.abortDetails;
    mScanFailureLabel->setText(tr("The scan could not run: %1").arg(mScanFailure));
    mScanFailureLabel->show();
    // An abort heard after the scan's end comes to pages already shown.
    if (!mScanProgress) {
        mDirtyPages << QStringLiteral("jobsPage") << QStringLiteral("processesPage");
        tabChanged(mTabWidget->currentIndex());
    }
}

void AttachDialog::removeDuplicateProcesses()
{
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    const Maybe<SystemInfo> far = utils ? utils->getSystemInfo() : Maybe<SystemInfo>();
    if (!far.isValid())
        return;
    const QString localHost = far.value().hostName();
    const auto keyOf = [&localHost](const ProcTableEntry &entry) {
        const QString host = entry.host() == localHost ? QStringLiteral("localhost") : entry.host();
        return host + QLatin1Char(':') + QString::number(entry.pid());
    };

    std::vector<bool> removed(mAllProcesses.size(), false);
    QSet<QString> kept;
    for (int i = 0; i < mAllProcesses.size(); ++i) {
        const ProcTableEntry &entry = mAllProcesses.at(i);
        if (entry.address().isEmpty() || entry.pid() <= 0)
            continue;
        const QString key = keyOf(entry);
        if (kept.contains(key))
            removed[i] = true;
        else
            kept.insert(key);
    }
    for (int i = 0; i < mAllProcesses.size(); ++i) {
        const ProcTableEntry &entry = mAllProcesses.at(i);
        if (!entry.address().isEmpty())
            continue;
        const QString key = keyOf(entry);
        if (kept.contains(key))
            removed[i] = true;
        else
            kept.insert(key);
    }
    AttachList unique;
    unique.reserve(mAllProcesses.size());
    for (int i = 0; i < mAllProcesses.size(); ++i) {
        if (!removed[i])
            unique.append(mAllProcesses.at(i));
    }
    mAllProcesses = unique;
}

// Host names come from the user's or a shared hosts file: in the rich text
// they are escaped, and the words of the command to try are quoted for a
// shell, so that the hint can neither show markup nor become another
// command when pasted.
void AttachDialog::reportFailedHosts(const QStringList &hosts)
{
    Portal *portal = Portal::instance();
    const auto executable = [portal](const QString &path) {
        return portal && portal->getFileInfo(path).isExecutable;
    };
    const QString hostNameCommand = executable(QStringLiteral("/bin/hostname")) ? QStringLiteral("/bin/hostname")
        : executable(QStringLiteral("/usr/bin/hostname"))                      ? QStringLiteral("/usr/bin/hostname")
                                                                                : QStringLiteral("hostname");
    setBusyCursor(false);
    const QString libexec =
        PathString(portal ? portal->installDirectory() : QString(), QStringLiteral("libexec")).filePath();

    const QString firstSentence = hosts.size() == 1
        ? tr("<p>%1 could not read processes from the node <tt>%2</tt> using the remote-exec script.</p>")
        : tr("<p>%1 could not read processes from nodes (%2) using the remote-exec script.</p>");
    const QString rest =
        tr("<p>To test the remote-exec script you can run <nobr><tt>%3/remote-exec %4 %5</tt></nobr> at the command "
           "line.</p><p>The %1 user guide describes the requirements for a working remote-exec script.</p><p>You can "
           "increase the timeout by setting the environment variable <tt>%6NODE_SCAN_TIMEOUT</tt> to higher than the "
           "default 20 (seconds).</p>");
    // What the far side itself said, for the hosts that answered with an
    // error rather than not at all.
    QString answers;
    for (const QString &host : hosts) {
        const QString output = mFailedHostErrors.value(host);
        if (!output.isEmpty())
            answers += tr("<p>The node <tt>%1</tt> answered:</p>").arg(htmlEscape(host))
                + QStringLiteral("<pre style=\"white-space: pre-wrap\">%1</pre>").arg(htmlEscape(output));
    }
    // Each part is filled on its own, so that a host name's "%" text is
    // never read as a place to fill.
    const QString product = htmlEscape(MorvaneTool::currentProductName());
    const QString text = firstSentence.arg(product, htmlEscape(hosts.join(QStringLiteral(", ")))) + answers
        + rest.arg(product, htmlEscape(shellQuoteEscapeDollar(libexec)),
                   htmlEscape(shellQuoteEscapeDollar(hosts.first())),
                   htmlEscape(shellQuoteEscapeDollar(hostNameCommand)), QStringLiteral("MORVANE_"));

    QMessageBox box(QMessageBox::Critical, tr("Remote-exec Failed"), text, QMessageBox::NoButton, nullptr);
    box.setObjectName(QStringLiteral("remoteExecFailedBox"));
    box.setTextFormat(Qt::RichText);
    QPushButton *disable = box.addButton(tr("Disable Failed Hosts"), QMessageBox::AcceptRole);
    QPushButton *ignore = box.addButton(tr("Ignore"), QMessageBox::RejectRole);
    QPushButton *help = box.addButton(tr("Help"), QMessageBox::HelpRole);
    box.setDefaultButton(ignore);
    box.setEscapeButton(ignore);
    connect(help, &QPushButton::clicked, this, &AttachDialog::helpNodeTimeoutButtonClicked);
    box.exec();
    if (box.clickedButton() == help) {
        help->setEnabled(false);
        box.exec();
    }
    if (box.clickedButton() != disable)
        return;
    if (KyrConfig *config = KyrConfig::instance()) {
        HostInfoMap nodes = config->nodeMap();
        for (const QString &host : hosts)
            nodes.insert(host, false);
        config->setNodeMap(nodes);
    }
}

void AttachDialog::rescan()
{
    if (!mScanProgress) {
        startScan();
        return;
    }
    mDelayedRescan = connect(this, &AttachDialog::scanCancelled, this, &AttachDialog::delayedRescan);
    cancelScan();
}

void AttachDialog::delayedRescan()
{
    disconnect(mDelayedRescan);
    startScan();
}

void AttachDialog::cancelScan()
{
    if (mScanProgress)
        mScanProgress->cancel();
}

void AttachDialog::editHostsButtonClicked()
{
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return;
    auto dialog = std::make_unique<HostsDialog>(this);
    dialog->setModal(true);
    connect(dialog.get(), &HostsDialog::launchAssistant, this, &AttachDialog::launchAssistant);
    dialog->setHosts(config->nodeMap());
    if (dialog->exec() != QDialog::Accepted)
        return;
    mCheckHostsFile = false;
    config->setNodeMap(dialog->hosts());
    dialog.reset();
    rescan();
}

void AttachDialog::updateScanButtonStates()
{
    const bool idle = !mScanProgress;
    mEditHostsButton->setEnabled(idle);
    mRescanButton->setEnabled(idle);
}
