// bench-libs: corveth-debugger-gui
//
// A message-queue gathering of a large job: 10^4 one-rank "messages"
// replies of 10 queue entries each (two communicators a reply, one of them
// MPI_COMM_WORLD in every reply) handed one by one to the gathering's
// merge, the last completing it, then the window's table filled with the
// 10^5 entries (visibility map on, every type shown). Measured against the
// bare core of the same work in the same iteration: the entries appended
// to one QList, and a bare QTableWidget given the same 16 cells a row. The
// replies are built before the clock starts. "ratio" is our time over the
// baseline's (thread processor time); "ratio_gathering" the merge alone
// against the QList append; "ns_per_message" ours per entry.

#include "bench/guibenchsupport.h"
#include "debugger/gui/messagequeues/kyrmessagequeuesystem.h"
#include "debugger/gui/messagequeues/messagequeuetable.h"
#include "protocol/replies/messagesresponse.h"

#include <benchmark/benchmark.h>

#include <QTableWidget>

#include <ctime>
#include <vector>

namespace {

// Doubles as the number of ranks. Keep it a multiple of 100, since ranks are grouped into rows of
// 100 and the benchmark expects exactly 1 + 10000 / 100 = 101 communicators.
constexpr int queueReplies = 10000;
constexpr int queueEntriesPerReply = 10;

// Counts only the calling thread's processor time, so waiting and work done on other threads do
// not show in a difference of two readings.
double queueThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Builds one reply per rank with fully determined contents, so every run merges the same data.
std::vector<QExplicitlySharedDataPointer<MessagesResponse>> queueReplySet()
{
    std::vector<QExplicitlySharedDataPointer<MessagesResponse>> replies;
    replies.reserve(queueReplies);
    for (int rank = 0; rank < queueReplies; ++rank) {
        QExplicitlySharedDataPointer<MessagesResponse> reply(new MessagesResponse);
        reply->setLibraryLoaded(true);
        reply->setProcesses(ProcessSet(rank));
        reply->addCommunicator(QStringLiteral("MPI_COMM_WORLD"), queueReplies, ProcessSet(0, queueReplies));
        // Integer division picks the row: rank 1234 gives "row 12" with the bounds 1200 and 1300.
        // The 100 ranks of a row repeat the same communicator, which the merge has to fold into
        // one.
        reply->addCommunicator(QStringLiteral("row %1").arg(rank / 100), 100, ProcessSet(rank / 100 * 100, rank / 100 * 100 + 100));
        for (int i = 0; i < queueEntriesPerReply; ++i) {
            QueuedMessage message;
            message.type = i % 3;
            message.communicator = i % 2 ? QStringLiteral("MPI_COMM_WORLD") : QStringLiteral("row %1").arg(rank / 100);
            message.text = QStringLiteral("entry %1 of %2").arg(i).arg(rank);
            // Unique per entry, because i stays far below the 4096 step between ranks.
            message.pointer = quint64(rank) * 4096 + quint64(i);
            message.fromGlobalRank = rank;
            message.fromLocalRank = rank % 100;
            // Wraps at the last rank: rank 9999 with i = 0 sends to global rank 0, local rank 0.
            // The two remainders agree because the rank count is a multiple of 100.
            message.toGlobalRank = (rank + i + 1) % queueReplies;
            message.toLocalRank = (rank + i + 1) % 100;
            message.tag = i * 7;
            // Runs from 64 to 2048, then starts again at 64 when i reaches 6.
            message.length = 64 << (i % 6);
            message.status = i % 3;
            reply->addMessage(message);
        }
        replies.push_back(reply);
    }
    return replies;
}

// Expects the caller to have set the column count already. The table takes ownership of each item
// passed to setItem.
void bareTableFill(QTableWidget &table, const MessageList &messages)
{
    // The rows must exist first, as QTableWidget does not place an item outside its current size.
    table.setRowCount(messages.size());
    for (int row = 0; row < messages.size(); ++row) {
        const QueueMessage &m = messages.at(row);
        const auto number = [](int value) {
            auto *item = new QTableWidgetItem;
            // Stores the value as an int, not as text, so no string is built for these cells.
            item->setData(Qt::DisplayRole, value);
            return item;
        };
        table.setItem(row, 0, new QTableWidgetItem(m.text));
        table.setItem(row, 1, new QTableWidgetItem(m.communicator));
        table.setItem(row, 2, new QTableWidgetItem(QueuedMessage::typeName(m.type)));
        // Rank 1, entry 2 has the pointer 4098 and shows as 0x1002.
        table.setItem(row, 3, new QTableWidgetItem(QStringLiteral("0x") + QString::number(m.pointer, 16)));
        table.setItem(row, 4, number(m.fromLocalRank));
        table.setItem(row, 5, number(m.fromGlobalRank));
        table.setItem(row, 6, number(m.toLocalRank));
        table.setItem(row, 7, number(m.toGlobalRank));
        table.setItem(row, 8, number(m.tag));
        table.setItem(row, 9, number(m.length));
        table.setItem(row, 10, new QTableWidgetItem(m.statusText()));
        table.setItem(row, 11, number(m.actualLocalRank));
        table.setItem(row, 12, number(m.actualGlobalRank));
        table.setItem(row, 13, number(m.actualTag));
        table.setItem(row, 14, number(m.actualLength));
        table.setItem(row, 15, number(m.systemBuffer));
    }
}

void BM_GatherAndFillTable(benchmark::State &state)
{
    // Built on the first call and then shared by all iterations and by the baseline, so the merge
    // must leave the replies unchanged.
    static const auto replies = queueReplySet();
    const int total = queueReplies * queueEntriesPerReply;
    double ours = 0;
    double oursGathering = 0;
    double baseline = 0;
    double baselineGathering = 0;
    for (auto _ : state) {
        KyrMessageQueueSystem system;
        // Declared before the table, which is handed its address, so that it is destroyed after
        // it.
        QueueVisibility visibility{{QueueMessage::Send, true}, {QueueMessage::Receive, true},
                                   {QueueMessage::Unexpected, true}};
        MessageQueueTable table;
        table.setQueueVisibility(&visibility);
        MessageList gathered;
        // Connected without a context object, so the lambda runs directly inside the emit and
        // gathered is filled before the timed table fill needs it.
        QObject::connect(&system, &KyrMessageQueueSystem::updateViews,
                         [&gathered](const QStringList &, const QMap<QString, ProcessRankSet> &,
                                     const MessageList &messages) { gathered = messages; });

        double t0 = queueThreadSeconds();
        for (size_t i = 0; i < replies.size(); ++i)
            system.handleMessages(replies[i].data(), i + 1 == replies.size());
        // An intermediate reading from the same t0; oursNow below therefore includes the
        // gathering.
        const double gatheringNow = queueThreadSeconds() - t0;
        table.setMessages(gathered);
        const double oursNow = queueThreadSeconds() - t0;
        ours += oursNow;
        oursGathering += gatheringNow;
        state.SetIterationTime(oursNow);
        // Checked after the clock is read: 100000 messages, 100000 rows and 101 communicators, or
        // the run is reported as an error.
        if (gathered.size() != total || table.rowCount() != total
            || system.communicators().size() != 1 + queueReplies / 100) {
            state.SkipWithError("the gathering did not reach the table whole");
            break;
        }

        QTableWidget bare;
        bare.setColumnCount(MessageQueueTable::ColumnCount);
        // Restarted once the bare table has its columns, as construction is left out of our side's
        // time too.
        t0 = queueThreadSeconds();
        MessageList appended;
        for (const auto &reply : replies)
            for (const QueuedMessage &message : reply->messages())
                appended.append(message);
        const double appendNow = queueThreadSeconds() - t0;
        bareTableFill(bare, appended);
        // Still counted from t0, so the baseline covers both the append and the fill.
        baseline += queueThreadSeconds() - t0;
        baselineGathering += appendNow;
        benchmark::DoNotOptimize(bare.rowCount());
        if (appended.size() != total) {
            state.SkipWithError("the baseline lost entries");
            break;
        }
    }
    // The baseline is still zero if the first iteration broke off early, hence the guard.
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["ratio_gathering"] = baselineGathering > 0 ? oursGathering / baselineGathering : 0;
    // For example, 0.2 s summed over 2 iterations of 100000 entries gives 1000 ns.
    state.counters["ns_per_message"] =
        state.iterations() > 0 ? ours * 1e9 / double(state.iterations()) / double(total) : 0;
}
// Manual time makes the reported figure the one passed to SetIterationTime, leaving out the setup
// and the baseline.
BENCHMARK(BM_GatherAndFillTable)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runGuiBenchmarks(argc, argv);
}
