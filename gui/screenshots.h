#pragma once

// The base of the documentation screenshot drivers and of the user's own
// screenshot action. A derived driver declares one slot without arguments
// per scene; start() runs the scenes named in its text (or "all") in
// declaration order, reports names that match no scene and ends the event
// loop. The scenes save their images through grabWidget().

#include "gui/windowsonscreen.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class MainGUI;
class QMetaMethod;
class QPainter;
class QPixmap;
class QWidget;

class Screenshots : public QObject
{
    Q_OBJECT

public:
    // `owner` is the widget the scenes grab and use as dialog parent (the
    // main window); it also owns the driver. Sets the application's tool-tip
    // background to the screenshots' pale yellow.
    Screenshots(QObject *owner, MainGUI *mainGUI, QObject *extra);
    ~Screenshots() override;

    MainGUI *mainGUI() const { return m_mainGUI; }
    QObject *extra() const { return m_extra; }
    QWidget *targetWidget() const { return m_target.data(); }
    bool isVerbose() const { return m_verbose; }
    // The scenes of the last start() that raised an error, in their order.
    QStringList failedScenes() const { return m_failedScenes; }
    void setVerbose(bool verbose) { m_verbose = verbose; }
    // Whether grabs are scaled down to the guide's width (the scenes' images
    // are; a picture of the user's own window keeps its size).
    bool scalesToGuideWidth() const { return m_scaleToGuideWidth; }
    void setScalesToGuideWidth(bool scale) { m_scaleToGuideWidth = scale; }
    // The program's windows kept within the screen again, as the user's
    // desktop keeps them, and its dialogs centred over their windows: the
    // user's own picture is of the window as it stands, and the chooser it
    // asks with opens where every dialog opens.
    void keepWindowsOnScreen() { m_windowsPastTheScreen.reset(); }

    // Saves an image of the widget (format from the file name's suffix),
    // once its window, when shown, is mapped (at most 10 s): optionally
    // narrowed half-way to its minimum width, the rectangle or
    // the whole widget, framed under a title bar when annotating a window,
    // scaled down to at most 805 pixels wide unless the driver keeps the
    // size (scalesToGuideWidth). The file is written whole or
    // not at all; false when it was not, with the reason in `reason` (and,
    // when verbose, the warning "<file> could not be saved").
    bool grabWidget(QWidget *widget, const QString &fileName, bool adjustWidth,
                    const QRect &rect = QRect(QPoint(0, 0), QSize(-1, -1)), bool annotateShot = false,
                    QString *reason = nullptr);
    // Brings the widget's window to the look its picture has on every run,
    // whatever the window system did meanwhile: the window the active one
    // (a dialog just shown may or may not have been activated yet, and
    // focus frames and highlights follow), and the layouts in the widget
    // that events invalidated laid out again (a combo box that sizes
    // itself to its items does so on a timer, and a grab between that and
    // the layout pass would catch it at its own narrow width). Processes
    // no other event; every grab calls it last before grabbing, after
    // QGuiApplication::sync() has brought in what the window system had
    // still to report.
    static void settle(QWidget *widget);
    // Shows the window and waits until the window system has mapped it
    // (at most 10 s) and reported on its first size and place. A scene that then changes the window's size
    // (a window that grows once its contents have come) would otherwise
    // have it set back to its first size by a report that came late, now
    // and then, on a busy X server.
    static void showSettled(QWidget *window);
    // The picture of the rectangle of the widget (all of it by default),
    // drawn once before the one kept: an icon made of files of several
    // sizes draws from the file of the size asked for the first time it is
    // drawn, and scaled from a larger file every later time (once loaded,
    // that file counts at its image's own size, which may be a pixel
    // short). Whether the window system had the window painted before the
    // grab would otherwise decide how its icons look.
    static QPixmap grabDrawn(QWidget *widget, const QRect &rect = QRect(QPoint(0, 0), QSize(-1, -1)));
    // The shot framed under a window title bar carrying the title.
    static QPixmap annotate(const QPixmap &shot, const QString &title);
    // A numbered black circle centred on the point.
    static void drawMarker(QPainter *painter, const QPoint &centre, int number);
    // The path, with "/.." appended when it ends with "install".
    static QString installRoot(const QString &path);

    static const int maximumWidth = 805;

public slots:
    // Runs the scenes named in the comma-separated text, then quits, with
    // the exit status 1 when a scene failed. Text cursors stop blinking for
    // the run, so that a focused field looks the same whenever it is
    // grabbed, and the pointer goes to the screen's bottom-right corner,
    // so that no button is drawn under it.
    virtual void start(const QString &script);

private:
    // Invokes the scene's slot; an error it raises is logged as "scene %s
    // failed: %s" and goes no further. False when the scene failed.
    bool runScene(const QMetaMethod &scene);

    QPointer<QWidget> m_target;
    bool m_verbose = true;
    bool m_scaleToGuideWidth = true;
    MainGUI *m_mainGUI = nullptr;
    QObject *m_extra = nullptr;
    QStringList m_failedScenes;
    // The scenes' windows take the sizes of their images, whatever the
    // screen they are taken on; null for the user's own picture.
    std::unique_ptr<WindowsPastTheScreen> m_windowsPastTheScreen = std::make_unique<WindowsPastTheScreen>();
};
