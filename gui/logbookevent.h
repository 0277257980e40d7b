#pragma once

// Events of the session's logbook, as the offline logs receive them.
//
// Only the message event is here so far: the stop, output, data and
// tracepoint events come with the logbook itself. Every event has a time
// (when it was made) and the process ranks it concerns (empty: none).

#include "common/processset.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

class LogbookEvent
{
public:
    LogbookEvent();
    virtual ~LogbookEvent();

    // A copy of the same class, owned by the caller.
    virtual LogbookEvent *clone() const = 0;

    QDateTime time() const { return m_time; }
    void setTime(const QDateTime &time) { m_time = time; }
    ProcessSet ranks() const { return m_ranks; }
    void setRanks(const ProcessSet &ranks) { m_ranks = ranks; }

private:
    QDateTime m_time;
    ProcessSet m_ranks;
};

class LogMessage : public LogbookEvent
{
public:
    // Message kinds: the index into the word table ("undefined", ...,
    // "msg-box-critical", "user-annotation"); -1 for a word not in it.
    enum Kind {
        Undefined = 0,
        Info = 23,
        MsgBoxNoIcon = 24,
        MsgBoxQuestion = 25,
        MsgBoxInfo = 26,
        MsgBoxWarning = 27,
        MsgBoxCritical = 28,
        UserAnnotation = 29,
    };

    LogMessage(int kind, const QString &text, const QString &details = QString());
    // The box's text (rich text turned into plain text), the msg-box kind
    // of its icon, its icon and its detailed text.
    explicit LogMessage(const QMessageBox *box);

    LogbookEvent *clone() const override;

    int kind() const { return m_kind; }
    QString text() const { return m_text; }
    QString details() const { return m_details; }
    QPixmap pixmap() const { return m_pixmap; }

    // The word of the kind ("msg-box-warning"); empty outside the table.
    static QString kindName(int kind);
    // The kind of a word; -1 when the word is not in the table.
    static int kindFromName(const QString &name);
    bool isMessageBox() const { return m_kind >= MsgBoxNoIcon && m_kind <= MsgBoxCritical; }

private:
    int m_kind;
    QString m_text;
    QString m_details;
    QPixmap m_pixmap;
};

// Why processes stopped. The raw text may hold "<what>" for the processes.
class LogStop : public LogbookEvent
{
public:
    // Stop kinds, as the logbook names them ("other" ... "snapshot").
    enum Kind {
        PlainStop = 0,
        Other = 1,
        DefaultBreakpoint = 2,
        UserDefinedBreakpoint = 3,
        MemoryError = 4,
        Signal = 5,
        FatalSignal = 6,
        Watchpoint = 7,
        PluginBreakpoint = 8,
        Fork = 9,
        Exec = 10,
        Exit = 11,
        Tracepoint = 12,
        CudaKernelLaunch = 13,
        InsertBreakpointFailed = 14,
        Snapshot = 15,
    };

    LogStop(const QString &rawText, const ProcessSet &processes);

    LogbookEvent *clone() const override;

    int stopType() const { return m_kind; }
    void setStopType(int kind) { m_kind = kind; }
    QString rawText() const { return m_rawText; }
    // The raw text with "<what>" replaced by the process word (the ranks
    // are shown beside it, not in it).
    QString text() const;
    QString errorType() const { return m_errorType; }
    void setErrorType(const QString &type) { m_errorType = type; }
    int thread() const { return m_thread; }
    void setThread(int thread) { m_thread = thread; }

    // What makes two stops the same report: the kind, "::" and the raw text.
    QString key() const;
    // Takes in a report of the same stop from more processes: their ranks
    // join, and their thread is taken unless it is -1.
    void merge(const LogStop &other);
    // A memory error for going over the node's memory threshold (the
    // error type holds the detail).
    bool isNodeMemoryThresholdError() const;
    // The icon of the stop's message box.
    QMessageBox::Icon messageBoxIcon() const;

    // The type word of a kind ("fork"); empty outside the table.
    static QString kindName(int kind);

private:
    int m_kind = Other;
    QString m_rawText;
    QString m_errorType;
    int m_thread = -1;
};

// One rank's share of a leak report: its totals and the allocation sites
// with the call paths that allocated there.
struct LeakBacktrace
{
    quint64 size = 0;
    quint32 count = 0;
    QStringList frames;
};

struct LeakLocation
{
    quint64 size = 0;
    quint32 count = 0;
    QString text;
    QVector<LeakBacktrace> backtraces;
};

struct LeakRecord
{
    qint32 rank = -1;
    quint64 totalSize = 0;
    quint32 totalCount = 0;
    quint64 otherSize = 0;
    quint32 otherCount = 0;
    QVector<LeakLocation> locations;
};

// The memory still allocated by the live processes, as the offline logs
// render it in their leak report.
class LogLeaks : public LogbookEvent
{
public:
    LogLeaks(const QVector<LeakRecord> &records, int processCount, const QString &usageText, int topRanks,
             int topLocations, int topCallPaths);

    LogbookEvent *clone() const override;

    const QVector<LeakRecord> &records() const { return m_records; }
    int processCount() const { return m_processCount; }
    QString usageText() const { return m_usageText; }
    int topRanks() const { return m_topRanks; }
    int topLocations() const { return m_topLocations; }
    int topCallPaths() const { return m_topCallPaths; }

private:
    QVector<LeakRecord> m_records;
    int m_processCount = 0;
    QString m_usageText;
    int m_topRanks = 0;
    int m_topLocations = 0;
    int m_topCallPaths = 0;
};
