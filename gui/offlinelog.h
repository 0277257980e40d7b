#pragma once

// Receivers of logbook events. In an unattended run every event reaches
// every registered log through OfflineSupport::log.
//
// The logs of an unattended run's standard streams are here: the
// command-line log prints message-box messages on standard error, the
// output log echoes the debugged program's output (its events come with
// the logbook). The file and view logs derive from OfflineLog too.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTextStream>

class LogbookEvent;
class LogMessage;

class OfflineLog : public QObject
{
    Q_OBJECT

public:
    explicit OfflineLog(QObject *parent = nullptr);
    ~OfflineLog() override;

    virtual void finish();
    // The one entry point; the caller keeps the event. The first event
    // sets the log's start time.
    virtual void log(const LogbookEvent *event);
    virtual void logMessage(const LogMessage &message);
    // Writes what was merged or collected since the last flush.
    virtual void flushPending();
    // What the log holds as text (for tests and exports).
    virtual QString contentsText() const = 0;

    void resetStartTime() { m_startTime = QDateTime(); }
    QDateTime startTime() const { return m_startTime; }

private:
    QDateTime m_startTime;
};

class CmdlineOfflineLog : public OfflineLog
{
    Q_OBJECT

public:
    explicit CmdlineOfflineLog(QObject *parent = nullptr);

    void finish() override;
    // Message-box messages only, each line prefixed with the current tool's
    // short name ("Kyr: text"); the details follow after an empty line
    // unless the text already holds them.
    void logMessage(const LogMessage &message) override;
    // What was printed, kept in the offline test mode only.
    QString contentsText() const override { return m_testText; }

private:
    QTextStream m_stream;
    QString m_testText;
};

class OfflineOutputLog : public OfflineLog
{
    Q_OBJECT

public:
    explicit OfflineOutputLog(QObject *parent = nullptr);

    QString contentsText() const override { return QString(); }
};
