/*
 * Fills a sortable table from a kept list of queue entries and hides the rows that the current
 * filter rejects. setMessages stores the full list; refill then copies the entries of visible
 * types into the shown list, writes a row for each and applies the communicator filter. The
 * filters read the cells rather than the shown list, since sorting moves rows away from their
 * index in that list. Rank and group filters are not stored, so a refill drops them, whereas the
 * communicator filter survives it. After a refill or a resize the two long-text columns are fitted
 * again.
 */
#include "debugger/gui/messagequeues/messagequeuetable.h"

#include "debugger/gui/messagequeues/messagequeueheader.h"
#include "debugger/model/vprocessgroup.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidgetItem>

namespace {

// Kept in the order of MessageQueueTable::Column, because the constructor hands the titles over by
// position: a new column needs its title at the same index. The macro only marks the strings for
// translation; the lookup happens when a table is built.
const char *const messageQueueHeaders[] = {
    QT_TRANSLATE_NOOP("MessageQueueTable", "Text"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "Communicator"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "Queue"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "Pointer"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "From (local)"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "From (global)"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "To (local)"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "To (global)"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "Tag"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "Length"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "Status"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "Actual local rank"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "Actual global rank"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "Actual tag"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "Actual length"),
    QT_TRANSLATE_NOOP("MessageQueueTable", "System buffer"),
};

// Stores the number itself and not its text, so that sorting compares values: 9 comes before 10,
// while as texts "10" would come first.
QTableWidgetItem *messageQueueNumberItem(int value)
{
    auto *item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, value);
    return item;
}

} // namespace

