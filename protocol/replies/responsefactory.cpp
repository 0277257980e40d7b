#include "protocol/replies/responsefactory.h"

#include "protocol/replies/kyrsaxhandler.h"
#include "protocol/replies/response.h"
#include "protocol/replies/simpleresponse.h"

namespace {

Response *parseCreated(Response *response, const QString &text)
{
    // The result of parse is not looked at: a reply whose text fails to
    // read is handed on, and consumers check isEmpty().
    response->parse(text);
    return response;
}

} // namespace

ResponseFactoryPlugin::~ResponseFactoryPlugin() = default;

Response *ResponseFactory::createFromPlugins(const QList<ResponseFactoryPlugin *> *plugins,
                                             const QString &rns, const QString &name)
{
    if (!plugins)
        return nullptr;
    const QList<ResponseFactoryPlugin *> list = *plugins;
    bool handled = false;
    Response *response = nullptr;
    for (ResponseFactoryPlugin *plugin : list) {
        if (!plugin || !plugin->handlesNamespace(rns))
            continue;
        handled = true;
        response = plugin->createResponse(name);
        if (response)
            break;
    }
    if (!handled && !rns.isEmpty()) {
        qDebug("ResponseFactory: No plugin handles response-namespace \"%s\". xml response name was \"%s\"",
               qPrintable(rns), qPrintable(name));
    }
    return response;
}

Response *ResponseFactory::createResponse(const QString &text)
{
    const SimpleResponse head(text);
    QString name = head.name();
    QString rns = head.responseNamespace();
    if (name.isNull())
        name = QLatin1String("");
    if (rns.isNull())
        rns = QLatin1String("");

    if (isSaxName(name)) {
        KyrSaxHandler builder;
        if (!builder.parse(text)) {
            qWarning("Received invalid message: \n%s\n, ignoring.", qPrintable(text));
            return nullptr;
        }
        return builder.response();
    }

    if (rns.isEmpty() || rns == QLatin1String("kyr")) {
        if (Response *response = createByName(name))
            return parseCreated(response, text);
    }

    if (Response *response = createFromPlugins(responseFactoryPlugins(), rns, name))
        return parseCreated(response, text);

    qDebug("ResponseFactory: received unrecognised xml response name \"%s\", namespace \"%s\", ignoring. "
           "Full response: \"\"\"%s\"\"\"",
           qPrintable(name), qPrintable(rns), qPrintable(text));
    return nullptr;
}

QList<ResponseFactoryPlugin *> *responseFactoryPlugins()
{
    static QList<ResponseFactoryPlugin *> *plugins = new QList<ResponseFactoryPlugin *>;
    return plugins;
}

void registerResponseFactoryPlugin(QList<ResponseFactoryPlugin *> *plugins, ResponseFactoryPlugin *plugin)
{
    if (!plugins || !plugin)
        return;
    plugins->append(plugin);
    plugin->initialise();
}
