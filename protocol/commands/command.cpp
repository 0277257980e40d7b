#include "protocol/commands/command.h"

#include "protocol/commands/commandargs.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

// The uid of the latest command; plain int, used on the GUI thread only.
int uidCounterValue = 0;

} // namespace

Command::Command() = default;

Command::Command(const QString &name, const QString &target, Action *action)
    : m_name(name), m_target(target), m_action(action)
{
    static const bool typesRegistered = (registerCommandArgumentTypes(), true);
    Q_UNUSED(typesRegistered);
    // Wraps from the largest int to the smallest without signed overflow.
    uidCounterValue = int(unsigned(uidCounterValue) + 1u);
    m_uid = uidCounterValue;
    if (uidCounterValue < 0)
        uidCounterValue = 0;
}

Command::Command(const QDomElement &element)
    : Command()
{
    registerCommandArgumentTypes();
    if (element.tagName() != QLatin1String("command"))
        return;
    m_name = element.attribute(QStringLiteral("name"));
    m_target = element.attribute(QStringLiteral("target"));
    if (m_name.isEmpty() || m_target.isEmpty())
        return;
    if (element.hasAttribute(QStringLiteral("nodes"))) {
        const QString nodes = element.attribute(QStringLiteral("nodes"));
        if (nodes == QLatin1String("*")) {
            m_broadcast = true;
        } else {
            m_processesGiven = true;
            m_processes = ProcessSet(nodes);
        }
    }
    m_uid = element.attribute(QStringLiteral("uid")).toInt(nullptr, 10);
    if (element.hasAttribute(QStringLiteral("sourcepath")))
        m_sourcePath = element.attribute(QStringLiteral("sourcepath"));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() != QLatin1String("parameter"))
            continue;
        QVariant &value = m_arguments[child.attribute(QStringLiteral("name"))];
        parameterFromDom(value, child);
    }
}

void Command::setProcess(int rank)
{
    m_processes = ProcessSet(rank);
    m_processesGiven = true;
}

void Command::setProcesses(const ProcessSet &processes)
{
    m_processes = processes;
    m_processesGiven = true;
}

void Command::setArgument(const QString &name, const QVariant &value)
{
    m_arguments.insert(name, value);
    m_xmlCache = QString();
}

void Command::setArguments(const QVariantMap &map)
{
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        m_arguments.insert(it.key(), it.value());
    m_xmlCache = QString();
}

void Command::setLineArgument(const QString &name, const QString &text)
{
    setArgument(name, sanitiseArgumentLine(text));
}

void Command::setLineArgument(const QString &name, const QStringList &lines)
{
    QStringList sanitised;
    sanitised.reserve(lines.size());
    for (const QString &line : lines)
        sanitised.append(sanitiseArgumentLine(line));
    setArgument(name, sanitised);
}

QVariant Command::argument(const QString &name, const QVariant &defaultValue) const
{
    return m_arguments.value(name, defaultValue);
}

bool Command::hasArgument(const QString &name) const
{
    return m_arguments.contains(name);
}

QString Command::toXml()
{
    if (!m_xmlCache.isNull())
        return m_xmlCache;

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("command"));
    element.setAttribute(QStringLiteral("target"), m_target);
    element.setAttribute(QStringLiteral("name"), m_name);
    if (!m_path.isNull())
        element.setAttribute(QStringLiteral("path"), m_path);
    if (m_broadcast)
        element.setAttribute(QStringLiteral("nodes"), QStringLiteral("*"));
    else if (!m_processes.isEmpty())
        element.setAttribute(QStringLiteral("nodes"), m_processes.toString());
    if (!m_broadcast)
        element.setAttribute(QStringLiteral("uid"), QString::number(m_uid));
    if (m_responseRequired)
        element.setAttribute(QStringLiteral("response"), QStringLiteral("yes"));
    if (!m_sourcePath.isNull())
        element.setAttribute(QStringLiteral("sourcepath"), m_sourcePath);
    document.appendChild(element);
    for (auto it = m_arguments.constBegin(); it != m_arguments.constEnd(); ++it)
        toString(it.value(), it.key(), document, element);

    m_xmlCache = document.toString(1);
    return m_xmlCache;
}

int Command::uidCounter()
{
    return uidCounterValue;
}

void Command::setUidCounter(int value)
{
    uidCounterValue = value;
}

QString sanitiseArgumentLine(const QString &text)
{
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (line.endsWith(QLatin1Char('\\')))
        line += QLatin1Char(' ');
    return line;
}
