#pragma once

// The session's breakpoints, watchpoints and tracepoints, in the order they
// were added. One global model exists while the debugger's breakpoint views
// do; the system model touches breakpoints only when it does.

#include "config/saveable.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>

class Breakpoint;
class VProcess;
class VProcessGroup;

// As a saveable ("Breakpoints", second pass) it writes one "breakpoint"
// element per breakpoint into session documents and reads them back; the
// same elements, one kind per file, make the breakpoint files.
class BreakpointModel : public QObject, public Saveable
{
    Q_OBJECT

public:
    explicit BreakpointModel(QObject *parent = nullptr);
    ~BreakpointModel() override;

    static bool hasInstance();
    static BreakpointModel *instance();

    // The road of every new breakpoint (takes ownership): an invalid one is
    // deleted and null returned; when an equal one is held, the new one is
    // deleted and the held one enabled and returned; otherwise it is stored
    // and sent to its processes, and returned.
    Breakpoint *addBreakpoint(Breakpoint *breakpoint);
    // Stores the breakpoint (takes ownership) and follows its signals; with
    // `send` it goes to its processes, and running processes among them are
    // asked to pause.
    virtual void insertBreakpoint(Breakpoint *breakpoint, bool send);
    // Takes the breakpoint out of the model (first out of its processes when
    // asked), emits breakpointRemoved, and deletes it when asked (at once, or
    // on its last unlock while locked).
    void removeBreakpoint(Breakpoint *breakpoint, bool fromProcesses, bool deleteIt);
    // removeBreakpoint for every breakpoint of the kind (0 breakpoints, 1
    // watchpoints, 2 tracepoints, 3 all), in model order; the kind's count
    // of loaded elements goes back to 0.
    void clear(bool fromProcesses, bool deleteThem, int kind);

    Breakpoint *breakpointById(int id) const;
    QList<Breakpoint *> breakpoints() const { return m_breakpoints; }
    QList<Breakpoint *> breakpointsOfType(int kind) const;
    // Kind 3 is any kind, a negative line any line. Files compare as paths.
    QList<Breakpoint *> breakpointsAt(const QString &file, int line, int kind) const;
    QList<Breakpoint *> breakpointsInFile(const QString &file) const;
    // The enabled ones at the place (a negative line: any line).
    QList<Breakpoint *> enabledAt(const QString &file, int line) const;
    QList<Breakpoint *> enabledAtForProcess(const VProcess *process, const QString &file, int line, int kind) const;
    QList<Breakpoint *> enabledAtForThread(const VProcess *process, int thread, const QString &file, int line,
                                           int kind) const;
    QList<Breakpoint *> enabledAtForGroup(const VProcessGroup *group, const QString &file, int line,
                                          int kind) const;
    // Those whose scope covers the current focus.
    QList<Breakpoint *> enabledAtForFocus(const QString &file, int line, int kind) const;
    // Those whose scope holds the process.
    QList<Breakpoint *> breakpointsForProcess(const VProcess *process) const;
    QList<Breakpoint *> breakpointsOfGroup(const VProcessGroup *group) const;
    QList<Breakpoint *> breakpointsOfProcess(const VProcess *process) const;
    QList<Breakpoint *> breakpointsOfThread(const VProcess *process, int threadId) const;
    // The description of the registered breakpoint, or the id as a number.
    QString describeBreakpoint(int id) const;

    // How many elements of each kind the reader took since the kind was
    // last cleared.
    int loadedBreakpointCount() const { return m_loadedBreakpoints; }
    int loadedTracepointCount() const { return m_loadedTracepoints; }
    int loadedWatchpointCount() const { return m_loadedWatchpoints; }

    // The editor saved the file: the lines moved by editing are the ones
    // written from now on.
    void fileSaved(const QString &file);

    // The session element. Reading replaces the plain breakpoints (kind 0)
    // by those of the element; restored breakpoints are pending, and quiet
    // when the session is an automatic one.
    bool load(const QDomElement &element, bool automatic) override;
    void save(QXmlStreamWriter &writer, bool automatic) override;
    // A breakpoint file of the kind: the XML text, and reading one back.
    // A text that is not XML or whose root is not "breakpoints" changes
    // nothing and gives false.
    QString saveBreakpoints(int kind);
    bool loadBreakpoints(const QString &text, int kind);
    // A tracepoint's variable list: items split at commas outside
    // parentheses, blanks before an item dropped, empty items dropped.
    static QStringList splitVariables(const QString &text);

public slots:
    // The job's process count changed from a count above 0: every
    // breakpoint becomes pending, those of the one process of a one-process
    // job apply to all processes, and all are sent where they are missing.
    void numProcsChanged(int oldCount, int newCount);

signals:
    void breakpointAdded(Breakpoint *breakpoint);
    void breakpointRemoved(Breakpoint *breakpoint);
    void breakpointConditionChanged(Breakpoint *breakpoint);
    void breakpointScopeChanged(Breakpoint *breakpoint);
    void breakpointLocationChanged(Breakpoint *breakpoint);
    void breakpointToggled(Breakpoint *breakpoint, bool enabled);
    void breakpointChanged(Breakpoint *breakpoint);
    void breakpointVariablesChanged(Breakpoint *breakpoint);

private slots:
    void notifyConditionChanged();
    void notifyScopeChanged();
    void notifyLocationChanged();
    void notifyToggled(bool enabled);
    void notifyChanged();
    void notifyVariablesChanged();

private:
    Breakpoint *sendingBreakpoint() const;
    void askToPause(const Breakpoint *breakpoint);
    Breakpoint *readElement(const QDomElement &element, bool automatic);
    // Drops the breakpoint from the model's lists; `alive` while its
    // record can still be read.
    void forget(Breakpoint *breakpoint, bool alive);
    void index(Breakpoint *breakpoint) const;
    void unindex(Breakpoint *breakpoint);
    // The held breakpoints that may be at the place, in model order; their
    // files still have to be compared as paths.
    const QList<Breakpoint *> &candidatesAt(const QString &file, int line) const;
    // The last part of the cleaned path, the part two files that compare
    // equal as paths share; empty when the path has none or ends in "..",
    // which can match any file.
    static QString placeName(const QString &file);

    QMap<int, Breakpoint *> m_byId;
    QList<Breakpoint *> m_breakpoints;
    // The breakpoints by line, and by line and place name, each list in
    // model order. Kept by inserting and removing; a change of place marks
    // them stale and the next lookup builds them again.
    mutable QHash<int, QList<Breakpoint *>> m_byLine;
    mutable QHash<QPair<QString, int>, QList<Breakpoint *>> m_byPlace;
    mutable int m_anyFileCount = 0; // indexed with an empty place name
    mutable bool m_indexStale = false;
    // The place name of the file last asked for (a code view asks line
    // after line of one file).
    mutable QString m_lastFile;
    mutable QString m_lastPlaceName;
    bool m_fileMode = false;
    int m_kindFilter = 0;
    int m_loadedBreakpoints = 0;
    int m_loadedTracepoints = 0;
    int m_loadedWatchpoints = 0;
};
