#include "gui/vcs/commitdialog.h"

#include "ui_commitdialog.h"

CommitDialog::CommitDialog(const QString &statusText, QWidget *parent) : QDialog(parent), mUi(new Ui::CommitDialog)
{
    mUi->setupUi(this);
    mUi->mCommitButton->setEnabled(false);
    // The status list comes from a version-control program and names the
    // user's files: it is shown as it is, never read as markup.
    mUi->mStatusTextBrowser->setPlainText(statusText);
    connect(mUi->mCommitButton, &QPushButton::clicked, this, &CommitDialog::onCommitButtonClicked);
    connect(mUi->mCancelButton, &QPushButton::clicked, this, &CommitDialog::onCancelButtonClicked);
    connect(mUi->mCommitMessageTextEdit, &QPlainTextEdit::textChanged, this,
            &CommitDialog::onCommitMessageTextEditTextChanged);
    connect(this, &QDialog::rejected, this, &CommitDialog::onCancelButtonClicked);
    mUi->mCommitMessageTextEdit->setFocus();
}

CommitDialog::~CommitDialog() = default;

QTextBrowser *CommitDialog::statusTextBrowser() const
{
    return mUi->mStatusTextBrowser;
}

QPlainTextEdit *CommitDialog::commitMessageTextEdit() const
{
    return mUi->mCommitMessageTextEdit;
}

QPushButton *CommitDialog::commitButton() const
{
    return mUi->mCommitButton;
}

QPushButton *CommitDialog::cancelButton() const
{
    return mUi->mCancelButton;
}

void CommitDialog::onCommitMessageTextEditTextChanged()
{
    mUi->mCommitButton->setEnabled(!mUi->mCommitMessageTextEdit->toPlainText().isEmpty());
}

void CommitDialog::onCommitButtonClicked()
{
    mMessage = mUi->mCommitMessageTextEdit->toPlainText();
    mChoice = Commit;
    emit userChoiceMade();
}

void CommitDialog::onCancelButtonClicked()
{
    mChoice = Cancel;
    emit userChoiceMade();
}

#include "moc_commitdialog.cpp"
