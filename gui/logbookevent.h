#pragma once

// Events of the session's logbook, as the offline logs receive them.
//
// Every event has an element name (its XML element in a logbook file), a
// time (when it was made) and the process ranks it concerns (empty: none).
// An event writes itself as one XML element: the attributes "time"
// (milliseconds since the epoch) and "ranks" (the set's text form), then
// those of its kind, then its child elements. Reading fills an event made
// empty for its element name; it reports nothing, the caller looks at the
// reader's error state.
//
// The message, stop and leak events are here; the data (logdata.h), output
// (lograwoutput.h, logoutput.h) and tracepoint events (logaddtracepoint.h,
// logtracepoints.h) have files of their own.

#include "common/processset.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

class QXmlStreamAttributes;
class QXmlStreamReader;
class QXmlStreamWriter;

class LogAddTracepoint;
class LogData;
class LogEditTracepoint;
class LogLeaks;
class LogMessage;
class LogOutput;
class LogRawOutput;
class LogStop;
class LogTracepoints;
class VProcess;

class LogbookEvent
{
public:
    // Double dispatch: accept() calls the overload of the event's own
    // class (a stop is visited as a stop, never as a message).
    class Visitor
    {
    public:
        virtual ~Visitor();
        virtual void visit(const LogLeaks *event) = 0;
        virtual void visit(const LogRawOutput *event) = 0;
        virtual void visit(const LogEditTracepoint *event) = 0;
        virtual void visit(const LogAddTracepoint *event) = 0;
        virtual void visit(const LogTracepoints *event) = 0;
        virtual void visit(const LogData *event) = 0;
        virtual void visit(const LogStop *event) = 0;
        virtual void visit(const LogOutput *event) = 0;
        virtual void visit(const LogMessage *event) = 0;
    };

    explicit LogbookEvent(const ProcessSet &ranks = ProcessSet());
    LogbookEvent(const LogbookEvent &other) = default;
    LogbookEvent &operator=(const LogbookEvent &other) = default;
    virtual ~LogbookEvent();

    // Each override calls its base first, then adds its own.
    virtual void writeAttributes(QXmlStreamWriter &writer) const;
    virtual void writeElements(QXmlStreamWriter &writer) const;
    virtual void readAttributes(const QXmlStreamAttributes &attributes);
    // True when the child was consumed (read through its end tag).
    virtual bool readElement(const QString &name, QXmlStreamReader &reader);

    // A copy of the same class, time included, owned by the caller.
    virtual LogbookEvent *clone() const = 0;
    virtual void accept(Visitor &visitor) const = 0;

    // The whole event as one element.
    void writeXml(QXmlStreamWriter &writer) const;
    // Fills the event from the element on which the reader stands; ends on
    // its end tag (or where the reader met an error).
    void readXml(QXmlStreamReader &reader);

    QString elementName() const { return m_elementName; }
    void setElementName(const QString &name) { m_elementName = name; }
    // Local time. The event keeps milliseconds since the epoch, so that
    // files of many events read and write without time-zone look-ups.
    QDateTime time() const { return QDateTime::fromMSecsSinceEpoch(m_msecsSinceEpoch); }
    void setTime(const QDateTime &time) { m_msecsSinceEpoch = time.toMSecsSinceEpoch(); }
    qint64 msecsSinceEpoch() const { return m_msecsSinceEpoch; }
    ProcessSet ranks() const { return m_ranks; }
    void setRanks(const ProcessSet &ranks) { m_ranks = ranks; }
    void addRanks(const ProcessSet &ranks) { m_ranks.unite(ranks); }

private:
    void readChildren(QXmlStreamReader &reader);

    QString m_elementName;
    qint64 m_msecsSinceEpoch = 0;
    ProcessSet m_ranks;
};

class LogMessage : public LogbookEvent
{
public:
    // Message kinds: the index into the word table ("undefined", ...,
    // "msg-box-critical", "user-annotation"); -1 for a word not in it.
    enum Kind {
        Undefined = 0,
        ProgressPlay = 1,
        ProgressStepInto = 2,
        ProgressStepInstruction = 3,
        ProgressStepOver = 4,
        ProgressStepOut = 5,
        ProgressRunToLine = 6,
        Pause = 7,
        Snapshot = 8,
        Stop = 9,
        Group = 10,
        Select = 11,
        Focus = 12,
        ChangeStackFrame = 13,
        AddBreakpoint = 14,
        RemoveBreakpoint = 15,
        AddTracepoint = 16,
        EditTracepoint = 17,
        RemoveTracepoint = 18,
        AddWatchpoint = 19,
        EditWatchpoint = 20,
        RemoveWatchpoint = 21,
        Evaluation = 22,
        Info = 23,
        MsgBoxNoIcon = 24,
        MsgBoxQuestion = 25,
        MsgBoxInfo = 26,
        MsgBoxWarning = 27,
        MsgBoxCritical = 28,
        UserAnnotation = 29,
    };

    LogMessage(int kind, const QString &text, const ProcessSet &ranks);
    LogMessage(int kind, const QString &text, const QString &details = QString());
    // Kind 0 and no icon; the derived kinds and the file reader start here.
    LogMessage(const QString &text, const ProcessSet &ranks);
    // The box's text (rich text turned into plain text), the msg-box kind
    // of its icon, its icon and its detailed text.
    explicit LogMessage(const QMessageBox *box);

    // A user's note (kind 29), owned by the caller.
    static LogMessage *createAnnotation(const QString &text);

    LogbookEvent *clone() const override;
    void accept(Visitor &visitor) const override;
    void writeAttributes(QXmlStreamWriter &writer) const override;
    void writeElements(QXmlStreamWriter &writer) const override;
    void readAttributes(const QXmlStreamAttributes &attributes) override;
    bool readElement(const QString &name, QXmlStreamReader &reader) override;

