#pragma once

// Where the help viewer's window opens. The viewer is a program of its own
// that puts its window back where it was when the user last closed it: it
// keeps that place in the user's own copy of the help collection, in a
// folder the collection names. A place kept on a larger screen opens cut at
// the right and bottom edges of a smaller one, the title bar's buttons out
// of reach. Before the viewer starts, its kept place is read; where it lies
// within none of the screens, the viewer is given on its command line a
// place that fits the screen of the window the user asked from, as near the
// kept one as the screen lets it. A kept place that fits stays the viewer's
// own, and a viewer that has kept none places itself.

#include <QStringList>

class QWidget;

// The viewer's command-line arguments that give its window a place, or none.
// `collection` is the help collection the viewer is started with; `asking`
// the window the user asked from (its screen, and its frame where the
// viewer kept none).
QStringList helpViewerPlaceArguments(const QString &collection, const QWidget *asking);
