#include "config/configfiledescriptor.h"

#include <QRegularExpression>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <climits>

#include "common/textexpansion.h"
#include "config/sharedhelpers.h"

namespace {

const QString &templateVariablesSection()
{
    static const QString name = QStringLiteral("template variables");
    return name;
}

const QString &hostSettingsSection()
{
    static const QString name = QStringLiteral("vedavo devoze host settings");
    return name;
}

// The keys of the older per-host section begin with a host name written
// through the value escape table, where "=" appears as "\=": the key ends
// at the first "=" that is not part of an escape.
int unescapedEquals(const QString &line)
{
    for (int i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('\\'))
            ++i;
        else if (line.at(i) == QLatin1Char('='))
            return i;
    }
    return -1;
}

// A line break inside a name or value would end the line early on reading,
// and what follows would be read as a key or a section of its own.
QString singleLine(const QString &text, const QString &section, const QString &key, const char *what)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String(" "));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    qWarning("Configuration %s of key \"%s\" in section \"%s\" holds a line break; it is written with a blank in its place.",
             what, key.toLocal8Bit().constData(), section.toLocal8Bit().constData());
    return result;
}

void writeLine(QTextStream &stream, const QString &section, const QString &key, const QString &value)
{
    stream << singleLine(key, section, key, "key") << " = " << singleLine(value, section, key, "value") << '\n';
}

QString elementName(const QString &name)
{
    QString result = name;
    result.replace(QLatin1Char(' '), QLatin1Char('-'));
    return result;
}

bool isXmlName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    return pattern.match(name).hasMatch() && !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

} // namespace

const QString &ConfigFileDescriptor::firstLine()
{
    static const QString text = QStringLiteral("Config File");
    return text;
}

const QString &ConfigFileDescriptor::olderFirstLine()
{
    static const QString text = QStringLiteral("Kyr Config File");
    return text;
}

const QString &ConfigFileDescriptor::versionSection()
{
    static const QString text = QStringLiteral("version");
    return text;
}

ConfigFileDescriptor::ConfigFileDescriptor(int category, const QString &fileName, const QString &legacyFileName)
    : category(category), version(CurrentVersion), fileName(fileName), legacyFileName(legacyFileName)
{
}

QString ConfigFileDescriptor::categoryTypeText(int category)
{
    switch (category) {
    case SessionConfigCategory: return QStringLiteral("session");
    case UserConfigCategory: return QStringLiteral("user");
    case SystemConfigCategory: return QStringLiteral("system");
    case AllConfigCategory: return QStringLiteral("all");
    default: return QString();
    }
}

int ConfigFileDescriptor::categoryFromTypeText(const QString &text)
{
    for (int c = SessionConfigCategory; c <= SystemConfigCategory; ++c) {
        if (text == categoryTypeText(c))
            return c;
    }
    return AllConfigCategory;
}

void ConfigFileDescriptor::setValue(const QString &section, const QString &key, const QString &value)
{
    sections[section][key] = value;
}

QString ConfigFileDescriptor::value(const QString &section, const QString &key) const
{
    const auto s = sections.constFind(section);
    if (s == sections.constEnd())
        return QString();
    return s->value(key);
}

bool ConfigFileDescriptor::contains(const QString &section, const QString &key) const
{
    const auto s = sections.constFind(section);
    return s != sections.constEnd() && s->contains(key);
}

void ConfigFileDescriptor::writeText(QTextStream &stream) const
{
    stream << firstLine() << '\n' << '\n';
    const QString &versionName = versionSection();
    stream << '[' << versionName << ']' << '\n';
    writeLine(stream, versionName, QStringLiteral("version"), value(versionName, QStringLiteral("version")));
    writeLine(stream, versionName, QStringLiteral("type"), value(versionName, QStringLiteral("type")));
    for (auto s = sections.constBegin(); s != sections.constEnd(); ++s) {
        if (s.key() == versionName)
            continue;
        stream << '\n' << '[' << singleLine(s.key(), s.key(), QString(), "section name") << ']' << '\n';
        for (auto k = s->constBegin(); k != s->constEnd(); ++k)
            writeLine(stream, s.key(), k.key(), k.value());
    }
}

QString ConfigFileDescriptor::text() const
{
    QString result;
    QTextStream stream(&result, QIODevice::WriteOnly);
    writeText(stream);
    stream.flush();
    return result;
}

bool ConfigFileDescriptor::readText(QTextStream &stream)
{
    if (stream.atEnd())
        return false;
    const QString first = stream.readLine();
    if (first != firstLine() && first != olderFirstLine())
        return false;
    version = 0;
    lines.clear();
    // The entries start on the file's second line.
    sections = parseSections(stream, &lines, 2);
    return true;
}

