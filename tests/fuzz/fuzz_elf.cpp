// Program files whose libraries are listed: the input as a file read with
// ElfDependencies::readObject (headers, program headers, the dynamic
// section and its strings, both byte orders and both classes).

#include "fuzzsupport.h"
#include "portal/elfdependencies.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeScratchFile(QStringLiteral("object"), FuzzSupport::bytes(data, size));
    ElfDependencies::readObject(path);
    return 0;
}
