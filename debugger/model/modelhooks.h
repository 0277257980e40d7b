#pragma once

// What the system model asks of the GUI that stands above it: logbook
// events for the user's actions on processes and groups, the words of the
// programming model, the focus mode of the process controls and whether
// the program runs unattended. The GUI installs its own hooks when it sets
// up a debugging session; until then (and in tests that install none) the
// defaults below answer.

#include "common/processset.h"

#include <QDomDocument>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class Action;
class Breakpoint;
class Command;
class Exception;
class TaskProgress;
class SimpleBreakpoint;
class QMessageBox;
class QObject;
class QWidget;

// The operations of the string exception handler (which belongs to the
// error reporting, above the model) as the system model uses them: the
// texts of the last error it handled, and its code lists.
class SessionExceptionHandler
{
public:
    virtual ~SessionExceptionHandler();

    // "critical", "warning" or empty.
    virtual QString typeText() const = 0;
    virtual QString message() const = 0;
    virtual QString details() const = 0;
    virtual ProcessRankSet processes() const = 0;
    virtual void handleException(Exception *e) = 0;
    // Session-ending codes.
    virtual bool isReportPriorityCode(int code) const = 0;
    virtual bool isCriticalCode(int code) const = 0;
    // Critical session codes, critical process codes, session-ending codes,
    // each in priority order.
    virtual QList<int> primaryCriticalCodes() const = 0;
    virtual QList<int> secondaryCriticalCodes() const = 0;
    virtual QList<int> reportPriorityCodes() const = 0;
};

class ModelHooks
{
public:
    virtual ~ModelHooks();

    // A logbook message event (kinds: 1 play, 2 step into, 4 step over,
    // 5 step out, 7 pause, 8 snapshot, 10 group, 11 select, 27 warning box).
    virtual void logEvent(int kind, const QString &text, const ProcessSet &ranks);
    // A tracepoint added (kind 16) or edited (kind 17), with its place and
    // id; the default logs the message alone.
    virtual void logTracepointEvent(int kind, const QString &text, const ProcessSet &ranks, const QString &function,
                                    const QString &file, int line, int tracepointId);
    // "process"/"processes", or the programming model's own word.
    virtual QString processesTerm(bool plural) const;
    // "%1 %2": the term for processes (singular for one member) and the
    // ranks, the list cut at `maxLength` characters by the GUI's hooks; the
    // default writes the whole list.
    virtual QString describeProcessSet(const ProcessSet &set, int maxLength) const;
    // "process group", or the programming model's own word.
    virtual QString groupsTerm() const;
    // 0 group, 1 process, 2 thread.
    virtual int focusMode() const;
    // Whether the program runs unattended (no question boxes).
    virtual bool isOffline() const;
    // Whether the program was told to run once ("once"), and whether the
    // unattended run's automatic action (such as "QUIT") is on.
    virtual bool isOnce() const;
    virtual bool isAutoActionEnabled(const QString &action) const;
    // The main window: parent of the model's message boxes; may be null.
    virtual QWidget *mainWindow() const;
    // In an unattended run, a message box of the model answers itself with
    // `answer` after `ms` milliseconds; the GUI also logs it as the other
    // boxes of the run are logged. By default the button is pressed.
    virtual void autoAnswerBox(QMessageBox *box, int answer, int ms) const;
    // The backend's debugger lacks one of the features the session state
    // follows ("watches", "scheduler locking", "catch fork/exec", "signal
    // disposition"): the GUI switches that state off. Nothing by default.
    virtual void debuggerFeatureMissing(const QString &feature);
    // A new session's backend is taken to offer all four until it reports
    // otherwise: the GUI switches that state back on. Nothing by default.
    virtual void resetDebuggerFeatures();
    // The session is shutting down: the GUI leaves core-file mode without
    // re-arranging its views (they change with the next session). Nothing
    // by default.
    virtual void leaveCoreMode();

    // The operations of the string exception handler object the main GUI
    // hands the session; null when there is none (then no code counts as
    // critical and every error is reported at once).
    virtual std::shared_ptr<SessionExceptionHandler> stringExceptionHandler(QObject *handler);
    // Starts a background task through the task manager and returns its
    // progress object, which the caller then owns; `finishedSlot` of
    // `receiver` is called with (QVariant result, bool success) when it
    // ends. Null when no task manager is available.
    virtual TaskProgress *startBackgroundTask(int kind, const QString &taskName, const QVariantMap &properties,
                                                const QString &title, const QString &pleaseWaitText,
                                                QObject *receiver, const char *finishedSlot);
    // The session's extended configuration information, to which the
    // start-up adds the support information.
    virtual QDomDocument extendedLogInformation() const;

    // The backend commands that set a breakpoint or tracepoint ("add
    // breakpoint", "add tracepoint") and a watchpoint ("add watch"), not yet
    // addressed. The GUI applies its path substitutions; the defaults carry
    // the breakpoint's own record.
    // The action, when given, owns the answers.
    virtual Command breakpointAddCommand(const SimpleBreakpoint &breakpoint, Action *action = nullptr) const;
    // The default builds the command with the builder the GUI installs
    // below, else from the record alone.
    virtual Command watchAddCommand(const Breakpoint &watchpoint) const;

    // The builder of the "add watch" command (the record and the owning
    // action, which may be null); null restores the record-only default.
    using WatchAddBuilder = Command (*)(const SimpleBreakpoint &record, Action *action);
    static void installWatchAddBuilder(WatchAddBuilder builder);

    // The installed hooks; the defaults when none are installed.
    static ModelHooks *instance();
    // Installs `hooks` (not owned; null restores the defaults).
    static void install(ModelHooks *hooks);
};
