/*
 * Keeps a per-host choice of perf events and turns it into command-line options. A host becomes
 * current in two steps: refreshTargetHosts emits an index, and the listener answers by calling
 * setSelectedHost, which loads that host's stored string into m_specification and refills both
 * event lists. Adding and removing change the selected list and m_specification together, then
 * store the new summary for the host and emit the options again. The available list sits behind a
 * name and category filter and consults the selected list to decide which of its rows are
 * disabled.
 */
#include "profiler/cpumetrics/cpumetricconfigdialogmodel.h"

#include "common/texthelpers.h"
#include "profiler/data/cpumetricconfig.h"
#include "profiler/data/pmueventcatalogue.h"

#include <QItemSelectionModel>
#include <QStringListModel>

#include <algorithm>
#include <utility>

namespace {

const int DescriptionLimit = 100;

QString text(const std::string &bytes)
{
    return QString::fromStdString(bytes);
}

// The plain key wins whenever it is present, even with an empty value; the prefixed key is read
// only when the plain one is missing. With neither, the result is an empty string.
QString eventCategory(const QVariantMap &attributes)
{
    static const QString Category = QStringLiteral("Category");
    static const QString FileCategory = QStringLiteral("Morvane/Category");
    if (attributes.contains(Category))
        return attributes.value(Category).toString();
    return attributes.value(FileCategory).toString();
}

// A value for the inside of double quotes on a command line that a shell
// reads: a backslash before each backslash, double quote, dollar sign and
// backtick.
QString doubleQuoted(const QString &value)
{
    QString quoted;
    // Two extra characters for the enclosing quotes; escapes can still make the string grow.
    quoted.reserve(value.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : value) {
        const ushort u = c.unicode();
        // For example, a$b"c comes out as "a\$b\"c".
        if (u == '\\' || u == '"' || u == '$' || u == '`')
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

// Sorted rows joined into runs of consecutive rows (first, last).
std::vector<std::pair<int, int>> rowRuns(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    std::vector<std::pair<int, int>> runs;
    for (const int row : rows) {
        // Rows 4, 1, 2 are sorted to 1, 2, 4: row 2 extends the run (1, 1) to (1, 2), and row 4
        // starts the run (4, 4).
        if (!runs.empty() && runs.back().second + 1 == row)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    return runs;
}

} // namespace

namespace internal {

CpuMetricItemModel::CpuMetricItemModel(CpuMetricConfigDialogModel *owner) : QAbstractListModel(owner), m_owner(owner)
{
}

int CpuMetricItemModel::rowCount(const QModelIndex &) const
{
    return int(m_events.size());
}

// The text is looked up in the owner's specification on each call, so what a row shows depends on
// the host that specification is currently set to.
QVariant CpuMetricItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_events.size())
        return QVariant();
    const PerfEvent &event = m_events[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return CpuMetricConfigDialogModel::eventDisplayText(
            event, m_owner->specification().catalogueEntry(event.name), DescriptionLimit);
    case Qt::ToolTipRole:
        return CpuMetricConfigDialogModel::eventToolTip(m_owner->specification().catalogueEntry(event.name));
    default:
        return QVariant();
    }
}

Qt::ItemFlags CpuMetricItemModel::flags(const QModelIndex &index) const
{
    // Compares names only, while appendEvents compares all fields: an event is disabled here even
    // if the selected one of that name differs in its other fields. The link is a QPointer, so a
    // destroyed list counts as no link.
    if (index.isValid() && size_t(index.row()) < m_events.size() && m_linkedModel
        && m_linkedModel->containsEventName(m_events[size_t(index.row())].name))
        return Qt::ItemIsSelectable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void CpuMetricItemModel::setEvents(const std::vector<PerfEvent> &events)
{
    beginResetModel();
    m_events = events;
    endResetModel();
}

std::vector<PerfEvent> CpuMetricItemModel::appendEvents(const std::vector<PerfEvent> &events)
{
    std::vector<PerfEvent> appended;
    for (const PerfEvent &event : events) {
        // m_events grows during the loop, so a duplicate within the input is skipped as well.
        if (std::find(m_events.begin(), m_events.end(), event) != m_events.end())
            continue;
        const int row = int(m_events.size());
        beginInsertRows(QModelIndex(), row, row);
        m_events.push_back(event);
        endInsertRows();
        appended.push_back(event);
    }
    return appended;
}

void CpuMetricItemModel::removeRowRun(int first, int last)
{
    // Both ends are inclusive, and a run that does not fit the list is ignored as a whole. The run
    // (1, 2) erases the half-open range from 1 to 3.
    if (first < 0 || first > last || size_t(last) >= m_events.size())
        return;
    beginRemoveRows(QModelIndex(), first, last);
    m_events.erase(m_events.begin() + first, m_events.begin() + last + 1);
    endRemoveRows();
}

void CpuMetricItemModel::refresh()
{
    // A reset makes attached views and the proxy ask for everything again, flags included;
    // selections on the model are lost with it.
    beginResetModel();
    endResetModel();
}

// Only row numbers are used, so the selection has to be in this model's own indexes; one made on
// the filter proxy must be mapped to the source first.
std::vector<PerfEvent> CpuMetricItemModel::eventsForSelection(const QItemSelection &selection) const
{
    std::vector<PerfEvent> events;
    for (const QModelIndex &index : selection.indexes())
        if (index.row() >= 0 && size_t(index.row()) < m_events.size())
            events.push_back(m_events[size_t(index.row())]);
    return events;
}

bool CpuMetricItemModel::containsEventName(const std::string &name) const
{
    return std::any_of(m_events.begin(), m_events.end(), [&name](const PerfEvent &event) { return event.name == name; });
}

CpuMetricItemFilterProxyModel::CpuMetricItemFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
}

void CpuMetricItemFilterProxyModel::setNameFilter(const QString &filter)
{
    m_nameFilter = filter;
    invalidateFilter();
}

void CpuMetricItemFilterProxyModel::setCategoryEventNames(const QSet<QString> &names)
{
    m_categoryEventNames = names;
    invalidateFilter();
}

bool CpuMetricItemFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // Without a CpuMetricItemModel as its source the proxy shows nothing.
    const auto *source = dynamic_cast<const CpuMetricItemModel *>(sourceModel());
    if (!source || sourceRow < 0 || size_t(sourceRow) >= source->events().size())
        return false;
    const QString name = text(source->events()[size_t(sourceRow)].name);
    // An empty name filter is contained in every name and so lets all rows through to the category
    // check, which compares exact names.
    if (!name.contains(m_nameFilter, Qt::CaseInsensitive))
        return false;
    return m_categoryEventNames.isEmpty() || m_categoryEventNames.contains(name);
}

} // namespace internal

