#pragma once

// The table of the message-queue window: one row per gathered queue entry
// of the types switched on, sortable, with filters by communicator, by
// ranks and by process groups that hide rows (never remove them).

#include "debugger/gui/messagequeues/messagequeuetypes.h"

#include <QSet>
#include <QString>
#include <QTableWidget>

class MessageQueueTable : public QTableWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(MessageQueueTable)

public:
    enum Column {
        TextColumn,
        CommunicatorColumn,
        QueueColumn,
        PointerColumn,
        FromLocalColumn,
        FromGlobalColumn,
        ToLocalColumn,
        ToGlobalColumn,
        TagColumn,
        LengthColumn,
        StatusColumn,
        ActualLocalRankColumn,
        ActualGlobalRankColumn,
        ActualTagColumn,
        ActualLengthColumn,
        SystemBufferColumn,
        ColumnCount
    };

    explicit MessageQueueTable(QWidget *parent = nullptr);

    void setMessages(const MessageList &messages);
    void setQueueVisibility(QueueVisibility *visibility) { m_visibility = visibility; }
    // Rebuilds the rows from the kept messages and the visibility map.
    void refill();
    // Forgets the kept messages as well as the rows.
    void clearMessages();

    const MessageList &allMessages() const { return m_allMessages; }
    const MessageList &shownMessages() const { return m_shownMessages; }
    QString communicatorFilter() const { return m_communicatorFilter; }

    static QString queueText(int type);

    // The width that shows every column at its contents' width, the long
    // texts whole, with the row numbers, the frame and a vertical scroll
    // bar.
    int widthForContents() const;

public slots:
    void filterByCommunicator(const QString &communicator);
    void clearFilter();
    void filterByProcs(const QSet<int> &ranks, bool local);
    void filterByGroups(const QSet<int> &groups);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int neededWidth(int column) const;
    void fitLongTexts();
    bool passesCommunicator(int row) const;
    void showRowIf(int row, bool shown);
    int numberAt(int row, int column) const;
    void fillRow(int row, const QueueMessage &message);

    MessageList m_allMessages;
    MessageList m_shownMessages;
    QueueVisibility *m_visibility = nullptr;
    QString m_communicatorFilter;
};
