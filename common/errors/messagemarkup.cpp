/*
 * Filters rich text in one pass from left to right, copying plain characters, escaping stray
 * markup characters and rebuilding the few tags it keeps. run() finds a candidate tag and
 * takeTag() either consumes it or refuses it, in which case its "<" is escaped and the scan goes
 * on with the next character. Open elements sit on a stack that closeTop() unwinds, so the output
 * stays properly nested even when the input is not. isRelativeLink() decides whether a link stays
 * active or turns into text with its address behind it.
 */
#include "common/errors/messagemarkup.h"

#include "common/texthelpers.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The value of an attribute as written, with its character references
// decoded.
QString decodeAttribute(QString value)
{
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&apos;"), QLatin1String("'"));
    value.replace(QLatin1String("&#39;"), QLatin1String("'"));
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // The ampersand has to be decoded last. Done first, "&amp;lt;" would become "&lt;" and then
    // "<", decoding the value twice.
    value.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
}

// The named attribute's value (quoted or not, references decoded); null
// when the attribute is absent.
QString attributeValue(const QString &attributes, const char *name)
{
    // The name must stand at the start or after a blank or slash, so "data-href" is not taken for
    // "href".
    const QRegularExpression pattern(
        QStringLiteral("(?:^|[\\s/])%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'=<>`]+))").arg(QLatin1String(name)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(attributes);
    if (!match.hasMatch())
        return QString();
    // The three groups are the double-quoted, single-quoted and bare forms. Testing the start
    // position instead of the text lets an empty quoted value count as present.
    for (int i = 1; i <= 3; ++i) {
        if (match.capturedStart(i) >= 0)
            return decodeAttribute(match.captured(i));
    }
    return QString();
}

// The whole style must be this single declaration; with a second property beside it the paragraph
// loses its style.
bool isPreformatStyle(const QString &style)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*white-space\\s*:\\s*(pre|pre-wrap|nowrap)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(style).hasMatch();
}

// Output and open elements pile up in the members, so one object serves a single run.
class MarkupFilter
{
public:
    QString run(const QString &text)
    {
        // \G ties the match to the offset given. Without it, a bare "&" would match a reference
        // further on in the text.
        static const QRegularExpression reference(
            QStringLiteral("\\G&(lt|gt|amp|quot|apos|#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6});"));
        m_out.reserve(text.size() + text.size() / 8);
        const int length = text.size();
        int i = 0;
        while (i < length) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('<')) {
                // A tag counts only if its ">" comes before the next "<". In "a < b" followed by a
                // real tag, the first "<" meets another "<" first and is escaped, and the real tag
                // is still recognised.
                const int end = text.indexOf(QLatin1Char('>'), i + 1);
                const int nextOpen = text.indexOf(QLatin1Char('<'), i + 1);
                if (end > 0 && (nextOpen < 0 || nextOpen > end) && takeTag(text.mid(i + 1, end - i - 1))) {
                    i = end + 1;
                    continue;
                }
                m_out += QLatin1String("&lt;");
            } else if (c == QLatin1Char('>')) {
                m_out += QLatin1String("&gt;");
            } else if (c == QLatin1Char('&')) {
                const QRegularExpressionMatch match = reference.match(text, i);
                if (match.hasMatch()) {
                    // Copied unchanged, so text that is already escaped is not escaped twice. A
                    // name outside the list, such as "&nbsp;", gets its "&" escaped and shows
                    // literally.
                    m_out += match.captured(0);
                    i += match.capturedLength(0);
                    continue;
                }
                m_out += QLatin1String("&amp;");
            } else {
                m_out += c;
            }
            ++i;
        }
        // Elements the input left open are closed here, innermost first.
        while (!m_open.isEmpty())
            closeTop();
        return m_out;
    }