bool ConfigFileDescriptor::keepsKeyCase(const QString &section)
{
    return section == templateVariablesSection() || section == QLatin1String("signal dispositions")
        || section == hostSettingsSection();
}

ConfigSections ConfigFileDescriptor::parseSections(QTextStream &stream, ConfigLines *lines, int firstLine)
{
    ConfigSections result;
    QString section;
    ConfigSection entries;
    QMap<QString, int> entryLines;
    bool inSection = false;
    auto finishSection = [&]() {
        if (!inSection)
            return;
        result.insert(section, entries); // a repeated section replaces the earlier one
        if (lines)
            lines->insert(section, entryLines);
    };
    for (int number = firstLine; !stream.atEnd(); ++number) {
        const QString line = stripCommentLine(stream.readLine());
        if (line.isEmpty())
            continue;
        if (isSectionLine(line)) {
            finishSection();
            section = line.mid(1, line.size() - 2).toLower();
            entries.clear();
            entryLines.clear();
            inSection = true;
            continue;
        }
        if (!inSection)
            continue;
        QString key;
        QString value;
        const int equals = section == hostSettingsSection() ? unescapedEquals(line) : line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            key = line;
            value = line;
        } else {
            key = line.left(equals).trimmed();
            value = line.mid(equals + 1).trimmed();
            if (value.isEmpty())
                value = QString();
        }
        if (!keepsKeyCase(section))
            key = key.toLower();
        entries.insert(key, value);
        entryLines.insert(key, number);
    }
    finishSection();
    return result;
}

void ConfigFileDescriptor::writeXml(QXmlStreamWriter &writer) const
{
    const QString &versionName = versionSection();
    writer.writeStartElement(versionName);
    writer.writeTextElement(QStringLiteral("version"), value(versionName, QStringLiteral("version")));
    writer.writeTextElement(QStringLiteral("type"), value(versionName, QStringLiteral("type")));
    writer.writeEndElement();
    for (auto s = sections.constBegin(); s != sections.constEnd(); ++s) {
        if (s.key() == versionName)
            continue;
        const QString sectionElement = elementName(s.key());
        if (!isXmlName(sectionElement))
            continue;
        writer.writeStartElement(sectionElement);
        const bool variables = s.key() == templateVariablesSection();
        for (auto k = s->constBegin(); k != s->constEnd(); ++k) {
            if (variables) {
                writer.writeStartElement(QStringLiteral("variable"));
                writer.writeTextElement(QStringLiteral("name"), k.key());
                writer.writeTextElement(QStringLiteral("value"), k.value());
                writer.writeEndElement();
                continue;
            }
            const QString keyElement = elementName(k.key());
            if (isXmlName(keyElement))
                writer.writeTextElement(keyElement, k.value());
        }
        writer.writeEndElement();
    }
}

QString ConfigFileDescriptor::flagText(bool value)
{
    return yesNoText(value);
}

QString ConfigFileDescriptor::numberText(int value)
{
    return QString::number(value);
}

QString ConfigFileDescriptor::argumentLineText(const QStringList &arguments)
{
    return joinArguments(arguments, true);
}

QString ConfigFileDescriptor::commaListText(const QStringList &items)
{
    return items.join(QLatin1Char(','));
}

ProcessRankSet ConfigFileDescriptor::allRanks()
{
    return ProcessRankSet(0, INT_MAX);
}

QString ConfigFileDescriptor::rankSetText(const ProcessRankSet &set)
{
    if (set == allRanks())
        return QStringLiteral("*");
    return set.toString();
}

QString ConfigFileDescriptor::sizeText(const QSize &size)
{
    return QString::number(size.width()) + QLatin1Char(',') + QString::number(size.height());
}

QString ConfigFileDescriptor::numberedGroupKey(int position, const QString &field)
{
    return QStringLiteral("host%1/%2").arg(position, 2, 10, QLatin1Char('0')).arg(field);
}

bool ConfigFileDescriptor::readFlag(const QString &value)
{
    return isYesText(value);
}

int ConfigFileDescriptor::readNumber(const QString &value)
{
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    return ok ? number : 0;
}

ProcessRankSet ConfigFileDescriptor::readRankSet(const QString &value)
{
    if (value == QLatin1String("*"))
        return allRanks();
    ProcessRankSet set;
    set.parseString(value);
    return set;
}

QStringList ConfigFileDescriptor::readCommaList(const QString &value)
{
    return value.split(QLatin1Char(','), Qt::SkipEmptyParts);
}
