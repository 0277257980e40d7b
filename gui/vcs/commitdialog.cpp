#include "gui/vcs/commitdialog.h"

CommitDialog::CommitDialog(const QString &statusText, QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    mCommitButton->setEnabled(false);
    // The status list comes from a version-control program and names the
    // user's files: it is shown as it is, never read as markup.
    mStatusTextBrowser->setPlainText(statusText);
    connect(mCommitButton, &QPushButton::clicked, this, &CommitDialog::onCommitButtonClicked);
    connect(mCancelButton, &QPushButton::clicked, this, &CommitDialog::onCancelButtonClicked);
    connect(mCommitMessageTextEdit, &QPlainTextEdit::textChanged, this,
            &CommitDialog::onCommitMessageTextEditTextChanged);
    connect(this, &QDialog::rejected, this, &CommitDialog::onCancelButtonClicked);
    mCommitMessageTextEdit->setFocus();
}

CommitDialog::~CommitDialog() = default;

void CommitDialog::onCommitMessageTextEditTextChanged()
{
    mCommitButton->setEnabled(!mCommitMessageTextEdit->toPlainText().isEmpty());
}

void CommitDialog::onCommitButtonClicked()
{
    mMessage = mCommitMessageTextEdit->toPlainText();
    mChoice = Commit;
    emit userChoiceMade();
}

void CommitDialog::onCancelButtonClicked()
{
    mChoice = Cancel;
    emit userChoiceMade();
}

#include "moc_commitdialog.cpp"
