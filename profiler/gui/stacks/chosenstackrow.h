#pragma once

// Keeps the chosen row of a profiler stack view chosen across a new tree (a
// new range of windows, select all, the undo of a range, a new scope).
// Before the view's model is reset it records the current row as the path
// of its frames from the top row down, each frame known as the merge tells
// frames apart (its position and its kind), and the column the user chose
// it in; after the reset it finds that path in the new tree and makes the
// row current and alone selected again, with the rows above it open. A new
// tree without that path leaves no row current, so that the window says no
// row is chosen. A view without a current row is left as the reset left it.
//
// The view's display memory (gui/openmemory.h) keys rows by the texts of
// their names, which do not tell apart the line rows of one function (they
// show no name) and change order with the times; this memory has the last
// word on the current row.

#include "common/position.h"

#include <QObject>

#include <vector>

class ParallelStackView;
class PSVModelItem;

class ChosenStackRow : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ChosenStackRow)

public:
    // Follows the view's model, with the view as its parent. Made after the
    // view's display memory has been tied to the model, so that it runs
    // after the memory's restore.
    explicit ChosenStackRow(ParallelStackView *view);
    ~ChosenStackRow() override;

    // What tells a row's frame from its siblings'.
    struct Frame
    {
        Position position;
        quint32 kind = 0;
        bool others = false;

        bool operator==(const Frame &other) const
        {
            return kind == other.kind && others == other.others && position == other.position;
        }
    };
    static Frame frameOf(const PSVModelItem *item);

private:
    void record();
    void restore();

    ParallelStackView *m_view = nullptr;
    // The chosen row's frames, the top row's first; empty when no row was
    // current.
    std::vector<Frame> m_path;
    int m_column = 0;
};
