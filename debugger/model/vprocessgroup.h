#pragma once

// A named, coloured set of debugged processes that the user acts on as one.
// The groups form one process-wide list in creation order, whose first
// entry is the group of all processes; one group at a time is current, and
// the play, pause and step controls and the views follow it. A group turns
// its operations into the process model's set-level requests and records
// its changes in the logbook.
//
// Groups have no QObject parent: the process-group dock and deleteAll()
// delete them.

#include "common/processset.h"
#include "debugger/model/vmaster.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

class Breakpoint;
class VProcess;

class VProcessGroup : public QObject
{
    Q_OBJECT

public:
    // Joins the list; the first group becomes current.
    VProcessGroup(const QString &name, const QColor &color);
    ~VProcessGroup() override;

    static int count();
    static VProcessGroup *at(int index);
    static int indexOf(const VProcessGroup *group);
    static VProcessGroup *find(const QString &name);
    static VProcessGroup *allGroup() { return at(0); }
    static VProcessGroup *current();
    static void setCurrent(VProcessGroup *group);
    // Deletes every group, the last first.
    static void deleteAll();
    // The name of the group made automatically for an executable.
    static QString uniqueName(const QString &executable);

    QString name() const { return m_name; }
    QColor color() const { return m_color; }
    ProcessRankSet processes() const { return m_processes; }
    int size() const { return m_processes.size(); }
    QString executable() const { return m_executable; }
    void setExecutable(const QString &executable) { m_executable = executable; }
    int currentIndex() const { return m_currentIndex; }
    VProcess *currentProcess() const;
    int currentProcessRank() const;
    bool containsRank(int rank) const { return m_processes.contains(rank); }
    bool containsProcess(const VProcess *process) const;
    // The breakpoint model's breakpoints of this group; none without a model.
    QList<Breakpoint *> breakpoints() const;
    int runningCount() const;
    int pausedCount() const;
    int finishedCount() const;
    bool hasRunningProcesses() const { return runningCount() > 0; }
    bool allPaused() const { return size() == pausedCount(); }

    void addProcesses(const ProcessRankSet &ranks);
    void removeProcesses(const ProcessRankSet &ranks);
    void remapRanks(const QMap<int, int> &map) { m_processes.remapRanks(map); }

public slots:
    void play();
    void pause();
    void stepinto(ExecuteThreadsStepType stepType);
    void stepover(ExecuteThreadsStepType stepType);
    void stepout();
    void sendCommand(const QString &cmd);
    void sendToTarget(const QString &cmd);
    void sendSignal(int signum);
    void setThreadMode(ThreadMode mode);
    void setCurrentProcessByIndex(int index) { m_currentIndex = index; }
    void setColor(const QColor &color) { m_color = color; }
    void setName(const QString &name);
    void syncProcs();

signals:
    void played(VProcessGroup *group);

private:
    enum Step { StepInto, StepOver, StepOut };

    void step(Step kind, ExecuteThreadsStepType stepType);
    void log(int kind, const QString &text) const;

    ProcessRankSet m_processes;
    QString m_name;
    QString m_executable;
    QColor m_color;
    int m_currentIndex = -1;
};
