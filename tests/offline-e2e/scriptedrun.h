#pragma once

// The far system object of the unattended-run program: the scripted launch
// side (tests/support/model) playing one short job of four processes from
// its recorded replies. Once launched, the processes connect and report
// ready; the first play stops them at the command line's breakpoint; the
// second passes the command line's tracepoint, prints the program's output
// and stops them at the exit breakpoint, where the memory-leak report is
// asked for and answered; the third lets them exit.
//
// With the mode "blocked" the second play is never answered: a dialog that
// nobody answers opens instead, which only the offline watchdog ends.
//
// With OFFLINE_E2E_TRACE set, every command and launch-side call is
// written to standard error (for finding out what a run sends).

#include "scriptedlaunchside.h"

class ScriptedRunSystem : public ScriptedLSystem2Impl
{
    Q_OBJECT

public:
    ScriptedRunSystem();

    static ObjectLooker *create() { return new ScriptedRunSystem; }
    // Registers this object and the scripted launch context under the
    // launch side's class names.
    static void registerServices();

public slots:
    // Hides the scripted side's own slot of the name: the portal calls
    // slots by name, and the most derived one is found first.
    void launch(LaunchParams launchParams, QStringList extraTargetEnvironment);
    void shutdown(ShutdownStep::Enum step);
    void shutdown2(ShutdownStep::Enum step1, ShutdownStep::Enum step2);

private:
    void commandSent(const SentText &command);
    // The fixture with "{breakpoint}" and "{tracepoint}" filled, then the
    // scripted side's own placeholders, sent now (queued).
    void playRun(const QString &fixture, int uid, const QString &nodes, int id = -1);
    void openUnansweredDialog();

    QString m_mode;
    bool m_trace = false;
    int m_plays = 0;
    int m_userBreakpoint = -1;
    int m_exitBreakpoint = -1;
    int m_tracepoint = -1;
};
