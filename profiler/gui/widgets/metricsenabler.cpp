/*
 * Fills a check-box tree with metrics and turns its ticks into lists of enabled and disabled ids.
 * A reader started by loadMetricXMLs() answers with definitions, which rebuild the tree, or with
 * an error, which puts a message in its place. m_metricItems maps each metric item to its id and
 * is the basis for the lists, the restore actions and the setters; one id may have several items,
 * which itemChanged() keeps in step. A rebuild discards ticks and session choices, so
 * setEnabledMetrics() and setDisabledMetrics() have to be called again after metricsListed().
 */
#include "profiler/gui/widgets/metricsenabler.h"

#include "common/productinfo.h"
#include "common/productpaths.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/data/portal/defaultmetricdefinitionsreader.h"
#include "remote/remotelaunchmanager.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

// Compared with metric->enabled() as plain text. A mode outside these four is still listed,
// described as enabled by default and ticked by isEnabledByDefault(), but the restore actions
// leave it alone.
const QString AlwaysMode = QStringLiteral("always");
const QString DefaultYesMode = QStringLiteral("default_yes");
const QString DefaultNoMode = QStringLiteral("default_no");
const QString NeverMode = QStringLiteral("never");

} // namespace

MetricsEnabler::MetricGroupItem::MetricGroupItem(const QString &name, const QString &description)
    : QTreeWidgetItem(QStringList(name)), description(description)
{
}

MetricsEnabler::MetricGroupItem::~MetricGroupItem() = default;

// Passing the group to the base class appends the item to it, and the group then owns it. The
// session mode equals the default until a stored choice overrides it.
MetricsEnabler::MetricItem::MetricItem(MetricGroupItem *group, const QString &text, const QString &description,
                                       const QString &enabledMode)
    : QTreeWidgetItem(group, QStringList(text))
    , description(description)
    , defaultEnabledMode(enabledMode)
    , sessionEnabledMode(enabledMode)
{
}

MetricsEnabler::MetricItem::~MetricItem() = default;

MetricsEnabler::MetricsEnabler(QTreeWidget *tree, QLabel *descriptionLabel, QPlainTextEdit *errorText)
    : QObject(nullptr), m_tree(tree), m_descriptionLabel(descriptionLabel), m_errorText(errorText)
{
    m_tree->setColumnCount(1);
    m_tree->setHeaderHidden(true);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_descriptionLabel->setWordWrap(true);
    // The description of an always collected metric carries bold markup, which plain text would
    // show literally.
    m_descriptionLabel->setTextFormat(Qt::RichText);
    m_descriptionLabel->hide();
    m_errorText->setReadOnly(true);
    m_errorText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_errorText->hide();
    m_hiddenGroups << QStringLiteral("activityGroup") << QStringLiteral("defaultGroup");

    loadMetricXMLs();
    // Another connection can bring another configuration directory and other definitions, so the
    // list is read again.
    connect(RemoteLaunchManager::instance(), &RemoteLaunchManager::connectionChanged, this,
            &MetricsEnabler::loadMetricXMLs);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &MetricsEnabler::updateDescriptionLabel);
    m_contextMenu = new QMenu(m_tree);
    m_contextMenu->addAction(tr("Restore &Default"), this, &MetricsEnabler::restoreDefaults);
    m_contextMenu->addAction(tr("&Restore to start of session"), this, &MetricsEnabler::restoreSession);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &MetricsEnabler::displayContextMenu);
}

MetricsEnabler::~MetricsEnabler()
{
    // A QPointer turns null once its widget is gone, so widgets already deleted by the dialog are
    // not deleted twice. The context menu is a child of the tree and goes with it.
    delete m_tree.data();
    delete m_descriptionLabel.data();
    delete m_errorText.data();
}

void MetricsEnabler::loadMetricXMLs()
{
    // deleteLater() waits for the event loop, so a reader that is still on the call stack is not
    // destroyed in the middle of its own signal.
    if (m_reader)
        m_reader->deleteLater();
    m_reader = nullptr;
    Portal *portal = Portal::instance();
    if (!portal)
        return;
    m_reader = new DefaultMetricDefinitionsReader(portal, this);
    QString configDirectory = ProductPaths::instance()->userConfigDirectory();
    // The local directory is only a fallback that a valid far-side one replaces. With a far
    // directory of /cfg the reader is given /cfg/orq/metrics.
    if (PortalUtils *utils = portal->portalUtils()) {
        const Maybe<QString> far = utils->configDir();
        if (far.isValid())
            configDirectory = far.value();
    }
    m_reader->setUserMetricsDirectory(QDir(configDirectory).filePath(QStringLiteral("orq/metrics")));
    connect(m_reader, &DefaultMetricDefinitionsReader::defaultMetricDefinitionsLoaded, this,
            &MetricsEnabler::populateMetricsList);
    connect(m_reader, &DefaultMetricDefinitionsReader::error, this, &MetricsEnabler::loadXMLsFailed);
    m_reader->start(QStringList(), QStringList());
}

