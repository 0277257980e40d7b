#pragma once

// Tells the user that the debugger could not attach to the processes of a
// host, with a Help button that opens the user guide. Without a user the
// text goes to the logbook instead.

#include <QMessageBox>
#include <QString>

class AttachFailedError : public QMessageBox
{
    Q_OBJECT

public:
    AttachFailedError(QWidget *parent, const QString &host);

private slots:
    void buttonClicked(QAbstractButton *button);
};

// Shows the box modally over the main window in an interactive run; logs
// its text otherwise.
void showAttachFailedError(const QString &host);
