#pragma once

// Runs one command line again and again on a slowing schedule (every second
// for 30 s, every 5 s for the next 5 minutes, every 30 s after that) and
// hands back each run's merged output.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTimer>

#include "protocol/objectlooker.h"

class RepeatCommandImpl : public ObjectLooker
{
    Q_OBJECT

public:
    RepeatCommandImpl();
    ~RepeatCommandImpl() override;

    int interval() const { return m_timer->interval(); }

    // The schedule in milliseconds: runs every `first` until `firstFor` has
    // passed, then every `second` until `secondFor` more has passed, then
    // every `third`. Tests shorten it; every object made afterwards uses it.
    struct Schedule {
        int first = 1000;
        int firstFor = 30000;
        int second = 5000;
        int secondFor = 300000;
        int third = 30000;
    };
    static void setSchedule(const Schedule &schedule);
    static Schedule schedule();

signals:
    // A run is due and autoStart is off.
    void requestProcessStart();
    // The merged output of one finished run, or the start error text.
    void output(const QString &text);
    // The command could not be started; the schedule has stopped.
    void failedToStart();

public slots:
    void init(const QString &cmd, bool autoStart);
    void startProcess();

private slots:
    void timeout();
    void transferOutput();
    void processError(QProcess::ProcessError error);

private:
    QElapsedTimer m_clock;
    QString cmd;
    QTimer *m_timer;               // owned
    QProcess *m_process = nullptr; // owned, made by init
    bool autoStart = false;
    Schedule m_schedule = schedule();
};
