#pragma once

// The record of one breakpoint, watchpoint or tracepoint as the user set
// it: where, on what condition, and how the backend is to treat it.

#include <QString>
#include <QStringList>

class SimpleBreakpoint
{
public:
    enum Type { BreakpointType = 0, WatchpointType = 1, TracepointType = 2 };

    SimpleBreakpoint();
    SimpleBreakpoint(const QString &fileName, int line, const QString &function, const QString &condition, int type);
    // A copy is a plain value: the registry keeps the original.
    SimpleBreakpoint(const SimpleBreakpoint &) = default;
    SimpleBreakpoint &operator=(const SimpleBreakpoint &) = default;
    virtual ~SimpleBreakpoint();

    int id() const { return m_id; }
    // Moves the record to another id in the registry.
    void setId(int id);
    // 0 breakpoint, 1 watchpoint, 2 tracepoint.
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName)
    {
        if (fileName == m_fileName)
            return;
        m_fileName = fileName;
        placeSet();
    }
    // Used when no function is named.
    int line() const { return m_line; }
    void setLine(int line)
    {
        if (line == m_line)
            return;
        m_line = line;
        placeSet();
    }
    // The function the breakpoint is set in (a watchpoint: the function in
    // whose scope its expression is evaluated).
    virtual QString function() const { return m_function; }
    void setFunction(const QString &function) { m_function = function; }
    QString condition() const { return m_condition; }
    void setCondition(const QString &condition) { m_condition = condition; }
    // The condition the backend last accepted.
    QString committedCondition() const { return m_committedCondition; }
    void setCommittedCondition(const QString &condition) { m_committedCondition = condition; }
    // A condition text, or a hit-count restriction (start above 0, every
    // other than 1, or a limit above 0).
    bool hasCondition() const
    {
        return !m_condition.isEmpty() || m_startAfter > 0 || m_triggerEvery != 1 || m_stopAfter > 0;
    }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isPending() const { return m_pending; }
    void setPending(bool pending) { m_pending = pending; }
    // Refusals are not reported and a pending retry happens without asking.
    bool isQuiet() const { return m_quiet; }
    void setState(bool quiet) { m_quiet = quiet; }
    bool isHardware() const { return m_hardware; }
    void setHardware(bool hardware) { m_hardware = hardware; }
    int language() const { return m_language; }
    void setLanguage(int language) { m_language = language; }
    // A tracepoint's variables.
    QStringList variables() const { return m_variables; }
    void setVariables(const QStringList &variables) { m_variables = variables; }
    int startAfter() const { return m_startAfter; }
    int triggerEvery() const { return m_triggerEvery; }
    int stopAfter() const { return m_stopAfter; }
    virtual void setHitCountLimits(int startAfter, int triggerEvery, int stopAfter);
    // Unless start after and stop after are at most 0 and every is 1.
    bool hasHitCountLimits() const { return m_startAfter > 0 || m_triggerEvery != 1 || m_stopAfter > 0; }
    // A condition text or hit-count limits.
    bool isConditional() const { return !m_condition.isEmpty() || hasHitCountLimits(); }
    // A watchpoint's expression and whether it is pinned to its address.
    QString expression() const { return m_expression; }
    void setExpression(const QString &expression) { m_expression = expression; }
    bool isPinned() const { return m_pinned; }
    void setPinned(bool pinned) { m_pinned = pinned; }
    // A watchpoint triggers on reads (0), writes (1) or both (2).
    enum WatchpointType { ReadWatchpoint = 0, WriteWatchpoint = 1, ReadWriteWatchpoint = 2 };
    int watchpointType() const { return m_watchpointType; }
    void setWatchpointType(int type) { m_watchpointType = type; }
    // The address and type texts a pinned watchpoint is pinned to; the
    // processes of a watchpoint may give "<multiple addresses>" and
    // "<multiple types>".
    QString pinAddress() const { return m_pinAddress; }
    QString pinType() const { return m_pinType; }
    void setPinAddress(const QString &address) { m_pinAddress = address; }
    void setPinType(const QString &type) { m_pinType = type; }
    // Pinned, both texts given and neither a merged placeholder.
    bool hasPinnedAddress() const;

    // Marks a watchpoint the main window set on the user's request.
    bool isSet() const { return m_set; }
    void set(bool on) { m_set = on; }

    // The function, else "file:line" with the file's last component; empty
    // when neither is known.
    QString locationText() const;
    // The name; else "function (file:line)" with the file's last component;
    // else the function; else "file:line"; else empty. The function is the
    // one function() gives.
    QString description() const;
    QString displayName() const { return m_name; }
    void setDisplayName(const QString &name) { m_name = name; }

    // The record registered under the id, or null.
    static SimpleBreakpoint *byId(int id);
    // Every new record takes the next id of one counter that starts at 1.
    static int takeNextId();

protected:
    // Called after the file or the line took a new value.
    virtual void placeSet() {}

private:
    QString m_fileName;
    QString m_function;
    QString m_condition;
    QString m_committedCondition;
    QString m_pinAddress;
    QString m_pinType;
    QString m_expression;
    QString m_name;
    QStringList m_variables;
    int m_id = -1;
    int m_type = BreakpointType;
    int m_line = -1;
    int m_language = 0;
    int m_startAfter = 0;
    int m_triggerEvery = 1;
    int m_stopAfter = 0;
    int m_watchpointType = ReadWriteWatchpoint;
    bool m_pending = false;
    bool m_quiet = false;
    bool m_hardware = false;
    bool m_pinned = false;
    bool m_enabled = true;
    bool m_set = false;
};