CpuMetricConfigDialogModel::CpuMetricConfigDialogModel(const CpuMetricConfiguration &configuration, QObject *parent)
    : QObject(parent)
    , m_configuration(configuration)
    , m_specification(std::make_unique<CpuMetricConfig>(configuration.pmuEventsDirectory))
    , m_targetHostList(new QStringListModel(this))
    , m_categoryList(new QStringListModel(this))
    , m_availableEvents(new internal::CpuMetricItemModel(this))
    , m_availableFilter(new internal::CpuMetricItemFilterProxyModel(this))
    , m_availableSelection(new QItemSelectionModel(m_availableFilter, m_availableFilter))
    , m_selectedEvents(new internal::CpuMetricItemModel(this))
    , m_selectedSelection(new QItemSelectionModel(m_selectedEvents, m_selectedEvents))
{
    m_availableFilter->setSourceModel(m_availableEvents);
    m_availableFilter->setDynamicSortFilter(true);
    m_availableEvents->setLinkedModel(m_selectedEvents);
    // Nobody can be connected during construction, so the signals of this call go unheard; what
    // stays is the filled host list and the defaults written to m_configuration.
    refreshTargetHosts();
}

// Defined here because the header only forward-declares CpuMetricConfig, and unique_ptr needs the
// complete type to delete it.
CpuMetricConfigDialogModel::~CpuMetricConfigDialogModel() = default;

QString CpuMetricConfigDialogModel::cpuName(const PmuTargetCpu &host) const
{
    if (!m_configuration.cpuNameOverride.isEmpty())
        return m_configuration.cpuNameOverride;
    return eventsFileName(m_configuration.pmuEventsDirectory, host.cpuId);
}

