// Configuration files: the input's text through the line grammar
// (ConfigFileDescriptor::readText, then its text and session forms), and
// the input as the user file (first byte even) or the system file (odd) of
// a configuration that reads both with KyrConfig::read and applies them.

#include "fuzzsupport.h"
#include "config/configfiledescriptor.h"
#include "config/kyrconfig.h"
#include "portal/portal.h"

#include <QTextStream>
#include <QXmlStreamWriter>

namespace {

const QByteArray plainSystemFile = "Config File\n\n[version]\nversion = 59\ntype = system\n";
const QByteArray plainUserFile = "Config File\n\n[version]\nversion = 59\ntype = user\n";

void readDescriptor(const QByteArray &bytes)
{
    QTextStream stream(bytes);
    ConfigFileDescriptor descriptor;
    if (!descriptor.readText(stream))
        return;
    descriptor.text();
    QString xml;
    QXmlStreamWriter writer(&xml);
    descriptor.writeXml(writer);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv, FuzzSupport::GuiApplication);
    Portal::localPortal(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Input input(data, size);
    const bool asSystem = input.takeByte() & 1;
    const QByteArray bytes = input.rest();
    readDescriptor(bytes);

    const QString system = FuzzSupport::writeScratchFile(QStringLiteral("system.config"),
                                                         asSystem ? bytes : plainSystemFile);
    const QString user = FuzzSupport::writeScratchFile(QStringLiteral("user.config"),
                                                       asSystem ? plainUserFile : bytes);
    KyrConfig config(system, user);
    config.read();
    return 0;
}
