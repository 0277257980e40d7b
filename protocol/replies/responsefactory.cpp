#include "protocol/replies/responsefactory.h"

#include "protocol/replies/kyrsaxhandler.h"
#include "protocol/replies/response.h"
#include "protocol/replies/simpleresponse.h"

#include <QXmlStreamReader>

namespace {

Response *parseCreated(Response *response, const QString &text)
{
    // The result of parse is not looked at: a reply whose text fails to
    // read is handed on, and consumers check isEmpty().
    response->parse(text);
    return response;
}

// Why a text whose reply name no class serves gives no reply.
QString unservedReason(const QString &text, const QString &name, const QString &rns)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    if (!reader.isStartElement())
        return QStringLiteral("not XML: %1").arg(reader.errorString());
    const QString root = reader.qualifiedName().toString();
    if (root != QLatin1String("response"))
        return QStringLiteral("unknown root element <%1>").arg(root.left(40));
    if (name.isEmpty())
        return QStringLiteral("a reply without a name");
    if (rns.isEmpty())
        return QStringLiteral("unknown reply name \"%1\"").arg(name.left(80));
    return QStringLiteral("unknown reply name \"%1\" in namespace \"%2\"").arg(name.left(80), rns.left(40));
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
    return createResponse(text, nullptr);
}

Response *ResponseFactory::createResponse(const QString &text, QString *whyNone)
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
            if (whyNone)
                *whyNone = QStringLiteral("not well-formed XML: %1").arg(builder.errorString());
            return nullptr;
        }
        if (!builder.response() && whyNone)
            *whyNone = QStringLiteral("no reply element could be read");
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
    if (whyNone)
        *whyNone = unservedReason(text, name, rns);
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
