#pragma once

// The 3-D graph of a two-dimensional array slice: the element at subscripts
// (i, j) is a point at x = j, y = i with its value as height. Each run of
// values handed to it becomes one data surface, stored under the id the
// caller chooses; with auto-update off a batch of changes costs one repaint.

#include "debugger/gui/arrays/graph/glview.h"

#include <QColor>
#include <QVector>

#include <memory>

class DataSurface;

class Graph3DGL : public GLView
{
    Q_OBJECT
    Q_DISABLE_COPY(Graph3DGL)

public:
    explicit Graph3DGL(QWidget *parent = nullptr);

    // The surface of one run: the k-th value sits at the k-th subscript
    // vector reached from `start` by counting like an odometer within the
    // block from..to (inclusive; the first subscript fastest when
    // `columnMajor`, else the last). A run longer than its block warns and
    // keeps zero records for the values past the block. Only the first two
    // subscripts are plotted; a missing one counts as 0.
    static std::unique_ptr<DataSurface> surfaceOfRun(const QVector<qint64> &start, const QVector<qint64> &from,
                                                     const QVector<qint64> &to, bool columnMajor,
                                                     const double *values, int count, const QColor &colour);

    // Stores the run's surface as "surface <id>" (replacing one of that id,
    // shown again) and refreshes; returns the id. `end` is not used.
    virtual int addBlock(QVector<qint64> start, QVector<qint64> end, QVector<qint64> from, QVector<qint64> to,
                         bool columnMajor, const double *values, int count, QColor colour, int id);
    virtual void removeSurface(int id);
    virtual void hideSurface(int id);
    virtual void showSurface(int id);
    virtual void setAutoUpdate(bool on);
    // Schedules a repaint while auto-update is on.
    virtual void refresh();

    bool autoUpdate() const { return m_autoUpdate; }

private:
    bool m_autoUpdate = true;
};