void CpuMetricConfigDialogModel::refreshTargetHosts()
{
    const QList<PmuTargetCpu> &hosts = m_configuration.targetHosts;
    if (hosts.isEmpty()) {
        emit updateMessage(tr("(!) No target hosts found. You must run the 'corveth-probe' utility on a host you "
                              "intend to profile before configuring metrics."));
        emit updateViewActionsEnabled(false);
        // With no host left, the stored strings of all hosts are dropped too, and configuration()
        // then returns neither a host nor metrics.
        m_configuration.selectedHost.clear();
        m_configuration.perfMetricsByHost.clear();
        return;
    }

    // Copied before the loop, which fills an empty selectedHost with the first host's probe file.
    // The copy tells "nothing configured", which silently takes the first host, from "configured
    // but not found", which is reported and falls back to index 0.
    const QString configuredHost = m_configuration.selectedHost;
    QStringList entries;
    int index = -1;
    for (int i = 0; i < hosts.size(); ++i) {
        const PmuTargetCpu &host = hosts.at(i);
        entries << tr("%1 (%2)").arg(host.hostName, cpuName(host));
        if (m_configuration.selectedHost.isEmpty())
            m_configuration.selectedHost = host.probeFile;
        if (host.probeFile == m_configuration.selectedHost)
            index = i;
    }
    m_targetHostList->setStringList(entries);
    if (index < 0) {
        if (!configuredHost.isEmpty())
            emit updateMessage(tr("(!) Target host '%1' was not recognised.").arg(configuredHost));
        index = 0;
    }
    // In the fallback case m_configuration still names the unknown host until setSelectedHost runs
    // in response to this signal.
    emit updateSelectedHost(index);
}

void CpuMetricConfigDialogModel::setSelectedHost(int index)
{
    if (index < 0 || index >= m_configuration.targetHosts.size())
        return;
    // The first host to be set leaves the message alone, so a "not recognised" notice from
    // refreshTargetHosts stays visible; a later change of host clears it.
    if (m_selectedHostIndex != -1)
        emit updateMessage(QString());
    const PmuTargetCpu host = m_configuration.targetHosts.at(index);
    m_selectedHostIndex = index;
    m_configuration.selectedHost = host.probeFile;
    const QString perfMetrics = m_configuration.perfMetricsByHost.value(host.probeFile);

    // What does not parse is left out of the selection; nothing is reported.
    m_specification->setTargetHost(host.cpuId, host);
    m_specification->setSpecification(perfMetrics, QString());

    const QMap<QString, QStringList> categories = m_specification->categories();
    std::vector<PerfEvent> available;
    for (auto category = categories.cbegin(); category != categories.cend(); ++category)
        for (const QString &name : category.value())
            available.push_back(m_specification->makeEvent(name));
    // The lists are refilled only after m_specification has moved to the new host, because views
    // reading the rows look up their texts there.
    m_availableEvents->setEvents(available);

    // "All" goes in first, so the index 0 emitted next means no category limit. setCategoryFilter
    // compares with the same translated word.
    m_categoryList->setStringList(QStringList(tr("All")) + categories.keys());
    emit updateSelectedCategoryFilter(0);

    m_selectedEvents->setEvents(m_specification->selectedEvents());
    // Switching hosts only emits the options; the host's stored string is not rewritten until
    // events are added or removed.
    updateCommandLine();
}

void CpuMetricConfigDialogModel::addSelectedEvents()
{
    if (m_selectedHostIndex < 0)
        return;
    // The selection model works on the filter proxy, so its rows must be mapped before they can
    // index m_availableEvents.
    const QItemSelection rows = m_availableFilter->mapSelectionToSource(m_availableSelection->selection());
    const std::vector<PerfEvent> appended = m_selectedEvents->appendEvents(m_availableEvents->eventsForSelection(rows));
    if (!appended.empty()) {
        // Only events that were really appended reach the specification, which keeps the two in
        // step when a chosen event was already there.
        for (const PerfEvent &event : appended)
            m_specification->addEvent(event);
        storePerfMetricsString();
    }
    m_availableSelection->clearSelection();
}

