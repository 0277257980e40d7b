// The breakpoint model's element of session documents: one "breakpoint"
// element per breakpoint, its fields as attributes.

#include "debugger/gui/breakpoints/values/breakpointmodel.h"

#include "common/sourcelanguage.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"

#include <QDomElement>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace {

const char *const kTypeWords[] = {"breakpoint", "watchpoint", "tracepoint"};

QString yesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

QString watchpointTypeWord(int type)
{
    switch (type) {
    case 0:
        return QStringLiteral("read");
    case 1:
        return QStringLiteral("acc");
    case 2:
        return QStringLiteral("hw");
    default:
        return QString();
    }
}

int kindOf(const QDomElement &element)
{
    if (!element.hasAttribute(QStringLiteral("type")))
        return 0;
    const QString type = element.attribute(QStringLiteral("type"));
    if (type == QLatin1String("watchpoint"))
        return 1;
    if (type == QLatin1String("tracepoint"))
        return 2;
    return 0;
}

int watchpointTypeOf(const QDomElement &element)
{
    if (!element.hasAttribute(QStringLiteral("watchpoint_type")))
        return 2;
    const QString type = element.attribute(QStringLiteral("watchpoint_type"));
    if (type == QLatin1String("read"))
        return 0;
    if (type == QLatin1String("acc"))
        return 1;
    return 2;
}

void writeBreakpoint(QXmlStreamWriter &writer, const Breakpoint *breakpoint)
{
    const int type = qBound(0, breakpoint->type(), 2);
    writer.writeStartElement(QStringLiteral("breakpoint"));
    writer.writeAttribute(QStringLiteral("type"), QString::fromLatin1(kTypeWords[type]));
    writer.writeAttribute(QStringLiteral("enabled"), yesNo(breakpoint->isEnabled()));
    writer.writeAttribute(QStringLiteral("appliesto"), breakpoint->scopeText(false));
    writer.writeAttribute(QStringLiteral("condition"), breakpoint->condition());
    writer.writeAttribute(QStringLiteral("language"), languageName(breakpoint->language()));
    if (type == 1) {
        writer.writeAttribute(QStringLiteral("scope"), breakpoint->function());
        writer.writeAttribute(QStringLiteral("watchpoint_type"), watchpointTypeWord(breakpoint->watchpointType()));
    } else {
        writer.writeAttribute(QStringLiteral("filename"), QFileInfo(breakpoint->fileName()).fileName());
        writer.writeAttribute(QStringLiteral("line"), QString::number(breakpoint->line()));
        writer.writeAttribute(QStringLiteral("function"), breakpoint->function());
        writer.writeAttribute(QStringLiteral("fullpath"), breakpoint->fileName());
        writer.writeAttribute(QStringLiteral("pending"), yesNo(breakpoint->isPending()));
        if (breakpoint->startAfter() > 0 || breakpoint->triggerEvery() != 1 || breakpoint->stopAfter() > 0) {
            writer.writeAttribute(QStringLiteral("startafter"), QString::number(breakpoint->startAfter()));
            writer.writeAttribute(QStringLiteral("triggerevery"), QString::number(breakpoint->triggerEvery()));
            writer.writeAttribute(QStringLiteral("stopafter"), QString::number(breakpoint->stopAfter()));
        }
        if (type == 2)
            writer.writeAttribute(QStringLiteral("variables"), breakpoint->variables().join(QLatin1String(", ")));
    }
    writer.writeEndElement();
}

Breakpoint *readBreakpoint(const QDomElement &element)
{
    const QString enabledText = element.attribute(QStringLiteral("enabled"));
    const bool enabled = !element.hasAttribute(QStringLiteral("enabled")) || enabledText == QLatin1String("yes")
        || enabledText == QLatin1String("true");
    const QString scope = element.hasAttribute(QStringLiteral("group")) ? element.attribute(QStringLiteral("group"))
                                                                         : element.attribute(QStringLiteral("appliesto"));
    QString file = element.attribute(QStringLiteral("fullpath"));
    int line = element.attribute(QStringLiteral("line")).toInt();
    QString function = element.attribute(QStringLiteral("function")).trimmed();
    if (function == QLatin1String("null"))
        function.clear();
    if (!function.isEmpty()) {
        file.clear();
        line = 0;
    }
    const QString condition = element.attribute(QStringLiteral("condition"));
    const int language = languageFromName(element.attribute(QStringLiteral("language")));
    const int kind = kindOf(element);

    Breakpoint *breakpoint = nullptr;
    if (kind == 1) {
        breakpoint = Breakpoint::createWatchpoint(watchpointTypeOf(element), condition, scope,
                                                  element.attribute(QStringLiteral("scope")), language, enabled);
    } else {
        breakpoint = Breakpoint::createBreakpoint(file, line, function, language, true, enabled);
        breakpoint->setCondition(condition);
        if (!scope.isEmpty())
            breakpoint->parseScope(scope);
        if (kind == 2) {
            breakpoint->setType(2);
            if (element.hasAttribute(QStringLiteral("variables")))
                breakpoint->setVariables(
                    BreakpointModel::splitVariables(element.attribute(QStringLiteral("variables")).trimmed()));
        }
    }
    int limits[3] = {breakpoint->startAfter(), breakpoint->triggerEvery(), breakpoint->stopAfter()};
    const char *const names[3] = {"startafter", "triggerevery", "stopafter"};
    for (int i = 0; i < 3; ++i)
        if (element.hasAttribute(QLatin1String(names[i])))
            limits[i] = element.attribute(QLatin1String(names[i])).toInt();
    breakpoint->setHitCountLimits(limits[0], limits[1], limits[2]);
    return breakpoint;
}

} // namespace

void BreakpointModel::save(QXmlStreamWriter &writer, bool)
{
    for (const Breakpoint *breakpoint : qAsConst(m_breakpoints))
        writeBreakpoint(writer, breakpoint);
}

bool BreakpointModel::load(const QDomElement &element, bool)
{
    clear(true, true, 0);
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName().toLower() != QLatin1String("breakpoint"))
            continue;
        addBreakpoint(readBreakpoint(child));
    }
    return true;
}

QStringList BreakpointModel::splitVariables(const QString &text)
{
    QStringList items;
    QString current;
    int depth = 0;
    for (const QChar c : text.trimmed()) {
        if (depth == 0 && c == QLatin1Char(' ') && current.isEmpty())
            continue;
        if (depth == 0 && c == QLatin1Char(',')) {
            if (!current.isEmpty())
                items << current;
            current.clear();
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            depth = qMax(0, depth - 1);
        current += c;
    }
    if (!current.isEmpty())
        items << current;
    return items;
}
