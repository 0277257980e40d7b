// What the remote daemon sends a front end's portal: each input is the
// stream form of one portal message (ClientMessage::decode of its Base64
// text), handed to the connector of a remote portal as the pipe hands it
// over: the hand shake, object emissions, pings, exceptions, disconnections
// and messages for far processes. Password prompts are left out: they
// start a program.
//
// The second message of an input (after the first byte, when that byte is
// odd, and a length byte) goes to the same portal, so that a message after
// the hand shake is also handled on a portal that has started.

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
    if (two)
        first = input.take(size_t(input.takeByte()) * 4);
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
