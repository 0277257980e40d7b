#pragma once

// The far side of the unattended-run program: the scripted launch side
// (tests/support/model) playing one short job of four processes from its
// recorded replies. Once launched, the processes connect and report ready;
// the first play stops them at the command line's breakpoint; the second
// passes the command line's tracepoint, prints the program's output and
// stops them at the exit breakpoint, where the memory-leak report is asked
// for and answered; the third lets them exit. The launch side's process
// killer is done as soon as the shutdown asks for it.
//
// With OFFLINE_E2E_MODE=blocked the second play is never answered: a
// dialog that nobody answers opens instead, which only the offline
// watchdog ends. With OFFLINE_E2E_TRACE set, every command the backend
// receives is written to standard error.

#include "scriptedlaunchside.h"

class ScriptedRun
{
public:
    explicit ScriptedRun(ScriptedLSystem2Impl *far);

    // Registers the scripted launch side, each system object with its
    // scenario, under the launch side's class names.
    static void registerServices();

private:
    void launched();
    void shutdownStep(ShutdownStep::Enum step);
    void commandSent(const SentText &command);
    // The fixture with "{breakpoint}" and "{tracepoint}" filled as well as
    // the scripted side's "{uid}", "{nodes}" and "{fixtures}", sent now
    // (queued).
    void playRun(const QString &fixture, int uid, const QString &nodes, int id = -1);
    static void openUnansweredDialog();

    ScriptedLSystem2Impl *m_far;
    QString m_mode;
    bool m_trace = false;
    int m_plays = 0;
    int m_userBreakpoint = -1;
    int m_exitBreakpoint = -1;
    int m_tracepoint = -1;
};
