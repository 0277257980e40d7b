#include "protocol/replies/initsucceededresponse.h"

#include "common/sourcelanguage.h"
#include "protocol/replies/responsecreators.h"

#include <QDomDocument>
#include <QDomElement>

KYR_REGISTER_RESPONSE("init succeeded", InitSucceededResponse)

namespace {

const QString specialFirstInitName = QStringLiteral("special_first_init");
const QString boolType = QStringLiteral("bool");

} // namespace

InitSucceededResponse::InitSucceededResponse() : Response(QStringLiteral("init succeeded")) {}

InitSucceededResponse::~InitSucceededResponse() = default;

bool InitSucceededResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("init succeeded"))
        return false;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("process")) {
            InitProcessEntry entry;
            entry.path = child.attribute(QStringLiteral("path"));
            entry.names = child.attribute(QStringLiteral("names")).split(QLatin1Char(','));
            entry.pid = child.attribute(QStringLiteral("pid")).toInt();
            entry.rank = child.attribute(QStringLiteral("rank")).toInt();
            if (child.hasAttribute(QStringLiteral("extra")))
                entry.extra = child.attribute(QStringLiteral("extra"));
            entry.executable = child.attribute(QStringLiteral("executable"));
            m_processes.append(entry);
        } else if (child.tagName() == QLatin1String("parameter")) {
            readParameter(child);
        }
    }
    return true;
}

void InitSucceededResponse::readParameter(const QDomElement &parameter)
{
    const QString name = parameter.attribute(QStringLiteral("name"));
    const QString type = parameter.attribute(QStringLiteral("type"));
    const QString text = parameter.text();
    const auto is = [&](const char *n, const QString &t) { return name == QLatin1String(n) && type == t; };
    const QString stringType = QStringLiteral("QString");
    if (is("special_first_init", boolType)) {
        m_specialFirstInit = text == QLatin1String("yes");
    } else if (is("hidden", boolType)) {
        m_hidden = isYes(text);
    } else if (is("debug info", boolType)) {
        m_debugInfo = isYes(text);
    } else if (is("executable", stringType)) {
        m_executable = text;
    } else if (is("os", stringType)) {
        m_os = text;
    } else if (is("architecture", stringType)) {
        m_architecture = text;
    } else if (is("language", stringType)) {
        m_language = languageFromName(text);
    } else if (is("debugger features", stringType)) {
        m_featuresGiven = true;
        m_debuggerFeatures.clear();
        for (const QString &feature : text.split(QLatin1Char(',')))
            m_debuggerFeatures.insert(feature);
    }
}

QDomDocument *InitSucceededResponse::toDocument() const
{
    auto *document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("response"));
    root.setAttribute(QStringLiteral("name"), name());
    document->appendChild(root);
    QDomElement parameter = document->createElement(QStringLiteral("parameter"));
    parameter.setAttribute(QStringLiteral("name"), specialFirstInitName);
    parameter.setAttribute(QStringLiteral("type"), boolType);
    parameter.appendChild(document->createTextNode(m_specialFirstInit ? QStringLiteral("yes") : QStringLiteral("no")));
    root.appendChild(parameter);
    return document;
}
