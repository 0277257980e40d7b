#pragma once

// A debugging session over the scripted launch side with the global
// breakpoint model and hooks that record the logbook events ("kind
// ranks|text") and answer "unattended" as told. The processes form the
// group of all processes.

#include "modelsession.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/model/modelhooks.h"

class RecordingBreakpointHooks : public ModelHooks
{
public:
    bool isOffline() const override { return offline; }
    void logEvent(int kind, const QString &text, const ProcessSet &ranks) override
    {
        events << QStringLiteral("%1 %2|%3").arg(kind).arg(ranks.toString(), text);
    }

    QStringList events;
    bool offline = false;
};

struct BreakpointSession
{
    explicit BreakpointSession(int processes) : session(processes, true) { ModelHooks::install(&hooks); }
    ~BreakpointSession() { ModelHooks::install(nullptr); }

    // A breakpoint of the kind at line 12 of main.c (a watchpoint on
    // "counter", a tracepoint recording i and j), in the model.
    Breakpoint *add(int id, int type, VProcessGroup *group, VProcess *process = nullptr)
    {
        auto *breakpoint = new Breakpoint;
        breakpoint->setId(id);
        breakpoint->setType(type);
        breakpoint->setFileName(QStringLiteral("main.c"));
        breakpoint->setLine(12);
        breakpoint->setExpression(QStringLiteral("counter"));
        breakpoint->setVariables({QStringLiteral("i"), QStringLiteral("j")});
        if (process)
            breakpoint->setProcess(process);
        else
            breakpoint->setGroup(group);
        model.insertBreakpoint(breakpoint, false);
        return breakpoint;
    }
    int mark() const { return session.far->sent.size(); }

    ModelSession session;
    BreakpointModel model;
    RecordingBreakpointHooks hooks;
};
