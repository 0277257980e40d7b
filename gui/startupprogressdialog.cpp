#include "gui/startupprogressdialog.h"

#include "protocol/replies/outputresponse.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

StartupProgressDialog::StartupProgressDialog(QWidget *parent, const QString &title, int processes)
    : QDialog(parent), mTotal(processes)
{
    setObjectName(QStringLiteral("StartupProgressDialog"));
    setWindowTitle(title.isEmpty() ? tr("Starting") : title);
    auto *layout = new QVBoxLayout(this);
    mStatus = new QLabel(this);
    mStatus->setObjectName(QStringLiteral("status"));
    mStatus->setWordWrap(true);
    layout->addWidget(mStatus);
    mProgress = new QProgressBar(this);
    layout->addWidget(mProgress);
    mOutput = new QPlainTextEdit(this);
    mOutput->setReadOnly(true);
    mOutput->hide();
    layout->addWidget(mOutput);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *pauseButton = buttons->addButton(tr("Pause"), QDialogButtonBox::ActionRole);
    QPushButton *cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(pauseButton, &QPushButton::clicked, this, &StartupProgressDialog::pause);
    connect(cancelButton, &QPushButton::clicked, this, &StartupProgressDialog::cancel);
    updateProgress();
}

StartupProgressDialog::~StartupProgressDialog() = default;

void StartupProgressDialog::setTotalProcesses(int total)
{
    mTotal = total;
    updateProgress();
}

void StartupProgressDialog::processesConnected(int count)
{
    mConnected += count;
    updateProgress();
}

void StartupProgressDialog::processesReady(int count)
{
    mReady += count;
    updateProgress();
}

void StartupProgressDialog::processesDisconnected(int count)
{
    mConnected = qMax(0, mConnected - count);
    updateProgress();
}

void StartupProgressDialog::processesUnready(int count)
{
    mReady = qMax(0, mReady - count);
    updateProgress();
}

void StartupProgressDialog::showUserMessage(QString message)
{
    mUserMessage = message;
    updateProgress();
}

void StartupProgressDialog::appendOutput(OutputResponse *output)
{
    if (!output)
        return;
    mOutput->show();
    mOutput->appendPlainText(output->decoded());
}

void StartupProgressDialog::safeDeleteLater()
{
    if (mDeleting)
        return;
    mDeleting = true;
    hide();
    deleteLater();
}

void StartupProgressDialog::setKyrDebuggerCommandLine(const QString &commandLine)
{
    mDebuggerCommandLine = commandLine;
    updateProgress();
}

void StartupProgressDialog::updateProgress()
{
    // Unknown totals (express launch: -1) show a busy bar.
    mProgress->setRange(0, qMax(0, mTotal));
    mProgress->setValue(qMax(0, qMin(mReady, mTotal)));
    QString text = tr("Connecting to %1 of %2 processes, %3 ready")
                       .arg(mConnected)
                       .arg(mTotal < 0 ? tr("?") : QString::number(mTotal))
                       .arg(mReady);
    if (!mDebuggerCommandLine.isEmpty())
        text += QLatin1Char('\n') + tr("Run on each node: %1").arg(mDebuggerCommandLine);
    if (!mUserMessage.isEmpty())
        text += QLatin1Char('\n') + mUserMessage;
    mStatus->setText(text);
}

#include "moc_startupprogressdialog.cpp"
