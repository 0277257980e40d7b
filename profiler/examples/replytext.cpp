/*
 * Turns XML text into a reply through the response factory, whose plugin is registered once, on
 * the first call, before the factory is used.
 */
#include "profiler/examples/replytext.h"

#include "profiler/replies/orqresponsefactoryplugin.h"
#include "protocol/replies/responsefactory.h"

Response *ReplyText::create(const QByteArray &text, QString *error)
{
    static const bool registered = [] {
        registerResponseFactoryPlugin(responseFactoryPlugins(), new OrqResponseFactoryPlugin);
        return true;
    }();
    Q_UNUSED(registered);
    return ResponseFactory::createResponse(QString::fromUtf8(text), error);
}
