#pragma once

// The raw command console's output store: for every process rank the
// fragments of text the console shows for it, in a compact range map in
// which ranks with identical output share one range (and one fragment
// list). Appending to a set of ranks splits ranges only where the set
// starts or ends, so the answers of a large job that agree cost one range.

#include "common/processmap.h"
#include "common/processset.h"

#include <QColor>
#include <QList>
#include <QString>

class QPlainTextEdit;
class QTextCursor;

struct OutputFragment
{
    QString text;
    QColor colour;  // invalid: the view's normal text colour

    bool operator==(const OutputFragment &other) const { return colour == other.colour && text == other.text; }
};

struct ViewerProcessData
{
    QList<OutputFragment> fragments;

    bool operator==(const ViewerProcessData &other) const { return fragments == other.fragments; }
};

class ViewerProcessMap : public CompactMap<int, ViewerProcessData>
{
public:
    // Every rank of `set` gets the fragments appended to its own list.
    void append(const ProcessSet &set, const QList<OutputFragment> &fragments);
    void append(const ProcessSet &set, const OutputFragment &fragment) { append(set, QList<OutputFragment>{fragment}); }

    // The ranks that have output.
    ProcessSet ranks() const;
    bool contains(int rank) const;
    ViewerProcessData data(int rank) const { return value(rank); }
    int rangeCount() const { return int(CompactMap::rangeCount()); }

    // Writes the rank's fragments at the end of the view's document, each
    // in the view's character format with its colour, less one trailing
    // carriage return; no line feed is added.
    void writeTo(QPlainTextEdit *view, QTextCursor &cursor, int rank) const;
};
