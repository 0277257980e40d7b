/*
 * Reduces the breakpoints and notes of a line to a few icons and draws them in the margin.
 * iconPlacements folds the enabled flags of each kind into one state with combineState and picks
 * the icon numbers through iconFor; paint only draws the result. When the editor moves or drops
 * the line, the mark passes that on to its breakpoints.
 */
#include "gui/sourceviews/breakpointtextmark.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "gui/marginicons.h"

#include <QPainter>

namespace {

enum MarginIcon {
    OtherFocusIcon = 0,
    PreviewIcon = 1,
    ConditionIcon = 8,
    NoteIcon = 12,
    NoteAfterOtherIcon = 13,
};

enum MarkKind { BreakpointKind = 0, OtherFocusKind = 1, TracepointKind = 2 };
enum KindState { NoneState = 0, AllDisabledState = 1, MixedState = 2, AllEnabledState = 3 };

} // namespace

BreakpointTextMark::~BreakpointTextMark() = default;

// Breakpoints use 2, or 3 when pale; tracepoints use 6 and 7, or 10 and 11 when another icon was
// drawn before. `afterOther` has no effect on the other kinds.
int BreakpointTextMark::iconFor(int kind, bool pale, bool afterOther)
{
    switch (kind) {
    case BreakpointKind: return 2 + (pale ? 1 : 0);
    case OtherFocusKind: return OtherFocusIcon;
    case TracepointKind: return 6 + (pale ? 1 : 0) + (afterOther ? 4 : 0);
    default: return 2;
    }
}

int BreakpointTextMark::combineState(int state, bool enabled)
{
    // The row is the state so far, the column the new flag. An enabled breakpoint followed by a
    // disabled one goes from 0 to 3 to 2, and a mixed state stays mixed whatever comes next.
    static const int table[4][2] = {
        // disabled, enabled
        {AllDisabledState, AllEnabledState},
        {AllDisabledState, MixedState},
        {MixedState, MixedState},
        {MixedState, AllEnabledState},
    };
    return state >= 0 && state < 4 ? table[state][enabled ? 1 : 0] : state;
}

QVector<BreakpointTextMark::IconPlacement> BreakpointTextMark::iconPlacements(int width) const
{
    bool otherFocus = false;
    bool conditional = false;
    int breakpointState = NoneState;
    int tracepointState = NoneState;
    const QList<Breakpoint *> breakpoints = m_breakpoints;
    for (const Breakpoint *bp : breakpoints) {
        // A breakpoint outside the focus counts only towards the other-focus icon; its condition
        // and enabled flag are skipped.
        if (!bp->appliesToFocus()) {
            otherFocus = true;
            continue;
        }
        if (bp->hasCondition())
            conditional = true;
        if (bp->type() == Breakpoint::BreakpointType)
            breakpointState = combineState(breakpointState, bp->isEnabled());
        else if (bp->type() == Breakpoint::TracepointType)
            tracepointState = combineState(tracepointState, bp->isEnabled());
    }

    QVector<IconPlacement> icons;
    bool drawn = false;
    // A mixed kind shows both forms side by side: at a width of 20 the pale icon moves 4 to the
    // left and the full one 4 to the right.
    const int shift = width / 5;
    const QPair<int, int> kinds[] = {{BreakpointKind, breakpointState}, {TracepointKind, tracepointState}};
    for (const auto &kind : kinds) {
        switch (kind.second) {
        case AllDisabledState: icons.append({iconFor(kind.first, true, drawn), 0}); break;
        case AllEnabledState: icons.append({iconFor(kind.first, false, drawn), 0}); break;
        case MixedState:
            icons.append({iconFor(kind.first, true, drawn), -shift});
            icons.append({iconFor(kind.first, false, drawn), shift});
            break;
        // This continues the for loop, so a kind without breakpoints leaves `drawn` as it was and
        // the next icon keeps its plain form.
        default: continue;
        }
        drawn = true;
    }
    if (otherFocus && !drawn)
        icons.append({OtherFocusIcon, 0});
    if (hasNotes())
        icons.append({drawn ? NoteAfterOtherIcon : NoteIcon, 0});
    if (conditional)
        icons.append({ConditionIcon, 0});
    return icons;
}

void BreakpointTextMark::paint(QPainter *painter, const QRect &rect) const
{
    const int side = qMin(rect.width(), rect.height());
    if (side <= 0)
        return;
    const QVector<QPixmap> pixmaps = marginIconsForHeight(side);
    // The shift follows the width of the rectangle, the icon size its shorter side. value() gives
    // a null pixmap for an index beyond the set, where at() would require a valid one.
    for (const IconPlacement &icon : iconPlacements(rect.width()))
        painter->drawPixmap(rect.topLeft() + QPoint(icon.dx, 0), pixmaps.value(icon.icon));
}

void BreakpointTextMark::addBreakpoint(Breakpoint *breakpoint)
{
    m_breakpoints.append(breakpoint);
    updateMarker();
}

void BreakpointTextMark::addNote(const QString &note)
{
    m_notes.append(note);
    updateMarker();
}

void BreakpointTextMark::clearBreakpoints()
{
    m_breakpoints.clear();
    updateMarker();
}

void BreakpointTextMark::clearNotes()
{
    m_notes.clear();
    updateMarker();
}

void BreakpointTextMark::updateLineNumber(int lineNumber)
{
    Scrivel::ITextMark::updateLineNumber(lineNumber);
    // Keeps the breakpoints on their text when lines are added or removed above it.
    for (Breakpoint *bp : qAsConst(m_breakpoints))
        bp->setEditedLine(lineNumber);
}

// The line went with its text: its breakpoints go from the model too,
// unless the mark only shows them.
void BreakpointTextMark::removedFromEditor()
{
    if (!m_removesBreakpoints)
        return;
    BreakpointModel *model = BreakpointModel::hasInstance() ? BreakpointModel::instance() : nullptr;
    if (!model)
        return;
    // The list is copied and the member emptied first, so that the mark holds no pointer to a
    // breakpoint the model removes in the loop.
    const QList<Breakpoint *> breakpoints = m_breakpoints;
    m_breakpoints.clear();
    for (Breakpoint *bp : breakpoints)
        model->removeBreakpoint(bp, true, true);
}

bool BreakpointTextMark::isClickable() const
{
    return false;
}

void BreakpointTextMark::documentClosing() {}

void BreakpointPreviewTextMark::paint(QPainter *painter, const QRect &rect) const
{
    const int side = qMin(rect.width(), rect.height());
    if (side <= 0)
        return;
    painter->drawPixmap(rect.topLeft(), marginIconsForHeight(side).value(PreviewIcon));
}
