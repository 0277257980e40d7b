#pragma once

// Logbook events of a tracepoint added or edited by the user: the message
// with the tracepoint's place and id ("function", "file", "line",
// "tracepoint-id" after the message's children).

#include "gui/logbookevent.h"

class LogAddTracepoint : public LogMessage
{
public:
    LogAddTracepoint(const QString &function, const QString &file, int line, int tracepointId, const QString &text,
                     const ProcessSet &ranks);
    // The file reader's empty event.
    LogAddTracepoint();

    LogbookEvent *clone() const override;
    void accept(Visitor &visitor) const override;
    void writeElements(QXmlStreamWriter &writer) const override;
    bool readElement(const QString &name, QXmlStreamReader &reader) override;

    QString function() const { return m_function; }
    QString file() const { return m_file; }
    int line() const { return m_line; }
    int tracepointId() const { return m_tracepointId; }

private:
    QString m_function;
    QString m_file;
    int m_line = 0;
    int m_tracepointId = -1;
};

class LogEditTracepoint : public LogAddTracepoint
{
public:
    LogEditTracepoint(const QString &function, const QString &file, int line, int tracepointId, const QString &text,
                      const ProcessSet &ranks);
    LogEditTracepoint();

    LogbookEvent *clone() const override;
    void accept(Visitor &visitor) const override;

private:
    void becomeEdit();
};
