#include "protocol/replies/responsefactory.h"

#include "protocol/replies/kyrsaxhandler.h"
#include "protocol/replies/replyreader.h"
#include "protocol/replies/response.h"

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

// One double-quoted attribute of a reply's start tag, as SimpleXML reads
// it: the first place of ` name="` in the tag's text, up to the next quote.
QString headAttribute(const QStringRef &attributes, QLatin1String key, const char *name)
{
    const int found = attributes.indexOf(key);
    if (found < 0)
        return QString();
    const int begin = found + key.size();
    const int end = attributes.indexOf(QLatin1Char('"'), begin);
    if (end < 0) {
        qWarning("SimpleCommand: \"%s\" attribute has no closing double quote.", name);
        return QString();
    }
    QString value = attributes.mid(begin, end - begin).toString();
    if (value.isNull())
        value = QLatin1String("");
    return value;
}

// The name and namespace of a reply, read from its <response> start tag
// with the texts and warnings of SimpleResponse, where they lie in the
// text rather than in copies of the tag; null when absent.
void readReplyHead(const QString &text, QString *name, QString *rns)
{
    const QLatin1String element("response");
    const int open = text.indexOf(QLatin1String("<response"));
    if (open < 0)
        return;
    const int start = open + element.size() + 1;
    const int close = text.indexOf(QLatin1Char('>'), start);
    if (close < 0) {
        qWarning("SimpleXML: Element \"%s\" has no closing angle bracket: %s", element.data(),
                 text.toLocal8Bit().constData());
        return;
    }
    const QStringRef attributes(&text, start, close - start);
    *name = headAttribute(attributes, QLatin1String(" name=\""), "name");
    *rns = headAttribute(attributes, QLatin1String(" rns=\""), "rns");
}

// The name and namespace of a reply, empty when missing.
void replyNames(const QString &text, QString *name, QString *rns)
{
    readReplyHead(text, name, rns);
    if (name->isNull())
        *name = QLatin1String("");
    if (rns->isNull())
        *rns = QLatin1String("");
}

bool onlySpaceBefore(const QByteArray &bytes, int end)
{
    for (int at = 0; at < end; ++at) {
        const char c = bytes.at(at);
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

// A reply of one of the names read element by element.
Response *createBySax(const QString &text, QString *whyNone)
{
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

// A new reply of that name that has not read its text yet: the debugger's
// namespace by name, else the plug-ins.
Response *createUnread(const QString &name, const QString &rns)
{
    if (rns.isEmpty() || rns == QLatin1String("kyr")) {
        if (Response *response = ResponseFactory::createByName(name))
            return response;
    }
    return ResponseFactory::createFromPlugins(responseFactoryPlugins(), rns, name);
}

Response *unrecognised(const QString &text, const QString &name, const QString &rns, QString *whyNone)
{
    qDebug("ResponseFactory: received unrecognised xml response name \"%s\", namespace \"%s\", ignoring. "
           "Full response: \"\"\"%s\"\"\"",
           qPrintable(name), qPrintable(rns), qPrintable(text));
    if (whyNone)
        *whyNone = unservedReason(text, name, rns);
    return nullptr;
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
    QString name;
    QString rns;
    replyNames(text, &name, &rns);
    if (isSaxName(name))
        return createBySax(text, whyNone);
    if (Response *response = createUnread(name, rns))
        return parseCreated(response, text);
    return unrecognised(text, name, rns, whyNone);
}

Response *ResponseFactory::createResponseFromUtf8(const QByteArray &utf8, QString *whyNone)
{
    // The head is the text up to the end of the first <response> start tag,
    // with only ASCII white space before it (ReplyReader decides whether the
    // whole is read as it stands).
    const int open = utf8.indexOf("<response");
    const int close = open < 0 ? -1 : utf8.indexOf('>', open + 9);
    if (close < 0 || !onlySpaceBefore(utf8, open))
        return createResponse(QString::fromUtf8(utf8), whyNone);
    const QString headText = QString::fromUtf8(utf8.constData(), close + 1);
    // A head that is not valid UTF-8 may decode otherwise than its place in
    // the whole text's decoding.
    if (headText.toUtf8() != QByteArray::fromRawData(utf8.constData(), close + 1))
        return createResponse(QString::fromUtf8(utf8), whyNone);
    QString name;
    QString rns;
    replyNames(headText, &name, &rns);
    if (isSaxName(name))
        return createBySax(QString::fromUtf8(utf8), whyNone);
    if (Response *response = createUnread(name, rns)) {
        // As parseCreated: the result is not looked at.
        if (response->usesStreamReader()) {
            ReplyReader lent(utf8);
            readStreamReply(*response, lent);
        } else {
            response->parse(QString::fromUtf8(utf8));
        }
        return response;
    }
    return unrecognised(QString::fromUtf8(utf8), name, rns, whyNone);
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
