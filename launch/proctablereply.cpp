#include "launch/proctablereply.h"

namespace launch {
namespace internal {

std::unique_ptr<InitSucceededResponse> procTableReply(QTextStream &table)
{
    auto reply = std::make_unique<InitSucceededResponse>();
    int count = 0;
    table >> count;
    for (int i = 0; i < count && !table.atEnd(); ++i) {
        int pid = 0;
        QString host;
        table >> pid >> host;
        const QString executable = table.readLine().trimmed();
        if (table.status() != QTextStream::Ok)
            break;
        reply->addProcTableEntry(i, host, pid, executable);
    }
    if (reply->hasProcTable())
        reply->setExecutable(reply->procTable().first().executable());
    reply->setMpiStarter(true);
    InitProcessEntry starterProcess;
    starterProcess.pid = -1;
    starterProcess.rank = -1;
    reply->addProcess(starterProcess);
    return reply;
}

} // namespace internal
} // namespace launch
