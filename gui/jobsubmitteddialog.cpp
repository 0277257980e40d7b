#include "gui/jobsubmitteddialog.h"

#include "config/launchcontext.h"
#include "config/morvanetool.h"
#include "gui/offlinewatchdog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

JobSubmittedDialog::JobSubmittedDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("JobSubmittedDialog"));
    setWindowTitle(tr("Job Submitted"));
    setSizeGripEnabled(true);
    resize(700, 400);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("vboxLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    const MorvaneTool *tool = MorvaneTool::current();
    mDescription = new QLabel(tr("Your job has been submitted to the queue. %1 will continue automatically once "
                                 "the job has been started.")
                                  .arg(tool ? tool->productName() : QString()),
                              this);
    mDescription->setObjectName(QStringLiteral("descriptionLbl"));
    mDescription->setWordWrap(true);
    mDescription->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(mDescription);

    mQueueData = new QPlainTextEdit(this);
    mQueueData->setObjectName(QStringLiteral("queueData"));
    mQueueData->setReadOnly(true);
    mQueueData->setFocusPolicy(Qt::NoFocus);
    mQueueData->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = mQueueData->font();
    font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    mQueueData->setFont(font);
    layout->addWidget(mQueueData);

    mStatus = new QLabel(tr("Waiting for the job to be submitted to the queue..."), this);
    mStatus->setObjectName(QStringLiteral("statusLabel"));
    layout->addWidget(mStatus);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        emit launchAssistant(
            QStringLiteral("kyr/get_started_kyr/starting_a_job_in_a_queue.html#start-a-job-in-a-queue"));
    });
    connect(this, &QDialog::rejected, this, &JobSubmittedDialog::cancelClicked);
    OfflineWatchdog::exclude(this);
}

JobSubmittedDialog::~JobSubmittedDialog() = default;

QString JobSubmittedDialog::statusText() const
{
    return mStatus->text();
}

void JobSubmittedDialog::done()
{
    accept();
}

void JobSubmittedDialog::cancelClicked()
{
    QMetaObject::invokeMethod(
        this, [this] { emit cancelled(); }, Qt::QueuedConnection);
}

void JobSubmittedDialog::displayQueue(LaunchContext *context)
{
    mContext = context;
}

void JobSubmittedDialog::setJobId(const QString &id)
{
    if (id.isNull()) {
        mStatus->setText(tr("Waiting for job to start..."));
        return;
    }
    mStatus->setText(tr("Waiting for job '%0' to start...").arg(id));
}

#include "moc_jobsubmitteddialog.cpp"
