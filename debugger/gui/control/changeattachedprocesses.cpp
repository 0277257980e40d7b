/*
 * Builds a dialog that shows the stored job, the ranks attached now and a field to choose others.
 * The constructor copies the job from the configuration; the allowed ranks and selectedProcesses()
 * both number its entries through entryRank(), so a chosen rank leads back to its own entry. Each
 * change of the ranks runs updateAttachButton(), which permits accepting only while the field
 * reports a valid choice. Accepting merely closes the dialog, and the caller then reads the
 * selection from it.
 */
#include "debugger/gui/control/changeattachedprocesses.h"

#include "config/kyrconfig.h"
#include "config/sharedhelpers.h"
#include "debugger/gui/sessiondialogs/attachjob.h"
#include "debugger/gui/sessiondialogs/jobdisplay.h"
#include "debugger/model/vprocess.h"
#include "gui/processsettext.h"
#include "gui/rankswidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

ChangeAttachedProcesses::ChangeAttachedProcesses(QWidget *parent, const char *name, bool modal,
                                                 Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // The name may be null, in which case the object name stays unset.
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(tr("Change Attached Processes"));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_jobDisplay = new JobDisplay(this);
    m_jobDisplay->setObjectName(QStringLiteral("mJobDisplay"));
    m_jobDisplay->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_jobDisplay);
    auto *attachedRow = new QHBoxLayout;
    attachedRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    auto *attachedLabel = new QLabel(tr("Currently attached to:"), this);
    attachedLabel->setObjectName(QStringLiteral("label_3"));
    attachedRow->addWidget(attachedLabel);
    // The text is a placeholder, replaced further down once the attached processes are known.
    m_currentlyAttached = new QLabel(QStringLiteral("TextLabel"), this);
    m_currentlyAttached->setObjectName(QStringLiteral("mCurrentlyAttached"));
    m_currentlyAttached->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    attachedRow->addWidget(m_currentlyAttached);
    layout->addLayout(attachedRow);

    auto *changeRow = new QHBoxLayout;
    changeRow->setObjectName(QStringLiteral("horizontalLayout"));
    auto *changeLabel = new QLabel(tr("Change to:"), this);
    changeLabel->setObjectName(QStringLiteral("label_2"));
    changeRow->addWidget(changeLabel);
    m_ranksWidget = new RanksWidget(this);
    m_ranksWidget->setObjectName(QStringLiteral("mRanksWidget"));
    changeRow->addWidget(m_ranksWidget);
    layout->addLayout(changeRow);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *help = new QPushButton(tr("&Help"), this);
    help->setObjectName(QStringLiteral("helpPushButton"));
    buttons->addWidget(help);
    // The expanding spacer keeps Help at the left and pushes the other two buttons to the right.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_attachButton = new QPushButton(this);
    m_attachButton->setObjectName(QStringLiteral("mAttachButton"));
    // Also a placeholder; updateAttachButton() sets the real text before the constructor ends.
    m_attachButton->setText(tr("&Attach to BLAH processes"));
    m_attachButton->setShortcut(QKeySequence(tr("Alt+A")));
    m_attachButton->setDefault(true);
    buttons->addWidget(m_attachButton);
    auto *cancel = new QPushButton(tr("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("mCancelButton"));
    cancel->setShortcut(QKeySequence(tr("Alt+C, Esc")));
    cancel->setCheckable(false);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QAbstractButton::clicked, this, &ChangeAttachedProcesses::cancelClicked);
    connect(m_attachButton, &QAbstractButton::clicked, this, &ChangeAttachedProcesses::attachClicked);
    connect(help, &QAbstractButton::clicked, this, &ChangeAttachedProcesses::showHelp);

    // Without a configuration the job stays empty, and the dialog then describes a job of no
    // processes and allows no ranks.
    if (KyrConfig *config = KyrConfig::instance())
        m_job = config->entireJobAttachList();
    AttachJob job;
    // The test for an empty job has to come first, since first() needs an element. The job's
    // application is taken from its first entry alone.
    job.application = m_job.isEmpty() ? QString() : m_job.first().executable();
    job.numProcesses = m_job.size();
    for (const ProcTableEntry &entry : qAsConst(m_job))
        job.hosts.insert(entry.host());
    job.processes = m_job;
    m_jobDisplay->setJob(job);
    const ProcessSet attached = VProcess::allProcesses();
    m_currentlyAttached->setText(processSetToString(attached, 80, 0, true, nullptr, true));
    // Three entries of unknown index allow the ranks 0, 1 and 2; entries with the indexes 4, 5 and
    // 6 allow just those.
    ProcessSet allowed;
    for (int i = 0; i < m_job.size(); ++i)
        allowed.add(entryRank(m_job.at(i), i));
    m_ranksWidget->setAllowedRanks(allowed);
    m_ranksWidget->setRanks(attached);
    connect(m_ranksWidget, &RanksWidget::ranksChanged, this, &ChangeAttachedProcesses::updateAttachButton);
    // Called directly because the connection is made only after the ranks were set, so their first
    // value reaches the button this way.
    updateAttachButton();
    // 600 wide, and as high as the job's description and the rows need:
    // no band of empty space under the description.
    resize(QSize(600, 0).expandedTo(sizeHint()));
}

int ChangeAttachedProcesses::entryRank(const ProcTableEntry &entry, int position)
{
    // Index 0 is a valid rank; only a negative one counts as unknown.
    return entry.index() < 0 ? position : entry.index();
}

ProcessSet ChangeAttachedProcesses::selectedRanks() const { return m_ranksWidget->ranks(); }

AttachList ChangeAttachedProcesses::selectedProcesses() const
{
    const ProcessSet ranks = selectedRanks();
    AttachList chosen;
    // Keeps the order of the job, whatever order the ranks were typed in. The ranks 0 and 2 of
    // three entries without an index pick the first and the third; entries that share a rank are
    // all taken.
    for (int i = 0; i < m_job.size(); ++i) {
        if (ranks.contains(entryRank(m_job.at(i), i)))
            chosen.append(m_job.at(i));
    }
    return chosen;
}

void ChangeAttachedProcesses::updateAttachButton()
{
    // `ok` tells whether the field's text can be used as ranks. If not, the button loses its count
    // and is disabled, so that neither a click nor the Enter key accepts the dialog.
    bool ok = false;
    const ProcessSet ranks = m_ranksWidget->ranks(&ok);
    m_attachButton->setText(ok ? tr("&Attach to %1").arg(pluralText(ranks.size(), tr("%1 process"), tr("%1 processes")))
                               : tr("&Attach to..."));
    m_attachButton->setEnabled(ok);
}

void ChangeAttachedProcesses::showHelp()
{
    emit launchAssistant(
        QStringLiteral("kyr/get_started_kyr/attaching_to_running_programs.html##automatically-detected-jobs"));
}
