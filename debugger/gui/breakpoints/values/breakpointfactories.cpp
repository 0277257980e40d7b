/*
 * Builds new breakpoints, tracepoints and watchpoints, from separate arguments or from one line of
 * text, and decides when two of them count as equal. The create functions share newRecord for the
 * common fields, then set what their kind needs, and settle the scope last, from the current focus
 * or from a scope text. Both ways go through a resolver held in s_scopeResolver and leave their
 * outcome in m_valid. createFromString instead parses step by step, stops at the first error with
 * a message, and calls no resolver itself. The results belong to no model yet;
 * BreakpointModel::addBreakpoint uses isSameAs to spot duplicates.
 */
#include "debugger/gui/breakpoints/values/breakpoint.h"

#include "libs/util/pathstring.h"

#include <QRegularExpression>

namespace {

// A record of a new breakpoint (it takes the next id): the kind and the
// place, enabled or not, the scope not yet set.
Breakpoint *newRecord(int type, const QString &file, int line, const QString &function, bool enabled)
{
    // The object has no parent here, so the caller owns it until a model takes it over.
    auto *breakpoint = new Breakpoint;
    breakpoint->setType(type);
    breakpoint->setFileName(file);
    breakpoint->setLine(line);
    breakpoint->setFunction(function);
    // The qualified name calls the base class setter directly, bypassing any version of
    // Breakpoint's own; the same form is used below for conditions, variables and hit-count
    // limits.
    breakpoint->SimpleBreakpoint::setEnabled(enabled);
    return breakpoint;
}

// One hit-count limit of a text "START:EVERY:STOP": "-" keeps the default,
// a number below the minimum is refused.
bool readLimit(const QString &capture, int minimum, int position, const QString &part, int *value,
               QString *error)
{
    // Returning early leaves *value untouched, so the caller must fill in the default beforehand.
    if (capture == QLatin1String("-"))
        return true;
    // The caller's pattern lets through just "-" or digits with an optional minus. "-1" therefore
    // arrives here as a number and is refused by the minimum, with its position from 1 to 3 named
    // in the message.
    const int number = capture.toInt();
    if (number < minimum) {
        *error = Breakpoint::tr("illegal hit count limit %1 (must be >= %2) at position %3 in %4")
                     .arg(capture)
                     .arg(minimum)
                     .arg(position)
                     .arg(part);
        return false;
    }
    *value = number;
    return true;
}

} // namespace

bool Breakpoint::scopeFromFocus()
{
    // The old scope is wiped before the resolver runs, so a failed attempt can't leave a previous
    // group, process or thread behind. A thread id of -1 stands for no thread.
    m_group = nullptr;
    m_process = nullptr;
    m_threadId = -1;
    // The resolver is tested before it is called; with none installed the breakpoint simply
    // becomes invalid.
    m_valid = s_scopeResolver.fromFocus && s_scopeResolver.fromFocus(this);
    return m_valid;
}

// Works like scopeFromFocus, with the same reset, but hands the text to the other resolver. The
// create functions ignore the returned bool, so a scope that could not be resolved shows in
// m_valid and not as a null pointer.
bool Breakpoint::parseScope(const QString &scopeText)
{
    m_group = nullptr;
    m_process = nullptr;
    m_threadId = -1;
    m_valid = s_scopeResolver.fromText && s_scopeResolver.fromText(this, scopeText);
    return m_valid;
}

Breakpoint *Breakpoint::createBreakpoint(const QString &file, int line, const QString &function, int language,
                                         bool pending, bool enabled)
{
    Breakpoint *breakpoint = newRecord(BreakpointType, file, line, function, enabled);
    breakpoint->setLanguage(language);
    breakpoint->setPending(pending);
    breakpoint->scopeFromFocus();
    return breakpoint;
}

Breakpoint *Breakpoint::createBreakpoint(const QString &file, int line, const QString &function,
                                         const QString &condition, const QString &scopeText, int language,
                                         bool pending, bool enabled)
{
    Breakpoint *breakpoint = newRecord(BreakpointType, file, line, function, enabled);
    breakpoint->SimpleBreakpoint::setCondition(condition);
    breakpoint->setLanguage(language);
    breakpoint->setPending(pending);
    breakpoint->parseScope(scopeText);
    return breakpoint;
}

// Unlike the overload below, this one sets neither a condition nor a language; those stay as the
// constructor left them.
Breakpoint *Breakpoint::createTracepoint(const QString &file, int line, const QString &function,
                                         const QStringList &variables, bool enabled)
{
    Breakpoint *tracepoint = newRecord(TracepointType, file, line, function, enabled);
    tracepoint->SimpleBreakpoint::setVariables(variables);
    tracepoint->scopeFromFocus();
    return tracepoint;
}

Breakpoint *Breakpoint::createTracepoint(const QString &file, int line, const QString &function,
                                         const QStringList &variables, const QString &scopeText,
                                         const QString &condition, int language, bool enabled)
{
    Breakpoint *tracepoint = newRecord(TracepointType, file, line, function, enabled);
    tracepoint->SimpleBreakpoint::setVariables(variables);
    tracepoint->SimpleBreakpoint::setCondition(condition);
    tracepoint->setLanguage(language);
    tracepoint->parseScope(scopeText);
    return tracepoint;
}

