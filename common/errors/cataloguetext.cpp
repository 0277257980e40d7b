#include "cataloguetext.h"

#include "texthelpers.h"

#include <QRegularExpression>

QString fillMarkers(const QString &pattern, const QStringList &arguments)
{
    QString result;
    result.reserve(pattern.size());
    const int length = pattern.size();
    const int count = arguments.size();
    int i = 0;
    while (i < length) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && i + 1 < length && pattern.at(i + 1) >= QLatin1Char('1')
            && pattern.at(i + 1) <= QLatin1Char('9')) {
            int number = pattern.at(i + 1).unicode() - '0';
            int used = 2;
            if (i + 2 < length && pattern.at(i + 2).isDigit()) {
                const int twoDigits = number * 10 + (pattern.at(i + 2).unicode() - '0');
                if (twoDigits <= count) {
                    number = twoDigits;
                    used = 3;
                }
            }
            if (number <= count) {
                result += arguments.at(number - 1);
                i += used;
                continue;
            }
        }
        result += c;
        ++i;
    }
    return result;
}

namespace {

bool isRelativeLink(const QString &target)
{
    if (target.isEmpty() || target.startsWith(QLatin1String("//")) || target.startsWith(QLatin1Char('\\')))
        return false;
    for (const QChar c : target) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    // A scheme ("http:", "javascript:", "file:") makes the link absolute.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return !scheme.match(target).hasMatch();
}

// The value of an href attribute as written, with its character references
// decoded.
QString decodeAttribute(QString value)
{
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&apos;"), QLatin1String("'"));
    value.replace(QLatin1String("&#39;"), QLatin1String("'"));
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    value.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
}

class RichTextFilter
{
public:
    QString run(const QString &text)
    {
        static const QRegularExpression reference(
            QStringLiteral("\\G&(lt|gt|amp|quot|apos|#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6});"));
        const int length = text.size();
        int i = 0;
        while (i < length) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('<')) {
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
        while (!m_open.isEmpty())
            closeTop();
        return m_out;
    }

private:
    // Emits a kept element and returns true, or returns false so that the
    // tag is shown as text.
    bool takeTag(const QString &tag)
    {
        static const QRegularExpression shape(QStringLiteral("^\\s*(/?)\\s*([A-Za-z]+)([\\s/][\\s\\S]*)?$"));
        const QRegularExpressionMatch match = shape.match(tag);
        if (!match.hasMatch())
            return false;
        const bool closing = !match.captured(1).isEmpty();
        const QString name = match.captured(2).toLower();
        QString attributes = match.captured(3);
        const bool selfClosing = attributes.trimmed().endsWith(QLatin1Char('/'));

        static const QStringList containers{QStringLiteral("p"), QStringLiteral("b"), QStringLiteral("strong"),
                                            QStringLiteral("code"), QStringLiteral("tt"), QStringLiteral("a")};
        if (name == QLatin1String("br")) {
            m_out += QLatin1String("<br />");
            return true;
        }
        if (!containers.contains(name))
            return false;

        if (closing) {
            // A close without its open element is dropped; one that closes
            // an outer element closes the inner ones first.
            const int at = m_open.lastIndexOf(name);
            if (at >= 0) {
                while (m_open.size() > at)
                    closeTop();
            }
            return true;
        }

        if (name == QLatin1String("a")) {
            static const QRegularExpression href(
                QStringLiteral("\\bhref\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
                QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch link = href.match(attributes);
            if (!link.hasMatch() || m_open.contains(name))
                return true;  // the link text stays, as text
            QString target = link.captured(1);
            if (target.isNull())
                target = link.captured(2);
            if (target.isNull())
                target = link.captured(3);
            target = decodeAttribute(target);
            if (!isRelativeLink(target))
                return true;
            m_out += QStringLiteral("<a href=\"%1\">").arg(htmlEscape(target));
        } else {
            m_out += QLatin1Char('<') + name + QLatin1Char('>');
        }
        m_open.append(name);
        if (selfClosing)
            closeTop();
        return true;
    }

    void closeTop()
    {
        m_out += QLatin1String("</") + m_open.takeLast() + QLatin1Char('>');
    }

    QString m_out;
    QStringList m_open;
};

} // namespace

QString limitedRichText(const QString &text)
{
    return RichTextFilter().run(text);
}
