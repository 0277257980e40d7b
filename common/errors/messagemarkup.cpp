#include "messagemarkup.h"

#include "texthelpers.h"

#include <QRegularExpression>
#include <QVector>

namespace {

// An element tag: "<", an optional "/", a name, then anything up to the
// first ">" that opens no other tag.
const QRegularExpression &tagPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\G<(/?)([A-Za-z][A-Za-z0-9]*)(\\s[^<>]*)?/?>"));
    return pattern;
}

const QRegularExpression &entityPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\G&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z][A-Za-z0-9]{0,31});"));
    return pattern;
}

QString attributeValue(const QString &attributes, const QString &name)
{
    const QRegularExpression pattern(QStringLiteral("(?:^|\\s)%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'=<>`]+))")
                                         .arg(QRegularExpression::escape(name)),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(attributes);
    if (!match.hasMatch())
        return QString();
    for (int i = 1; i <= 3; ++i) {
        if (match.capturedStart(i) >= 0)
            return match.captured(i);
    }
    return QString();
}

// Decodes the few references an address may carry in HTML source.
QString decodeAttribute(const QString &value)
{
    QString text = value;
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

bool isPreformatStyle(const QString &style)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*white-space\\s*:\\s*(pre|pre-wrap|nowrap)\\s*;?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(style).hasMatch();
}

} // namespace

bool isRelativeLink(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return false;
    // "//host/..." and "\\host\..." name another host.
    if (trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(QLatin1Char('\\')))
        return false;
    // A scheme is letters, digits, "+", "-" and "." before the first ":",
    // ahead of any "/", "?" or "#".
    static const QRegularExpression scheme(QStringLiteral("^[^/?#]*:"));
    return !scheme.match(trimmed).hasMatch();
}

QString keepMessageMarkup(const QString &html)
{
    QString out;
    out.reserve(html.size() + html.size() / 8);
    // Each open link: kept as an element, or replaced by its text and
    // then its address.
    struct OpenLink
    {
        bool kept;
        QString address;
    };
    QVector<OpenLink> openLinks;
    auto closeLink = [&out](const OpenLink &link) {
        if (link.kept)
            out += QLatin1String("</a>");
        else if (!link.address.isEmpty())
            out += QStringLiteral(" (%1)").arg(htmlEscape(link.address));
    };

    int i = 0;
    const int length = html.size();
    while (i < length) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            const QRegularExpressionMatch tag = tagPattern().match(html, i);
            if (tag.hasMatch()) {
                const bool closing = !tag.captured(1).isEmpty();
                const QString name = tag.captured(2).toLower();
                const QString attributes = tag.captured(3);
                bool kept = true;
                if (name == QLatin1String("br")) {
                    if (!closing)
                        out += QLatin1String("<br />");
                } else if (name == QLatin1String("b") || name == QLatin1String("strong") || name == QLatin1String("tt")
                           || name == QLatin1String("code")) {
                    out += closing ? QStringLiteral("</%1>").arg(name) : QStringLiteral("<%1>").arg(name);
                } else if (name == QLatin1String("p")) {
                    if (closing) {
                        out += QLatin1String("</p>");
                    } else {
                        const QString style = attributeValue(attributes, QStringLiteral("style"));
                        if (isPreformatStyle(style))
                            out += QStringLiteral("<p style='%1'>").arg(htmlEscape(style.trimmed()));
                        else
                            out += QLatin1String("<p>");
                    }
                } else if (name == QLatin1String("a")) {
                    if (closing) {
                        if (!openLinks.isEmpty())
                            closeLink(openLinks.takeLast());
                    } else {
                        const QString address = decodeAttribute(attributeValue(attributes, QStringLiteral("href")));
                        if (isRelativeLink(address)) {
                            out += QStringLiteral("<a href=\"%1\">").arg(htmlEscape(address.trimmed()));
                            openLinks.append({true, QString()});
                        } else {
                            openLinks.append({false, address.trimmed()});
                        }
                    }
                } else {
                    kept = false;
                }
                if (kept) {
                    i = tag.capturedEnd(0);
                    continue;
                }
            }
            out += QLatin1String("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QLatin1String("&gt;");
        } else if (c == QLatin1Char('&')) {
            const QRegularExpressionMatch entity = entityPattern().match(html, i);
            if (entity.hasMatch()) {
                out += entity.captured(0);
                i = entity.capturedEnd(0);
                continue;
            }
            out += QLatin1String("&amp;");
        } else {
            out += c;
        }
        ++i;
    }
    // Links left open keep their element closed so later text is no link.
    while (!openLinks.isEmpty())
        closeLink(openLinks.takeLast());
    return out;
}
