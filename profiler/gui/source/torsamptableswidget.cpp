/*
 * Shows the Torsamp tables of a profile in two views, flat and grouped, of which one is visible at
 * a time. The chosen table makes a round trip: the combo box emits the machine name, the profile
 * selection takes it, and its answer comes back to the combo box, where an equal name ends the
 * loop. The selection sends the matching trees straight to the views. Filling the combo box relies
 * on the map from machine names to display names being complete first.
 */
#include "profiler/gui/source/torsamptableswidget.h"

#include "common/texthelpers.h"
#include "gui/marginicons.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/torsampmodelrootitem.h"
#include "profiler/gui/source/torsamptreeview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

constexpr int warningIcon = 12;
constexpr int noteIconSize = 16;

} // namespace

TorsampTablesWidget::TorsampTablesWidget(QWidget *mainWindow, ProjectFilesIndex *projectFiles)
    : FeatureDockWidget(mainWindow)
{
    setObjectName(QStringLiteral("TorsampTablesWidget"));
    setWindowTitle(tr("Torsamp Tables"));
    setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setSpacing(0);

    auto *choice = new QHBoxLayout;
    choice->setContentsMargins(0, 0, 0, 0);
    m_tableCombo = new QComboBox(body);
    m_groupByFunction = new QCheckBox(tr("Group By Function"), body);
    choice->addWidget(m_tableCombo);
    choice->addWidget(m_groupByFunction);
    layout->addLayout(choice);

    auto *notes = new QHBoxLayout;
    notes->setContentsMargins(0, 0, 0, 0);
    m_fullRangeNote = createNote(
        body, tr("Displaying restricted time range, but Torsamp data always applies to entire runtime."),
        tr("<p>The Torsamp data shown here applies to the entire profiling run, not the time range currently "
           "selected.</p>"));
    m_mainThreadNote = createNote(
        body, tr("In \"Main Thread Only\" View, but Torsamp data always applies to all threads."),
        tr("<p>The Torsamp data shown here applies to all threads, not just the main thread (the currently selected "
           "view).</p>"));
    notes->addWidget(m_fullRangeNote);
    notes->addWidget(m_mainThreadNote);
    layout->addLayout(notes);

    m_flatView = new TorsampTreeView(body, projectFiles, TorsampModelRootItem::Flat);
    m_treeView = new TorsampTreeView(body, projectFiles, TorsampModelRootItem::GroupedByFunction);
    layout->addWidget(m_flatView);
    layout->addWidget(m_treeView);
    // The flat view has to start as the visible one to match the unchecked box, since
    // switchDockWidget swaps the views without reading the box.
    m_treeView->hide();
    setWidget(body);

    connect(m_groupByFunction, &QCheckBox::stateChanged, this, &TorsampTablesWidget::switchDockWidget);
    for (TorsampTreeView *view : {m_flatView, m_treeView})
        connect(view, &TorsampTreeView::selectedPositionChanged, this, &TorsampTablesWidget::selectedPositionChanged);
    // Each header drives the other view, so both keep the same sort column. The signals do not run
    // in circles, because updateSortColumn returns when its header already shows that column and
    // order.
    connect(m_flatView->header(), &QHeaderView::sortIndicatorChanged, m_treeView, &TorsampTreeView::updateSortColumn);
    connect(m_treeView->header(), &QHeaderView::sortIndicatorChanged, m_flatView, &TorsampTreeView::updateSortColumn);
    // This fires for changes made by code too, so reloadTables and clear also end up in
    // torsampTableSelected.
    connect(m_tableCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TorsampTablesWidget::torsampTableSelected);
    setEnabled(false);
}

TorsampTablesWidget::~TorsampTablesWidget() = default;

QWidget *TorsampTablesWidget::createNote(QWidget *parent, const QString &text, const QString &toolTip)
{
    auto *note = new QWidget(parent);
    auto *layout = new QHBoxLayout(note);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *icon = new QLabel(note);
    icon->setPixmap(marginIconsForHeight(noteIconSize).value(warningIcon));
    auto *label = new QLabel(text, note);
    // The label shows its text literally, while the tool tip is rich text and carries its own
    // tags.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(icon, 0, Qt::AlignLeft);
    layout->addWidget(label, 0, Qt::AlignLeft);
    layout->addStretch();
    note->setToolTip(toolTip);
    // Notes start hidden; updateVisibility shows them according to the two flags.
    note->hide();
    return note;
}

