// Backend replies: ResponseFactory::createResponse on the input's text,
// which takes the element-by-element road for the names read that way and
// the whole-text road (stream or document) for the rest; a reply that reads
// is written again and read back from what it wrote.

#include "fuzzsupport.h"
#include "protocol/commands/commandargs.h"
#include "protocol/replies/response.h"
#include "protocol/replies/responsefactory.h"

#include <QExplicitlySharedDataPointer>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    registerCommandArgumentTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QExplicitlySharedDataPointer<Response> reply(ResponseFactory::createResponse(FuzzSupport::text(data, size)));
    if (!reply)
        return 0;
    const QExplicitlySharedDataPointer<Response> again(ResponseFactory::createResponse(reply->toString()));
    if (again)
        again->toString();
    return 0;
}
