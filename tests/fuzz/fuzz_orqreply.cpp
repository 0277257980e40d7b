// The profiler's replies: ResponseFactory::createResponse on the input's
// text with the profiler's plug-in registered; a reply that reads is written
// again and read back, merged with that copy, and a sample block is
// completed for a host. The replies' own errors (Exception) are what bad
// input may raise there; anything else is a fault.

#include "fuzzsupport.h"
#include "profiler/replies/orqresponsefactoryplugin.h"
#include "profiler/replies/sampleblockresponse.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/response.h"
#include "protocol/replies/responsefactory.h"

#include <QExplicitlySharedDataPointer>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    registerResponseFactoryPlugin(responseFactoryPlugins(), new OrqResponseFactoryPlugin);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QExplicitlySharedDataPointer<Response> reply(ResponseFactory::createResponse(FuzzSupport::text(data, size)));
    if (!reply)
        return 0;
    const QExplicitlySharedDataPointer<Response> again(ResponseFactory::createResponse(reply->toString()));
    try {
        if (again && !again->isEmpty())
            reply->merge(nullptr, again.data());
        if (auto *block = dynamic_cast<SampleBlockResponse *>(reply.data()))
            block->mergeFinished(QStringLiteral("fuzz"));
    } catch (Exception *error) {
        delete error;
    }
    reply->toString();
    coreMetricsBlockStore().clear();
    return 0;
}
