/*
 * Polls for a window that blocks an unattended run and asks for the session to end when one stays.
 * A timer drives the check, which compares the blocking widget it finds now with the one
 * remembered from the check before. Excluded widgets go through the same comparison but never stop
 * the timer or end the session. One process-wide instance holds this state, and excluding a widget
 * before that instance exists has no effect.
 */
#include "gui/offlinewatchdog.h"

#include "common/envswitches.h"
#include "gui/logbookevent.h"
#include "gui/offlinesupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace {

OfflineWatchdog *s_watchdog = nullptr;

} // namespace

OfflineWatchdog *OfflineWatchdog::create()
{
    // The destructor clears the pointer, so it is null until the new watchdog is assigned.
    delete s_watchdog;
    s_watchdog = new OfflineWatchdog;
    return s_watchdog;
}

OfflineWatchdog *OfflineWatchdog::instance()
{
    return s_watchdog;
}

OfflineWatchdog::OfflineWatchdog()
{
    connect(&m_timer, &QTimer::timeout, this, &OfflineWatchdog::checkForBlockingWidget);
}

OfflineWatchdog::~OfflineWatchdog()
{
    if (s_watchdog == this)
        s_watchdog = nullptr;
}

void OfflineWatchdog::start()
{
    const int timeout = envInt(envSwitchName("OFFLINE_WATCHDOG_TIMEOUT"), 60000);
    if (timeout < 1)
        return;
    m_timer.setInterval(timeout);
    m_timer.start();
}

void OfflineWatchdog::exclude(QWidget *widget)
{
    if (s_watchdog && widget)
        s_watchdog->addToExcludedWidgets(widget);
}

QWidget *OfflineWatchdog::activeBlockingWidget()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    QWidget *found = nullptr;
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget *widget : topLevels) {
        if (widget->isVisible() && widget->windowModality() != Qt::NonModal)
            found = widget;
    }
    return found;
}

void OfflineWatchdog::checkForBlockingWidget()
{
    QWidget *widget = activeBlockingWidget();
    const bool excluded = widget && m_excludedWidgets.contains(widget);
    const bool showExcludes = envIsEnabled(envSwitchName("OFFLINE_WATCHDOG_SHOW_EXCLUDES"));
    // A window must be met by two successive checks: with 60000 ms, one opened 10 s after the
    // start is remembered at 60 s and acted on at 120 s.
    if (widget && widget == m_lastWidget) {
        // Stopped first, so the shutdown is requested once; an excluded window keeps the checks
        // going.
        if (!excluded)
            m_timer.stop();
        if (!excluded || showExcludes) {
            QString text = tr("Blocking Window '%1'.").arg(widget->windowTitle());
            if (QMessageBox *box = qobject_cast<QMessageBox *>(widget))
                text += tr("\nText: %1").arg(box->text());
            const LogMessage message(LogMessage::MsgBoxCritical, text);
            OfflineSupport::log(&message);
        }
        if (!excluded) {
            const LogMessage message(LogMessage::MsgBoxCritical, tr("Shutting down!"));
            OfflineSupport::log(&message);
            emit requestKillSession();
        }
    }
    // Null or another widget here starts the count afresh.
    m_lastWidget = widget;
}

void OfflineWatchdog::addToExcludedWidgets(const QWidget *widget)
{
    if (!widget || m_excludedWidgets.contains(widget))
        return;
    m_excludedWidgets.insert(widget);
    // The set holds bare addresses: an entry left behind would exclude a later widget created at
    // the same address.
    connect(widget, &QObject::destroyed, this, &OfflineWatchdog::removeFromExcludedWidgets);
}

void OfflineWatchdog::removeFromExcludedWidgets(QObject *obj)
{
    // Called while the widget is being destroyed: only its address counts
    // (the upcasts below do not touch the object).
    for (auto it = m_excludedWidgets.begin(); it != m_excludedWidgets.end();) {
        if (static_cast<const QObject *>(*it) == obj)
            it = m_excludedWidgets.erase(it);
        else
            ++it;
    }
    if (m_lastWidget && static_cast<const QObject *>(m_lastWidget.data()) == obj)
        m_lastWidget = nullptr;
}

#include "moc_offlinewatchdog.cpp"
