#pragma once

// Asks for the message of a commit: shows the working copy's local changes
// as the system listed them, takes a message and tells which button the
// user chose. The dialog neither closes nor commits by itself: its owner
// reads the choice and the message when userChoiceMade arrives.

#include <QDialog>
#include <QString>

#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

namespace Ui {
class CommitDialog;
}

// The form is held, not inherited, so that the header can be included
// outside the library that generates the form.
class CommitDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(CommitDialog)

public:
    enum Choice { Commit = 0, Cancel = 1 };

    CommitDialog(const QString &statusText, QWidget *parent = nullptr);
    ~CommitDialog() override;

    int choice() const { return mChoice; }
    // The message as typed when Commit was pressed (not trimmed); empty
    // before.
    QString commitMessage() const { return mMessage; }

    QTextBrowser *statusTextBrowser() const;
    QPlainTextEdit *commitMessageTextEdit() const;
    QPushButton *commitButton() const;
    QPushButton *cancelButton() const;

signals:
    void userChoiceMade();

private slots:
    void onCommitButtonClicked();
    void onCancelButtonClicked();
    void onCommitMessageTextEditTextChanged();

private:
    std::unique_ptr<Ui::CommitDialog> mUi;
    QString mMessage;
    int mChoice = Cancel;
};
