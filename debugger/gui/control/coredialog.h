#pragma once

// "Open Core Files": the executable of a crashed program and its core
// files, one for each process of the session to be. The dialog checks the
// choice on the portal's side, asks before going on with core files that
// are missing or older than the executable, and hands both to its owner,
// which starts a core-file session from them.

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class CoreDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CoreDialog(QWidget *parent);

    void setApplication(const QString &path);
    // Clears the list, then adds the files as addCores does.
    void setCores(const QStringList &files);
    QStringList coreFiles() const;
    QDialogButtonBox *buttonBox() const { return buttonBox_; }

    bool event(QEvent *event) override;

signals:
    void openCores(const QString &application, const QStringList &cores);
    void launchAssistant(const QString &page);
    void showing();
    void hiding();

public slots:
    void selectCores();
    void selectApplication();
    void deleteItems();
    void appChanged(const QString &text);
    void selectionChanged();
    void reject() override;
    void accept() override;
    void helpRequested();
    // Disables the buttons while a session runs.
    void setRunning(bool running);

private:
    void addCores(const QStringList &files);
    void checkApplication();
    // The missing/older check and its question; whether to go on.
    bool confirmCores(const QStringList &files);
    void enableOkForRows();
    QPushButton *okButton() const;

    QLineEdit *appName = nullptr;
    QListWidget *cores = nullptr;
    QPushButton *deleteButton = nullptr;
    QDialogButtonBox *buttonBox_ = nullptr;

    Q_DISABLE_COPY(CoreDialog)
};
