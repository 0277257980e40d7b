/*
 * Keeps the current range outside both stacks; undo and redo pass one entry through it and
 * announce the result.
 */
#include "profiler/gui/graphs/sampleselectionundohistory.h"

#include <algorithm>

SampleSelectionUndoHistory::SampleSelectionUndoHistory(QObject *parent) : QObject(parent) {}

SampleSelectionUndoHistory::~SampleSelectionUndoHistory() = default;

void SampleSelectionUndoHistory::pushVisibleRange(int startIndex, int endIndex)
{
    // step() sets m_current before it emits, so a panel that pushes the received range straight
    // back ends here and the redo entries survive.
    if (startIndex == m_current.startIndex && endIndex == m_current.endIndex)
        return;
    m_undoStack.append(m_current);
    m_current = Entry{1, startIndex, endIndex};
    m_redoStack.clear();
    // The panel shows the pushed range already: it is not sent back.
    emit undoAvailableChanged(true);
    emit redoAvailableChanged(false);
}

void SampleSelectionUndoHistory::step(QVector<Entry> &from, QVector<Entry> &to)
{
    // The current entry is saved before it is overwritten. takeLast() needs a non-empty stack,
    // which undo() and redo() check first.
    to.append(m_current);
    m_current = from.takeLast();
    emit changeVisibleRange(m_current.startIndex, m_current.endIndex);
}

void SampleSelectionUndoHistory::undo()
{
    if (!m_undoStack.isEmpty()) {
        step(m_undoStack, m_redoStack);
        emit redoAvailableChanged(true);
    }
    if (m_undoStack.isEmpty())
        emit undoAvailableChanged(false);
}

void SampleSelectionUndoHistory::redo()
{
    if (!m_redoStack.isEmpty()) {
        step(m_redoStack, m_undoStack);
        emit undoAvailableChanged(true);
    }
    if (m_redoStack.isEmpty())
        emit redoAvailableChanged(false);
}

void SampleSelectionUndoHistory::clear(int totalNumSamples)
{
    if (totalNumSamples >= 0)
        m_totalNumSamples = totalNumSamples;
    // The end index is inclusive: 100 samples give 0 to 99, and none give 0 to 0 instead of -1.
    m_current = Entry{0, 0, std::max(m_totalNumSamples - 1, 0)};
    m_undoStack.clear();
    m_redoStack.clear();
    emit undoAvailableChanged(false);
    emit redoAvailableChanged(false);
}

bool SampleSelectionUndoHistory::isWithinVisibleRange(int sampleIndex) const
{
    return m_current.startIndex <= sampleIndex && sampleIndex <= m_current.endIndex;
}
