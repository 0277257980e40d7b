#pragma once

// The dialog that opens core files of a program for debugging: the
// executable and the list of core files. Checking the files on the far
// side and browsing for them come with the attach subsystem.

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QLineEdit;
class QListWidget;

class CoreDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CoreDialog(QWidget *parent);

    void setApplication(const QString &path);
    void setCores(const QStringList &files);
    QStringList coreFiles() const;
    QDialogButtonBox *buttonBox() const { return mButtonBox; }

signals:
    void openCores(const QString &application, const QStringList &cores);
    void launchAssistant(const QString &page);
    void showing();
    void hiding();

public slots:
    // Disables the buttons while a session runs.
    void setRunning(bool running);
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateOkButton();

    QLineEdit *mApplication = nullptr;
    QListWidget *mCores = nullptr;
    QDialogButtonBox *mButtonBox = nullptr;
};
