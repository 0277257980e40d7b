#pragma once

// Keeps an unattended run from hanging on a window that waits for a user:
// a blocking window seen at two checks in a row is logged and the session
// is asked to end. Windows that may stay up (progress dialogs, stop
// reports) are excluded. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

class QWidget;

class OfflineWatchdog : public QObject
{
    Q_OBJECT

public:
    // Creates the process-wide watchdog (replacing an earlier one).
    static OfflineWatchdog *create();
    static OfflineWatchdog *instance();
    ~OfflineWatchdog() override;

    // Checks every KYR_OFFLINE_WATCHDOG_TIMEOUT ms (60000 when unset or not
    // a whole number); a value below 1 leaves the watchdog off.
    void start();
    bool isRunning() const { return m_timer.isActive(); }
    // The check interval in ms once started.
    int interval() const { return m_timer.interval(); }

    // Adds the widget to the excluded ones when a watchdog exists.
    static void exclude(QWidget *widget);

    // The application's active modal widget, else the last visible
    // top-level widget that is not non-modal; null when none.
    static QWidget *activeBlockingWidget();

signals:
    void requestKillSession();

public slots:
    void checkForBlockingWidget();
    void addToExcludedWidgets(const QWidget *widget);
    void removeFromExcludedWidgets(QObject *obj);

private:
    OfflineWatchdog();

    QTimer m_timer;
    // Guarded: a window destroyed between two checks must not be mistaken
    // for a new one that happens to get its address.
    QPointer<const QWidget> m_lastWidget;
    QSet<const QWidget *> m_excludedWidgets;
};
