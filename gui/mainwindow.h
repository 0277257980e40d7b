#pragma once

// The one top-level window of the front end. The current tool's main GUI
// builds its menus, docks, tool bars, central widget and status bar inside
// it; a tool switch empties it for the next tool. Every dialog, dock and
// view uses it as parent.
//
// Besides hosting, the window remembers the visibility the user wants for
// each dock and tool bar, apart from the visibility the program chooses:
// the welcome page hides everything and brings back exactly what was
// wanted, and a dock hidden through setWidgetVisible() keeps its wish while
// the page is up. The window writes nothing to disk.

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QString>

class QDockWidget;
class QToolBar;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Created on first use (GUI thread); null once it has been destroyed.
    static MainWindow *instance();
    // The window while it exists, without creating it.
    static MainWindow *existingInstance();
    ~MainWindow() override;

    // The QMainWindow operations, each first tying the (second) dock's
    // visibility and destruction to the window's book-keeping.
    void addDockWidget(Qt::DockWidgetArea area, QDockWidget *dock);
    void addDockWidget(Qt::DockWidgetArea area, QDockWidget *dock, Qt::Orientation orientation);
    void tabifyDockWidget(QDockWidget *first, QDockWidget *second);
    void splitDockWidget(QDockWidget *first, QDockWidget *second, Qt::Orientation orientation);
    QToolBar *addToolBar(const QString &title);
    void addToolBar(QToolBar *toolBar);
    void addToolBar(Qt::ToolBarArea area, QToolBar *toolBar);
    void insertToolBar(QToolBar *before, QToolBar *toolBar);

    // Records the wanted visibility and applies it, unless the docks are
    // suspended for the welcome page (then it applies on restore).
    void setWidgetVisible(QDockWidget *dock, bool visible);
    void setWidgetVisible(QToolBar *toolBar, bool visible);

    // Hides every dock and tool bar for the welcome page; a dock or tool
    // bar without a recorded wish counts as wanted.
    void hideDocksAndToolBars();
    // Shows exactly the wanted docks and tool bars again.
    void restoreDocksAndToolBars();
    bool areDocksSuspended() const { return m_docksSuspended; }

    // Empties the window for another tool's main GUI: menus, central
    // widget, docks, child windows, status-bar widgets and every recorded
    // wish (tool bars stay).
    void clearContents();

    // Refuses the next close request (called from a direct aboutToClose
    // receiver that declines the close).
    void ignoreNextClose() { m_ignoreNextClose = true; }

    // The status bar's message that stays (an empty text clears it): shown
    // now, and again whenever the message that replaced it ends (a status
    // tip taken back, a menu's say, or a timed message that expires).
    // clearContents() clears it.
    void setStandingMessage(const QString &text);
    QString standingMessage() const { return m_standingMessage; }
    // A widget of the status bar's message area (the code viewer's vi
    // command label): while it shows, the standing message does not come
    // back over it.
    void setMessageAreaWidget(QWidget *widget) { m_messageAreaWidget = widget; }

    // The wish recorded for a dock or tool bar; `known` tells whether one is
    // recorded.
    bool wantedVisibility(QDockWidget *dock, bool *known = nullptr) const;
    bool wantedVisibility(QToolBar *toolBar, bool *known = nullptr) const;

    QSize sizeHint() const override;
    QMenu *createPopupMenu() override;

    // The size hint's rule for a screen geometry and a base hint.
    static QSize sizeHintFor(const QRect &screenGeometry, const QSize &baseHint);

signals:
    void aboutToClose();

private slots:
    void dockWidgetVisibilityChanged(bool visible);
    void toolBarVisibilityChanged(bool visible);
    void dockWidgetDestroyed(QObject *o);
    void toolBarDestroyed(QObject *o);
    // The status bar's message changed: an empty one brings the standing
    // message back.
    void statusMessageChanged(const QString &text);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    MainWindow();
    void watchDock(QDockWidget *dock);
    void watchToolBar(QToolBar *toolBar);
    // Every object with a wish is also watched for its destruction, so no
    // entry outlives its object.
    void watchDestruction(QWidget *object, bool dock);
    void pruneDestroyed();

    // Keyed by address; the guarded pointer tells whether the object lives.
    struct Wish
    {
        QPointer<QWidget> widget;
        bool visible = true;
    };
    typedef QMap<QWidget *, Wish> WishMap;
    // The dock map or the tool bar map, and the steps both share.
    WishMap &wishesOf(bool docks);
    const WishMap &wishesOf(bool docks) const;
    void recordReportedVisibility(bool docks);
    void setWish(QWidget *widget, bool docks, bool visible);
    bool wishOf(QWidget *widget, bool docks, bool *known) const;
    void hideForWelcomePage(const QList<QWidget *> &widgets, bool docks);

    WishMap m_wantedDockVisibility;
    WishMap m_wantedToolBarVisibility;
    bool m_docksSuspended = false;
    bool m_ignoreNextClose = false;
    QString m_standingMessage;
    QPointer<QWidget> m_messageAreaWidget;
};
