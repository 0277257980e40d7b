#pragma once

// The backend reply "init succeeded": what a backend master learned of its
// debugged processes at session start: one record per started process, the
// MPI process table, the debugger's properties on the nodes (version,
// architecture, operating system, CUDA version, features), the exceptions
// met on the way and a few flags of the start. The system model merges the
// replies of all masters; the launch side also builds such replies itself
// through the setters.
//
// Read and written in the document form: "process" elements, "parameter"
// elements (name and type must both match), and nested "exception"
// replies.

#include "common/proctableentry.h"
#include "protocol/replies/response.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

class Exception;

// One started process of an "init succeeded" reply.
struct InitProcessEntry
{
    QString path;
    QString extra; // null when absent
    QStringList names;
    int pid = 0;
    int rank = 0;
    QString executable;
};

class InitSucceededResponse : public Response
{
public:
    // Name "init succeeded", everything empty, zero or false.
    InitSucceededResponse();
    InitSucceededResponse(const InitSucceededResponse &other);
    ~InitSucceededResponse() override;

    bool specialFirstInit() const { return m_specialFirstInit; }
    void setSpecialFirstInit(bool special) { m_specialFirstInit = special; }

    // The started processes, in order.
    const QList<InitProcessEntry> &processEntries() const { return m_processes; }
    int processCount() const { return m_processes.size(); }
    void addProcess(const InitProcessEntry &entry) { m_processes.append(entry); }
    void addProcess(const QString &path, const QStringList &names, int pid, int rank, const QString &extra,
                    const QString &executable);

    // The MPI process table.
    QList<ProcTableEntry> procTable() const { return m_procTable; }
    int procTableCount() const { return m_procTable.size(); }
    bool hasProcTable() const { return !m_procTable.isEmpty(); }
    // Appends an entry named by the file-name part of `executable`.
    void addProcTableEntry(int index, const QString &host, int pid, const QString &executable);

    // The exceptions the reply carries; the reply keeps them.
    QList<Exception *> exceptions() const;

    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool debugInfo() const { return m_debugInfo; }
    void setDebugInfo(bool debugInfo) { m_debugInfo = debugInfo; }
    bool isMpiStarter() const { return m_isMpiStarter; }
    void setMpiStarter(bool starter) { m_isMpiStarter = starter; }
    bool fork() const { return m_fork; }
    void setFork(bool fork) { m_fork = fork; }
    bool manualLaunch() const { return m_manualLaunch; }
    void setManualLaunch(bool manual) { m_manualLaunch = manual; }

    QString executable() const { return m_executable; }
    void setExecutable(const QString &executable) { m_executable = executable; }
    QString os() const { return m_os; }
    void setOs(const QString &os) { m_os = os; }
    QString debuggerVersion() const { return m_debuggerVersion; }
    void setDebuggerVersion(const QString &version) { m_debuggerVersion = version; }
    QString queueDllName() const { return m_queueDllName; }
    void setQueueDllName(const QString &name) { m_queueDllName = name; }
    bool hasQueueDllName() const { return !m_queueDllName.isEmpty(); }
    QString safeReturnAddress() const { return m_safeReturnAddress; }
    void setSafeReturnAddress(const QString &address) { m_safeReturnAddress = address; }
    bool hasSafeReturnAddress() const { return !m_safeReturnAddress.isEmpty(); }
    QString architecture() const { return m_architecture; }
    void setArchitecture(const QString &architecture) { m_architecture = architecture; }
    QString subarchitecture() const { return m_subarchitecture; }
    void setSubarchitecture(const QString &subarchitecture) { m_subarchitecture = subarchitecture; }
    bool hasSubarchitecture() const { return !m_subarchitecture.isEmpty(); }
    // A source-language code (common/sourcelanguage.h); 0 when not given.
    int language() const { return m_language; }
    void setLanguage(int language) { m_language = language; }
    int cudaVersion() const { return m_cudaVersion; }
    void setCudaVersion(int version) { m_cudaVersion = version; }
    int openmpThreads() const { return m_openmpThreads; }
    void setOpenmpThreads(int threads) { m_openmpThreads = threads; }

    // Empty while the reply names none (every feature then counts as
    // present); an empty text gives one empty feature, which counts as none.
    QSet<QString> debuggerFeatures() const { return m_debuggerFeatures; }
    bool hasDebuggerFeatures() const { return !m_debuggerFeatures.isEmpty(); }
    void setDebuggerFeatures(const QSet<QString> &features) { m_debuggerFeatures = features; }

    // Replies merge when their executables are equal (or both temporary),
    // and manual launch, language and architecture agree.
    bool merge(const Command *command, Response *other) override;
    // A root "response" element named "init succeeded" (else false) with at
    // least one "process" element or an exception (else false).
    bool fromDocument(QDomElement element) override;
    QDomDocument *toDocument() const override;

private:
    void readParameter(const QDomElement &parameter, bool *ok);
    bool readProcTable(const QDomElement &parameter);

    QList<InitProcessEntry> m_processes;
    std::vector<std::unique_ptr<Exception>> m_exceptions;
    QSet<QString> m_debuggerFeatures;
    QString m_os;
    QString m_debuggerVersion;
    QString m_queueDllName;
    QString m_executable;
    QString m_safeReturnAddress;
    int m_language = 0;
    QString m_architecture;
    QString m_subarchitecture;
    QList<ProcTableEntry> m_procTable;
    int m_cudaVersion = 0;
    int m_openmpThreads = 0;
    bool m_debugInfo = false;
    bool m_isMpiStarter = false;
    bool m_hidden = false;
    bool m_fork = false;
    bool m_specialFirstInit = false;
    bool m_manualLaunch = false;
};

// Executables the launch copies to scratch places ("/tmp/", "/var/tmp/",
// the ALPS spool) differ between nodes without being different programs.
bool isTemporaryPath(const QString &path);
// The feature words of the "debugger features" text (split at ",", empty
// parts kept) and back (ascending, joined with ",").
QSet<QString> parseDebuggerFeatures(const QString &text);
QString joinDebuggerFeatures(const QSet<QString> &features);
