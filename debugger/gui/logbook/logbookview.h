#pragma once

// The Logbook: the session's events as the user sees them, a time-ordered
// tree of requests, stops, selections, message boxes, output, tracepoint
// hits and data sections, and in an unattended run one of the logs every
// event reaches. The view keeps a copy of every event it was given in its
// own Logbook, from which the tree can be rebuilt (replay).
//
// Output, tracepoint hits and repeated stops after one play or step
// request gather under one group row or update one stop row; the next
// request starts new ones. Data sections attach under the last selection
// or stop row and are updated in place when the same kind comes again.

#include "debugger/gui/logbook/logbookwidget.h"
#include "gui/logaddtracepoint.h"
#include "gui/offlinelog.h"

#include <QHash>
#include <QMap>
#include <QPointer>

#include <memory>

class Logbook;
class LogbookCompareWindow;
class ProjectFilesIndex;
class QTreeWidgetItem;
class TracepointResponse;
class TracepointsResponse;
class QWidget;

class LogbookView : public OfflineLog
{
    Q_OBJECT
    Q_DISABLE_COPY(LogbookView)

public:
    // Item data roles beyond the display text.
    enum Role { DelegateKindRole = Qt::UserRole, DataKindRole = Qt::UserRole + 1, TracepointIdRole = Qt::UserRole + 2 };

    // side: 0 the main window, 1 and 2 the sides of a logbook comparison.
    LogbookView(int side, QWidget *parent, ProjectFilesIndex *index);
    ~LogbookView() override;

    int side() const { return m_side; }
    LogbookWidget *widget() const;
    Logbook *logbook() const { return m_logbook.get(); }
    LogbookCompareWindow *compareWindow() const { return m_compareWindow; }
    void setCompareWindow(LogbookCompareWindow *window) { m_compareWindow = window; }
    QString fileName() const { return m_fileName; }
    bool isRegistered() const { return m_registered; }

    // Empties the tree and the groups; the start time is taken again from
    // the next event. The logbook and the known tracepoints stay.
    void reset();
    // Rebuilds the tree from the logbook's shown events (the logbook is
    // not added to). Tracepoints are known again from the replayed events
    // only, so another logbook's ids do not hide this one's.
    void replay();
    bool removeItemContaining(const QString &text);

    void log(const LogbookEvent *event) override;
    void logMessage(const LogMessage &message) override;
    void logOutput(const LogOutput &output) override;
    void logStop(const LogStop &stop) override;
    void logStacks(const LogData &data) override;
    void logCurrentStack(const LogData &data) override;
    void logVariables(const LogData &data) override;
    void logTracepoints(const LogTracepoints &tracepoints) override;
    void logAddTracepoint(const LogAddTracepoint &added) override;
    void logEditTracepoint(const LogEditTracepoint &edited) override;
    void logRawOutput(const LogRawOutput &output) override;
    void flushPending() override;
    QString contentsText() const override;

    // Logbook files (logbookfiles.cpp). The logbook XML, written whole or
    // not at all; false when the file could not be written.
    bool saveXml(const QString &path);
    // Reads a logbook XML file and rebuilds the tree from what was read;
    // false when the file cannot be opened or is no valid logbook.
    bool loadXml(const QString &path);
    // Reads the logbook embedded in an HTML log page; a page holding none
    // is reported to the user. Ends the view's registration.
    bool loadHtml(const QString &path);
    // The logbook as one complete HTML page (".html" added unless the
    // path ends in an HTML suffix). A page that cannot be written is
    // reported to the user and false returned.
    bool exportHtml(const QString &path, bool withLeaks);
    // The logbook as a text log; the unattended run ends when it cannot be
    // written.
    void writeTextLog(const QString &path);
    // Writes the unattended run's log file, HTML or text by its suffix, when
    // the run has one; the whole file is rewritten each time.
    virtual void writeOfflineLog();
    // Shows a copy of another logbook, receiving the session's events.
    void showCurrentLogbook(const Logbook *other);
    // Opens the main GUI's compare window with this view's logbook on the
    // left and the logbook page at path on the right; the window stays
    // hidden when the page cannot be read.
    void openCompareWith(const QString &path);

signals:
    void jumpToFileLine(QString file, int line);
    void jumpToFunction(QString function);

public slots:
    void clear();
    void onItemDoubleClicked(QTreeWidgetItem *item, int column);

private:
    // OfflineLog::log, marked as coming from an event.
    void dispatch(const LogbookEvent *event);
    QTreeWidgetItem *addMessageRow(const LogMessage &message);
    void resetGroups();
    void ensureOutputGroup(const LogbookEvent &event);
    void attachDataSection(QTreeWidgetItem *selection, int kind, QTreeWidgetItem *section,
                           const QList<QTreeWidgetItem *> &rows);
    QTreeWidgetItem *newDataSection(int kind) const;
    QTreeWidgetItem *tracepointHitRow(const TracepointResponse &hit);
    void rememberTracepoint(const LogAddTracepoint &event, QTreeWidgetItem *row);
    void addChildRow(QTreeWidgetItem *parent, QTreeWidgetItem *row);
    // exportHtml's page; the run's own log ends the run when it cannot be
    // opened, a user's export warns instead.
    bool writeHtmlPage(const QString &file, const QString &title, bool withLeaks, bool runLog);

    QString m_fileName;
    int m_side = 0;
    std::unique_ptr<Logbook> m_logbook;
    LogbookCompareWindow *m_compareWindow = nullptr;
    QPointer<LogbookWidget> m_widget;
    QTreeWidgetItem *m_tracepointsGroup = nullptr;
    std::unique_ptr<TracepointsResponse> m_collectedHits;
    QTreeWidgetItem *m_outputGroup = nullptr;
    QTreeWidgetItem *m_currentSelection = nullptr;
    QMap<QString, QTreeWidgetItem *> m_stopRows;
    bool m_registered = false;
    QHash<int, LogAddTracepoint> m_tracepoints;
    QString m_lastRawChannel;
    bool m_rawLineOpen = false;
    bool m_snapshotPending = false;
    bool m_dispatching = false;
};
