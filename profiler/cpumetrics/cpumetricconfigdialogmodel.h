#pragma once

// The state and logic behind the perf-metrics dialog: the probed target
// hosts, the current host's event catalogue with the user's name and
// category filters, the events chosen for it, and the perf-metrics string
// kept per host. The dialog binds its widgets to the item models, signals
// and slots here and holds no state of its own.

#include "profiler/cpumetrics/cpumetricconfiguration.h"
#include "profiler/data/perfevent.h"

#include <QAbstractListModel>
#include <QItemSelection>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

class CpuMetricConfig;
class CpuMetricConfigDialogModel;
class QItemSelectionModel;
class QStringListModel;

namespace internal {

// A list of perf events shown one per row as rich text. When linked to
// another list, the events that list holds are shown disabled.
class CpuMetricItemModel : public QAbstractListModel
{
public:
    explicit CpuMetricItemModel(CpuMetricConfigDialogModel *owner);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const std::vector<PerfEvent> &events() const { return m_events; }
    void setEvents(const std::vector<PerfEvent> &events);
    // Each event not held yet (all fields compared) becomes a new last row;
    // returns those appended, in order.
    std::vector<PerfEvent> appendEvents(const std::vector<PerfEvent> &events);
    void removeRowRun(int first, int last);
    // Shows the same data again (flags may have changed).
    void refresh();
    // The events of the selection's rows, in the order of its indexes.
    std::vector<PerfEvent> eventsForSelection(const QItemSelection &selection) const;
    // Whether an event of exactly this name (byte for byte) is held.
    bool containsEventName(const std::string &name) const;
    void setLinkedModel(CpuMetricItemModel *model) { m_linkedModel = model; }

private:
    CpuMetricConfigDialogModel *m_owner = nullptr;
    std::vector<PerfEvent> m_events;
    QPointer<CpuMetricItemModel> m_linkedModel;
};

// Accepts the events whose name contains the name filter (case ignored)
// and, when a category is chosen, that are filed under it.
class CpuMetricItemFilterProxyModel : public QSortFilterProxyModel
{
public:
    explicit CpuMetricItemFilterProxyModel(QObject *parent);

    void setNameFilter(const QString &filter);
    void setCategoryEventNames(const QSet<QString> &names);
    QString nameFilter() const { return m_nameFilter; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_nameFilter;
    QSet<QString> m_categoryEventNames; // empty: every category
};

} // namespace internal

class CpuMetricConfigDialogModel : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CpuMetricConfigDialogModel)

public:
    CpuMetricConfigDialogModel(const CpuMetricConfiguration &configuration, QObject *parent = nullptr);
    ~CpuMetricConfigDialogModel() override;

    CpuMetricConfiguration configuration() const { return m_configuration; }

    QStringListModel *targetHostListModel() const { return m_targetHostList; }
    QStringListModel *categoryListModel() const { return m_categoryList; }
    QSortFilterProxyModel *availableEventModel() const { return m_availableFilter; }
    QItemSelectionModel *availableEventSelectionModel() const { return m_availableSelection; }
    QAbstractItemModel *selectedEventModel() const { return m_selectedEvents; }
    QItemSelectionModel *selectedEventSelectionModel() const { return m_selectedSelection; }
    const CpuMetricConfig &specification() const { return *m_specification; }

    // Fills the host list and makes a host current (through
    // updateSelectedHost); the dialog calls it again once it listens.
    void refreshTargetHosts();

    // The rich text of one event row: name, category and brief description
    // cut to `descriptionLimit` characters; outside text is escaped.
    static QString eventDisplayText(const PerfEvent &event, const QVariantMap &attributes, int descriptionLimit);
    // The tooltip of a catalogue event; null for other events.
    static QVariant eventToolTip(const QVariantMap &attributes);

signals:
    void updateSelectedHost(int index);
    void updateSelectedCategoryFilter(int index);
    void updateMessage(const QString &msg);
    void updateViewActionsEnabled(bool b);
    void updateViewCommandLine(const QString &cmdLine);

public slots:
    void setSelectedHost(int index);
    void addSelectedEvents();
    void removeSelectedEvents();
    void setFilter(const QString &filter);
    void setCategoryFilter(const QString &categoryFilter);

private:
    QString cpuName(const PmuTargetCpu &host) const;
    void storePerfMetricsString();
    void updateCommandLine();

    CpuMetricConfiguration m_configuration;
    std::unique_ptr<CpuMetricConfig> m_specification;
    QStringListModel *m_targetHostList = nullptr;
    QStringListModel *m_categoryList = nullptr;
    int m_selectedHostIndex = -1;
    internal::CpuMetricItemModel *m_availableEvents = nullptr;
    internal::CpuMetricItemFilterProxyModel *m_availableFilter = nullptr;
    QItemSelectionModel *m_availableSelection = nullptr;
    internal::CpuMetricItemModel *m_selectedEvents = nullptr;
    QItemSelectionModel *m_selectedSelection = nullptr;
};
