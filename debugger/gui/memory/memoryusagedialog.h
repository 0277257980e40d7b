#pragma once

// The "Current Memory Usage" window: how much heap memory the processes of
// the current group use and where it was allocated. One refresh asks the
// processes for their usage; each rank's answer is filtered by memory kind
// and kept, then becomes the rows of the allocation table, a pie slice of
// the overall chart and a bar of the stacked chart, whose segments are the
// sites that use the most memory over all ranks. A click on a segment (or
// activating a table row) asks for the pointers of that site and shows them
// as a tree.
//
// The same class is built hidden by the unattended runs' leak logging,
// which feeds it a reply and takes its plain-text usage table.

#include "gui/actorbase.h"
#include "gui/morphable.h"
#include "protocol/replies/memoryusageresponse.h"
#include "protocol/replies/pointerlistresponse.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QVector>

#include <memory>
#include <vector>

class AllocationTableDelegate;
class AllocationTableModel;
class ProgressDialog;
class QAction;
class QStandardItemModel;
class QTreeWidget;
class QTreeWidgetItem;

namespace KChart {
class BarDiagram;
class CartesianCoordinatePlane;
class HeaderFooter;
class Legend;
class PieDiagram;
} // namespace KChart

namespace Ui {
class MemoryUsageDialog;
}

// What one segment of the stacked chart shows: a site of one rank.
struct MultipleAllocations
{
    QString key;
    QString text;
    quint64 size = 0;
};

class MemoryUsageDialog : public QDialog, public ActorBase, public Morphable
{
    Q_OBJECT
    Q_DISABLE_COPY(MemoryUsageDialog)

public:
    // A site of a pointer-list answer as the address view works on it: the
    // view takes out the pointers it does not show and gives a site with
    // children the sums of its children.
    struct AddressSite
    {
        QString position;
        quint64 size = 0;
        quint32 count = 0;
        QList<PointerListResponse::Pointer> pointers;
        std::vector<AddressSite> children;
        bool incomplete = false;

        static AddressSite from(const PointerListResponse::Site &site);
    };

    explicit MemoryUsageDialog(QWidget *parent = nullptr);
    ~MemoryUsageDialog() override;

    // Tab-separated, with a header row: rank, total bytes and allocations,
    // other bytes and allocations of the last reply.
    QString plainTextUsageTable() const { return m_usageTable; }
    static QString usageTable(const MemoryUsageResponse &usage);
    // The allocation table as comma-separated values, every field quoted.
    QString allocationTableCsv() const;

    // Builds the item of one site (at the top level of `tree` without a
    // parent item), its child sites first, then its pointers.
    QTreeWidgetItem *buildAddressInfoTree(QTreeWidget *tree, QTreeWidgetItem *parentItem, AddressSite &site,
                                          bool showDefault, bool showOther);
    void addPointerItems(QTreeWidgetItem *item, AddressSite &site, bool showDefault, bool showOther);
    static QString siteItemText(const AddressSite &site);

    // The stored, filtered table of a rank (an empty one when none).
    MemoryUsageRow storedTable(int rank) const;
    QVector<int> rankOrder() const { return m_rankOrder; }
    QStringList longNames() const { return m_longNames; }
    QStringList shortNames() const { return m_shortNames; }
    int receivedCount() const { return m_receivedCount; }
    int shownRank() const { return m_shownRank; }
    bool showDefaultFlag() const { return m_showDefault; }
    bool showMemkindFlag() const { return m_showMemkind; }
    ProgressDialog *progressDialog() const { return m_progress; }
    // The allocation table's rows.
    AllocationTableModel *allocationTable() const { return m_allocations; }

    // For driving and checking the window without the mouse.
    QList<QVariantMap> tableRows() const;
    QString addressRootText() const;
    QString addressItemText(int i, int j) const;
    bool isMemoryTypeColumnShown() const;
    quint64 pieValue(int column) const;
    quint64 barValue(int column, int row) const;
    QString stackedLegendText(int n) const;
    int stackedLegendCount() const;
    void setShowDefaultMemory(bool show);
    void setShowMemkind(bool show);
    void setRestrictLimits(int value, int maximum);
    // The context-menu text "Add as Custom Allocator" takes.
    void setContextMenuText(const QString &text) { m_contextMenuText = text; }
    QAction *addCustomAllocatorAction() const { return m_addCustomAllocatorAction; }

    // ActorBase
    void busy() override;
    void idle() override;
    void progressChanged(double progress) override;

    // Morphable: the pie chart and the process column only with several
    // processes.
    void morphMultiProcess(bool multiProcess) override;

    bool eventFilter(QObject *target, QEvent *event) override;

signals:
    void addressInfo(int rank, const QString &key);
    void pointerClicked(int rank, const QString &pointer);
    void jump(const QString &file, int line);
    void launchAssistant(const QString &page);
    void sendExpressionToCTC(const QString &expression);
    void sendExpressionToCPC(const QString &expression);

public slots:
    void refreshButtonClicked();
    void refreshData();
    void memoryUsageResult(const MemoryUsageResponse *usage);
    void resetResponses();