void MetricsEnabler::populateMetricsList(const MetricDefinitions &definitions)
{
    // Silenced while items are replaced, so no change is mirrored through a half-built map. Paired
    // with the connect() below, this also leaves a single connection after repeated loads.
    disconnect(m_tree, &QTreeWidget::itemChanged, this, &MetricsEnabler::itemChanged);
    m_tree->clear();
    // The tree has just deleted its items, so the pointers used as keys here dangle and must go
    // before anything reads the map.
    m_metricItems.clear();

    const QMap<QString, MetricGroup> groups = definitions.metricGroups();
    for (const MetricGroup &group : groups) {
        if (m_hiddenGroups.contains(group.id()))
            continue;
        auto *groupItem = new MetricGroupItem(
            group.name(), tr("%1 (%2): %3").arg(group.name(), group.id(), group.description()));
        // With ItemIsAutoTristate the group's box reflects its metrics, and ticking or unticking
        // it passes the state down to them.
        groupItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                            | Qt::ItemIsAutoTristate);
        groupItem->setCheckState(0, Qt::Checked);
        for (const QString &id : group.metricIds()) {
            const Metric *metric = definitions.findMetric(id);
            // An id without a definition, or one in never mode, gets no item and so appears in
            // neither list of ids.
            if (!metric || metric->enabled() == NeverMode)
                continue;
            const QString mode = metric->enabled();
            const QString text = tr("%1 (%2)").arg(metric->displayName(), metric->id());
            const QString state = mode == AlwaysMode   ? m_alwaysEnabledText
                                  : mode == DefaultNoMode ? m_disabledByDefaultText
                                                          : m_enabledByDefaultText;
            auto *item = new MetricItem(groupItem, text, tr("%1 %2: %3").arg(text, state, metric->description()), mode);
            if (mode == AlwaysMode) {
                item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                item->setCheckState(0, Qt::Checked);
            } else {
                item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
                item->setCheckState(0, metric->isEnabledByDefault() ? Qt::Checked : Qt::Unchecked);
            }
            m_metricItems.insert(item, metric->id());
        }
        if (groupItem->childCount() > 0) {
            groupItem->sortChildren(0, Qt::AscendingOrder);
            m_tree->addTopLevelItem(groupItem);
        } else {
            // The group was built without a parent and the tree never took it, so it has to be
            // deleted here.
            delete groupItem;
        }
    }
    m_tree->sortItems(0, Qt::AscendingOrder);
    connect(m_tree, &QTreeWidget::itemChanged, this, &MetricsEnabler::itemChanged);
    // Definitions that offer no metric to choose (none installed, or only
    // the groups that are never shown) say so instead of an empty list.
    const bool nothingToChoose = m_metricItems.isEmpty();
    m_tree->setVisible(!nothingToChoose);
    m_errorText->setVisible(nothingToChoose);
    if (nothingToChoose)
        m_errorText->setPlainText(tr("%1 found no metrics to choose from in its metric definition XML files.")
                                      .arg(QString::fromLatin1(ProductInfo::productName)));
    // Sent after itemChanged is connected again, so a tick set by a listener reaches the other
    // items of the same metric.
    emit metricsListed();
}

void MetricsEnabler::loadXMLsFailed(const QString &error)
{
    // Only the view changes: the items and their ids stay, and the next successful load decides
    // the visibility again.
    m_tree->hide();
    m_errorText->show();
    m_errorText->setPlainText(tr("%1 failed to load metric definition XML files: %2")
                                  .arg(QString::fromLatin1(ProductInfo::productName), error));
}

