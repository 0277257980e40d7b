/*
 * Builds its answers from fixed data and needs no running job. The communicator names and their
 * members come from one table, so both lists always agree. The messages are drawn in a loop that
 * picks one of the three created communicators for each buffer address, and the ranks it draws
 * must stay inside the members the table gives that communicator.
 */
#include "debugger/gui/screenshots/messagequeuescenedata.h"

#include <cstdlib>
#include <cstring>

namespace {

struct MessageQueueSceneCommunicator
{
    const char *name;
    const char *members;
};

const MessageQueueSceneCommunicator messageQueueSceneCommunicators[] = {
    {"MPI_COMM_WORLD", "0-511"},
    {"MPI_COMM_SELF", "0"},
    {"MPI_COMM_NULL", ""},
    {"MPI COMMUNICATOR 3 CREATE FROM 0", "0-127"},
    {"MPI COMMUNICATOR 4 CREATE FROM 0", "0-255"},
    {"MPI COMMUNICATOR 5 CREATE FROM 0", "256-511"},
};

// The end is exclusive: 0x80C3B0 - 0x80BF00 is 1200, so steps of 100 give twelve buffers.
constexpr quint32 messageQueueSceneFirstBuffer = 0x80BF00;
constexpr quint32 messageQueueSceneBufferEnd = 0x80C3B0;
constexpr quint32 messageQueueSceneBufferStep = 100;

void copyMessageQueueSceneLine(char (&line)[PendingOperationRecord::LineLength], const QByteArray &text)
{
    // Copies at most LineLength - 1 characters and leaves the last byte of the line as it was.
    std::strncpy(line, text.constData(), PendingOperationRecord::LineLength - 1);
}

} // namespace

QStringList MessageQueueSceneData::communicators()
{
    QStringList names;
    for (const MessageQueueSceneCommunicator &communicator : messageQueueSceneCommunicators)
        names << QLatin1String(communicator.name);
    return names;
}

QMap<QString, ProcessRankSet> MessageQueueSceneData::communicatorMembers()
{
    QMap<QString, ProcessRankSet> members;
    for (const MessageQueueSceneCommunicator &communicator : messageQueueSceneCommunicators)
        members.insert(QLatin1String(communicator.name), ProcessRankSet(QLatin1String(communicator.members)));
    return members;
}

MessageList MessageQueueSceneData::messages()
{
    std::srand(123);
    MessageList list;
    for (quint32 buffer = messageQueueSceneFirstBuffer; buffer < messageQueueSceneBufferEnd; buffer += messageQueueSceneBufferStep) {
        const int r = std::rand() % 100;
        const int number = r < 25 ? 3 : (r < 50 ? 4 : 5);
        const int range = number == 3 ? 128 : 256;
        const int offset = number == 5 ? 256 : 0;
        // Local ranks; the offset makes them global. With r = 60 the number is 5, so a = 10 stands
        // for global rank 266, within 256-511. Each message takes three draws in this order, and
        // another draw would change all that follow.
        const int a = std::rand() % range;
        const int b = std::rand() % range;

        PendingOperationRecord record;
        record.status = QueueMessage::Pending;
        record.toLocalRank = b;
        record.toGlobalRank = b + offset;
        record.tag = 5;
        record.length = 100;
        copyMessageQueueSceneLine(record.lines[0], "Receive: 0x" + QByteArray::number(buffer, 16));
        copyMessageQueueSceneLine(record.lines[1], "Data: 1 * MPI_CHAR");
        list.append(QueueMessage(record, QueueMessage::Receive,
                                 QStringLiteral("MPI COMMUNICATOR %1 CREATE FROM 0").arg(number), a + offset, a));
    }
    return list;
}