    void addData(int process, MemoryUsageRow table);
    void addToTableView(int process, const QString &key, const QString &prettyAddress, uint numPointers,
                        qulonglong size, uint cumulativeNumPointers, qulonglong cumulativeSize,
                        const QString &memkindName);
    void addToGraphicalView(int series, const QVector<MultipleAllocations> &cellInfo, qulonglong remainder);
    void addSeriesLabels(const QString &longName, const QString &shortName);
    void clear();
    void dataComplete();
    void dataSelected(const QModelIndex &index);
    void updateGraphicalData();
    void addCustomAllocator();
    void activateCurrentAddressInfoItem();
    void activateCurrentAllocationsListItem();
    void cancel() override;

    void requestAddressInfo(int rank, const QString &key);
    void getPointersForAddress(int rank, const QString &key);
    void displayAddressInfo(const QString &key, PointerListResponse *response);
    void showPointerDetails(int rank, const QString &pointer);
    // Shows that line of the source file in the code view.
    void indicateFileAndLine(const QString &file, int line);
    void setShowMemoryKindControls(bool visible);
    void warnBacktracesNeeded();
    void exportCSV();
    // Redraws the charts once, 500 ms after the last of any number of calls.
    void startUpdateGraphsTimer();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void allocationActivated(const QModelIndex &index);
    void addressInfoItemActivated(QTreeWidgetItem *item);
    void allocationsMenuRequested(const QPoint &pos);
    void addressInfoMenuRequested(const QPoint &pos);
    void stackedChartMenuRequested(const QPoint &pos);
    void tabChanged(int index);
    void editCustomAllocators();
    void memoryTypeChosen();
    void showHelp();

private:
    void connectForm();
    struct RankUsage
    {
        QString longName;
        QString shortName;
        MemoryUsageRow table;
    };

    // The words of the processes' names, looked up once for many names.
    struct RankNames
    {
        explicit RankNames(const QString &ranks);
        QString ranksWord;
        QString shortPattern;
        QString longPattern;
    };

    // Keeps a process's table (filtered by memory kind) and its names.
    void keepTable(int process, MemoryUsageRow table, const RankNames &names);
    // Keeps the tables of one reply.
    void keepTables(const QVector<MemoryUsageRow> &tables);
    // The status text and the memory-kind controls as a process's table
    // leaves them.
    void showReceived(const RankNames &names, int process, const MemoryUsageRow &table);
    static bool anyMemoryKind(const MemoryUsageRow &table);
    void setUpCharts();
    void setChartLabelSettings();
    void setColumnCountForBacktraces(bool backtracesStored);
    // Takes the hidden memory-kind items out of a copy of the table.
    MemoryUsageRow filteredTable(const MemoryUsageRow &table) const;
    // Labels the value axis and its grid for bars up to maximum high.
    void updateValueAxis(int rankedCount, qreal maximum);
    // The pie legend's largest size: its own row, no wider than the window
    // until the window has first shown.
    void limitPieLegend();
    static QString ranksWord();
    // The session's words for processes and ranks in the labels.
    void applySessionWords();

    std::unique_ptr<Ui::MemoryUsageDialog> ui;
    QStandardItemModel *m_pieModel = nullptr;
    QStandardItemModel *m_barModel = nullptr;
    KChart::PieDiagram *m_pieDiagram = nullptr;
    KChart::BarDiagram *m_barDiagram = nullptr;
    KChart::CartesianCoordinatePlane *m_barPlane = nullptr;
    // The area the legends' text sizes are told to be relative to; never shown.
    QWidget *m_legendReferenceArea = nullptr;
    KChart::Legend *m_pieLegend = nullptr;
    KChart::Legend *m_barLegend = nullptr;
    KChart::HeaderFooter *m_pieHeader = nullptr;
    KChart::HeaderFooter *m_barHeader = nullptr;

    // What the segments of the stacked chart show: row (a bar) by row, the
    // segments in column order.
    std::vector<QVector<MultipleAllocations>> m_cellInfo;
    // The segment at (column, row), or nullptr for none recorded.
    const MultipleAllocations *cellAt(int column, int row) const;
    QMap<int, int> m_seriesToProcess;
    QMap<int, int> m_processToSeries;
    QMap<int, RankUsage> m_usage;
    QStringList m_longNames;
    QStringList m_shortNames;
    QVector<int> m_rankOrder;
    AllocationTableModel *m_allocations = nullptr;
    AllocationTableDelegate *m_tableDelegate = nullptr;

    int m_shownRank = -1;
    QString m_addressKey;
    int m_receivedCount = 0;
    QString m_contextMenuText;
    bool m_showDefault = true;
    bool m_showMemkind = true;
    bool m_everShown = false;

    ProgressDialog *m_progress = nullptr;
    QAction *m_addCustomAllocatorAction = nullptr;
    QTimer m_graphTimer;
    QString m_usageTable;
};
