#pragma once

// The start-up timing log: named steps of the start-up (and of later work)
// are started and finished on it, and each finished step prints one line
//
//   [pid] [hh:mm:ss.zzz - hh:mm:ss.zzz]: Time for <name>: <n>ms
//
// as a debug message, then flushes standard error. The records belong on
// standard error in every mode: the program's message handler prints a
// message there whenever isPrintingRecord() says it is one. The log is
// switched on by KYR_TIME_SELF, read once when the log is built; when off,
// every operation returns after one flag test. The process-wide instance is
// built before main() runs. No lock: it is used from the GUI thread.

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

    // Opens an event; starting one that is open warns and keeps the first
    // start.
    void start(const QString &name);
    // Closes an event and prints its record; an event that is not open is
    // reported only when reportMissing is set.
    void finish(const QString &name, bool reportMissing = false);
    bool isOpen(const QString &name) const { return m_openEvents.contains(name); }

    // The record for an event, without its line feed.
    QString record(const QString &name, qint64 startOffset, qint64 endOffset) const;

    // True while finish() logs a record on the calling thread.
    static bool isPrintingRecord();

    // Times the enclosing block on the process-wide log.
    class Scope
    {
    public:
        explicit Scope(const QString &name);
        ~Scope() { end(); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        void end();
        QString m_name;
    };

private:
    QMap<QString, qint64> m_openEvents; // event name -> start offset (ms)
    QDateTime m_startDateTime;
    QElapsedTimer m_timer;
    bool m_enabled = false;
};
