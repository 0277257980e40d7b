/*
 * Keeps two capped stacks of visited positions and moves between them. Recording a location pushes
 * it on the back stack and empties the forward one; a step pushes the current position on the
 * opposite stack and returns the top of the one it reads. Steps compare file, line and column,
 * recording only file and line.
 */
#include "gui/sourceviews/navigationhistory.h"

#include "gui/sourceviews/editormanager.h"

namespace {

bool sameSpot(const Position &a, const Position &b)
{
    return a.sameFileAndLine(b) && a.column == b.column;
}

bool equalPositions(const Position &a, const Position &b)
{
    return a.function == b.function && a.column == b.column && a.sameFileAndLine(b) && a.address == b.address;
}

// Whether some entry of `list` is not on the spot of `current`.
bool leadsElsewhere(const QVector<Position> &list, const Position &current)
{
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (!sameSpot(*it, current))
            return true;
    }
    return false;
}

void trimToLimit(QVector<Position> &list, int limit)
{
    if (list.size() > limit)
        list.remove(0, list.size() - limit);
}

} // namespace

NavigationHistory::NavigationHistory(EditorManager *parent) : QObject(parent) {}

NavigationHistory::~NavigationHistory() = default;

void NavigationHistory::putLocation(const Position &location)
{
    // Another column on the last recorded line adds no entry and leaves the forward list intact.
    if (!mBack.isEmpty() && mBack.last().sameFileAndLine(location))
        return;
    mForward.clear();
    mBack.append(location);
    trimToLimit(mBack, mLimit);
}

void NavigationHistory::clear()
{
    mForward.clear();
    mBack.clear();
}

bool NavigationHistory::canGoBack(const Position &current) const
{
    return leadsElsewhere(mBack, current);
}

bool NavigationHistory::canGoForward(const Position &current) const
{
    return leadsElsewhere(mForward, current);
}

Position NavigationHistory::step(bool back, const Position &current)
{
    QVector<Position> &source = back ? mBack : mForward;
    QVector<Position> &destination = back ? mForward : mBack;
    // Entries on the current spot lead nowhere, so they go first. With back [A, B] and current B,
    // B is dropped, forward gets B and A is returned; A stays on the back stack until a step from
    // A drops it.
    while (!source.isEmpty() && sameSpot(source.last(), current))
        source.removeLast();
    if (source.isEmpty())
        return Position();
    if (destination.isEmpty() || !equalPositions(destination.last(), current)) {
        destination.append(current);
        trimToLimit(destination, mLimit);
    }
    return source.last();
}

#include "moc_navigationhistory.cpp"
