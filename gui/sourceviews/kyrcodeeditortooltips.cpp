// The source view's tool tips: where processes and threads stand on a line,
// its breakpoints and warnings, what a margin click does, and the type and
// value of the identifier under the mouse, asked of the debugger in the
// background.

#include "gui/sourceviews/kyrcodeeditor.h"

#include "common/texthelpers.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/model/action.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/processsettext.h"
#include "gui/sourceviews/breakpointtextmark.h"
#include "gui/sourceviews/kyrsourceviewhost.h"
#include "protocol/replies/variablesresponse.h"
#include "protocol/replies/whatisresponse.h"

#include <QCursor>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTextStream>
#include <QToolTip>

#include <algorithm>

namespace {

// The pre style keeps a paragraph's runs of spaces and stops the tool tip from wrapping it.
const QLatin1String paragraphStart("<p style='white-space:pre;'>");
const QLatin1String paragraphEnd("</p>");

// Judges by the last suffix alone, lower-cased first: solver.F90 gives f90 and counts as Fortran,
// a path without a suffix does not.
bool isFortranSource(const QString &path)
{
    static const QStringList suffixes = {QStringLiteral("f"),   QStringLiteral("for"), QStringLiteral("ftn"),
                                         QStringLiteral("fpp"), QStringLiteral("f77"), QStringLiteral("f90"),
                                         QStringLiteral("f95"), QStringLiteral("f03"), QStringLiteral("f08"),
                                         QStringLiteral("caf")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

// A value tool tip on its way: what is shown so far and where.
class ToolTipAction : public Action
{
public:
    ToolTipAction(const QPoint &requestPos, const QString &text, QWidget *widget, const QRect &rect,
                  const QString &expression, VProcess *process)
        : requestPos(requestPos), text(text), widget(widget), rect(rect), expression(expression), process(process)
    {
    }

protected:
    // The answer still belongs to the tool tip on screen.
    bool stillWanted(Response *response) const
    {
        // Any mouse movement since the request drops the answer. An empty text shows no tool tip,
        // so visibility can only be demanded when there was text to show.
        return response && QCursor::pos() == requestPos && (text.isEmpty() || QToolTip::isVisible());
    }
    void show() const { QToolTip::showText(requestPos, text, widget.data(), rect); }

    // Global cursor position when the type was requested, compared again at each answer.
    QPoint requestPos;
    QString text;
    // Turns null by itself if the widget is destroyed before the answer arrives; show() then
    // passes no widget.
    QPointer<QWidget> widget;
    QRect rect;
    QString expression;
    VProcess *process = nullptr;
};

// Second and last step: appends the value to the text that WhatisAction built up and shows the
// longer tool tip in the same place.
class EvaluateAction : public ToolTipAction
{
public:
    using ToolTipAction::ToolTipAction;

    void handleResponse(Command *command, Response *response) override
    {
        ToolTipAction::handleResponse(command, response);
        if (!stillWanted(response))
            return;
        auto *values = dynamic_cast<VariablesResponse *>(response);
        // A response of another kind gives an empty value, which leaves the tool tip as it stands.
        const QString value = values ? values->firstValueText() : QString();
        if (value.isEmpty())
            return;
        text += QLatin1String("<br/>") + Action::tr("Value: ") + htmlMonospace(value);
        show();
    }
};

// First step: adds name and type, then asks the process for the value unless the type rules that
// out. The new EvaluateAction carries the extended text, so what is already shown is kept.
class WhatisAction : public ToolTipAction
{
public:
    WhatisAction(const QPoint &requestPos, const QString &text, QWidget *widget, const QRect &rect,
                 const QString &expression, VProcess *process, bool fortran)
        : ToolTipAction(requestPos, text, widget, rect, expression, process), fortran(fortran)
    {
    }

    void handleResponse(Command *command, Response *response) override
    {
        ToolTipAction::handleResponse(command, response);
        // Returning here also ends the chain: no value is requested for a tool tip that is gone.
        if (!stillWanted(response))
            return;
        auto *whatis = dynamic_cast<WhatisResponse *>(response);
        const QString type = whatis ? whatis->type() : QString();
        if (!type.isEmpty()) {
            text += Action::tr("Name: ") + htmlMonospace(expression) + QLatin1String("<br/>") + Action::tr("Type: ")
                + htmlMonospace(type);
            show();
        }
        // An empty type does not end the chain: skipsEvaluation answers false for it, so the value
        // is still requested and appears without the name and type lines.
        if (KyrCodeEditor::skipsEvaluation(type, fortran) || !process)
            return;
        process->getExpression(expression, new EvaluateAction(requestPos, text, widget, rect, expression, process));
    }

private:
    // Whether closing parentheses in a type may be a Fortran kind instead of a function's
    // parameters.
    bool fortran = false;
};

} // namespace

// Decides from the end of the type: int [10] is an array and int (int) a function, and neither is
// evaluated. In Fortran, real(kind=8) and integer(4) are evaluated, while empty parentheses or
// other content in them count as a function.
bool KyrCodeEditor::skipsEvaluation(const QString &type, bool fortran)
{
    if (type.endsWith(QLatin1Char(']')))
        return true;
    if (!type.endsWith(QLatin1Char(')')))
        return false;
    if (!fortran)
        return true;
    // A Fortran type's last parentheses may hold its kind, which is no
    // function's parameter list.
    const int open = type.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return false;
    // Drops both parentheses: in real(kind=8) open is 4 and the size 12, so mid(5, 6) gives
    // kind=8.
    const QString inside = type.mid(open + 1, type.size() - open - 2);
    // The empty case has to be tested first, because at(0) needs a character to read.
    return inside.isEmpty() || !(inside.startsWith(QLatin1String("kind=")) || inside.at(0).isDigit());
}

// Adds the entries of one section; `top` chooses between frames at the top of a stack and calling
// frames. The caller must have both a host and a line buffer, as appendLineInfo makes sure.
void KyrCodeEditor::appendProcessSection(QString &buffer, LineBuffer *lineBuffer, int line, bool top)
{
    KyrSourceViewHost *services = host();
    const int focus = Morphable::focusMode();
    if (focus == Morphable::GroupFocus || focus == Morphable::ProcessFocus) {
        const ProcessSet processes = lineBuffer->processesAtLine(line, top);
        if (!processes.isEmpty()) {
            const int count = processes.size();
            // %0 is filled by replace before the first arg, leaving %1 to %4 to the chained calls.
            // A set that knows only a lower bound of its total shows its count as >128 instead of
            // 128.
            buffer += htmlDefinition(tr("%0%1 %2: %3 %4")
                                         .replace(QLatin1String("%0"), processes.isTotalLowerBound()
                                                      ? QStringLiteral(">")
                                                      : QString())
                                         .arg(count)
                                         .arg(services->processesTerm(true, count != 1))
                                         .arg(services->ranksTerm(false, count != 1))
                                         .arg(processSetToString(processes, 100, 0, true, nullptr, false)),
                                     false, true);
        }
    }
    // From here on the entries concern the group's current process alone. Its threads are listed
    // in any focus mode, even where the process entry above was left out.
    VProcessGroup *group = VProcessGroup::current();
    VProcess *process = group ? group->currentProcess() : nullptr;
    if (!process)
        return;
    const ProcessSet threads = lineBuffer->threadsAtLine(process, line, top);
    if (threads.size() > 0) {
        const int count = threads.size();
        // The list of thread numbers is cut after 100 characters, but the count in front still
        // covers the whole set.
        buffer += htmlDefinition(tr("%1 %2 (%3 %4): #%5")
                                     .arg(count)
                                     .arg(services->threadsTerm(true, count != 1))
                                     .arg(services->ranksTerm(true, false))
                                     .arg(process->rank())
                                     .arg(threads.toString().left(100)),
                                 false, true);
    }
    // In group focus the GPU threads are left out, whatever the process holds.
    if ((focus == Morphable::ProcessFocus || focus == Morphable::ThreadFocus) && process->hasGpuThreads())
        buffer += services->gpuThreadsText(lineBuffer->gpuThreadsAtLine(process, line, top));
}

// Shared by the margin's and the text's tool tips. It can write nothing at all, in which case
// toolTipRequested passes on an empty text.
void KyrCodeEditor::appendLineInfo(QTextStream &stream, int line)
{
    KyrSourceViewHost *services = host();
    if (LineBuffer *lineBuffer = services ? services->lineBufferFor(getDebugPath()) : nullptr) {
        const QString headings[2] = {tr("On this line:"), tr("On the stack:")};
        for (int section = 0; section < 2; ++section) {
            // Each section is built in its own buffer first, so that its heading appears only when
            // something stands under it.
            QString buffer;
            appendProcessSection(buffer, lineBuffer, line, section == 0);
            if (!buffer.isEmpty())
                stream << headings[section] << buffer;
        }
    }

    if (BreakpointTextMark *mark = breakpointMarkAt(line)) {
        appendBreakpointParagraphs(stream, mark, line);
        appendWarningParagraphs(stream, mark);
    }
}

// One paragraph for each enabled breakpoint, then each enabled tracepoint.
void KyrCodeEditor::appendBreakpointParagraphs(QTextStream &stream, BreakpointTextMark *mark, int line)
{
    const QList<Breakpoint *> breakpoints = mark->breakpoints();
    for (int kind : {int(SimpleBreakpoint::BreakpointType), int(SimpleBreakpoint::TracepointType)}) {
        const bool tracepoint = kind == SimpleBreakpoint::TracepointType;
        for (const Breakpoint *breakpoint : breakpoints) {
            if (breakpoint->type() != kind || !breakpoint->isEnabled())
                continue;
            // Kept for an entry outside the current focus, whether it is a breakpoint or
            // tracepoint, conditional or not.
            QString icon = QStringLiteral(":/codedoc/noncurrent-breakpoint.xpm");
            if (breakpoint->appliesToFocus()) {
                const bool conditional = breakpoint->hasCondition();
                icon = tracepoint ? (conditional ? QStringLiteral(":/codedoc/tracepoint-conditional.xpm")
                                                 : QStringLiteral(":/codedoc/tracepoint.xpm"))
                                  : (conditional ? QStringLiteral(":/codedoc/breakpoint-conditional.xpm")
                                                 : QStringLiteral(":/codedoc/breakpoint.xpm"));
            }
            stream << paragraphStart << htmlImage(icon)
                   << (tracepoint ? tr(" Tracepoint for ") : tr(" Breakpoint for "))
                   << htmlMonospace(breakpoint->scopeText(true));
            const int actual = breakpoint->actualLine();
            if (actual > 0 && actual != line) {
                stream << (tracepoint ? tr(" (will log at line %0)") : tr(" (will stop at line %0)"))
                              .replace(QLatin1String("%0"), QString::number(actual));
            }
            if (!breakpoint->condition().isEmpty())
                stream << tr(" (Condition: ") << htmlMonospace(breakpoint->condition()) << tr(" )");
            stream << paragraphEnd;
        }
    }
}

void KyrCodeEditor::appendWarningParagraphs(QTextStream &stream, BreakpointTextMark *mark)
{
    // Warnings quote the source file: their text is escaped, so only the
    // checker's leading "(severity)" becomes markup.
    static const QRegularExpression leadingWord(QStringLiteral("^\\((\\w+)\\)"));
    const QStringList notes = mark->notes();
    // Writes out at most eight notes; with 11 of them, the closing paragraph counts the other 3.
    for (int i = 0; i < notes.size() && i < 8; ++i) {
        // Escaping must come before the replacement, or the tags inserted there would be escaped
        // as well. A leading "(error)" ends up as the bare word in monospace, without its
        // parentheses.
        QString text = htmlEscape(notes.at(i));
        text.replace(leadingWord, QStringLiteral(" <tt>\\1</tt>"));
        stream << paragraphStart << htmlImage(QStringLiteral(":/codedoc/warning.xpm")) << text << paragraphEnd;
    }
    if (notes.size() > 8) {
        stream << paragraphStart
               << tr("(+ %0 other warnings)").replace(QLatin1String("%0"), QString::number(notes.size() - 8))
               << paragraphEnd;
    }
}

// Puts the line's details first and the click hints last. One of the hints is always written, so
// the text is never empty.
QString KyrCodeEditor::markToolTipText(int line)
{
    QString text;
    QTextStream stream(&text);
    appendLineInfo(stream, line);

    BreakpointTextMark *mark = breakpointMarkAt(line);
    const QList<Breakpoint *> breakpoints = mark ? mark->breakpoints() : QList<Breakpoint *>();
    // Only plain breakpoints count: a line holding just tracepoints gets the hint to add a
    // breakpoint.
    const bool holdsBreakpoints = std::any_of(breakpoints.cbegin(), breakpoints.cend(), [](const Breakpoint *b) {
        return b->type() == SimpleBreakpoint::BreakpointType;
    });
    if (holdsBreakpoints) {
        // The size includes tracepoints, so one breakpoint beside one tracepoint reads "all
        // breakpoints".
        const QString which = breakpoints.size() == 1 ? tr("the breakpoint") : tr("all breakpoints");
        stream << paragraphStart
               << htmlEmphasis(tr("Left click to remove %0 on line %1")
                                   .replace(QLatin1String("%0"), which)
                                   .arg(line))
               << paragraphEnd;
        // With a single entry, first() must be the breakpoint found above, so its state decides
        // the verb.
        if (breakpoints.size() == 1) {
            const QString verb = breakpoints.first()->isEnabled() ? tr("disable") : tr("enable");
            stream << paragraphStart
                   << htmlEmphasis(tr("Shift + Left click to %0 the breakpoint on line %1")
                                       .replace(QLatin1String("%0"), verb)
                                       .arg(line))
                   << paragraphEnd;
        }
    } else {
        stream << paragraphStart
               << htmlEmphasis(tr("Left click to add a breakpoint on line %0").replace(QLatin1String("%0"),
                                                                                      QString::number(line)))
               << paragraphEnd;
    }
    stream.flush();
    return text;
}

void KyrCodeEditor::markToolTipRequested(const QPoint &point, int line)
{
    QToolTip::showText(point, markToolTipText(line), nullptr);
}

// Shows the line's details at once, then starts the requests that lengthen the same tool tip with
// the identifier's type and value.
void KyrCodeEditor::toolTipRequested(const QPoint &point, int textPosition, int line, int)
{
    if (!isSource())
        return;
    const QString identifier = identifierAt(textPosition);
    // While the mouse stays on the same word of the same line, the tool tip is left alone: showing
    // it anew would lose the type and value already added.
    if (QToolTip::isVisible() && line == mLastToolTipLine && !identifier.isEmpty()
        && identifier == mLastToolTipIdentifier)
        return;
    mLastToolTipLine = line;
    mLastToolTipIdentifier = identifier;

    QString text;
    QTextStream stream(&text);
    appendLineInfo(stream, line);
    stream.flush();
    // An empty text hides a tool tip still up from an earlier request.
    QToolTip::showText(point, text, textWidget(), QRect());

    VProcess *process = VProcess::current();
    if (identifier.isEmpty() || !process)
        return;
    // Passes the cursor's position instead of `point`, because stillWanted compares with the
    // cursor. The text shown so far goes along, for the answers to be appended to it.
    process->getType(identifier, new WhatisAction(QCursor::pos(), text, textWidget(), QRect(), identifier, process,
                                                  isFortranSource(getLocalPath())));
}
