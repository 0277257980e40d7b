/*
 * Turns failed replies to requests for breakpoints, condition changes, watchpoints and tracepoints
 * into messages for the user. Each handler takes an id from the reply or record, looks up the
 * matching entry in the breakpoint model, and builds a text from what failed, where, and the
 * likeliest reason. The texts end up in one reporting method, which wraps them with a numeric code
 * in an exception and emits it as a signal. An entry that was added for some processes gets a
 * message naming both the failed and the successful ones.
 */
#include "debugger/gui/breakpoints/views/breakpointwatcher.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/model/modelhooks.h"
#include "libs/util/pathstring.h"
#include "protocol/replies/breakpointaddedresponse.h"
#include "protocol/replies/conditionaddedresponse.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/tracepointaddedresponse.h"
#include "protocol/replies/watchaddedresponse.h"

namespace {

// Gives null when there is no model as well as when the lookup finds nothing, so callers need just
// one check.
Breakpoint *modelBreakpoint(int id)
{
    BreakpointModel *model = BreakpointModel::instance();
    return model ? model->breakpointById(id) : nullptr;
}

QString describe(const ProcessSet &set)
{
    return ModelHooks::instance()->describeProcessSet(set, 80);
}

QString fileOf(const SimpleBreakpoint &record)
{
    return PathString::fileNameOf(record.fileName());
}

} // namespace

BreakpointWatcher::BreakpointWatcher(QObject *parent, int kind) : QObject(parent), m_kind(kind) {}

void BreakpointWatcher::report(int code, const QString &text, const Response *answer)
{
    // The exception lives on the stack and is gone once the emit returns. A receiver may use the
    // pointer during the signal but must not keep it, and a queued connection would get a dangling
    // one.
    Exception exception(code, text);
    // Without a reply the process set is left as constructed, since only the reply says which
    // processes are concerned.
    if (answer)
        exception.setProcesses(answer->processes());
    emit error(&exception);
}

void BreakpointWatcher::breakpointFailed(BreakpointAddedResponse *answer)
{
    if (!answer)
        return;
    Breakpoint *breakpoint = modelBreakpoint(answer->id());
    if (!breakpoint)
        return;
    if (breakpoint->isAddressBreakpoint()) {
        BreakpointModel::instance()->addBreakpoint(
            Breakpoint::createBreakpoint(QString(), 0, breakpoint->function(), 0, false, true));
        return;
    }
    breakpointFailed(breakpoint, answer);
}

// Works from the record for the location and from the model for the per-process outcome. The
// answer may be null here, and the record may be unknown to the model; the text then speaks of a
// complete failure.
void BreakpointWatcher::breakpointFailed(SimpleBreakpoint *record, BreakpointAddedResponse *answer)
{
    if (!record)
        return;
    const Breakpoint *breakpoint = modelBreakpoint(record->id());
    const bool hasFunction = !record->function().isEmpty();
    QString text;
    // Added means a partial failure: the first sentence names the processes that failed, the next
    // those that have the breakpoint.
    if (breakpoint && breakpoint->isAdded()) {
        text = hasFunction ? tr("Could not set a breakpoint in function %1 for %2.")
                                 .arg(record->function(), describe(breakpoint->failedProcesses()))
                           : tr("Could not set a breakpoint at %1:%2 for %3.")
                                 .arg(fileOf(*record))
                                 .arg(record->line())
                                 .arg(describe(breakpoint->failedProcesses()));
        text += QLatin1Char('\n') + tr("The breakpoint was added for %1.").arg(describe(breakpoint->addedTo()));
    } else {
        text = hasFunction ? tr("Could not set a breakpoint in function %1.").arg(record->function())
                           : tr("Could not set a breakpoint at %1:%2.").arg(fileOf(*record)).arg(record->line());
    }
    text += QLatin1String("\n\n");
    // Reasons run from most to least specific: the backend's own error, then a rejected condition,
    // then a guess from the kind of location. A reply with no error text but a failed condition
    // therefore blames the condition, even for a function breakpoint.
    if (answer && !answer->error().isEmpty())
        text += answer->error();
    else if (answer && answer->condition() && !answer->condition()->conditionSuccess())
        text += tr("The breakpoint condition could not be added. Please check that your condition '%1' is valid "
                   "and in the correct scope.")
                    .arg(record->condition());
    else if (hasFunction)
        text += tr("The function may not be defined.");
    else if (answer)
        text += tr("The source filename may be incorrect or the line number out of range.");
    else
        text += tr("The line number may be out of range.");
    // The code depends on the kind given at construction: 2 yields 5031, 3 yields 5033, and any
    // other value 5030.
    const int code = m_kind == 2 ? 5031 : m_kind == 3 ? 5033 : 5030;
    report(code, text, answer);
}