MessageQueueTable::MessageQueueTable(QWidget *parent) : QTableWidget(parent)
{
    // The header goes in before any resize mode is set, since the modes belong to the header
    // object. fitLongTexts casts horizontalHeader() to this class without a check, so no other
    // kind of header may replace it.
    setHorizontalHeader(new MessageQueueHeader(this));
    setColumnCount(ColumnCount);
    QStringList headers;
    for (const char *header : messageQueueHeaders)
        headers << QCoreApplication::translate("MessageQueueTable", header);
    setHorizontalHeaderLabels(headers);
    // The columns are as wide as their contents, but for the two of long
    // texts: they share what the others leave of the table's width
    // (fitLongTexts), and their texts are elided where that is less than
    // they need, so the table fits its window rather than scroll sideways.
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The modes of single columns must follow the call for the whole header, which would overwrite
    // them, and they need the columns to exist already.
    horizontalHeader()->setSectionResizeMode(TextColumn, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(CommunicatorColumn, QHeaderView::Interactive);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

// The wider of title and cells, so a column without rows still gets the width of its title.
int MessageQueueTable::neededWidth(int column) const
{
    return qMax(horizontalHeader()->sectionSizeHint(column), sizeHintForColumn(column));
}

// The communicators' column takes its contents' width where the others
// leave room for both long texts, else half of what they leave, but never
// less than its title; the texts' column (stretched) takes the rest.
void MessageQueueTable::fitLongTexts()
{
    // The other columns as wide as what they hold now.
    static_cast<MessageQueueHeader *>(horizontalHeader())->measure();
    int others = 0;
    for (int column = 0; column < columnCount(); ++column) {
        if (column != TextColumn && column != CommunicatorColumn && !isColumnHidden(column))
            others += columnWidth(column);
    }
    const int room = viewport()->width() - others;
    int width = neededWidth(CommunicatorColumn);
    // With 200 of room, a need of 150 here and 180 for the texts, the sum of 330 is too much and
    // the width becomes 100; a need of 60 would stay 60. A title 110 wide would then lift the 100
    // to 110.
    if (width + neededWidth(TextColumn) > room)
        width = qMin(width, room / 2);
    setColumnWidth(CommunicatorColumn, qMax(width, horizontalHeader()->sectionSizeHint(CommunicatorColumn)));
}

// Also reached when a vertical scroll bar appears or goes, as the event follows the viewport's
// size, which is what fitLongTexts divides up.
void MessageQueueTable::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    fitLongTexts();
}

int MessageQueueTable::widthForContents() const
{
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    // isHidden() is true only for a header hidden on purpose; isVisible() would also be false
    // while the window has not been shown yet.
    if (!verticalHeader()->isHidden())
        width += verticalHeader()->sizeHint().width();
    for (int column = 0; column < columnCount(); ++column) {
        if (!isColumnHidden(column))
            width += neededWidth(column);
    }
    return width;
}

QString MessageQueueTable::queueText(int type)
{
    switch (type) {
    case QueueMessage::Send:
        return tr("Send");
    case QueueMessage::Receive:
        return tr("Receive");
    case QueueMessage::Unexpected:
        return tr("Unexpected");
    default:
        return tr("unknown");
    }
}

void MessageQueueTable::setMessages(const MessageList &messages)
{
    m_allMessages = messages;
    refill();
}

void MessageQueueTable::clearMessages()
{
    setRowCount(0);
    m_allMessages.clear();
    m_shownMessages.clear();
}

// Without a visibility map every kept message is shown. setQueueVisibility only stores the
// pointer, so a change in the map takes effect at the next call of this method.
void MessageQueueTable::refill()
{
    setRowCount(0);
    m_shownMessages.clear();
    if (m_visibility) {
        for (const QueueMessage &message : qAsConst(m_allMessages)) {
            if ((*m_visibility)[message.type])
                m_shownMessages.append(message);
        }
    } else {
        m_shownMessages = m_allMessages;
    }
    setRowCount(m_shownMessages.size());
    // With sorting on, setting the cell of the sort column could move the row at once, and the
    // remaining cells of that message would land in another row.
    setSortingEnabled(false);
    for (int row = 0; row < m_shownMessages.size(); ++row)
        fillRow(row, m_shownMessages.at(row));
    clearFilter();
    setSortingEnabled(true);
    fitLongTexts();
}

void MessageQueueTable::fillRow(int row, const QueueMessage &message)
{
    setItem(row, TextColumn, new QTableWidgetItem(message.text));
    setItem(row, CommunicatorColumn, new QTableWidgetItem(message.communicator));
    setItem(row, QueueColumn, new QTableWidgetItem(queueText(message.type)));
    setItem(row, PointerColumn, new QTableWidgetItem(QStringLiteral("0x") + QString::number(message.pointer, 16)));
    setItem(row, FromLocalColumn, messageQueueNumberItem(message.fromLocalRank));
    setItem(row, FromGlobalColumn, messageQueueNumberItem(message.fromGlobalRank));
    setItem(row, ToLocalColumn, messageQueueNumberItem(message.toLocalRank));
    setItem(row, ToGlobalColumn, messageQueueNumberItem(message.toGlobalRank));
    setItem(row, TagColumn, messageQueueNumberItem(message.tag));
    setItem(row, LengthColumn, messageQueueNumberItem(message.length));
    setItem(row, StatusColumn, new QTableWidgetItem(message.statusText()));
    setItem(row, ActualLocalRankColumn, messageQueueNumberItem(message.actualLocalRank));
    setItem(row, ActualGlobalRankColumn, messageQueueNumberItem(message.actualGlobalRank));
    setItem(row, ActualTagColumn, messageQueueNumberItem(message.actualTag));
    setItem(row, ActualLengthColumn, messageQueueNumberItem(message.actualLength));
    setItem(row, SystemBufferColumn, messageQueueNumberItem(message.systemBuffer));
}

bool MessageQueueTable::passesCommunicator(int row) const
{
    // Only a null name means "no filter"; any other name must equal the cell's text exactly.
    if (m_communicatorFilter.isNull())
        return true;
    const QTableWidgetItem *cell = item(row, CommunicatorColumn);
    return cell && cell->text() == m_communicatorFilter;
}

// A missing cell reads as 0, the same as rank 0, so the filters count on fillRow having filled
// each row first.
int MessageQueueTable::numberAt(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text().toInt() : 0;
}

void MessageQueueTable::filterByCommunicator(const QString &communicator)
{
    m_communicatorFilter = communicator;
    clearFilter();
}

void MessageQueueTable::showRowIf(int row, bool shown)
{
    // Equal values mean the row is in the wrong state (hidden but wanted, or visible but
    // unwanted); otherwise the header is spared a needless change.
    if (isRowHidden(row) == shown)
        setRowHidden(row, !shown);
}

// Lifts the rank and group filters only: the communicator filter still decides which rows come
// back.
void MessageQueueTable::clearFilter()
{
    for (int row = 0; row < rowCount(); ++row)
        showRowIf(row, passesCommunicator(row));
}

// Keeps a row if either end is among the ranks: with {3}, the entries 3 to 7 and 7 to 3 stay and 1
// to 2 is hidden. Each call judges all rows afresh, so it replaces an earlier rank or group
// filter.
void MessageQueueTable::filterByProcs(const QSet<int> &ranks, bool local)
{
    if (ranks.isEmpty()) {
        clearFilter();
        return;
    }
    const int fromColumn = local ? FromLocalColumn : FromGlobalColumn;
    const int toColumn = local ? ToLocalColumn : ToGlobalColumn;
    for (int row = 0; row < rowCount(); ++row) {
        showRowIf(row, passesCommunicator(row)
                           && (ranks.contains(numberAt(row, fromColumn)) || ranks.contains(numberAt(row, toColumn))));
    }
}

void MessageQueueTable::filterByGroups(const QSet<int> &groups)
{
    if (groups.isEmpty()) {
        clearFilter();
        return;
    }
    QList<const VProcessGroup *> chosen;
    // Groups are looked up once, ahead of the rows, and an index without a group is skipped. If
    // none is left, all rows are hidden, unlike for an empty set of indices, which lifts the
    // filter.
    for (int index : groups) {
        if (const VProcessGroup *group = VProcessGroup::at(index))
            chosen.append(group);
    }
    for (int row = 0; row < rowCount(); ++row) {
        bool shown = false;
        if (passesCommunicator(row)) {
            // Group membership is tested with global ranks, whichever kind filterByProcs was last
            // asked for.
            const int from = numberAt(row, FromGlobalColumn);
            const int to = numberAt(row, ToGlobalColumn);
            for (const VProcessGroup *group : qAsConst(chosen)) {
                if (group->containsRank(from) || group->containsRank(to)) {
                    shown = true;
                    break;
                }
            }
        }
        showRowIf(row, shown);
    }
}
