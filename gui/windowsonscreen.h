#pragma once

// Every window and dialog of the application kept within the available
// area of its screen, whatever its contents make of it: each time the
// program shows, moves or resizes one (its layout grown for rows, sections
// or names that came), it is moved back, and shrunk where it must be, so that
// its frame lies within the screen (keepOnScreen). A dialog that Qt places
// itself opens centred over the window it belongs to, its frame and that
// window's frame counted, where Qt's own placement guesses the frame before
// the window system has told it. What the user does with a window (drag it
// half off the screen) is left alone.

#include <QObject>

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
    bool m_fitting = false;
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