private:
    struct Open
    {
        QString name;
        // A link that is not kept: its address follows its text.
        QString shownAddress;
        // False for a link whose tags are not written; it still takes a place on the stack so that
        // its closing tag finds it.
        bool emitted = true;
    };

    // Emits a kept element and returns true, or returns false so that the
    // tag is shown as the characters it is.
    bool takeTag(const QString &tag)
    {
        // After the letters only a blank, a slash or the end may follow, so a name with a digit,
        // such as "h1", is refused and shown as text.
        static const QRegularExpression shape(QStringLiteral("^\\s*(/?)\\s*([A-Za-z]+)([\\s/][\\s\\S]*)?$"));
        const QRegularExpressionMatch match = shape.match(tag);
        if (!match.hasMatch())
            return false;
        const bool closing = !match.captured(1).isEmpty();
        const QString name = match.captured(2).toLower();
        const QString attributes = match.captured(3);
        const bool selfClosing = attributes.trimmed().endsWith(QLatin1Char('/'));

        if (name == QLatin1String("br")) {
            // A closing br writes nothing but is still consumed, so it does not show up as text.
            if (!closing)
                m_out += QLatin1String("<br />");
            return true;
        }
        static const QStringList containers{QStringLiteral("p"),    QStringLiteral("b"),  QStringLiteral("strong"),
                                            QStringLiteral("code"), QStringLiteral("tt"), QStringLiteral("a")};
        if (!containers.contains(name))
            return false;

        if (closing) {
            // A close without its open element is dropped; one that closes
            // an outer element closes the inner ones first.
            for (int at = m_open.size() - 1; at >= 0; --at) {
                if (m_open.at(at).name == name) {
                    // If code was opened inside b and b is closed, this writes the end of code and
                    // then the end of b.
                    while (m_open.size() > at)
                        closeTop();
                    break;
                }
            }
            return true;
        }

        Open open;
        open.name = name;
        if (name == QLatin1String("a")) {
            bool inLink = false;
            for (const Open &o : qAsConst(m_open))
                inLink = inLink || o.name == QLatin1String("a");
            const QString address = attributeValue(attributes, "href").trimmed();
            // Nothing is pushed for the inner link, so the next closing tag for a link ends the
            // outer one.
            if (inLink)
                return true; // a link inside a link: its text stays, as text
            if (isRelativeLink(address)) {
                m_out += QStringLiteral("<a href=\"%1\">").arg(htmlEscape(address));
            } else {
                // The address is held back until closeTop(), which puts it behind the link text:
                // "log" with the address "file:x" reads "log (file:x)". A link without an address
                // leaves just its text.
                open.emitted = false;
                open.shownAddress = address;
            }
        } else if (name == QLatin1String("p")) {
            const QString style = attributeValue(attributes, "style");
            if (isPreformatStyle(style))
                m_out += QStringLiteral("<p style='%1'>").arg(htmlEscape(style.trimmed()));
            else
                m_out += QLatin1String("<p>");
        } else {
            m_out += QLatin1Char('<') + name + QLatin1Char('>');
        }
        m_open.append(open);
        if (selfClosing)
            closeTop();
        return true;
    }

    void closeTop()
    {
        // takeLast() needs a non-empty stack, which the callers ensure.
        const Open open = m_open.takeLast();
        if (open.emitted)
            m_out += QLatin1String("</") + open.name + QLatin1Char('>');
        else if (!open.shownAddress.isEmpty())
            m_out += QStringLiteral(" (%1)").arg(htmlEscape(open.shownAddress));
    }

    QString m_out;
    QList<Open> m_open;
};

} // namespace

bool isRelativeLink(const QString &address)
{
    // An empty address is refused, which also covers a link with no href. A leading "//" would
    // name a host.
    if (address.isEmpty() || address.startsWith(QLatin1String("//")) || address.startsWith(QLatin1Char('\\')))
        return false;
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    // A colon ahead of any "/", "?" or "#" starts a scheme ("http:",
    // "javascript:", "file:").
    static const QRegularExpression scheme(QStringLiteral("^[^/?#]*:"));
    // "page.html#a:b" passes because "#" comes before the colon, while "mailto:x" is refused.
    return !scheme.match(address).hasMatch();
}

QString keepMessageMarkup(const QString &html)
{
    return MarkupFilter().run(html);
}
