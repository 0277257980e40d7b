#include "debugger/gui/messagequeues/messagequeuetable.h"

#include "debugger/model/vprocessgroup.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableWidgetItem>

namespace {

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

QTableWidgetItem *messageQueueNumberItem(int value)
{
    auto *item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, value);
    return item;
}

} // namespace

MessageQueueTable::MessageQueueTable(QWidget *parent) : QTableWidget(parent)
{
    setColumnCount(ColumnCount);
    QStringList headers;
    for (const char *header : messageQueueHeaders)
        headers << QCoreApplication::translate("MessageQueueTable", header);
    setHorizontalHeaderLabels(headers);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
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
    setSortingEnabled(false);
    for (int row = 0; row < m_shownMessages.size(); ++row)
        fillRow(row, m_shownMessages.at(row));
    clearFilter();
    setSortingEnabled(true);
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
    if (m_communicatorFilter.isNull())
        return true;
    const QTableWidgetItem *cell = item(row, CommunicatorColumn);
    return cell && cell->text() == m_communicatorFilter;
}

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
    if (isRowHidden(row) == shown)
        setRowHidden(row, !shown);
}

void MessageQueueTable::clearFilter()
{
    for (int row = 0; row < rowCount(); ++row)
        showRowIf(row, passesCommunicator(row));
}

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
    for (int index : groups) {
        if (const VProcessGroup *group = VProcessGroup::at(index))
            chosen.append(group);
    }
    for (int row = 0; row < rowCount(); ++row) {
        bool shown = false;
        if (passesCommunicator(row)) {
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