Breakpoint *Breakpoint::createWatchpoint(int watchpointType, const QString &condition, const QString &scopeText,
                                         const QString &function, int language, bool enabled)
{
    Breakpoint *watchpoint = newRecord(WatchpointType, QString(), 0, function, enabled);
    watchpoint->setWatchpointType(watchpointType);
    watchpoint->SimpleBreakpoint::setCondition(condition);
    // The same text serves as condition and as watched expression, so comparing conditions in
    // isSameAs also tells watchpoints on different expressions apart.
    watchpoint->setExpression(condition);
    watchpoint->setLanguage(language);
    watchpoint->parseScope(scopeText);
    return watchpoint;
}

Breakpoint *Breakpoint::createFromString(const QString &text, int kind, QString *error)
{
    QString reason;
    // Messages always have somewhere to go, so the code below needn't test error for null.
    QString *out = error ? error : &reason;
    // Empty parts vanish: "a.c:3,,x" reads the same as "a.c:3,x", and a text of commas alone has
    // no parts.
    QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        *out = tr("has too few arguments");
        return nullptr;
    }

    QString location = parts.takeFirst();
    QString condition;
    // The last " if " counts, and 4 is its length with both blanks. "f if a if b" yields the place
    // "f if a" and the condition "b".
    const int ifAt = location.lastIndexOf(QLatin1String(" if "));
    if (ifAt >= 0) {
        condition = location.mid(ifAt + 4);
        location = location.left(ifAt);
        if (condition.isEmpty()) {
            *out = tr("if clause requires a condition");
            return nullptr;
        }
    }
    QString file;
    QString function;
    int line = 0;
    // The character before the colon must not be a colon itself, so a qualified name such as
    // "ns::f" is taken as a function and not as a file with a line.
    static const QRegularExpression fileLine(QStringLiteral("[^:]:\\d+"));
    if (fileLine.match(location).hasMatch()) {
        const int colon = location.lastIndexOf(QLatin1Char(':'));
        file = location.left(colon);
        line = location.mid(colon + 1).toInt();
    } else {
        function = location;
    }

    // These defaults stay for a limit given as "-" or when the limits are left out.
    int startAfter = 0;
    int triggerEvery = 1;
    int stopAfter = 0;
    if (!parts.isEmpty()) {
        static const QRegularExpression limits(QStringLiteral("(-|-?\\d+):(-|-?\\d+):(-|-?\\d+)"));
        const QRegularExpressionMatch match = limits.match(parts.first());
        if (match.hasMatch()) {
            const QString part = parts.first();
            if (!readLimit(match.captured(1), 0, 1, part, &startAfter, out)
                || !readLimit(match.captured(2), 1, 2, part, &triggerEvery, out)
                || !readLimit(match.captured(3), 0, 3, part, &stopAfter, out))
                return nullptr;
            // The limits must leave the list before the checks below, which treat whatever remains
            // as variables. A tracepoint given as "a.c:3,1:1:0" thus ends with no variables and is
            // refused.
            parts.removeFirst();
        }
    }

    if (kind == BreakpointType && !parts.isEmpty()) {
        *out = tr("variables can't be specified for a breakpoint");
        return nullptr;
    }
    if (kind == TracepointType && parts.isEmpty()) {
        *out = tr("variables for tracepoint missing");
        return nullptr;
    }
    // A bare number or "-" can't name a variable, while "x7" passes because the pattern is
    // anchored at both ends.
    static const QRegularExpression number(QStringLiteral("^(-|-?\\d+)$"));
    for (const QString &variable : parts) {
        if (number.match(variable).hasMatch()) {
            *out = tr("invalid variable identifier %1").arg(variable);
            return nullptr;
        }
    }

    auto *breakpoint = new Breakpoint(file, line, function, condition, kind);
    breakpoint->SimpleBreakpoint::setHitCountLimits(startAfter, triggerEvery, stopAfter);
    breakpoint->SimpleBreakpoint::setVariables(parts);
    *out = tr("no error");
    // The message is set on success too, so callers have to test the pointer and not whether the
    // error text is empty.
    return breakpoint;
}

// The enabled and pending states are left out of the comparison on purpose of use: addBreakpoint
// can then find a disabled equal and switch it on again.
bool Breakpoint::isSameAs(const Breakpoint *other) const
{
    if (!other || other->type() != type() || other->condition() != condition() || other->SimpleBreakpoint::function() != SimpleBreakpoint::function())
        return false;
    // Watchpoints compare their type and skip the place. Tracepoints compare variables and then
    // fall through to the file and line test that plain breakpoints get.
    switch (type()) {
    case WatchpointType:
        if (other->watchpointType() != watchpointType())
            return false;
        break;
    case TracepointType:
        if (other->variables() != variables())
            return false;
        Q_FALLTHROUGH();
    default:
        if (!PathString::fileNamesEqual(other->fileName(), fileName()) || other->line() != line())
            return false;
        break;
    }
    // Limits, pinning, language and scope must agree for all kinds, so the same line with two
    // different scopes makes two breakpoints.
    return other->startAfter() == startAfter() && other->triggerEvery() == triggerEvery()
        && other->stopAfter() == stopAfter() && other->isPinned() == isPinned() && other->pinType() == pinType()
        && other->language() == language() && other->group() == group() && other->process() == process()
        && other->thread() == thread();
}
