#pragma once

// The undo and redo history of the visible range of sample windows in the
// metrics panel (the horizontal zoom of its graphs). The panel pushes each
// range the user zooms to; undo and redo hand back earlier ranges through
// changeVisibleRange. Plain ranges only: the history knows no profile.

#include <QObject>
#include <QVector>

class SampleSelectionUndoHistory : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(SampleSelectionUndoHistory)

public:
    explicit SampleSelectionUndoHistory(QObject *parent = nullptr);
    ~SampleSelectionUndoHistory() override;

    bool canUndo() const { return !m_undoStack.isEmpty(); }
    bool canRedo() const { return !m_redoStack.isEmpty(); }

public slots:
    // The range the panel now shows; the same range again is no change.
    void pushVisibleRange(int startIndex, int endIndex);
    void undo();
    void redo();
    // Back to the whole run of totalNumSamples windows (the one remembered
    // from the last call when negative), with no history.
    void clear(int totalNumSamples = -1);
    bool isWithinVisibleRange(int sampleIndex) const;

signals:
    void undoAvailableChanged(bool available);
    void redoAvailableChanged(bool available);
    void changeVisibleRange(int startIndex, int endIndex);

private:
    // marker 1: pushed by the user; 0: the whole run set by clear().
    struct Entry
    {
        qint32 marker = 0;
        qint32 startIndex = 0;
        qint32 endIndex = 0;
    };

    // Moves current onto `to` and the top of `from` into current.
    void step(QVector<Entry> &from, QVector<Entry> &to);

    QVector<Entry> m_redoStack;
    QVector<Entry> m_undoStack;
    Entry m_current;
    int m_totalNumSamples = 0;
};
