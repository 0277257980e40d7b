#pragma once

// Where the user has been in the source code, for going back and forward
// like a browser. The editor manager records the position it leaves and
// the target of every jump; the back and forward steps return the place to
// show. Recorded positions carry a file, a line and a column only.

#include "common/position.h"

#include <QObject>
#include <QVector>

class EditorManager;

class NavigationHistory : public QObject
{
    Q_OBJECT

public:
    explicit NavigationHistory(EditorManager *parent);
    ~NavigationHistory() override;

    // Whether a step back (forward) leads anywhere else than `current`.
    bool canGoBack(const Position &current) const;
    bool canGoForward(const Position &current) const;
    // One step back (or forward): the position to show, or an empty
    // position when there is none.
    Position step(bool back, const Position &current);

    int limit() const { return mLimit; }
    QVector<Position> backList() const { return mBack; }
    QVector<Position> forwardList() const { return mForward; }

public slots:
    void putLocation(const Position &location);
    void clear();

private:
    int mLimit = 150;
    QVector<Position> mBack;    // oldest first; the last is the nearest
    QVector<Position> mForward; // farthest first; the last is the next forward
};
