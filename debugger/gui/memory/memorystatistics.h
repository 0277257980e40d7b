#pragma once

// The "Overall Memory Stats" window: the heap statistics of the current
// group's processes (bytes and calls allocated and freed, free system
// memory), one table row per process and memory kind plus a Total row,
// three stacked bar charts drawn from the table in its current order, and
// the table's export as CSV. Each window keeps its own snapshot; only its
// Refresh button and a change of the memory type refresh it. A refresh
// drops whatever an earlier, unfinished one would still bring.
//
// Byte cells keep their exact count beside the shown text: the charts and
// the export use the count, the display and the ordering the text.

#include "debugger/gui/memory/addmemorystats.h"
#include "debugger/gui/memory/kdchartnames.h"
#include "protocol/replies/memorystatisticsresponse.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class QTreeWidgetItem;
class SortableTable;

namespace Ui {
class MemoryStatistics;
}
class VProcessGroup;

class MemoryStatistics : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(MemoryStatistics)

public:
    enum { TotalRank = MemoryStatisticsResponse::AllProcessesRank };
    // The free memory of a memkind row: none, shown as "-".
    static constexpr quint64 NoFreeMemory = ~quint64(0);
    // The most table rows the charts draw.
    static constexpr int MaxChartedRows = 64;

    explicit MemoryStatistics(QWidget *parent = nullptr);
    ~MemoryStatistics() override;

    // The merged answer of every asked process; the view copies what it
    // shows.
    void showStatistics(const MemoryStatisticsResponse &response);
    void setMemkindControlsVisible(bool visible);
    void setProcessGroup(VProcessGroup *group);

    // The export to a path chosen beforehand; false after its error box.
    bool exportCSVTo(const QString &path);

    QStandardItemModel *bytesModel() { return &m_bytesModel; }
    QStandardItemModel *callsModel() { return &m_callsModel; }
    QStandardItemModel *currentModel() { return &m_currentModel; }
    SortableTable *table() const;
    QTreeWidgetItem *totalItem() const { return m_totalItem; }
    QString groupName() const { return m_groupName; }
    quint64 processesForMeans() const { return m_processesForMeans; }
    int rowCount() const { return m_rowCount; }
    // The collector of the refresh under way, if any.
    AddMemoryStats *pendingCollector() const { return m_pending.data(); }
    bool isChartUpdatePending() const { return m_updateTimer.isActive(); }

signals:
    void launchAssistant(const QString &page);

public slots:
    virtual void clear();
    virtual void refreshButtonClicked();
    virtual void addData(int process, quint64 totalAllocBytes, quint64 totalFreeBytes, quint64 totalAllocCalls,
                         quint64 totalFreeCalls, quint64 freeSystemMemory, const QString &memkindName);
    virtual void addData(const MemoryStatisticsResponse::StatisticsTable &table, const QString &memkindName,
                         quint64 freeMemory);
    void buildMeanXAxisLabels(QStringList &longLabels, QStringList &shortLabels);
    void buildXAxisLabels(QStringList &longLabels, QStringList &shortLabels, const QString &processText);
    virtual void updateGraphicalData();
    virtual void setupChart(KDChart::Chart *chart, QStandardItemModel *model, const QString &header);
    virtual void setChartLabels(const QMap<QString, int> &kindStacks, KDChart::Chart *chart,
                                QStringList &longLabels, QStringList &shortLabels, const QString &tag1,
                                const QString &tag2);
    virtual void clearTable();
    virtual void resetResponses();
    virtual void refreshData();

protected:
    void dataComplete();
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void tabChanged(int index);
    void startUpdateGraphsTimer();
    void exportCSV();
    void showHelp();

private:
    void dropPendingCollector();
    void setNumberCell(QTreeWidgetItem *item, int column, quint64 value);
    QString csvText() const;
    void showExportError(const QString &text);

    std::unique_ptr<Ui::MemoryStatistics> ui;
    QStandardItemModel m_bytesModel;
    QStandardItemModel m_callsModel;
    QStandardItemModel m_currentModel;
    QTimer m_updateTimer;
    QString m_groupName;
    QString m_defaultWord;
    QString m_allWord;
    QString m_memoryTypeWord;
    int m_rowCount = 0;
    quint64 m_processesForMeans = 1;
    QTreeWidgetItem *m_totalItem = nullptr; // compared by identity only
    QPointer<AddMemoryStats> m_pending;
};
