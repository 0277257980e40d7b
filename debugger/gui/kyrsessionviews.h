#pragma once

// The parts of the debugger's window that the start-up completion, the
// offline continuation, the attach acceptance and the frame navigation of
// KyrMainGUI drive: the process-group bar with its play control, the
// process details window, the stack list of the Current Stack dock, the
// parallel stack view, the kernel progress view and the attach dialog. The
// docks implement it; KyrMainGUI reaches them only through it.
//
// The base form stands in while no docks are attached: its process-group
// rows are the model's process groups themselves (row n is group n), Play
// plays the current group, and the views it lacks answer as absent ones
// do (no stack rows, no parallel stack view, no kernel entries, nothing
// chosen to attach to).
//
// SessionLineBuffer is what the main GUI asks of one source file's line
// buffer: it is made per file by createLineBuffer and owned by the main GUI.

#include "common/processset.h"
#include "common/proctableentry.h"
#include "debugger/model/vprocesslistener.h"

#include <QString>

class OfflineLog;

class SessionLineBuffer
{
public:
    explicit SessionLineBuffer(const QString &file) : mFile(file) {}
    virtual ~SessionLineBuffer() = default;
    SessionLineBuffer(const SessionLineBuffer &) = delete;
    SessionLineBuffer &operator=(const SessionLineBuffer &) = delete;

    // The canonical debug path the buffer was made for.
    QString file() const { return mFile; }
    // Forgets what the given processes had marked in the file.
    virtual void removeProcesses(const ProcessRankSet &ranks) { Q_UNUSED(ranks) }

private:
    QString mFile;
};

class KyrSessionViews
{
public:
    KyrSessionViews() = default;
    virtual ~KyrSessionViews() = default;
    KyrSessionViews(const KyrSessionViews &) = delete;
    KyrSessionViews &operator=(const KyrSessionViews &) = delete;

    // --- The process-group bar (rows by name; row 0 is the "All" group) ---
    // The name of a row; empty when there is no such row.
    virtual QString groupRowName(int row) const;
    virtual bool hasGroupRow(const QString &name) const;
    // A new row with the next group colour.
    virtual void addGroup(const QString &name, bool readOnly, bool autoAdded);
    // A new row (not read-only), then its processes.
    virtual void addGroupWithProcesses(const QString &name, const ProcessRankSet &ranks, bool autoAdded);
    virtual void addProcesses(const QString &name, const ProcessRankSet &ranks);
    // Plays the processes of the current focus.
    virtual void playClicked();

    // --- Process details ---
    // Clears the details table and has it refilled.
    virtual void fillProcessDetails() {}

    // --- The stack list of the Current Stack dock ---
    virtual int stackTopLevelCount() const { return 0; }
    // The current row; -1 without one.
    virtual int currentFrameIndex() const { return -1; }
    virtual void setCurrentFrame(int row) { Q_UNUSED(row) }

    // --- Parallel stack view and kernel progress ---
    virtual bool hasParallelStackView() const { return false; }
    // The depth of the selected item; -1 when nothing is selected.
    virtual int selectedStackDepth() const { return -1; }
    // The thread index recorded for a kernel; unset (all -1) when none.
    virtual GpuThreadIdx kernelDimensions(const QString &kernelName) const;

    // --- The attach dialog ---
    virtual AttachList attachList() const { return AttachList(); }
    virtual AttachList entireJobAttachList() const { return AttachList(); }
    virtual QString attachApplicationName() const { return QString(); }

    // --- The logbook view (one of the offline logs); null without one ---
    virtual OfflineLog *logbookView() const { return nullptr; }

    // --- Line buffers ---
    virtual SessionLineBuffer *createLineBuffer(const QString &file) { return new SessionLineBuffer(file); }
};
