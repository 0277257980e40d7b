#pragma once

// Fits the columns of a profiler stack view (the CPU stacks, the GPU
// kernels, the GPU memory transfers) to the texts of its rows in view, so
// that its Source column quotes its lines where it can.
//
// The columns of names, positions and libraries start at the widths of
// their sample texts and the Source column stretches over what they
// leave. Where the view is wide enough for every shown column's title and
// rows, those columns take what their rows need and the time glyph gives
// the Source column what it still lacks, down to its title's width. Where
// it is not, a column whose rows need less than its sample text takes what
// they need, the glyph keeps its starting width, and the name column and
// the Source column share what the others leave: the name column takes
// what its rows need up to half of it (and more where the Source column
// needs less), never less than its title. The columns are fitted for each
// tree, each width the view is given and each row the user opens, until
// the user sizes one of them; a hidden view is fitted once it shows, and
// one whose display memory is opening a tree's rows again once they are
// open.

#include <QList>
#include <QObject>

#include <vector>

class ParallelStackView;

class StackColumnFitter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(StackColumnFitter)

public:
    struct Columns
    {
        // The tree's column of names, which shares with the Source column.
        int name = 0;
        // Columns of names, positions and libraries, the name column among
        // them.
        QList<int> rowFitted;
        // The time glyph, which gives way to the Source column.
        int glyph = 1;
        // The stretched column of source lines.
        int source = -1;
    };

    // Follows the view's width, visibility, opened rows and header; the
    // view outlives the fitter.
    StackColumnFitter(ParallelStackView *view, const Columns &columns);
    ~StackColumnFitter() override;

    // Fits the columns now, or once the view shows.
    void fit();
    // False once the user has sized a fitted column.
    bool followsRows() const { return m_followRows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isShown(int column) const;
    // Whether a scroll bar the view shows as needed is about to show or
    // hide (the view places them once the events run).
    bool scrollBarsAboutToChange() const;
    // The width a column's title and the rows in view need.
    int need(int column) const;
    int titleNeed(int column) const;
    int sampleWidth(int column) const;
    void resize(int column, int size);
    // Where not all fit: the name column leaves the Source column its share.
    void shareWithSource(int width);
    void noteColumnResized(int column, int oldSize, int newSize);
    // A fit once the events have run; one asked for meanwhile stands for it.
    void refitLater();

    ParallelStackView *m_view = nullptr;
    Columns m_columns;
    bool m_followRows = true;
    bool m_fitting = false;
    bool m_refitPending = false;
    bool m_fitWhenShown = false;
    bool m_fitWhenOpened = false;
    bool m_waitedForScrollBars = false;
    int m_fittedViewportWidth = -1;
    // A fit's measures, each column's taken once: measuring lays out the
    // text of each row in view.
    mutable std::vector<int> m_measured;
};
