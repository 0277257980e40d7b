// The breakpoint model's element of session documents: one "breakpoint"
// element per breakpoint, its fields as attributes.

#include "debugger/gui/breakpoints/values/breakpointmodel.h"

#include "common/sourcelanguage.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"

#include <QDomDocument>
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

// One element: the kind's word in a breakpoint file, "breakpoint" with a
// "type" in a session.
void writeBreakpoint(QXmlStreamWriter &writer, const Breakpoint *breakpoint, bool fileMode)
{
    const int type = qBound(0, breakpoint->type(), 2);
    const QString word = QString::fromLatin1(kTypeWords[type]);
    writer.writeStartElement(fileMode ? word : QStringLiteral("breakpoint"));
    if (!fileMode)
        writer.writeAttribute(QStringLiteral("type"), word);
    writer.writeAttribute(QStringLiteral("enabled"), yesNo(breakpoint->isEnabled()));
    writer.writeAttribute(QStringLiteral("appliesto"), breakpoint->scopeText(false));
    writer.writeAttribute(QStringLiteral("condition"), breakpoint->condition());
    writer.writeAttribute(QStringLiteral("language"), languageName(breakpoint->language()));
    if (type == 1) {
        writer.writeAttribute(QStringLiteral("scope"), breakpoint->SimpleBreakpoint::function());
        writer.writeAttribute(QStringLiteral("watchpoint_type"), watchpointTypeWord(breakpoint->watchpointType()));
    } else {
        writer.writeAttribute(QStringLiteral("filename"), QFileInfo(breakpoint->fileName()).fileName());
        const int line = breakpoint->savedLine() >= 1 ? breakpoint->savedLine() : breakpoint->line();
        writer.writeAttribute(QStringLiteral("line"), QString::number(line));
        writer.writeAttribute(QStringLiteral("function"), breakpoint->SimpleBreakpoint::function());
        writer.writeAttribute(QStringLiteral("fullpath"), breakpoint->fileName());
        writer.writeAttribute(QStringLiteral("pending"), yesNo(breakpoint->isPending()));
        if (breakpoint->hasHitCountLimits()) {
            writer.writeAttribute(QStringLiteral("startafter"), QString::number(breakpoint->startAfter()));
            writer.writeAttribute(QStringLiteral("triggerevery"), QString::number(breakpoint->triggerEvery()));
            writer.writeAttribute(QStringLiteral("stopafter"), QString::number(breakpoint->stopAfter()));
        }
        if (type == 2) {
            writer.writeAttribute(QStringLiteral("variables"), breakpoint->variables().join(QLatin1String(", ")));
            writer.writeAttribute(QStringLiteral("displayname"), breakpoint->displayName());
        }
    }
    writer.writeEndElement();
}

// The element's word for a kind of breakpoint file; empty for kind 3.
QString elementName(bool fileMode, int kind)
{
    if (!fileMode)
        return QStringLiteral("breakpoint");
    return kind >= 0 && kind <= 2 ? QString::fromLatin1(kTypeWords[kind]) : QString();
}

// Break-at or trace-at texts given on the command line, or trace-changes:
// an automatic session then keeps its hands off the breakpoints.
bool commandLineOwnsBreakpoints()
{
    KyrConfig *config = KyrConfig::instance();
    if (config && (!config->commandLineBreakpoints(0).isEmpty() || !config->commandLineBreakpoints(2).isEmpty()))
        return true;
    ArgParser *parser = ArgParser::instance();
    return parser && parser->isTraceChanges();
}

} // namespace

Breakpoint *BreakpointModel::readElement(const QDomElement &element, bool automatic)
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
    const int kind = element.hasAttribute(QStringLiteral("type")) ? kindOf(element) : m_kindFilter;
    QStringList variables;
    if (element.hasAttribute(QStringLiteral("variables")))
        variables = splitVariables(element.attribute(QStringLiteral("variables")).trimmed());

    Breakpoint *breakpoint = nullptr;
    if (kind == 1) {
        breakpoint = Breakpoint::createWatchpoint(watchpointTypeOf(element), condition, scope,
                                                  element.attribute(QStringLiteral("scope")), language, enabled);
        ++m_loadedWatchpoints;
    } else if (kind == 2) {
        breakpoint = Breakpoint::createTracepoint(file, line, function, variables, scope, condition, language, enabled);
        breakpoint->setPending(true);
        if (element.hasAttribute(QStringLiteral("displayname")))
            breakpoint->setDisplayName(element.attribute(QStringLiteral("displayname")));
        ++m_loadedTracepoints;
    } else {
        breakpoint = Breakpoint::createBreakpoint(file, line, function, condition, scope, language, true, enabled);
        ++m_loadedBreakpoints;
    }
    int limits[3] = {breakpoint->startAfter(), breakpoint->triggerEvery(), breakpoint->stopAfter()};
    const char *const names[3] = {"startafter", "triggerevery", "stopafter"};
    for (int i = 0; i < 3; ++i) {
        if (element.hasAttribute(QLatin1String(names[i])))
            limits[i] = element.attribute(QLatin1String(names[i])).toInt();
    }
    breakpoint->SimpleBreakpoint::setHitCountLimits(limits[0], limits[1], limits[2]);
    Breakpoint *held = addBreakpoint(breakpoint);
    if (held && held == breakpoint)
        held->setState(automatic);
    return held;
}

void BreakpointModel::save(QXmlStreamWriter &writer, bool)
{
    for (const Breakpoint *breakpoint : qAsConst(m_breakpoints)) {
        if (!m_fileMode || breakpoint->type() == m_kindFilter)
            writeBreakpoint(writer, breakpoint, m_fileMode);
    }
}

bool BreakpointModel::load(const QDomElement &element, bool automatic)
{
    if (automatic && commandLineOwnsBreakpoints())
        return false;
    clear(true, true, m_kindFilter);
    const QString expected = elementName(m_fileMode, m_kindFilter);
    if (expected.isEmpty())
        return true;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName().toLower() == expected)
            readElement(child, automatic);
    }
    return true;
}

QString BreakpointModel::saveBreakpoints(int kind)
{
    m_fileMode = true;
    m_kindFilter = kind;
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("breakpoints"));
    save(writer, false);
    writer.writeEndElement();
    writer.writeEndDocument();
    m_fileMode = false;
    m_kindFilter = 0;
    return text;
}

bool BreakpointModel::loadBreakpoints(const QString &text, int kind)
{
    // Parsed and checked first: a file that is not a breakpoint file must
    // leave the breakpoints as they are.
    QDomDocument document;
    if (!document.setContent(text) || document.documentElement().tagName() != QLatin1String("breakpoints"))
        return false;
    m_fileMode = true;
    m_kindFilter = kind;
    const bool loaded = load(document.documentElement(), false);
    m_fileMode = false;
    m_kindFilter = 0;
    return loaded;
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
