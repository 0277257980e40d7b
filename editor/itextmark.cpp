/*
 * Keeps the marks of a text widget and links each to its holder, so that a mark's repaint request
 * reaches markChanged(). The holder deletes its marks, and the link is cleared before deletion so
 * that a mark on its way out cannot call back.
 */
#include "editor/itextmark.h"

namespace Scrivel {

ITextMark::~ITextMark() = default;

void ITextMark::paint(QPainter *, const QRect &) const {}

void ITextMark::updateLineNumber(int lineNumber)
{
    m_line = lineNumber;
}

void ITextMark::updateBlock(const QTextBlock &) {}

void ITextMark::removedFromEditor() {}

bool ITextMark::isClickable() const
{
    return false;
}

void ITextMark::documentClosing() {}

void ITextMark::updateMarker()
{
    if (m_owner)
        m_owner->updateMark(this);
}

MarkableInterface::~MarkableInterface()
{
    for (ITextMark *mark : qAsConst(m_marks)) {
        // Cleared before the hook runs: the subclass part is already destroyed here, so
        // updateMarker() must not reach the pure virtual markChanged().
        mark->m_owner = nullptr;
        mark->documentClosing();
        delete mark;
    }
}

TextMarks MarkableInterface::marksAt(int line) const
{
    TextMarks found;
    for (ITextMark *mark : m_marks) {
        if (mark->lineNumber() == line)
            found.append(mark);
    }
    return found;
}

bool MarkableInterface::addMark(ITextMark *mark)
{
    if (!mark)
        return false;
    if (m_marks.contains(mark))
        return true;
    mark->m_owner = this;
    m_marks.append(mark);
    markChanged(mark);
    return true;
}

void MarkableInterface::removeMark(ITextMark *mark)
{
    if (!m_marks.removeOne(mark))
        return;
    mark->m_owner = nullptr;
    markChanged(nullptr);
    delete mark;
}

void MarkableInterface::updateMark(ITextMark *mark)
{
    markChanged(mark);
}

void MarkableInterface::clearMarks()
{
    const TextMarks old = m_marks;
    // Emptied before the deletions, so the list never holds a deleted mark.
    m_marks.clear();
    for (ITextMark *mark : old) {
        mark->m_owner = nullptr;
        delete mark;
    }
    markChanged(nullptr);
}

void MarkableInterface::setMarkLine(ITextMark *mark, int line)
{
    // Compares with the stored line, so an override of updateLineNumber() should call the base to
    // keep it current.
    if (mark->lineNumber() != line)
        mark->updateLineNumber(line);
}

void MarkableInterface::dropMark(ITextMark *mark)
{
    if (!m_marks.removeOne(mark))
        return;
    mark->m_owner = nullptr;
    // The hook runs while the mark still exists but is out of the list; the pointer is invalid
    // after this method.
    mark->removedFromEditor();
    delete mark;
}

} // namespace Scrivel
