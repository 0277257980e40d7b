#pragma once

// The window that shows two logbooks side by side: on the left a copy of
// the session's current logbook or a saved logbook page, on the right
// another saved page, with a lock that scrolls both sides together. With
// its right side hidden the same window views one saved logbook. A page
// loaded into a side changes neither the side's width nor the window's:
// each side names its page within its half, its folders cut in the middle
// where the path is too long (ElidedPathField).
//
// The main GUI owns the window; closing it hands it back to the main GUI,
// which deletes it, so the next request builds a new one (empty sides,
// lock off).

#include <QDialog>

#include <memory>

class Logbook;
class LogbookView;
class QAction;
class QCloseEvent;
class QScrollBar;
class QToolBar;

class LogbookCompareWindow : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(LogbookCompareWindow)

public:
    LogbookCompareWindow(QWidget *parent, const char *objectName);
    ~LogbookCompareWindow() override;

    LogbookView *leftView() const { return m_leftView.get(); }
    LogbookView *rightView() const { return m_rightView.get(); }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *lockAction() const { return m_lockAction; }
    QAction *compareAction() const { return m_compareAction; }
    bool isLocked() const { return m_locked; }

    // A logbook page into one side; false when it could not be read (the
    // view has told the user why).
    bool loadLeft(const QString &path);
    bool loadRight(const QString &path);
    // A copy of the session's logbook on the left. In an interactive run
    // the left side keeps receiving the session's events.
    void showCurrentLogbook(const Logbook *logbook);

    // Scroll reports of the two sides.
    void leftVerticalMoved(int value);
    void rightVerticalMoved(int value);
    void leftHorizontalMoved(int value);
    void rightHorizontalMoved(int value);

signals:
    void jumpTo(const QString &file, int line);
    void jumpToFunction(const QString &function);
    // F1: the user guide's page of the window as it stands.
    void launchAssistant(const QString &page);

public slots:
    // true: comparison of two logbooks; false: one logbook, right side hidden.
    void showRHSLogbook(bool value);
    void syncComparedLogbooks(bool value);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void connectSide(LogbookView *view);
    void showHelp();
    void follow(QScrollBar *bar, int value);
    static QScrollBar *verticalBar(LogbookView *view);
    static QScrollBar *horizontalBar(LogbookView *view);

    std::unique_ptr<LogbookView> m_leftView;
    std::unique_ptr<LogbookView> m_rightView;
    QToolBar *m_toolBar = nullptr;
    QAction *m_lockAction = nullptr;
    QAction *m_compareAction = nullptr;
    bool m_locked = false;
    int m_leftVertical = 0;
    int m_rightVertical = 0;
    int m_verticalOffset = 0;
    bool m_following = false;
};
