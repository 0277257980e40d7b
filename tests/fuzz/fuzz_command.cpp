// Recorded commands: the input as an XML document whose root element is
// read back with Command(const QDomElement &), then written again and read
// back from what it wrote.

#include "fuzzsupport.h"
#include "protocol/commands/command.h"
#include "protocol/commands/commandargs.h"

#include <QDomDocument>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    registerCommandArgumentTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QDomDocument document;
    if (!document.setContent(FuzzSupport::text(data, size)))
        return 0;
    Command command(document.documentElement());
    QDomDocument written;
    if (!written.setContent(command.toXml()))
        return 0;
    Command again(written.documentElement());
    again.toXml();
    return 0;
}
