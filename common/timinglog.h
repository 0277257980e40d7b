#pragma once

// The start-up timing record: the start time of the program and a timer
// that runs from the loading of the program, switched on by KYR_TIME_SELF.
// The process-wide instance is built before main() runs.

#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QString>

class TimingLog
{
public:
    TimingLog();
    ~TimingLog();

    // The process-wide log.
    static TimingLog *instance();

    bool isEnabled() const { return m_enabled; }
    QDateTime startDateTime() const { return m_startDateTime; }
    qint64 elapsedMilliseconds() const { return m_timer.elapsed(); }

private:
    QMap<QString, qint64> m_openEvents; // event name -> start offset (ms)
    QDateTime m_startDateTime;
    QElapsedTimer m_timer;
    bool m_enabled = false;
};
