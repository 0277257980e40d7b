// Logbook files: the input read by Logbook::fromXml as a file's bytes; a
// logbook that reads is written out again, and what it writes must read
// back (the writer leaves out what XML cannot carry). A crash, or a written
// logbook that does not read, is a fault of the program.

#include "fuzzsupport.h"
#include "gui/logbook.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv, FuzzSupport::GuiApplication);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Logbook book;
    if (!book.fromXml(FuzzSupport::bytes(data, size)))
        return 0;
    Logbook again;
    if (!again.fromXml(book.toUtf8()))
        qFatal("a written logbook does not read back");
    return 0;
}
