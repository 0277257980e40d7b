#pragma once

// The backend reply "init succeeded": what a backend master learned of its
// debugged processes at session start. This form carries what the start-up
// handlers read: the "special_first_init" flag, which marks the reply that
// completes the initialisation of a debugged MPI starter. The process
// records, the process table and the debugger properties come with the
// system model.

#include "protocol/replies/response.h"

#include <QList>
#include <QSet>
#include <QStringList>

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
    // Name "init succeeded", every flag false.
    InitSucceededResponse();
    ~InitSucceededResponse() override;

    bool specialFirstInit() const { return m_specialFirstInit; }
    void setSpecialFirstInit(bool special) { m_specialFirstInit = special; }

    // What the system model reads of the reply ("process" elements and the
    // parameters of the same names).
    const QList<InitProcessEntry> &processEntries() const { return m_processes; }
    void addProcess(const InitProcessEntry &entry) { m_processes.append(entry); }
    bool hidden() const { return m_hidden; }
    bool debugInfo() const { return m_debugInfo; }
    QString executable() const { return m_executable; }
    QString os() const { return m_os; }
    QString architecture() const { return m_architecture; }
    int language() const { return m_language; }
    // Empty while the reply names none (every feature then counts as present).
    QSet<QString> debuggerFeatures() const { return m_debuggerFeatures; }
    bool hasDebuggerFeatures() const { return m_featuresGiven; }

    // A root "response" element named "init succeeded" (else false); a
    // parameter is taken only when its name and type match exactly
    // ("special_first_init", "bool": true exactly for the text "yes").
    bool fromDocument(QDomElement element) override;
    // The document form: the root element named "init succeeded" and its
    // parameters ("yes"/"no" for flags).
    QDomDocument *toDocument() const override;

private:
    void readParameter(const QDomElement &parameter);

    bool m_specialFirstInit = false;
    QList<InitProcessEntry> m_processes;
    bool m_hidden = false;
    bool m_debugInfo = false;
    QString m_executable;
    QString m_os;
    QString m_architecture;
    int m_language = 0;
    QSet<QString> m_debuggerFeatures;
    bool m_featuresGiven = false;
};
