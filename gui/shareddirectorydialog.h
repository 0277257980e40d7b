#pragma once

// Asks for a directory mounted at the same place on every node of the job:
// what is wrong with the current one, the directory (typed, or browsed for
// on the remote host), Help, and "I don't have a shared directory", which
// accepts with an empty directory. Object names: "textLabel1",
// "lineEdit1", "pushButton5" (browse), "pushButton" (Help), "pushButton4"
// (no shared directory), "buttonOk", "buttonCancel".

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class SharedDirectoryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SharedDirectoryDialog(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
                                   Qt::WindowFlags flags = Qt::WindowFlags());
    ~SharedDirectoryDialog() override;

    // The problem found, followed by the general explanation.
    void setMessage(const QString &message);
    // The explanation as shown.
    QString message() const;
    QString directory() const;
    void setDirectory(const QString &directory);

signals:
    void launchAssistant(QString page);

public slots:
    virtual void pushButton5_clicked();
    virtual void lineEdit1_textChanged(const QString &s);
    virtual void pushButton4_clicked();
    void showHelp();

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildForm();
    void retranslate();

    QLabel *textLabel1 = nullptr;
    QLineEdit *lineEdit1 = nullptr;
    QPushButton *pushButton5 = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton4 = nullptr;
    QPushButton *buttonOk = nullptr;
    QPushButton *buttonCancel = nullptr;
};