void BreakpointWatcher::conditionFailed(ConditionAddedResponse *answer)
{
    if (!answer)
        return;
    // The reply refers to the breakpoint whose condition was to change, so that id is the one
    // looked up.
    const Breakpoint *breakpoint = modelBreakpoint(answer->oldBreakpoint());
    if (!breakpoint)
        return;
    // Anything that is not a plain breakpoint is called a tracepoint here.
    const QString kindWord = breakpoint->type() == SimpleBreakpoint::BreakpointType ? tr("breakpoint")
                                                                                     : tr("tracepoint");
    // The multi-argument arg() fills the markers in ascending order, %0 first, in a single pass. A
    // condition such as "x %1 y" is thus inserted as it stands and not taken for another marker.
    QString text = breakpoint->function().isEmpty()
        ? tr("Could not change the condition of the %0 at %1:%2 to %3.\n\n")
              .arg(kindWord, fileOf(*breakpoint), QString::number(breakpoint->line()), breakpoint->condition())
        : tr("Could not change the condition of the %0 in function %1 to %2.\n\n")
              .arg(kindWord, breakpoint->function(), breakpoint->condition());
    text += answer->error().isEmpty() ? tr("Please check that the expression is valid and in the correct scope.")
                                      : answer->error();
    report(5031, text, answer);
}

// A watchpoint has no file or function in its message; it is identified by its expression, which
// the model entry holds as its condition.
void BreakpointWatcher::watchpointFailed(WatchAddedResponse *answer)
{
    if (!answer)
        return;
    const Breakpoint *watchpoint = modelBreakpoint(answer->id());
    if (!watchpoint)
        return;
    QString text;
    if (watchpoint->isAdded()) {
        text = tr("Could not set a watchpoint on expression %1 for %2.")
                   .arg(watchpoint->condition(), describe(watchpoint->failedProcesses()));
        text += QLatin1Char('\n') + tr("The breakpoint was added for %1.").arg(describe(watchpoint->addedTo()));
    } else {
        text = tr("Could not set a watchpoint on expression %1.").arg(watchpoint->condition());
    }
    text += QLatin1String("\n\n");
    text += answer->error().isEmpty() ? tr("Please check that the expression is valid and in the correct scope.")
                                      : answer->error();
    report(5032, text, answer);
}

// Unlike the other handlers this one builds HTML, so line breaks need tags and inserted names need
// escaping.
void BreakpointWatcher::tracepointFailed(TracepointAddedResponse *answer)
{
    if (!answer)
        return;
    const Breakpoint *tracepoint = modelBreakpoint(answer->id());
    if (!tracepoint)
        return;
    const auto html = [](const QString &text) {
        // Escaping must come first, or the inserted tags would be escaped too. For example, "a<b",
        // a newline and "c" become "a&lt;b<br />c".
        return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br />"));
    };
    const bool hasFunction = !tracepoint->function().isEmpty();
    // Names are escaped before they are put into the template, because escaping the finished text
    // would also destroy its own tags. A C++ name like "f<int>" would otherwise lose its "<int>"
    // as an unknown tag.
    const QString function = html(tracepoint->function());
    const QString file = html(fileOf(*tracepoint));
    QString text;
    if (tracepoint->isAdded()) {
        const QString failed = html(describe(tracepoint->failedProcesses()));
        text = hasFunction ? tr("<p>Could not set a tracepoint in function <tt>%1</tt> for %2.</p>").arg(function, failed)
                           : tr("<p>Could not set a tracepoint at <tt>%1:%2</tt> for %3.</p>")
                                 .arg(file)
                                 .arg(tracepoint->line())
                                 .arg(failed);
        text += QLatin1Char('\n') + tr("The tracepoint was added for %1.").arg(describe(tracepoint->addedTo()));
    } else {
        text = hasFunction ? tr("<p>Could not set a tracepoint in function <tt>%1</tt>.</p>").arg(function)
                           : tr("<p>Could not set a tracepoint at <tt>%1:%2</tt>.</p>").arg(file).arg(tracepoint->line());
    }
    // The message is rich text: the backend's text and the condition are
    // outside text.
    if (!answer->error().isEmpty())
        text += html(answer->error());
    else if (answer->condition() && !answer->condition()->conditionSuccess())
        text += tr("The tracepoint condition could not be added. Please check that your condition '%1' is valid and "
                   "in the correct scope.")
                    .arg(html(tracepoint->condition()));
    else if (hasFunction)
        text += tr("The function may not be defined.");
    else
        text += tr("The source filename may be incorrect or the line number out of range.");
    // The code is fixed at 5061, whatever kind the watcher was constructed with.
    report(5061, text, answer);
}
