#pragma once

// Cross-process and cross-thread comparison: evaluates one expression in
// every process of the current group (or every thread of the current
// process) and shows the distinct values, each with the processes or
// threads that hold it. The actor owns the comparison window, the paged
// table model and its sort proxy; it sends the requests through the system
// model and turns each answer into value groups.
//
// A group of 300 processes or more is never evaluated in one request: a
// sample of about one process in max(10, sqrt(n)) fixes the bounds of
// pages, and only the pages the window shows are fetched, with shortened
// process lists. Making groups, relabelling the ranks and exporting need
// every value with its whole process list; they first fetch everything
// again and run once that answer has arrived.

#include "common/processset.h"
#include "debugger/gui/variables/cpcvariabledata.h"
#include "debugger/gui/variables/kyrcpcwidget.h"
#include "debugger/model/idlewatcher.h"
#include "gui/actor.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class CPCItemModel;
class CPCSortFilterProxyModel;
class QMenu;
class QModelIndex;
class QPoint;
class QWidget;
class Variable;
class VariablesResponse;

class CPCActor : public Actor
{
    Q_OBJECT

public:
    // The window is made a child of `parentWidget`.
    explicit CPCActor(QWidget *parentWidget);
    ~CPCActor() override;

    KyrCPCWidget *widget() const { return m_window.data(); }
    CPCItemModel *model() const { return m_model; }
    CPCSortFilterProxyModel *proxy() const { return m_proxy; }
    // 0 across processes, 1 across threads.
    int mode() const { return m_mode; }
    // The text of the window's expression field.
    QString expressionText() const;
    QStringList pageKeys() const { return m_pageKeys; }
    int sampleDivisor() const { return m_sampleDivisor; }
    int estimatedRowCount() const { return m_estimatedRowCount; }
    int threadRequestCount() const { return m_threadRequestCount; }
    QMenu *rowMenu() const { return m_rowMenu; }
    // The slot that runs when the next page arrives, or empty.
    QByteArray pendingOperation() const { return m_pending; }
    // The session's idle watcher, which relabelling waits on: a fixed one,
    // or where to find it when relabelling asks (each session makes its own).
    void setIdleWatcher(IdleWatcher *watcher);
    void setIdleWatcherSource(std::function<IdleWatcher *()> source) { m_idleWatcherSource = std::move(source); }
    IdleWatcher *idleWatcher() const { return m_idleWatcherSource ? m_idleWatcherSource() : nullptr; }

    // The value groups of one answer's first value: with pointer locations
    // one row per location (in ascending order) and value, otherwise one
    // row per value with its threads or processes.
    static QVector<CPCVariableData> valueGroups(Variable *first, bool threads);
    static bool hasPointerInformation(const Variable *first);
    // Old rank to new rank from rows of single processes and non-negative
    // integer values; empty with the reason when they cannot label the
    // processes of the session.
    static QMap<int, int> rankMap(const QList<CPCVariableData> &rows, QString *reason);

signals:
    void addGroups(const QList<CPCVariableData> &groups);
    void comparisonDone();
    void launchAssistant(const QString &page);

public slots:
    void evaluateResult(VariablesResponse *answer, int page);
    void evaluateResult(VariablesResponse *byDisplayId, VariablesResponse *byModelId, int page);
    void evaluateResult(Variable *first, int page);
    void sampleResult(VariablesResponse *answer);
    void sampleResult(Variable *first, int processes);
    void update(const QString &expression);
    void exportData(const QString &fileName);
    void cancel() override;
    void compareAcrossProcs();
    void compareAcrossThreads();
    void updateProcessInfo();
    void show();
    void hide();
    bool isVisible() const;
    KyrCPCWidget *viewer() const { return m_window.data(); }
    void createCPCGroups();
    void compareRightButton(const QPoint &globalPosition, const QModelIndex &index);
    void createCPCGroup();
    void setExpressionText(const QString &text);
    QString getExpression() const { return m_expression; }
    void startComparison();
    void assignNewRanks(QString *errorText);
    void assignNewRanks();
    void ranksChanged();
    void fetchPage(int page, bool silent);
    void fetchPage(int page);
    void fetchAll();
    void exportData();
    void idleTimeout();

private:
    void compareThreads(class VProcess *process);
    void compareProcesses(class VProcessGroup *group);
    // Whether the table lacks pages or whole process lists; then everything
    // is fetched again and `slot` runs once it has come.
    bool refetchFirst(const char *slot);
    CPCVariableData groupRecord(const CPCVariableData &row) const;
    bool pageIsBeingFetched(int page) const;
    class VMaster *requestMaster() const;
    bool memoryDebuggingOn() const;

    QPointer<KyrCPCWidget> m_window;
    QMenu *m_rowMenu = nullptr;
    QStringList m_pageKeys;
    QString m_expression;
    QString m_filter;
    int m_clickedRow = -1;
    CPCSortFilterProxyModel *m_proxy = nullptr;
    CPCItemModel *m_model = nullptr;
    int m_mode = 0;
    QByteArray m_pending;
    QString m_exportFileName;
    ProcessSet m_ranks;
    int m_significantFigures = 0;
    int m_threadRequestCount = 0;
    int m_sampleDivisor = 10;
    int m_estimatedRowCount = 1;
    std::function<IdleWatcher *()> m_idleWatcherSource;
};
