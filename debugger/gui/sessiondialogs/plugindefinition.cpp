#include "debugger/gui/sessiondialogs/plugindefinition.h"

#include "portal/portal.h"
#include "portal/portalutils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QHash>
#include <QtDebug>

namespace {

// A language attribute: its word when given, else C.
SourceLanguage languageAttribute(const QDomElement &element)
{
    const QString word = element.attribute(QStringLiteral("language"));
    return word.isEmpty() ? LanguageC : languageFromName(word);
}

// Sets `field` to the attribute's value when that is not empty.
void takeAttribute(const QDomElement &element, const char *name, QString &field)
{
    const QString value = element.attribute(QLatin1String(name));
    if (!value.isEmpty())
        field = value;
}

PluginBreakpoint readBreakpoint(const QDomElement &element)
{
    static const QHash<QString, PluginBreakpoint::Action> actions = {
        {QStringLiteral("message_box"), PluginBreakpoint::MessageBox},
        {QStringLiteral("command"), PluginBreakpoint::Command},
        {QStringLiteral("log"), PluginBreakpoint::Log},
        {QStringLiteral("print_error"), PluginBreakpoint::PrintError},
    };
    PluginBreakpoint point;
    takeAttribute(element, "location", point.location);
    takeAttribute(element, "condition", point.condition);
    takeAttribute(element, "message", point.message);
    takeAttribute(element, "message_variable", point.messageVariable);
    takeAttribute(element, "opt_errors", point.optErrors);
    const QString action = element.attribute(QStringLiteral("action"));
    if (!action.isEmpty()) {
        const auto found = actions.constFind(action);
        if (found != actions.constEnd())
            point.action = *found;
        else
            qWarning("Unrecognised plugin action: %s", qPrintable(action));
    }
    point.language = languageAttribute(element);
    return point;
}

PluginTracepoint readTracepoint(const QDomElement &element)
{
    PluginTracepoint point;
    takeAttribute(element, "location", point.location);
    takeAttribute(element, "condition", point.condition);
    const QString variables = element.attribute(QStringLiteral("variables"));
    if (!variables.isEmpty())
        point.variables = variables.split(QLatin1Char(','), Qt::KeepEmptyParts);
    point.language = languageAttribute(element);
    return point;
}

} // namespace

PluginDefinition::PluginDefinition(const QString &path)
{
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    if (!utils)
        return;
    const Maybe<QString> text = utils->readXmlFile(path);
    if (text.isValid())
        *this = fromText(text.value());
}

PluginDefinition PluginDefinition::fromText(const QString &text)
{
    PluginDefinition definition;
    QDomDocument document;
    // A syntax error leaves the document empty, so the definition invalid.
    document.setContent(text);
    definition.read(document.firstChild().toElement());
    return definition;
}

void PluginDefinition::read(const QDomElement &root)
{
    if (root.tagName() != QLatin1String("plugin") || root.attribute(QStringLiteral("name")).isEmpty())
        return;
    name = root.attribute(QStringLiteral("name"));
    takeAttribute(root, "description", description);
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull())
            continue;
        const QString tag = element.tagName();
        const QString nameAttribute = element.attribute(QStringLiteral("name"));
        const QString valueAttribute = element.attribute(QStringLiteral("value"));
        if (tag == QLatin1String("breakpoint")) {
            // Logged breakpoints are not set by the plug-in manager.
            const PluginBreakpoint point = readBreakpoint(element);
            if (point.action != PluginBreakpoint::Log)
                breakpoints.append(point);
        } else if (tag == QLatin1String("tracepoint")) {
            tracepoints.append(readTracepoint(element));
        } else if (tag == QLatin1String("preload")) {
            preloads.append(nameAttribute);
        } else if (tag == QLatin1String("environment")) {
            environment.append(nameAttribute + QLatin1Char('=') + valueAttribute);
        } else if (tag == QLatin1String("set_variable")) {
            variables.append(qMakePair(nameAttribute, valueAttribute));
        } else if (tag == QLatin1String("extra_control_process")) {
            readExtraControlProcess(element);
        }
    }
    valid = true;
}

void PluginDefinition::readExtraControlProcess(const QDomElement &element)
{
    const QString hide = element.attribute(QStringLiteral("hide")).toLower();
    if (hide == QLatin1String("first")) {
        extraControlProcess = HideFirst;
    } else if (hide == QLatin1String("last")) {
        extraControlProcess = HideLast;
    } else {
        extraControlProcess = NoExtraControlProcess;
        qCritical("%s", qPrintable(QStringLiteral("Error reading plugin '%0': '%1' is not an accepted value for the "
                                                  "%2 %3 attribute.\nExpected values are '%4' and '%5'.")
                                       .arg(name, hide, QStringLiteral("extra_control_process"),
                                            QStringLiteral("hide"), QStringLiteral("first"),
                                            QStringLiteral("last"))));
    }
}