void MetricsEnabler::itemChanged(QTreeWidgetItem *item, int)
{
    // Groups also report a change when a child's box changes; the cast filters them out.
    auto *metricItem = dynamic_cast<MetricItem *>(item);
    if (!metricItem || !m_metricItems.contains(metricItem))
        return;
    // The user cannot untick such an item directly, but unticking its group passes the state down
    // to it; this puts the tick back.
    if (metricItem->checkState(0) == Qt::Unchecked && metricItem->defaultEnabledMode == AlwaysMode)
        metricItem->setCheckState(0, Qt::Checked);
    const QString id = m_metricItems.value(metricItem);
    const Qt::CheckState state = metricItem->checkState(0);
    // A metric in groups A and B has two items: unticking it in A sets B, whose own itemChanged()
    // finds A already equal, and the recursion ends there. The map is not modified on the way, so
    // the iterators stay valid.
    for (auto other = m_metricItems.cbegin(); other != m_metricItems.cend(); ++other)
        if (other.key() != metricItem && other.value() == id)
            other.key()->setCheckState(0, state);
}

void MetricsEnabler::restore(bool useDefaults)
{
    for (auto entry = m_metricItems.cbegin(); entry != m_metricItems.cend(); ++entry) {
        MetricItem *item = entry.key();
        const QString &mode = useDefaults ? item->defaultEnabledMode : item->sessionEnabledMode;
        // Always mode matches neither branch and keeps its tick. After setEnabledMetrics() on a
        // default_no metric, restoring the defaults unticks it and restoring the session ticks it.
        if (mode == DefaultNoMode)
            item->setCheckState(0, Qt::Unchecked);
        else if (mode == DefaultYesMode)
            item->setCheckState(0, Qt::Checked);
    }
}

void MetricsEnabler::restoreDefaults()
{
    restore(true);
}

void MetricsEnabler::restoreSession()
{
    restore(false);
}

void MetricsEnabler::updateDescriptionLabel()
{
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    if (selected.isEmpty())
        return;
    if (auto *metricItem = dynamic_cast<MetricItem *>(selected.first())) {
        m_descriptionLabel->setText(metricItem->description);
        m_descriptionLabel->show();
    } else if (auto *groupItem = dynamic_cast<MetricGroupItem *>(selected.first())) {
        m_descriptionLabel->setText(groupItem->description);
        m_descriptionLabel->show();
    }
}

void MetricsEnabler::displayContextMenu(const QPoint &point)
{
    // For a scroll area the requested position is in viewport coordinates, so it is mapped from
    // the viewport, not from the tree.
    m_contextMenu->popup(m_tree->viewport()->mapToGlobal(point));
}

// The map is ordered by item address, so which item comes first says nothing about the tree;
// callers rely on the items of one metric agreeing. Returns null for an id that is not listed.
MetricsEnabler::MetricItem *MetricsEnabler::firstItemOf(const QString &id) const
{
    for (auto entry = m_metricItems.cbegin(); entry != m_metricItems.cend(); ++entry)
        if (entry.value() == id)
            return entry.key();
    return nullptr;
}

// Every item of the metric gets the stored choice, not the first alone: the
// items of one metric agree, so restoring the session must not depend on
// which of them comes first.
void MetricsEnabler::setSessionMode(const QString &id, const QString &mode)
{
    for (auto entry = m_metricItems.cbegin(); entry != m_metricItems.cend(); ++entry)
        if (entry.value() == id)
            entry.key()->sessionEnabledMode = mode;
}

void MetricsEnabler::setEnabledMetrics(const QStringList &ids)
{
    for (const QString &id : ids) {
        MetricItem *item = firstItemOf(id);
        if (!item || item->defaultEnabledMode == NeverMode)
            continue;
        setSessionMode(id, DefaultYesMode);
        // One item is enough here, since itemChanged() carries the tick to the others.
        item->setCheckState(0, Qt::Checked);
    }
}

void MetricsEnabler::setDisabledMetrics(const QStringList &ids)
{
    for (const QString &id : ids) {
        MetricItem *item = firstItemOf(id);
        // Always collected metrics ignore the request entirely: neither the tick nor the session
        // mode changes.
        if (!item || item->defaultEnabledMode == AlwaysMode)
            continue;
        setSessionMode(id, DefaultNoMode);
        item->setCheckState(0, Qt::Unchecked);
    }
}

// The order follows item addresses, not the tree. The test here and the one in disabledMetrics()
// are exact opposites, so an item lands in one list or the other.
QStringList MetricsEnabler::enabledMetrics() const
{
    QStringList ids;
    for (auto entry = m_metricItems.cbegin(); entry != m_metricItems.cend(); ++entry)
        if (entry.key()->checkState(0) == Qt::Checked)
            ids << entry.value();
    return ids;
}

QStringList MetricsEnabler::disabledMetrics() const
{
    QStringList ids;
    for (auto entry = m_metricItems.cbegin(); entry != m_metricItems.cend(); ++entry)
        if (entry.key()->checkState(0) != Qt::Checked)
            ids << entry.value();
    return ids;
}
