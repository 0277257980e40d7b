#pragma once

// What the main GUI connects to in a tool's run dialog: the signals it
// follows and the slots its session calls. Each tool's dialog derives from
// it, so the main GUI's connections to the dialog are checked when the
// program is built.

#include <QDialog>
#include <QString>

class RunDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(RunDialog)

public:
    explicit RunDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : QDialog(parent, flags)
    {
    }

signals:
    void showing();
    void hiding();
    void launchAssistant(const QString &page);

public slots:
    // The session ended.
    virtual void setRunningFalse() = 0;
    // A session is starting: the dialog shows that it runs.
    virtual void disable() = 0;
};
