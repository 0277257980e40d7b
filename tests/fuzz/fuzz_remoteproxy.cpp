// Signals of far processes: each input is the stream form of a portal
// message, handed to RemoteProxyProcess::receiveSignal as a class emit of
// "RemoteProxyProcess" for a proxy that exists (unless the first byte is
// odd: then the message's own "mId" is looked up). A receiver of every
// signal uses the values the way a caller of the process would.

#include "fuzzsupport.h"
#include "fuzzvalues.h"
#include "idleconnector.h"
#include "portal/portalmessages.h"
#include "remote/remoteportal.h"
#include "remote/remoteproxyprocess.h"

#include <memory>

namespace {

struct Far
{
    IdleConnector *connector = new IdleConnector;
    std::unique_ptr<RemotePortal> portal = std::make_unique<RemotePortal>(connector);
    std::unique_ptr<RemoteProxyProcess> process;
    // Folds in what the signals carry, the far end's exit code among them
    // (any int): unsigned, so that no value overflows it.
    quint64 uses = 0;
};

Far *far = nullptr;

const char *exitStatusName(QProcess::ExitStatus status)
{
    switch (status) {
    case QProcess::NormalExit: return "normal";
    case QProcess::CrashExit: return "crash";
    }
    return "unknown";
}

const char *errorName(QProcess::ProcessError error)
{
    switch (error) {
    case QProcess::FailedToStart: return "failed to start";
    case QProcess::Crashed: return "crashed";
    case QProcess::Timedout: return "timed out";
    case QProcess::ReadError: return "read error";
    case QProcess::WriteError: return "write error";
    case QProcess::UnknownError: return "unknown";
    }
    return "other";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv, FuzzSupport::GuiApplication);
    FuzzValues::registerAll();
    static Far made;
    far = &made;
    far->process = std::make_unique<RemoteProxyProcess>(QStringLiteral("localhost"), nullptr, false, far->portal.get());
    RemoteProxyProcess *process = far->process.get();
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&KyrProcess::finished),
                     [](int code, QProcess::ExitStatus status) {
                         far->uses += quint64(quint32(code)) + quint64(*exitStatusName(status));
                     });
    QObject::connect(process, &KyrProcess::error,
                     [](QProcess::ProcessError error) { far->uses += quint64(*errorName(error)); });
    QObject::connect(process, &QIODevice::bytesWritten, [](qint64 bytes) { far->uses += quint64(bytes) & 1; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Input input(data, size);
    const bool ownId = input.takeByte() & 1;
    ClientMessage message = ClientMessage::decode(QString::fromLatin1(input.rest().toBase64()));
    message.insert(QStringLiteral("class name"), PortalMessages::remoteProxyProcess());
    if (!ownId)
        message.insert(QStringLiteral("mId"), far->process->processId());
    RemoteProxyProcess::receiveSignal(message);
    return 0;
}
