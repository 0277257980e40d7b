#include "common/tasks/gui/backgroundtaskprogressdialog.h"

#include "gui/offlinewatchdog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

BackgroundTaskProgressDialog::BackgroundTaskProgressDialog(QWidget *parent)
    : TaskProgressDialog(parent)
{
    setObjectName(QStringLiteral("BackgroundTaskProgressDialog"));
    resize(320, 111);
    setWindowTitle(QStringLiteral("Please Wait"));

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setTextFormat(Qt::PlainText);
    label->setText(QStringLiteral("Please Wait..."));
    verticalLayout->addWidget(label);

    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The please-wait and detail lines carry the task's own texts (file
    // names, output): shown as plain text, never as markup.
    label_2->setTextFormat(Qt::PlainText);
    verticalLayout->addWidget(label_2);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    verticalLayout->addWidget(progressBar);

    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // Cancel asks for cancellation and leaves the dialog open; a rejection
    // (Escape, the window's close button, or the close when the task ends)
    // asks too and closes it.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &BackgroundTaskProgressDialog::cancel);
    connect(this, &QDialog::rejected, this, &BackgroundTaskProgressDialog::cancel);
    if (QPushButton *cancelButton = buttonBox->button(QDialogButtonBox::Cancel))
        cancelButton->setAutoDefault(false);

    progressBar->setRange(0, 0);
    // Waits for a task, not for a user: an unattended run's watchdog lets it
    // stay up.
    OfflineWatchdog::exclude(this);
}

BackgroundTaskProgressDialog::~BackgroundTaskProgressDialog() = default;

void BackgroundTaskProgressDialog::setProgress(int percent)
{
    if (percent < 0) {
        if (progressBar->maximum() != 0)
            progressBar->setRange(0, 0);
        progressBar->setValue(0);
    } else {
        if (progressBar->maximum() == 0)
            progressBar->setRange(0, 100);
        progressBar->setValue(percent);
    }
}

void BackgroundTaskProgressDialog::setPleaseWaitText(const QString &text)
{
    label->setText(text);
}

void BackgroundTaskProgressDialog::setDetailText(const QString &text)
{
    label_2->setText(text);
}

void BackgroundTaskProgressDialog::setName(const QString &text)
{
    setWindowTitle(QStringLiteral("%0").arg(text));
}

#include "moc_backgroundtaskprogressdialog.cpp"
