#pragma once

// Events of the session's logbook, as the offline logs receive them.
//
// Only the message event is here so far: the stop, output, data and
// tracepoint events come with the logbook itself. Every event has a time
// (when it was made) and the process ranks it concerns (empty: none).

#include "common/processset.h"

#include <QDateTime>
#include <QPixmap>
#include <QString>

class QMessageBox;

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
