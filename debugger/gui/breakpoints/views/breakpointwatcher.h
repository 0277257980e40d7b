#pragma once

// Words the user's message when the backend refuses a breakpoint, a
// tracepoint, a watchpoint or a condition, and hands it on as an exception
// through `error` (the receiver copies what it needs).

#include <QObject>

class BreakpointAddedResponse;
class ConditionAddedResponse;
class Exception;
class Response;
class SimpleBreakpoint;
class TracepointAddedResponse;
class WatchAddedResponse;

class BreakpointWatcher : public QObject
{
    Q_OBJECT

public:
    // The kind chooses the code of breakpoint failures: 5030, 5031 for kind
    // 2, 5033 for kind 3.
    BreakpointWatcher(QObject *parent, int kind);

    int kind() const { return m_kind; }

public slots:
    void breakpointFailed(BreakpointAddedResponse *answer);
    void breakpointFailed(SimpleBreakpoint *record, BreakpointAddedResponse *answer);
    void conditionFailed(ConditionAddedResponse *answer);
    void watchpointFailed(WatchAddedResponse *answer);
    void tracepointFailed(TracepointAddedResponse *answer);

signals:
    void error(Exception *exception);

private:
    void report(int code, const QString &text, const Response *answer);

    int m_kind = 0;
};