    int kind() const { return m_kind; }
    // Does not change the icon (see updateIcon).
    void setKind(int kind);
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    QString details() const { return m_details; }
    void setDetails(const QString &details) { m_details = details; }
    QPixmap pixmap() const { return m_pixmap; }
    void setPixmap(const QPixmap &pixmap) { m_pixmap = pixmap; }
    // Sets the icon of the kind; kinds without one leave the pixmap as is.
    void updateIcon();
    // The image of a kind whose picture belongs to a window (the process
    // controls' pictures for the progress, pause and add-breakpoint kinds),
    // registered when that window is built.
    static void setKindImage(int kind, const QPixmap &image);

    // The word written for the kind: the table's, or for a kind outside it
    // the word it was read with ("undefined" when there was none).
    QString kindWord() const;

    bool isProgress() const { return m_kind >= ProgressPlay && m_kind <= ProgressRunToLine; }
    bool isFocusAction() const;
    bool isMessageBox() const { return m_kind >= MsgBoxNoIcon && m_kind <= MsgBoxCritical; }

    static const QStringList &kindNames();
    // The word of a kind ("msg-box-warning"); empty outside the table.
    static QString kindName(int kind);
    // The kind of a word; -1 when the word is not in the table.
    static int kindFromName(const QString &name);

private:
    int m_kind = Undefined;
    QString m_text;
    QString m_details;
    QPixmap m_pixmap;
    // The "type" word of a kind not in the table, as read.
    QString m_unknownWord;
};

// Why processes stopped. The raw message may hold "<what>" for the
// processes or the thread; the message text is the raw message with it
// filled in (updateText).
class LogStop : public LogMessage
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

    LogStop(const QString &message, const ProcessSet &ranks);

    LogbookEvent *clone() const override;
    void accept(Visitor &visitor) const override;
    void writeAttributes(QXmlStreamWriter &writer) const override;
    void writeElements(QXmlStreamWriter &writer) const override;
    void readAttributes(const QXmlStreamAttributes &attributes) override;
    bool readElement(const QString &name, QXmlStreamReader &reader) override;

    int stopType() const { return m_stopType; }
    // Sets the type and its icon (types 1 and 15 keep the pixmap).
    void setStopType(int type);
    QString rawMessage() const { return m_rawMessage; }
    QString detail() const { return m_detail; }
    void setDetail(const QString &detail) { m_detail = detail; }
    int threadUniqueId() const { return m_threadUniqueId; }
    void setThreadUniqueId(int id) { m_threadUniqueId = id; }
    // Null until worked out (updateText) or read.
    QString threadName() const { return m_threadName; }
    void setThreadName(const QString &name) { m_threadName = name; }

    // Fills "<what>" in the raw message ("Process", or the label of the one
    // stopped thread), adds the node of a node-memory stop, stores the
    // result as the message text and returns it.
    QString updateText();
    // What makes two stops the same report: the type, "::" and the raw
    // message.
    QString mergeKey() const;
    // Takes in a report of the same stop from more processes: their ranks
    // join, their text is taken, and their thread unless it is -1.
    void mergeFrom(const LogStop &other);
    // A memory error for going over the node's memory threshold.
    bool isOverNodeMemoryLimit() const;
    QPixmap stopIcon(bool marginImages) const;
    // The icon of the stop's message box.
    QMessageBox::Icon messageBoxIcon() const;
    // The word written for the type: the table's, or the word it was read
    // with ("other" when there was none).
    QString stopWord() const;

    // The type word ("fork"); empty for 0 and outside the table.
    static QString kindName(int type);
    static int kindFromName(const QString &word);
    // "Kernel ... Thread n" or "Thread n" for the thread of the process;
    // null when it has no such thread or no id.
    static QString threadLabel(const VProcess *process, int threadUniqueId);

private:
    int m_stopType = Other;
    QString m_detail;
    QString m_rawMessage;
    int m_threadUniqueId = -1;
    QString m_threadName;
    QString m_unknownWord;
};

// One rank's share of a leak report: its totals and the allocating
// functions with the call paths that allocated there.
struct BacktraceAllocation
{
    quint64 size = 0;
    quint32 count = 0;
    QStringList lines;
};

struct FunctionAllocation
{
    quint64 size = 0;
    quint32 count = 0;
    QString function;
    QVector<BacktraceAllocation> callPaths;
};

struct RankAllocation
{
    qint32 rank = -1;
    quint64 totalsSize = 0;
    quint32 totalsCount = 0;
    quint64 othersSize = 0;
    quint32 othersCount = 0;
    QVector<FunctionAllocation> functions;
};

// The memory still allocated by the live processes, as the offline logs
// render it in their leak report.
class LogLeaks : public LogbookEvent
{
public:
    LogLeaks();
    LogLeaks(const QVector<RankAllocation> &rankAllocations, int processCount, const QString &csvText, int rankLimit,
             int locationLimit, int traceLimit);

    LogbookEvent *clone() const override;
    void accept(Visitor &visitor) const override;
    void writeElements(QXmlStreamWriter &writer) const override;
    bool readElement(const QString &name, QXmlStreamReader &reader) override;

    const QVector<RankAllocation> &rankAllocations() const { return m_rankAllocations; }
    int processCount() const { return m_processCount; }
    QString csvText() const { return m_csvText; }
    int rankLimit() const { return m_rankLimit; }
    int locationLimit() const { return m_locationLimit; }
    int traceLimit() const { return m_traceLimit; }

private:
    QVector<RankAllocation> m_rankAllocations;
    int m_processCount = 0;
    QString m_csvText;
    int m_rankLimit = 0;
    int m_locationLimit = 0;
    int m_traceLimit = 0;
};
