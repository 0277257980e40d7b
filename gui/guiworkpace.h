#pragma once

// Long work on the GUI thread that cannot leave it (a tree view's display
// memory walking every open row around its model's reset) reports its
// steps here. While a pace is set (an update whose progress is on screen),
// a step hands over to the pace once some milliseconds of work have gone
// by since the last hand-over; the pace runs the events, so that the
// progress is painted and its Cancel can be pressed, and says whether the
// work is to go on. Without a pace a step costs a test of a pointer.
//
// The events a pace runs reach everything but the user's input that the
// pace keeps away, so the work checks after each step that what it walks
// is still there and unchanged. GUI thread only.

#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace GuiWorkPace {

// One hand-over: what the work does, and how far it has come.
struct Step
{
    QString what;
    qint64 done = 0;
    // 0 where the whole is not known.
    qint64 total = 0;
};

// Sets a pace for its life; a nested one takes over until it ends.
class Scope
{
public:
    // Returns whether the work is to go on.
    using Handler = std::function<bool(const Step &)>;
    explicit Scope(Handler handler, int intervalMs = 30);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    // See GuiWorkPace::step.
    bool step(const char *what, qint64 done, qint64 total);

private:
    Handler m_handler;
    Scope *m_outer = nullptr;
    QElapsedTimer m_sinceHandOver;
    int m_intervalMs = 30;
    int m_calls = 0;
    bool m_stopped = false;
    bool m_handingOver = false;
};

// One step of the work: `what` (a text of the "GuiWorkPace" context, made
// only when handed over), `done` of `total` units (0: not known). Returns
// whether the work is to go on: false once the pace has said it should end
// early (the user cancelled), for the rest of the pace's life.
bool step(const char *what, qint64 done, qint64 total);
// Whether a pace is set: the work may then see events between its steps.
bool isPaced();

} // namespace GuiWorkPace
