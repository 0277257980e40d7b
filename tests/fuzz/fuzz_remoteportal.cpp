// What the remote daemon sends a front end's portal: each input is the
// stream form of one portal message (ClientMessage::decode of its Base64
// text), handed to the connector of a remote portal as the pipe hands it
// over: the hand shake, object emissions, pings, exceptions, disconnections
// and messages for far processes. Password prompts are left out: they
// start a program.
//
// When the first byte is odd, the next two bytes give the length (high
// byte first) of a first message that the same portal handles before the
// rest, so that a message after a hand shake meets a portal that has
// started.

#include "fuzzsupport.h"
#include "fuzzvalues.h"
#include "idleconnector.h"
#include "portal/portalmessages.h"
#include "protocol/replies/exception.h"
#include "remote/remoteportal.h"

#include <memory>

namespace {

void hand(IdleConnector *connector, const QByteArray &bytes)
{
    const ClientMessage message = ClientMessage::decode(QString::fromLatin1(bytes.toBase64()));
    if (message.commandName() == PortalMessages::askpassRequest())
        return;
    connector->messageReady(message);
    FuzzSupport::drainEvents(2);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv, FuzzSupport::GuiApplication);
    FuzzValues::registerAll();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Input input(data, size);
    const bool two = input.takeByte() & 1;
    QByteArray first;
    if (two) {
        const size_t high = input.takeByte();
        const size_t low = input.takeByte();
        first = input.take(high << 8 | low);
    }
    const QByteArray last = input.rest();

    auto *connector = new IdleConnector;
    std::unique_ptr<RemotePortal> portal = std::make_unique<RemotePortal>(connector);
    QObject::connect(portal.get(), &RemotePortal::reportException, [](Exception *e) { delete e; });
    if (two)
        hand(connector, first);
    hand(connector, last);
    portal.reset();
    FuzzSupport::drainEvents(2);
    return 0;
}
