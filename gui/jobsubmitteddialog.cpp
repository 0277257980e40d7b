/*
 * Shows the queue's output and watches for one job in it. displayQueue() sets up a repeat command
 * whose start requests pass through requestQStat() and whose output lands in setText(). Until
 * setJobId() has supplied a pattern, that output is shown but not searched. After that, a line
 * that matches marks the job as seen and stops the fail timer, a later miss starts it, and its
 * timeout reports to the launch context.
 */
#include "gui/jobsubmitteddialog.h"

#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "config/launchcontext.h"
#include "config/morvanetool.h"
#include "config/sharedhelpers.h"
#include "gui/offlinewatchdog.h"
#include "portal/portal.h"
#include "portal/repeatcommand.h"
#include "protocol/exceptionbase.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool (*s_errorReportingBusy)() = nullptr;

// The trace number the launch context appends to the dialog's reports.
const int reportTrace = 5801;

// The id is escaped so that its dots match only dots. The word boundaries keep job 123 from
// matching a line about 1234, while "123.host" still matches.
QRegularExpression wordPattern(const QString &id)
{
    return QRegularExpression(QStringLiteral("\\b%0\\b").arg(QRegularExpression::escape(id)));
}

} // namespace

JobSubmittedDialog::JobSubmittedDialog(QWidget *parent) : QDialog(parent)
{
    // The form comes first because the connections below need mButtons.
    buildForm();
    mFailTimer = new QTimer(this);
    mFailTimer->setSingleShot(true);
    mFailTimer->setInterval(15000);
    connect(mFailTimer, &QTimer::timeout, this, &JobSubmittedDialog::jobFailedToStart);
    connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mButtons, &QDialogButtonBox::helpRequested, this, &JobSubmittedDialog::helpRequested);
    // Cancel, Escape and closing the window all end in reject(), so this one connection covers
    // them.
    connect(this, &QDialog::rejected, this, &JobSubmittedDialog::cancelClicked);
    OfflineWatchdog::exclude(this);
}

// Defined here because the header only forward-declares RepeatCommand, and unique_ptr needs the
// complete type to delete it.
JobSubmittedDialog::~JobSubmittedDialog() = default;

void JobSubmittedDialog::buildForm()
{
    setObjectName(QStringLiteral("JobSubmittedDialog"));
    setWindowTitle(tr("Job Submitted"));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setSizeGripEnabled(true);
    resize(700, 400);
    makeToolWindow(this); // the sheet window kind
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("vboxLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    mDescription = new QLabel(tr("Your job has been submitted to the queue. %1 will continue automatically once "
                                 "the job has been started.")
                                  .arg(MorvaneTool::currentProductName()),
                              this);
    mDescription->setObjectName(QStringLiteral("descriptionLbl"));
    mDescription->setFrameShape(QFrame::NoFrame);
    mDescription->setFrameShadow(QFrame::Plain);
    mDescription->setWordWrap(true);
    mDescription->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(mDescription);

    mQueueData = new QPlainTextEdit(this);
    mQueueData->setObjectName(QStringLiteral("queueData"));
    mQueueData->setReadOnly(true);
    mQueueData->setFocusPolicy(Qt::NoFocus);
    mQueueData->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = mQueueData->font();
    font.setFamily(QStringLiteral("fixed"));
    if (KyrConfig *config = KyrConfig::instance())
        if (EditorConfig *editor = config->editorConfig())
            font.setFamily(editor->fontFamily());
    mQueueData->setFont(font);
    layout->addWidget(mQueueData);

    mStatus = new QLabel(tr("Waiting for the job to be submitted to the queue..."), this);
    mStatus->setObjectName(QStringLiteral("statusLabel"));
    mStatus->setWordWrap(false);
    layout->addWidget(mStatus);

    mButtons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    mButtons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mButtons);
}

void JobSubmittedDialog::setErrorReportingBusyCheck(bool (*busy)())
{
    s_errorReportingBusy = busy;
}

LaunchContext *JobSubmittedDialog::launchContext() const
{
    return mContext.data();
}

QString JobSubmittedDialog::statusText() const
{
    return mStatus->text();
}

QString JobSubmittedDialog::queueText() const
{
    return mQueueData->toPlainText();
}

QString JobSubmittedDialog::selectedLine() const
{
    return mQueueData->textCursor().selectedText();
}

void JobSubmittedDialog::setVanishTimeout(int milliseconds)
{
    mFailTimer->setInterval(milliseconds);
}

bool JobSubmittedDialog::isVanishTimerActive() const
{
    return mFailTimer->isActive();
}

void JobSubmittedDialog::done()
{
    // accept() does not emit rejected(), so closing the dialog this way does not ask for the job
    // to be cancelled.
    accept();
}

