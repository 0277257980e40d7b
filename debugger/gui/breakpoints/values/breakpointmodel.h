#pragma once

// The session's breakpoints, watchpoints and tracepoints, in the order they
// were added. One global model exists while the debugger's breakpoint views
// do; the system model touches breakpoints only when it does.

#include "config/saveable.h"

#include <QList>
#include <QObject>
#include <QStringList>

class Breakpoint;
class VProcess;
class VProcessGroup;

// As a saveable ("Breakpoints", second pass) it writes one "breakpoint"
// element per breakpoint into session documents and reads them back.
class BreakpointModel : public QObject, public Saveable
{
    Q_OBJECT

public:
    explicit BreakpointModel(QObject *parent = nullptr);
    ~BreakpointModel() override;

    static bool hasInstance();
    static BreakpointModel *instance();

    // Takes ownership.
    void addBreakpoint(Breakpoint *breakpoint);
    // The road of a new breakpoint the user or a text asked for (takes
    // ownership): an invalid one is deleted and null returned; when an equal
    // one is held, the new one is deleted and the held one enabled (and sent
    // where it is not in place) and returned; otherwise it is stored, sent
    // to its processes when enabled, and returned.
    Breakpoint *addOrEnable(Breakpoint *breakpoint);
    Breakpoint *breakpointById(int id) const;
    QList<Breakpoint *> breakpoints() const;
    // The breakpoints of the kind (0 breakpoint, 1 watchpoint, 2
    // tracepoint, 3 any) whose file names the path and whose line is the
    // line (a negative line: any), in model order.
    QList<Breakpoint *> breakpointsAt(const QString &path, int line, int kind) const;
    // The breakpoints whose file names the path, in model order.
    QList<Breakpoint *> breakpointsForFile(const QString &path) const;
    QList<Breakpoint *> breakpointsOfGroup(const VProcessGroup *group) const;
    QList<Breakpoint *> breakpointsOfProcess(const VProcess *process) const;
    QList<Breakpoint *> breakpointsOfThread(const VProcess *process, int threadId) const;
    // Takes the breakpoint out of the model (first out of its processes when
    // asked), emits breakpointRemoved, and deletes it when asked (at once, or
    // on its last unlock while locked).
    void removeBreakpoint(Breakpoint *breakpoint, bool removeFromProcesses, bool deleteIt);
    // removeBreakpoint for every breakpoint of the kind (0 breakpoints, 1
    // watchpoints, 2 tracepoints, 3 all), in model order.
    void clear(bool removeFromProcesses, bool deleteThem, int kind);

    // The session element: reading replaces the plain breakpoints (kind 0)
    // by those of the element; restored breakpoints are pending.
    bool load(const QDomElement &element, bool automatic) override;
    void save(QXmlStreamWriter &writer, bool automatic) override;
    // A tracepoint's variable list: items split at commas outside
    // parentheses, blanks before an item dropped, empty items dropped.
    static QStringList splitVariables(const QString &text);

signals:
    void breakpointAdded(Breakpoint *breakpoint);
    void breakpointRemoved(Breakpoint *breakpoint);

private:
    QList<Breakpoint *> m_breakpoints;
};
