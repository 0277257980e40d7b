/*
 * Carries a launcher's output to the launch context and this process's standard input to the
 * launcher. Both bridges are driven by signals and hold the other side through a guarded pointer,
 * so they pass nothing on once it is gone.
 */
#include "launch/streambridges.h"

#include "launch/launchcontextimpl.h"
#include "libs/util/qpipe.h"

#include <QTextCodec>
#include <QTextDecoder>

namespace launch {
namespace internal {

// Each stream has its own decoder because a decoder keeps the first bytes of a character split
// between two reads; a shared one would mix the streams.
OutputBridge::OutputBridge(LaunchContextImpl *context, QProcess *source, int unused)
    : LaunchPart(context), m_source(source),
      m_outputDecoder(QTextCodec::codecForLocale()->makeDecoder()),
      m_errorDecoder(QTextCodec::codecForLocale()->makeDecoder())
{
    Q_UNUSED(unused)
    if (source) {
        connect(source, &QProcess::readyReadStandardOutput, this, &OutputBridge::sourceHasData);
        connect(source, &QProcess::readyReadStandardError, this, &OutputBridge::sourceHasData);
    }
    sourceHasData();
}

OutputBridge::~OutputBridge() = default;

void OutputBridge::sourceHasData()
{
    if (!m_source || !context())
        return;
    const QByteArray output = m_source->readAllStandardOutput();
    if (!output.isEmpty())
        context()->emitReceiveOutput(QStringLiteral("mpirun"), QStringLiteral("output"), output,
                                     m_outputDecoder->toUnicode(output));
    const QByteArray error = m_source->readAllStandardError();
    if (!error.isEmpty())
        context()->emitReceiveOutput(QStringLiteral("mpirun"), QStringLiteral("error"), error,
                                     m_errorDecoder->toUnicode(error));
}

InputBridge::InputBridge(QIODevice *target, int handle) : m_target(target), m_stdinReader(new QPipeReader(this))
{
    if (m_stdinReader->open(handle, QIODevice::ReadOnly)) {
        m_forwarding = true;
        connect(m_stdinReader, &QIODevice::readyRead, this, &InputBridge::copyFromStdinToProcess);
        connect(m_stdinReader, &QPipeReader::eof, this, &InputBridge::stdinEof);
    }
}

InputBridge::~InputBridge() = default;

void InputBridge::copyFromStdinToProcess()
{
    char buffer[1024];
    for (;;) {
        // Empties the pipe piece by piece: 2500 waiting bytes come as 1024, 1024 and 452. Reading
        // goes on without a target, and the data is dropped.
        const qint64 n = m_stdinReader->read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        if (m_target)
            m_target->write(buffer, n);
    }
}

void InputBridge::stdinEof()
{
    // QProcess::close() would kill the launcher; closing the write channel just ends its input.
    if (auto *process = qobject_cast<QProcess *>(m_target.data()))
        process->closeWriteChannel();
    else if (m_target)
        m_target->close();
}

} // namespace internal
} // namespace launch

#include "moc_streambridges.cpp"