void JobSubmittedDialog::cancelClicked()
{
    // Queued, so receivers run from the event loop after reject() has returned. If the dialog is
    // destroyed before then, the call is dropped.
    QMetaObject::invokeMethod(
        this, [this] { emit cancelled(); }, Qt::QueuedConnection);
}

void JobSubmittedDialog::helpRequested()
{
    emit launchAssistant(QStringLiteral("kyr/get_started_kyr/starting_a_job_in_a_queue.html#start-a-job-in-a-queue"));
}

void JobSubmittedDialog::displayQueue(LaunchContext *context)
{
    mContext = context;
    // The old command goes before any check, so after an early return there is none left and
    // requestQStat() starts nothing.
    mRepeatCommand.reset();
    if (!context)
        return;
    const Maybe<LaunchConfig> config = context->getConfig();
    if (!config.isValid() || !config.value().queueUsed() || config.value().queueDisplayCommand().isEmpty())
        return;
    Portal *portal = Portal::instance();
    if (!portal)
        return;
    mRepeatCommand = std::make_unique<RepeatCommand>(portal);
    // Connected before init(), so that a signal sent during it would not be missed.
    connect(mRepeatCommand.get(), &RepeatCommand::output, this, &JobSubmittedDialog::setText);
    connect(mRepeatCommand.get(), &RepeatCommand::requestProcessStart, this, &JobSubmittedDialog::requestQStat);
    mRepeatCommand->init(config.value().queueDisplayCommand(), false);
}

void JobSubmittedDialog::requestQStat()
{
    // While an error is being reported the tick is dropped, not queued.
    if (s_errorReportingBusy && s_errorReportingBusy())
        return;
    if (mRepeatCommand)
        mRepeatCommand->startProcess();
}

void JobSubmittedDialog::setJobId(const QString &id)
{
    // Without an id the patterns stay untouched, so on a fresh dialog no line is searched for and
    // the fail timer is not started by setText().
    if (id.isNull()) {
        mStatus->setText(tr("Waiting for job to start..."));
        return;
    }
    mStatus->setText(tr("Waiting for job '%0' to start...").arg(id));
    mJobPattern = wordPattern(id);
    // "123.a.b" is also shown as "123.b" by some queues.
    if (id.count(QLatin1Char('.')) >= 2)
        mShortJobPattern = wordPattern(id.left(id.indexOf(QLatin1Char('.'))) + id.mid(id.lastIndexOf(QLatin1Char('.'))));
    // Makes the next setText() select the job's line even if the queue's output is the same as
    // before.
    mIdChanged = true;
}

void JobSubmittedDialog::setText(const QString &text)
{
    // Setting the text again would reset the cursor and the scroll position, so equal output
    // leaves the view alone.
    const bool replace = mIdChanged || text != mQueueData->toPlainText();
    if (replace) {
        mIdChanged = false;
        mQueueData->setPlainText(text);
    }
    // There is no id yet, and an empty pattern would match every line.
    if (mJobPattern.pattern().isEmpty())
        return;
    if (findJobLine(text, replace)) {
        mJobSeen = true;
        mFailTimer->stop();
        return;
    }
    // Only a job seen before can vanish. A running timer is left alone: with output every 5 s,
    // restarting it at each miss would put off the 15 s timeout for good.
    if (mJobSeen && !mStartFailureReported && !mFailTimer->isActive())
        mFailTimer->start();
}

bool JobSubmittedDialog::findJobLine(const QString &text, bool select)
{
    // The document already holds this text, so blocks and lines advance together: the third line
    // is the third block.
    QTextBlock block = mQueueData->document()->firstBlock();
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const bool matches = mJobPattern.match(line).hasMatch()
                             || (!mShortJobPattern.pattern().isEmpty() && mShortJobPattern.match(line).hasMatch());
        if (matches) {
            if (select && block.isValid()) {
                QTextCursor cursor(block);
                cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                mQueueData->setTextCursor(cursor);
                mQueueData->ensureCursorVisible();
            }
            return true;
        }
        block = block.next();
    }
    return false;
}

void JobSubmittedDialog::reportToContext(int code, const QString &message)
{
    // The pointer becomes null when the context is destroyed, and the report is then dropped.
    if (mContext)
        mContext->internalException(ExceptionBase(code, message), reportTrace);
}

void JobSubmittedDialog::jobFailedToStart()
{
    // Set before reporting, so that later output without the job cannot start the timer again.
    mStartFailureReported = true;
    reportToContext(5055, tr("job failed to start"));
}

void JobSubmittedDialog::jobFailedToSubmit()
{
    if (!mJobSeen)
        reportToContext(5056, tr("job failed to submit"));
}

#include "moc_jobsubmitteddialog.cpp"