void CpuMetricConfigDialogModel::removeSelectedEvents()
{
    if (m_selectedHostIndex < 0)
        return;
    const std::vector<PerfEvent> events = m_selectedEvents->eventsForSelection(m_selectedSelection->selection());
    // Positions in the specification serve as rows of the selected list, so both must hold the
    // events in the same order. They are collected before the first removal, while they still
    // match the rows.
    std::vector<int> positions;
    for (const PerfEvent &event : events) {
        const int position = m_specification->indexOfEvent(event);
        if (position >= 0)
            positions.push_back(position);
    }
    const std::vector<std::pair<int, int>> runs = rowRuns(positions);
    // Each removal shifts the events behind it, so the index is looked up afresh every time.
    for (const PerfEvent &event : events)
        m_specification->removeEventAt(m_specification->indexOfEvent(event));
    // From the last run to the first, so that the remaining runs keep their row numbers. With (1,
    // 2) and (4, 4), removing the first run early would move row 4 to row 2.
    for (auto run = runs.crbegin(); run != runs.crend(); ++run)
        m_selectedEvents->removeRowRun(run->first, run->second);
    storePerfMetricsString();
    // The available events themselves are unchanged, but the removed ones may have to be enabled
    // again.
    m_availableEvents->refresh();
}

void CpuMetricConfigDialogModel::storePerfMetricsString()
{
    if (m_selectedHostIndex < 0 || m_selectedHostIndex >= m_configuration.targetHosts.size())
        return;
    const QString key = m_configuration.targetHosts.at(m_selectedHostIndex).probeFile;
    m_configuration.perfMetricsByHost.insert(key, m_specification->eventSummary(true));
    updateCommandLine();
}

void CpuMetricConfigDialogModel::updateCommandLine()
{
    const QString cpuId = findPmuTargetCpu(m_configuration.targetHosts, m_configuration.selectedHost).cpuId;
    const QString perfMetrics = m_configuration.perfMetricsByHost.value(m_configuration.selectedHost);
    // Stored strings are keyed by probe file, while the option carries the CPU id. The
    // two-argument arg() replaces both markers in one pass, so a "%2" inside the metrics string
    // stays as it is.
    emit updateViewCommandLine(
        QStringLiteral("--perf-metrics=%1 --target-host=%2").arg(doubleQuoted(perfMetrics), doubleQuoted(cpuId)));
}

void CpuMetricConfigDialogModel::setFilter(const QString &filter)
{
    m_availableFilter->setNameFilter(filter);
}

void CpuMetricConfigDialogModel::setCategoryFilter(const QString &categoryFilter)
{
    // An empty set switches the category check off in the proxy.
    QSet<QString> names;
    if (categoryFilter != tr("All"))
        for (const QString &name : m_specification->eventsInCategory(categoryFilter))
            names.insert(name);
    m_availableFilter->setCategoryEventNames(names);
}

QString CpuMetricConfigDialogModel::eventDisplayText(const PerfEvent &event, const QVariantMap &attributes,
                                                     int descriptionLimit)
{
    // No attributes means the event is not in the catalogue; its own string form then stands in
    // for the description.
    if (attributes.isEmpty())
        return QStringLiteral("<b>%1</b><br/>%2").arg(htmlEscape(text(event.name), true),
                                                      htmlEscape(text(event.toString()), true));
    QString description = eventBriefDescription(attributes);
    // With a limit of 100, a description of 150 characters becomes its first 97 plus the three
    // dots. The cut comes before escaping, so it cannot split an entity such as &amp;.
    if (description.size() > descriptionLimit - 3)
        description = description.left(descriptionLimit - 3) + tr("...");
    return QStringLiteral("<b>%1</b> (%2)<br/>%3")
        .arg(htmlEscape(eventName(attributes), true), htmlEscape(eventCategory(attributes), true),
             htmlEscape(description, true));
}

QVariant CpuMetricConfigDialogModel::eventToolTip(const QVariantMap &attributes)
{
    if (attributes.isEmpty())
        return QVariant();
    return QStringLiteral("<p>%1</p>").arg(htmlEscape(eventDescription(attributes), true));
}
