#pragma once

// The backend reply "status": why one debugged process stopped or ended.
//
// A status usually travels inside a "stop" reply, which owns it, merges it
// with the statuses of other processes and turns it into the user's stop
// text. It is read from the backend's parameters (readParam) or from the
// program's own document form (fromDocument, written by toDocument).
//
// State numbers: 1 finished, 2 breakpoint, 3 signal, 4 plain stop without a
// reason, 5 watchpoint, 6 fork, 7 exec, 8 exited, 9 memory error, 10
// tracepoint while stepping, 13 no longer debuggable, 15 GPU kernel launch,
// 16 breakpoint insertion failed; any other value is a plain stop.

#include "protocol/replies/response.h"

#include <QList>
#include <QString>
#include <QVector>

class StatusResponse : public Response
{
public:
    StatusResponse();
    ~StatusResponse() override;

    int state() const { return m_state; }
    int thread() const { return m_thread; }
    QString signal() const { return m_signal; }
    QString signalDescription() const { return m_signalDescription; }
    QString oldValue() const { return m_oldValue; }
    QString newValue() const { return m_newValue; }
    QString newTarget() const { return m_newTarget; }
    QString cudaKernelName() const { return m_cudaKernelName; }
    QList<int> pids() const { return m_pids; }
    QList<int> breakpoints() const { return m_breakpoints.toList(); }
    const QVector<int> &breakpointVector() const { return m_breakpoints; }
    bool hasBreakpoint(int id) const { return m_breakpoints.contains(id); }

    // Whether the stop wants the user's attention. Breakpoint stops count
    // only when `ignoreBreakpoints` is clear; an interrupt (a signal whose
    // name contains "INT") and a plain stop (state 4) never count.
    bool needsAttention(bool ignoreBreakpoints) const;

    void setState(int state) { m_state = state; }
    void setThread(int thread) { m_thread = thread; }
    void setOldValue(const QString &value) { m_oldValue = value; }
    void setNewValue(const QString &value) { m_newValue = value; }
    void appendPids(const QList<int> &pids) { m_pids += pids; }
    void clearPids() { m_pids.clear(); }

    void readParam(const QString &name, const QString &value) override;
    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

    // "1,2,3"; an empty list gives an empty text.
    static QString intListToText(const QList<int> &list);
    static QString intListToText(const QVector<int> &list);
    // Splits at every ",", empty fields kept. A field that is not a decimal
    // number stores 0 and clears *ok; an empty text therefore gives [0].
    static QList<int> intListFromText(const QString &text, bool *ok = nullptr);

private:
    QString m_signal;
    QString m_signalDescription;
    QString m_oldValue;
    QString m_newValue;
    QString m_newTarget;
    QString m_cudaKernelName;
    QVector<int> m_breakpoints;
    QList<int> m_pids;
    int m_thread = -1;
    int m_state = 1;
};
