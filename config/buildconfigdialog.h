#pragma once

// The build command and the directory it runs in, as the build manager
// shows them for editing. Ok hands both texts back (unchecked) through
// requestBuildConfiguration; Cancel drops the edits. The dialog stores
// nothing: its owner fills it each time it opens it.

#include "config/fixedheightdialog.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class BuildConfigDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    explicit BuildConfigDialog(QWidget *parent = nullptr);

    void setCommand(const QString &command);
    void setWorkingDirectory(const QString &directory);
    QString command() const;
    QString workingDirectory() const;

    // The fields a chosen command file fills: the file name as the
    // command, and its directory when no working directory is set yet.
    void takeChosenCommand(const QString &path);

signals:
    void requestBuildConfiguration(QString command, QString workingDirectory);

private slots:
    void openCommandFileDialog();
    void openWorkingDirFileDialog();
    void onApplyClicked();
    void onCancelClicked();

private:
    QLineEdit *mBuildCommand = nullptr;
    QLineEdit *mWorkingDir = nullptr;
    QLabel *mErrorMessage = nullptr;
    QPushButton *mApplyButton = nullptr;
    QPushButton *mCancelButton = nullptr;
};
