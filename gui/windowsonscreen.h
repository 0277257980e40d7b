#pragma once

// Every window and dialog of the application kept within the available
// area of its screen, whatever its contents make of it: each time the
// program shows, moves or resizes one (its layout grown for rows, sections
// or names that came), it is moved back, and shrunk where it must be, so that
// its frame lies within the screen (keepOnScreen). What the user does with a
// window (drag it half off the screen) is left alone, and so is the
// geometry the window system gives a window it maximises or shows full
// screen.
//
// Every dialog and message box whose place the program does not choose
// before it shows it opens centred over the window it belongs to, each
// time it opens (wherever it was moved while it was open), its
// frame and that window's frame counted: placed once its own showing has
// given it its size (a message box sizes itself to its text as it shows),
// just before the window system maps it. While it opens, until the user
// moves it or takes it in hand (a click or a key in it), it stays centred
// as it takes the size its contents settle at and as the window system
// places the window it belongs to (at start-up that may come after the
// dialog has opened). Once open, while it stays where it was put, a dialog
// the program makes larger or smaller (a section the user opens, a pane
// that unfolds) keeps its centre, as far as the screen lets it: it grows
// both ways, not only downwards.
//
// A size the user gives a dialog (its size grip, its frame's edges, the
// window manager's keys) is left as the user makes it, the edge the user
// holds under the pointer: the dialog counts as one the user arranged, as
// a moved one does, and a size the program gives it afterwards keeps its
// place, until it opens again. The user's sizes are told from the
// program's by where they come from: the size grip's resizes while its
// button is held, and the window system's reports of a size the program
// did not ask for lately.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

class QWindow;

class KeepWindowsOnScreen : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(KeepWindowsOnScreen)

public:
    // Watches the application's windows until it is deleted.
    explicit KeepWindowsOnScreen(QObject *parent);
    ~KeepWindowsOnScreen() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A dialog placed over its window, while it opens.
    struct Opening
    {
        QPointer<QWidget> dialog;
        // Where its inside was put, as the window system keeps it.
        QPoint placedAt;
        // Placed again with its own frame once shown.
        bool framed = false;
    };

    void windowEvent(QWidget *window, QEvent *event);
    // A window larger than its screen is brought back within it once its
    // layout has taken its contents' least size again.
    void bringBackWhenLaidOut(QWidget *window);
    // Notes the size grip the user holds, and the sizes the program asks
    // for, before any other handling.
    void noteResizer(QWidget *widget, QEvent *event);
    // Whether the resize is the user's: made through the size grip held,
    // or reported by the window system at a size the program did not ask
    // for (the user's drag of a frame edge) that is not the window's
    // minimum either (the window system applying the program's).
    bool resizedByTheUser(const QWidget *window, const QEvent *event) const;
    // Whether the resize is the window system's late answer to a size the
    // program asked for before the one it asked for last: the window stands
    // at that size only until the answer to the last one comes, and is not
    // placed for it (the answer that comes alone on a busy machine, the
    // window still where it stood, would be centred at a size it no longer
    // takes, and left there).
    bool answersAnEarlierSize(const QWidget *window, const QEvent *event) const;
    // The user has given the dialog a size of its own: it stays where the
    // user has it.
    void leaveToTheUser(const QWidget *dialog);
    void platformWindowShown(QWindow *shown);
    void platformWindowExposed(QWindow *exposed);
    void place(QWidget *dialog);
    // Places the dialog again, at its new size, centred over what it was
    // centred over, within its screen.
    void keepCentre(QWidget *dialog);
    // The entry of the dialog while it opens; null when it is not opening.
    Opening *opening(const QWidget *dialog);
    void stopOpening(const QWidget *dialog);
    // Centres again the opening dialogs that belong to `window`, where they
    // still are where they were put.
    void followOwner(const QWidget *window);

    bool m_fitting = false;
    // Shown dialogs to place once their platform window shows.
    std::vector<QPointer<QWidget>> m_toPlace;
    std::vector<Opening> m_opening;
    // A shown dialog placed as it opened.
    struct Placed
    {
        QPointer<QWidget> dialog;
        // Where its inside was put the last few times, as the window system
        // keeps it, the latest last: the window system answers each request
        // in its own time, so the dialog may still stand at one of the
        // earlier places.
        std::vector<QPoint> at;
        // The frame it was centred over: that of its window then.
        QRect over;
        // The sizes the program gave it lately, the latest last: the window
        // system reports them back in its own time.
        std::vector<QSize> asked;

        void put(const QPoint &topLeft);
        bool standsWherePut(const QWidget *window) const;
        void ask(const QSize &size);
    };
    // The entry of the shown dialog placed as it opened; null when it is
    // not one.
    Placed *placed(const QWidget *dialog);

    std::vector<Placed> m_placed;
    // The window whose size grip the user holds.
    QPointer<QWidget> m_gripped;
};

// While one exists, the program's windows keep the sizes and places the
// program gives them, past the screen's edge too: the documentation scenes
// lay their windows out at the sizes of their images, whatever screen they
// are taken on.
class WindowsPastTheScreen
{
    Q_DISABLE_COPY(WindowsPastTheScreen)

public:
    WindowsPastTheScreen();
    ~WindowsPastTheScreen();

    static bool inEffect();
};
