#include "protocol/stream/processend.h"

#include <QElapsedTimer>
#include <QProcess>

void closeProcessPromptly(QProcess *process, int flushMs)
{
    if (!process)
        return;
    if (process->state() == QProcess::Running) {
        QElapsedTimer flushing;
        flushing.start();
        while (process->bytesToWrite() > 0 && process->state() == QProcess::Running) {
            const qint64 left = flushMs - flushing.elapsed();
            if (left <= 0 || !process->waitForBytesWritten(int(left)))
                break;
        }
    }
    if (process->state() != QProcess::NotRunning)
        process->kill();
    process->close();
}
