#pragma once

// The dialog that asks for a shared directory the compute nodes can reach:
// the problem found with the current one, the directory proposed (editable),
// OK, Cancel and Help. Object names: "message", "directory".

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class SharedDirectoryDialog : public QDialog
{
    Q_OBJECT

public:
    SharedDirectoryDialog(const QString &message, const QString &directory, QWidget *parent = nullptr);
    ~SharedDirectoryDialog() override;

    QString message() const;
    QString directory() const;
    void setDirectory(const QString &directory);

signals:
    void launchAssistant(QString page);

private:
    QLabel *m_message = nullptr;
    QLineEdit *m_directory = nullptr;
};
