/*
 * Turns template text into tags, header settings and parameter definitions in one pass over the
 * lines. Each line that is neither empty nor a "##" remark goes first to readDefinition(), which
 * looks for "# key: value" or "# NAME: {...}", and then, unless it is a comment line, to
 * scanTags(). Header values are scanned as well, so a tag used only there still counts. Names
 * marked optional are collected on the way and taken out of the tag list after the last line.
 */
#include "config/templateparser.h"

#include "portal/portal.h"

#include <QRegularExpression>

namespace {

const QString tagAttribute = QStringLiteral("tag");
const QString defaultAttribute = QStringLiteral("default");
const QString optionalAttribute = QStringLiteral("optional");

bool isAutoLaunchTag(const QString &tag)
{
    return tag == QLatin1String("AUTO_LAUNCH_TAG") || tag == QLatin1String("AUTOMATIC_LAUNCH_TAG");
}

// A hash followed directly by a lower-case letter, a blank or a tab: header
// settings and definitions ("# submit: qsub") are comment lines, batch
// directives ("#PBS -l nodes=NUM_NODES_TAG") are not.
bool isCommentLine(const QString &line)
{
    if (line.size() < 2 || line.at(0) != QLatin1Char('#'))
        return false;
    // "#!/bin/sh" and "#PBS" fail this test, so the tags on such lines are scanned as uses.
    const QChar next = line.at(1);
    return (next >= QLatin1Char('a') && next <= QLatin1Char('z')) || next == QLatin1Char(' ')
        || next == QLatin1Char('\t');
}

// Pieces between separators outside double quotes, trimmed, quotes kept.
// Empty pieces between two separators are kept; a trailing separator adds
// none, and an empty text gives no pieces.
QStringList quoteSplit(QChar separator, const QString &text)
{
    QStringList pieces;
    // Commas inside quotes do not split: a="x,y",b gives a="x,y" and b. After an unmatched quote
    // the rest of the text stays one piece.
    bool quoted = false;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == separator && !quoted) {
            pieces << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    if (start < text.size())
        pieces << text.mid(start).trimmed();
    return pieces;
}

// The key of a header line: the text before the colon, trimmed, from its
// first ASCII letter on. Empty when it holds no letter.
QString headerKey(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        // Skips the hash and whatever else precedes the first letter: "# submit" gives "submit",
        // and "# 2nd" gives "nd".
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return trimmed.mid(i).trimmed();
    }
    return QString();
}

} // namespace

bool TemplateParser::parseFile(const QString &path)
{
    Portal *portal = Portal::instance();
    QString text;
    if (!portal || portal->readTextFile(path, text) != 0)
        return false;
    parseText(text);
    return true;
}

void TemplateParser::parseText(const QString &text)
{
    m_autoLaunch = false;
    QStringList optionalTags;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        parseLine(line, optionalTags);
    }
    // Done after the loop because a tag may be used before or after the line that marks it
    // optional.
    for (const QString &tag : qAsConst(optionalTags))
        m_tags.removeAll(tag);
}

void TemplateParser::parseLine(const QString &line, QStringList &optionalTags)
{
    // A line beginning "##" is a remark for people only.
    if (line.isEmpty() || line.startsWith(QLatin1String("##")))
        return;
    readDefinition(line, optionalTags);
    // Scanning a definition line here would count the defined name as a use of the tag.
    if (!isCommentLine(line))
        scanTags(line);
}

void TemplateParser::readDefinition(const QString &line, QStringList &optionalTags)
{
    const int hash = line.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return;
    const int colon = line.indexOf(QLatin1Char(':'), hash);
    if (colon < 0)
        return;
    const int open = line.indexOf(QLatin1Char('{'), colon);
    // No brace after the colon makes it a header setting: "# submit: qsub" stores "qsub" under
    // "submit".
    if (open < 0) {
        const QString key = headerKey(line.left(colon));
        if (key.isEmpty())
            return;
        const QString value = unquote(line.mid(colon + 1).trimmed());
        m_header.insert(key, value);
        scanTags(value);
        return;
    }
    const int close = line.indexOf(QLatin1Char('}'), open + 1);
    if (close < 0)
        return;
    const QString before = line.left(colon).trimmed();
    // The last word before the colon is the name: "# QUEUE_TAG" gives "QUEUE_TAG".
    const QString name = before.mid(before.lastIndexOf(QLatin1Char(' ')) + 1);
    if (name.contains(QLatin1Char('$')))
        return;

    Attributes attributes;
    for (const QString &piece : quoteSplit(QLatin1Char(','), line.mid(open + 1, close - open - 1))) {
        const int equals = piece.indexOf(QLatin1Char('='));
        // A bare word such as optional becomes a key with an empty value, which contains() finds
        // below.
        if (equals < 0)
            attributes.insert(unquote(piece), QString(QLatin1String("")));
        else
            attributes.insert(unquote(piece.left(equals)), unquote(piece.mid(equals + 1)));
    }
    if (Portal *portal = Portal::instance()) {
        const QString environment = portal->getEnvironmentVariable(name);
        // Tests for null, not for empty, so an empty but non-null value still replaces the
        // template's default.
        if (!environment.isNull())
            attributes.insert(defaultAttribute, environment);
    }
    // Set after the braces are read, so an attribute written as "tag" cannot displace the name.
    attributes.insert(tagAttribute, name);
    m_definitions << attributes;
    if (attributes.contains(optionalAttribute))
        optionalTags << name;
}

void TemplateParser::scanTags(const QString &text)
{
    static const QRegularExpression tagPattern(QStringLiteral("\\b([A-Za-z0-9_]+_TAG)\\b"));
    int from = 0;
    for (;;) {
        const QRegularExpressionMatch match = tagPattern.match(text, from);
        if (!match.hasMatch())
            return;
        const int start = match.capturedStart(1);
        // Resuming one character on cannot match the tail of the same tag: "_" and alphanumerics
        // are all word characters, so \b finds no boundary inside it.
        from = start + 1;
        // A name written straight after a leading hash is a definition's
        // name, not a use.
        if (start == 1 && text.at(0) == QLatin1Char('#'))
            continue;
        const QString tag = match.captured(1);
        if (isAutoLaunchTag(tag))
            m_autoLaunch = true;
        if (!m_tags.contains(tag))
            m_tags << tag;
    }
}

QMap<QString, QString> TemplateParser::defaults() const
{
    QMap<QString, QString> result;
    for (const Attributes &attributes : m_definitions) {
        const auto it = attributes.constFind(defaultAttribute);
        if (it != attributes.constEnd())
            result.insert(attributes.value(tagAttribute), it.value());
    }
    return result;
}

QString TemplateParser::headerValue(const QString &key, const QString &fallback) const
{
    return m_header.value(key, fallback);
}

QString TemplateParser::unquote(const QString &text)
{
    // For a lone quote the call becomes mid(1, -1), everything from position 1 on, which is empty.
    if (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}
