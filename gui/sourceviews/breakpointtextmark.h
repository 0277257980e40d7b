#pragma once

// The margin mark of one line of a code view: the line's breakpoints and
// tracepoints (the breakpoint model owns them) and its notes, painted as
// one compact group of icons for the debugger's current focus. The preview
// mark is what the source view shows where a breakpoint would go.

#include "editor/itextmark.h"

#include <QList>
#include <QPoint>
#include <QStringList>
#include <QVector>

class Breakpoint;

class BreakpointTextMark : public Scrivel::ITextMark
{
public:
    // One icon of the group: its index in the margin icon set and its
    // shift from the rectangle's left edge.
    struct IconPlacement
    {
        int icon = 0;
        int dx = 0;
        bool operator==(const IconPlacement &o) const { return icon == o.icon && dx == o.dx; }
    };

    explicit BreakpointTextMark(int line) : Scrivel::ITextMark(line) {}
    ~BreakpointTextMark() override;

    void addBreakpoint(Breakpoint *breakpoint);
    void addNote(const QString &note);
    QList<Breakpoint *> breakpoints() const { return m_breakpoints; }
    bool hasBreakpoints() const { return !m_breakpoints.isEmpty(); }
    void clearBreakpoints();
    void clearNotes();
    bool hasNotes() const { return !m_notes.isEmpty(); }
    QStringList notes() const { return m_notes; }
    bool isEmpty() const { return m_breakpoints.isEmpty() && m_notes.isEmpty(); }
    // Cleared by the disassembly view: its marks leave the breakpoints in
    // the model when the editor lets them go.
    bool removesBreakpoints() const { return m_removesBreakpoints; }
    void setRemovesBreakpoints(bool on) { m_removesBreakpoints = on; }

    // The icons paint() draws for a rectangle of that width, in order.
    QVector<IconPlacement> iconPlacements(int width) const;

    void paint(QPainter *painter, const QRect &rect) const override;
    void updateLineNumber(int lineNumber) override;
    void removedFromEditor() override;
    bool isClickable() const override;
    void documentClosing() override;

    // The icon index for a kind (0 breakpoint, 1 other focus, 2
    // tracepoint), its pale form, and the form drawn after another icon.
    static int iconFor(int kind, bool pale, bool afterOther);
    // Folds one breakpoint's enabled flag into a kind's state: 0 none,
    // 1 all seen disabled, 2 mixed, 3 all enabled.
    static int combineState(int state, bool enabled);

private:
    QStringList m_notes;
    QList<Breakpoint *> m_breakpoints;
    bool m_removesBreakpoints = true;
};

class BreakpointPreviewTextMark : public Scrivel::ITextMark
{
public:
    BreakpointPreviewTextMark() : Scrivel::ITextMark(-1) {}
    void paint(QPainter *painter, const QRect &rect) const override;
    bool isClickable() const override { return false; }
};
