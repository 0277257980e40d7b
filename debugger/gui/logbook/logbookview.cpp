/*
 * Turns logbook events into rows of a tree and keeps a clone of each logged event, so that the
 * tree can be rebuilt. An event enters through log(), and dispatch() passes it to the base class,
 * whose handlers here add rows or update earlier ones. The handlers share the current selection,
 * the stop rows by merge key, and the open output and tracepoint groups. Those are plain pointers
 * to items the tree owns, so code that removes items must drop them too.
 */
#include "debugger/gui/logbook/logbookview.h"

#include "common/envswitches.h"
#include "debugger/gui/logbook/logbookwidget.h"
#include "debugger/gui/logbook/multiitemdelegate.h"
#include "debugger/gui/logbook/tracepointlogmodel.h"
#include "gui/htmllog.h"
#include "gui/logbook.h"
#include "gui/logbookevent.h"
#include "gui/logdata.h"
#include "gui/logoutput.h"
#include "gui/lograwoutput.h"
#include "gui/logtracepoints.h"
#include "gui/offlinesupport.h"
#include "protocol/replies/tracepointsresponse.h"

#include <QTreeWidget>

namespace {

constexpr int LogbookIconSize = 22;
const QString LogbookErrorChannel = QStringLiteral("error");

// Cells padded to their column's widest cell, one blank between columns,
// a line feed after each row.
QString logbookTextTable(const QVariantList &rows)
{
    // Widths are measured in a first pass and applied in a second. Rows (a, bbb) and (cccc, d)
    // give widths 4 and 3, so the lines are "a    bbb" and "cccc d".
    QVector<int> widths;
    for (const QVariant &row : rows) {
        const QVariantList cells = row.toList();
        if (widths.size() < cells.size())
            widths.resize(cells.size());
        for (int i = 0; i < cells.size(); ++i)
            widths[i] = qMax(widths[i], cells.at(i).toString().size());
    }
    QString text;
    for (const QVariant &row : rows) {
        const QVariantList cells = row.toList();
        for (int i = 0; i < cells.size(); ++i) {
            const QString cell = cells.at(i).toString();
            text += (i + 1 < cells.size()) ? cell.leftJustified(widths.at(i)) + QLatin1Char(' ') : cell;
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// Copies the cells of the source row into the destination, then deletes
// the source: the destination keeps its place and expanded state.
void copyLogbookItemData(QTreeWidgetItem *destination, QTreeWidgetItem *source)
{
    static const int roles[] = {Qt::DisplayRole, Qt::UserRole,    Qt::DecorationRole,
                                Qt::ForegroundRole, Qt::FontRole, Qt::UserRole + 2};
    // A role the source lacks is copied as an invalid value, which clears a colour or icon left
    // from before.
    for (int column = 0; column < destination->columnCount(); ++column) {
        for (int role : roles)
            destination->setData(column, role, source->data(column, role));
    }
    delete source;
}

bool logbookRowHolds(const QTreeWidgetItem *row, const QTreeWidgetItem *item)
{
    for (const QTreeWidgetItem *at = item; at; at = at->parent()) {
        if (at == row)
            return true;
    }
    return false;
}

} // namespace

LogbookView::LogbookView(int side, QWidget *parent, ProjectFilesIndex *index)
    : OfflineLog(parent, index), m_side(side), m_logbook(std::make_unique<Logbook>())
{
    m_widget = new LogbookWidget(this, parent);
    connect(m_widget.data(), &LogbookWidget::itemDoubleClicked, this, &LogbookView::onItemDoubleClicked);
    // The widget's file dialogs hand their paths to the view's files.
    connect(m_widget.data(), &LogbookWidget::saveXmlRequested, this, &LogbookView::saveXml);
    connect(m_widget.data(), &LogbookWidget::loadXmlRequested, this, &LogbookView::loadXml);
    connect(m_widget.data(), &LogbookWidget::compareRequested, this, &LogbookView::openCompareWith);
    connect(m_widget.data(), &LogbookWidget::loadHtmlRequested, this, &LogbookView::loadHtml, Qt::DirectConnection);
    connect(m_widget.data(), &LogbookWidget::exportHtmlRequested, this,
            [this](const QString &path) { exportHtml(path, false); });
    setStopMode(MergeAndReportStops);
    setDataMode(DispatchData);
    reset();
}

LogbookView::~LogbookView()
{
    OfflineSupport::instance()->removeLog(this);
    // The widget belongs to its parent; one that never got a parent (a
    // comparison side that was never shown) goes with the view.
    if (m_widget && !m_widget->parent())
        delete m_widget.data();
}

LogbookWidget *LogbookView::widget() const
{
    return m_widget.data();
}

void LogbookView::clear()
{
    reset();
    m_logbook->clear();
}

void LogbookView::reset()
{
    resetStartTime();
    if (m_widget)
        m_widget->tree()->clear();
    // Clearing the tree deletes its items, so the pointers kept to them must go in the same call.
    m_stopRows.clear();
    resetGroups();
    m_currentSelection = nullptr;
}

// Forgets the groups without removing their rows: the next output or tracepoint event opens a new
// group further down. The collected hits go with the tracepoints group because their indexes are
// the indexes of its child rows.
void LogbookView::resetGroups()
{
    m_tracepointsGroup = nullptr;
    m_collectedHits.reset();
    m_outputGroup = nullptr;
}

void LogbookView::replay()
{
    reset();
    // logAddTracepoint() ignores ids it knows, so without this a replay would lose the rows of
    // added tracepoints.
    m_tracepoints.clear();
    // Goes through dispatch() rather than log(), which would add every event to the logbook again
    // while it is being read.
    for (const LogbookEvent *event : m_logbook->events())
        dispatch(event);
}

bool LogbookView::removeItemContaining(const QString &text)
{
    if (!m_widget)
        return false;
    // Column 3 holds the row's text. Without Qt::MatchRecursive the search covers top-level rows
    // only, not details or output lines below them.
    const QList<QTreeWidgetItem *> found = m_widget->tree()->findItems(text, Qt::MatchContains, 3);
    if (found.isEmpty())
        return false;
    // Has to be the same row the widget removes at the end; the pointers are dropped first, while
    // the row can still be compared and climbed to.
    QTreeWidgetItem *row = found.first();
    // Forget the rows that go with it.
    if (logbookRowHolds(row, m_currentSelection))
        m_currentSelection = nullptr;
    if (row == m_outputGroup)
        m_outputGroup = nullptr;
    if (row == m_tracepointsGroup) {
        m_tracepointsGroup = nullptr;
        m_collectedHits.reset();
    }
    for (auto it = m_stopRows.begin(); it != m_stopRows.end();) {
        if (it.value() == row)
            it = m_stopRows.erase(it);
        else
            ++it;
    }
    return m_widget->removeItemContaining(text);
}

void LogbookView::log(const LogbookEvent *event)
{
    if (!event)
        return;
    // The event is shown before it is stored, so a run log written during the dispatch does not
    // hold it yet. The logbook gets its own clone.
    dispatch(event);
    m_logbook->add(event->clone());
}

void LogbookView::addChildRow(QTreeWidgetItem *parent, QTreeWidgetItem *row)
{
    parent->addChild(row);
    // Spanning takes effect only on an item that is already in a tree, so the row is added first.
    if (row->columnCount() == 1)
        row->setFirstColumnSpanned(true);
}

// Columns are 0 elapsed time, 1 ranks, 2 icon and 3 text. The row joins the tree before its
// details do, since addChildRow() can span a row only there.
QTreeWidgetItem *LogbookView::addMessageRow(const LogMessage &message)
{
    auto *row = new QTreeWidgetItem(0);
    row->setText(0, elapsedTextShort(message.time()));
    row->setText(1, ranksText(message.ranks(), QString()));
    row->setText(3, message.text());
    if (m_widget)
        m_widget->addTopLevelRow(row);
    if (!message.details().isEmpty()) {
        auto *details = new QTreeWidgetItem(QStringList(detailsLabel()));
        addChildRow(row, details);
        addChildRow(details, new QTreeWidgetItem(QStringList(message.details())));
    }
    QPixmap icon = message.pixmap();
    // A 44 by 22 pixmap becomes 22 by 11; one that already fits is used unscaled.
    if (icon.width() > LogbookIconSize || icon.height() > LogbookIconSize)
        icon = icon.scaled(LogbookIconSize, LogbookIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!icon.isNull())
        row->setData(2, Qt::DecorationRole, icon);
    return row;
}

void LogbookView::logMessage(const LogMessage &message)
{
    const bool progress = message.isProgress();
    if (progress) {
        // Once the job moves on, a later stop must not merge into a row from an earlier halt, and
        // new output belongs in a new group.
        m_stopRows.clear();
        resetGroups();
    }
    QTreeWidgetItem *row = addMessageRow(message);
    if (message.isFocusAction())
        m_currentSelection = row;
    if (!progress && message.kind() != LogMessage::Stop)
        return;
    OfflineSupport *offline = OfflineSupport::instance();
    if (offline->snapshotInProgress()) {
        // Remembered past this call: a snapshot stop sets it, and the next progress message writes
        // the log. A progress message arriving while the snapshot is still open does both at once.
        m_snapshotPending = true;
        const auto *stop = dynamic_cast<const LogStop *>(&message);
        // The job plays again, or stopped for a reason of its own: the
        // snapshot is over, so the next one is taken rather than skipped.
        if (progress || !stop || stop->stopType() != LogStop::Snapshot)
            offline->stopSnapshot();
    }
    if (progress && m_snapshotPending) {
        writeOfflineLog();
        m_snapshotPending = false;
    }
}

// Stops with one merge key share a row until the next progress message. A repeat replaces the
// ranks and the text, while the row keeps the time, icon and details of the first stop.
void LogbookView::logStop(const LogStop &stop)
{
    const QString key = stop.mergeKey();
    QTreeWidgetItem *row = m_stopRows.value(key);
    if (row) {
        row->setText(1, ranksText(stop.ranks(), QString()));
        row->setText(3, stop.text());
    } else {
        row = addMessageRow(stop);
    }
    m_currentSelection = row;
    m_stopRows.insert(key, row);
}

void LogbookView::ensureOutputGroup(const LogbookEvent &event)
{
    if (m_outputGroup)
        return;
    m_outputGroup = new QTreeWidgetItem(0);
    m_outputGroup->setText(0, elapsedTextShort(event.time()));
    m_outputGroup->setData(2, Qt::DecorationRole, QPixmap(QStringLiteral(":/terminal-22.png")));
    m_outputGroup->setText(3, tr("Output"));
    if (m_widget)
        m_widget->addTopLevelRow(m_outputGroup);
}

void LogbookView::logOutput(const LogOutput &output)
{
    ensureOutputGroup(output);
    const OutputBlock block = output.block();
    QString text = block.text();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    auto *line = new QTreeWidgetItem(0);
    line->setText(0, elapsedText(output));
    line->setText(1, ranksText(block.ranks(), output.prefix()));
    line->setText(3, text);
    if (block.channel() == LogbookErrorChannel) {
        for (int column = 0; column < 4; ++column)
            line->setData(column, Qt::ForegroundRole, QColor(Qt::red));
    }
    m_outputGroup->addChild(line);
}

// Raw output arrives in pieces that can break in the middle of a line. After "ab\ncd" the rows are
// "ab" and "cd" and the line counts as open; "ef\n" on the same channel then turns the last row
// into "cdef" and closes it.
void LogbookView::logRawOutput(const LogRawOutput &output)
{
    ensureOutputGroup(output);
    const QString text = output.text();
    if (text.isEmpty())
        return;
    QStringList parts = text.split(QLatin1Char('\n'));
    const bool lineWasOpen = m_rawLineOpen;
    m_rawLineOpen = !parts.last().isEmpty();
    if (!m_rawLineOpen)
        parts.removeLast();
    if (lineWasOpen && m_outputGroup->childCount() > 0 && output.channel() == m_lastRawChannel && !parts.isEmpty()) {
        QTreeWidgetItem *last = m_outputGroup->child(m_outputGroup->childCount() - 1);
        last->setText(3, last->text(3) + parts.takeFirst());
    }
    m_lastRawChannel = output.channel();
    const int columns = m_widget ? m_widget->tree()->columnCount() : 4;
    for (const QString &part : parts) {
        auto *line = new QTreeWidgetItem(0);
        line->setText(0, elapsedText(output));
        line->setText(3, part);
        if (output.channel() == LogbookErrorChannel) {
            for (int column = 0; column < columns; ++column)
                line->setData(column, Qt::ForegroundRole, QColor(Qt::red));
        }
        m_outputGroup->addChild(line);
    }
}

// Returns a row outside the tree; attachDataSection() either inserts it or copies its cells and
// deletes it.
QTreeWidgetItem *LogbookView::newDataSection(int kind) const
{
    return new QTreeWidgetItem(QStringList(LogData::kindTitle(kind)));
}

void LogbookView::logStacks(const LogData &data)
{
    if (!m_currentSelection)
        return;
    const QVariantList rows = data.value().toList();
    QString text;
    const bool rich = !OfflineSupport::isTestMode();
    if (rich) {
        HtmlLog html(nullptr, QString(), QString(), false);
        html.bodyElement().appendChild(html.createNestedTable(rows, QString()));
        text = html.contentsText();
    } else {
        text = logbookTextTable(rows);
    }
    auto *row = new QTreeWidgetItem(QStringList(text));
    row->setData(0, Qt::UserRole, rich);
    attachDataSection(m_currentSelection, LogData::Stacks, newDataSection(LogData::Stacks), {row});
}

void LogbookView::logCurrentStack(const LogData &data)
{
    if (!m_currentSelection)
        return;
    // The stack text comes with a closing line feed; nothing else is cut.
    QString text = data.value().toString();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    attachDataSection(m_currentSelection, LogData::CurrentStack, newDataSection(LogData::CurrentStack),
                      {new QTreeWidgetItem(QStringList(text))});
}

void LogbookView::logVariables(const LogData &data)
{
    if (!m_currentSelection)
        return;
    // Each value is a list: flags, icon, then value parts, of which empty ones are skipped, so
    // ("CHANGED", icon, "5", "", "6") shows as "5 6". The map sorts by name, which keeps row
    // positions steady when attachDataSection() overwrites by index.
    const QVariantMap variables = data.value().toMap();
    const QFont baseFont = m_widget ? m_widget->tree()->font() : QFont();
    QList<QTreeWidgetItem *> rows;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        const QVariantList items = it.value().toList();
        const QString flags = items.value(0).toString();
        const QPixmap icon = items.size() > 1 ? items.at(1).value<QPixmap>() : QPixmap();
        QStringList valueParts;
        for (int i = 2; i < items.size(); ++i) {
            const QString part = items.at(i).toString();
            if (!part.isEmpty())
                valueParts << part;
        }
        auto *row = new QTreeWidgetItem(QStringList{QString(), it.key(), QString(), valueParts.join(QLatin1Char(' '))});
        row->setData(3, Qt::DecorationRole, icon);
        QFont font = baseFont;
        const bool equal = flags.contains(QLatin1String("EQUAL"));
        font.setItalic(equal);
        // CHANGED wins over EQUAL for the colour: a row with both flags is bold, italic and dark
        // blue.
        if (flags.contains(QLatin1String("CHANGED"))) {
            font.setWeight(75);
            row->setData(3, Qt::ForegroundRole, QColor(Qt::darkBlue));
        } else if (equal) {
            row->setData(3, Qt::ForegroundRole, QColor(Qt::darkGreen));
        }
        row->setData(3, Qt::FontRole, font);
        rows << row;
    }
    attachDataSection(m_currentSelection, data.kind(), newDataSection(data.kind()), rows);
}

// Puts the section under selection, or refills the one of that kind already there. It takes over
// section and rows: each item is either inserted or copied and deleted, so callers must not touch
// them afterwards.
void LogbookView::attachDataSection(QTreeWidgetItem *selection, int kind, QTreeWidgetItem *section,
                                    const QList<QTreeWidgetItem *> &rows)
{
    QTreeWidgetItem *existing = nullptr;
    if (!envIsEnabled("KYR_LOGBOOK_DISABLE_MERGE")) {
        for (int i = 0; i < selection->childCount() && !existing; ++i) {
            if (selection->child(i)->data(0, DataKindRole) == kind)
                existing = selection->child(i);
        }
    }
    if (existing) {
        // This deletes the section passed in, so the pointer must move on to the existing one.
        copyLogbookItemData(existing, section);
        section = existing;
    } else {
        section->setData(0, DataKindRole, kind);
        int at = 0;
        // Sections stay sorted by kind: with kinds 1 and 4 present, kind 3 goes in at index 1. A
        // child without a kind, such as the details row, reads as 0 and so stays ahead of positive
        // kinds.
        while (at < selection->childCount() && selection->child(at)->data(0, DataKindRole).toInt() <= kind)
            ++at;
        selection->insertChild(at, section);
        section->setFirstColumnSpanned(true);
    }
    // Rows are matched by position. With five old rows and three new, the first three are
    // overwritten and the last two deleted below; with two old and three new, the third is
    // appended.
    for (int i = 0; i < rows.size(); ++i) {
        if (i < section->childCount())
            copyLogbookItemData(section->child(i), rows.at(i));
        else
            addChildRow(section, rows.at(i));
    }
    while (section->childCount() > rows.size())
        delete section->takeChild(section->childCount() - 1);
}

// The entry serves double clicks on rows with this id. An edit replaces it, so rows logged earlier
// for the tracepoint jump to the edited place as well. An edit event is stored as its
// LogAddTracepoint part.
void LogbookView::rememberTracepoint(const LogAddTracepoint &event, QTreeWidgetItem *row)
{
    m_tracepoints.insert(event.tracepointId(), event);
    row->setData(0, TracepointIdRole, event.tracepointId());
}

void LogbookView::logAddTracepoint(const LogAddTracepoint &added)
{
    if (m_tracepoints.contains(added.tracepointId()))
        return;
    rememberTracepoint(added, addMessageRow(added));
}

void LogbookView::logEditTracepoint(const LogEditTracepoint &edited)
{
    rememberTracepoint(edited, addMessageRow(edited));
}

QTreeWidgetItem *LogbookView::tracepointHitRow(const TracepointResponse &hit)
{
    const int id = hit.id();
    m_logbook->ensureTracepointName(id);
    QVariantList cells{QVariant(QVariantList{m_logbook->tracepointName(id)})};
    // Per variable its name with a colon, a sparkline where the values
    // spread over numbers, and the exact value text ("<non-scalar>" when
    // there is none), as the tracepoint log shows them.
    cells << TracepointLogModel::valueList(hit.variables(), TracepointLogModel::SparklinesAndMarker);
    auto *row = new QTreeWidgetItem(0);
    row->setText(0, elapsedText(hit.timeLastUpdated()));
    row->setText(1, ranksText(hit.processes(), QString()));
    row->setData(3, Qt::DisplayRole, cells);
    row->setData(3, Qt::UserRole, int(MultiItemDelegate::VariableList));
    row->setData(0, TracepointIdRole, id);
    return row;
}

// Child row i of the group shows collected hit i, and the updates below depend on the two staying
// in step.
void LogbookView::logTracepoints(const LogTracepoints &tracepoints)
{
    if (!m_tracepointsGroup) {
        m_tracepointsGroup = new QTreeWidgetItem(0);
        m_tracepointsGroup->setText(0, elapsedTextShort(tracepoints.time()));
        m_tracepointsGroup->setText(3, tr("Tracepoints"));
        if (m_widget)
            m_widget->addTopLevelRow(m_tracepointsGroup);
        m_collectedHits = std::make_unique<TracepointsResponse>();
    }
    TracepointsResponse *reply = tracepoints.response();
    if (!reply)
        return;
    // Separates old hits from new ones after the merge. With 3 hits before, a merge that changes
    // hit 1 and adds a fourth rewrites row 1 and appends row 3.
    const int count = m_collectedHits->hitCount();
    // The merge takes the hits in; the event keeps its own reply.
    // The merge takes the hits in; the event keeps its own reply. Copies of
    // the hits keep their times, which the reply's text form may not.
    TracepointsResponse incoming;
    for (const TracepointResponse &hit : reply->hits())
        incoming.append(hit);
    QSet<int> changed;
    m_collectedHits->mergeHits(nullptr, &incoming, changed, true);
    const auto &hits = m_collectedHits->hits();
    for (int index : changed) {
        if (index < count && index < m_tracepointsGroup->childCount())
            copyLogbookItemData(m_tracepointsGroup->child(index), tracepointHitRow(hits.at(index)));
    }
    for (int index = count; index < m_collectedHits->hitCount(); ++index)
        m_tracepointsGroup->addChild(tracepointHitRow(hits.at(index)));
}

void LogbookView::dispatch(const LogbookEvent *event)
{
    // The former value is put back, not false, so a nested dispatch does not clear the flag while
    // the outer one still runs.
    const bool wasDispatching = m_dispatching;
    m_dispatching = true;
    OfflineLog::log(event);
    m_dispatching = wasDispatching;
}

void LogbookView::flushPending()
{
    // writeOfflineLog() also names the base version; calling this override from there would
    // recurse without end.
    OfflineLog::flushPending();
    // Every message event flushes first; the run's log is written only
    // when the view is flushed from outside (the session is killed), not
    // again at every message.
    if (!m_dispatching)
        writeOfflineLog();
}

QString LogbookView::contentsText() const
{
    return m_widget ? m_widget->treeText() : QString();
}

void LogbookView::onItemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    bool isNumber = false;
    // A row that carries no tracepoint id yields no number, so double clicks on stops, output and
    // plain messages do nothing.
    const int id = item->data(0, TracepointIdRole).toInt(&isNumber);
    if (!isNumber)
        return;
    const LogAddTracepoint tracepoint = m_tracepoints.value(id, LogAddTracepoint());
    if (!tracepoint.function().isEmpty())
        emit jumpToFunction(tracepoint.function());
    else
        emit jumpToFileLine(tracepoint.file(), tracepoint.line());
}