QString TorsampTablesWidget::descriptionHtml(const QString &fullDescription)
{
    // Every "<" has to open one of the harmless tags; anything else (other
    // tags, attributes, comments, a lone "<") escapes the whole text.
    static const QRegularExpression allowedTag(
        QStringLiteral("\\A<\\s*/?\\s*(b|i|em|tt|code|br|p|sub|sup)\\s*/?\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    // Each "<" is tested from its own place in the text, where the pattern is anchored. "<b>x</b>"
    // passes twice and is returned unchanged; "<b>x</b> if n < 3" fails at the third "<", so its
    // bold tags are shown as text as well.
    for (int at = fullDescription.indexOf(QLatin1Char('<')); at >= 0;
         at = fullDescription.indexOf(QLatin1Char('<'), at + 1)) {
        if (!allowedTag.match(fullDescription.midRef(at)).hasMatch())
            return htmlEscape(fullDescription, true);
    }
    return fullDescription;
}

QString TorsampTablesWidget::statusToolTip(const PositionMetricTable &table)
{
    // All five values go into one arg call, which fills the markers in a single pass. With chained
    // calls a "%1" inside a description would be taken for a marker.
    return tr("Torsamp table: %1%2%3:%4%5")
        .arg(htmlBold(table.displayName()), QStringLiteral("<br/>"), htmlEscape(table.briefDescription(), true),
             QStringLiteral("<br/>"), descriptionHtml(table.fullDescription()));
}

void TorsampTablesWidget::switchDockWidget()
{
    // Each change of the box swaps the views.
    const bool flatShown = !m_flatView->isHidden();
    // The flag read above is the view's own, so the swap also works while the dock is closed, when
    // isVisible would be false for both views.
    m_flatView->setVisible(!flatShown);
    m_treeView->setVisible(flatShown);
}

void TorsampTablesWidget::setProfile(ProfilerDataSelection *selection, bool allSamplesSelected)
{
    // Held in a QPointer, so it turns null when the selection is destroyed, which reloadTables
    // checks for.
    m_selection = selection;
    setFullRangeNotSelectedMessageVisible(!allSamplesSelected);
    if (selection) {
        // Unique: the selection is handed in again on every change of the
        // time range.
        const auto unique = Qt::UniqueConnection;
        // Unique connections work only with member functions as slots; a lambda here would be
        // refused.
        connect(selection, &ProfilerDataSelection::profilerDataSet, this, &TorsampTablesWidget::reloadTables, unique);
        connect(selection, &ProfilerDataSelection::torsampModelDataChanged, m_treeView, &TorsampTreeView::setTreeModel,
                unique);
        connect(selection, &ProfilerDataSelection::torsampFlatModelDataChanged, m_flatView,
                &TorsampTreeView::setTreeModel, unique);
        // These two connections form the round trip of the table choice: out with the user's pick,
        // back with the selection's announcement.
        connect(this, &TorsampTablesWidget::selectTableComboBoxChanged, selection,
                &ProfilerDataSelection::setTorsampTableSelection, unique);
        connect(selection, qOverload<const QString &>(&ProfilerDataSelection::torsampTableSelectionChanged), this,
                &TorsampTablesWidget::setTorsampTableSelection, unique);
    }
    updateVisibility();
}

void TorsampTablesWidget::reloadTables()
{
    // Without a profile or without Torsamp tables the list stays as it is; emptying it is the job
    // of clear.
    ProfilerData *profile = m_selection ? m_selection->profilerData() : nullptr;
    if (!profile || !profile->hasTorsampTables())
        return;
    m_tableCombo->clear();
    m_tableNames.clear();
    const PositionMetricTables tables = profile->torsampTables();
    // The map is filled completely before the first item is added, because adding that item
    // already runs torsampTableSelected, which looks the name up here.
    for (const QString &name : tables.tableNames())
        m_tableNames.insert(name, tables.table(name).displayName());
    // QMap iterates in key order, so the items are sorted by machine name and not by the display
    // name the user sees.
    for (auto it = m_tableNames.constBegin(); it != m_tableNames.constEnd(); ++it) {
        const PositionMetricTable table = tables.table(it.key());
        m_tableCombo->addItem(it.value());
        const QString toolTip = tr("%1%2:%3%4%5")
                                    .arg(QStringLiteral("<p style='white-space:pre;'>"),
                                         htmlBold(table.briefDescription()), QStringLiteral("<br/>"),
                                         descriptionHtml(table.fullDescription()), QStringLiteral("</p>"));
        m_tableCombo->setItemData(m_tableCombo->count() - 1, toolTip, Qt::ToolTipRole);
    }
    // The first item became current, and was announced, before its tool tip was set. This call
    // repeats the choice with the tool tip in place.
    torsampTableSelected(m_tableCombo->currentIndex());
}

void TorsampTablesWidget::torsampTableSelected(int index)
{
    // An emptied combo box reports index -1, so clearing the list announces no table.
    if (index < 0)
        return;
    const QString displayName = m_tableCombo->itemText(index);
    // A search by value, from the display name back to the machine name; it gives a null string
    // when nothing matches.
    const QString tableName = m_tableNames.key(displayName);
    if (tableName.isNull())
        return;
    const QVariant toolTip = m_tableCombo->itemData(index, Qt::ToolTipRole);
    if (toolTip.canConvert<QString>())
        m_tableCombo->setToolTip(toolTip.toString());
    emit selectTableComboBoxChanged(tableName);
}

void TorsampTablesWidget::setTorsampTableSelection(const QString &tableName)
{
    const auto it = m_tableNames.constFind(tableName);
    // Unknown names are ignored, and a name already shown stops here, which ends the round trip
    // that torsampTableSelected began.
    if (it == m_tableNames.constEnd() || m_tableCombo->currentText() == it.value())
        return;
    m_tableCombo->setCurrentText(it.value());
}

void TorsampTablesWidget::setSelectedPosition(const QString &function, const QString &file, int line,
                                              Orq::PositionChangeReason reason)
{
    // The hidden view follows too, so that switching the grouping shows the same position.
    m_flatView->setSelectedPosition(function, file, line, reason);
    m_treeView->setSelectedPosition(function, file, line, reason);
}

void TorsampTablesWidget::setFullRangeNotSelectedMessageVisible(bool visible)
{
    // The wish is kept in a flag of its own, so either note can change without touching the other.
    m_fullRangeNoteVisible = visible;
    updateVisibility();
}

void TorsampTablesWidget::setMainThreadOnlyMessageVisible(bool visible)
{
    m_mainThreadNoteVisible = visible;
    updateVisibility();
}

void TorsampTablesWidget::updateVisibility()
{
    m_fullRangeNote->setVisible(m_fullRangeNoteVisible);
    m_mainThreadNote->setVisible(m_mainThreadNoteVisible);
}

void TorsampTablesWidget::clear()
{
    // Clearing the box signals index -1, which torsampTableSelected drops, so the selection keeps
    // its table choice.
    m_tableCombo->clear();
    m_tableNames.clear();
}
