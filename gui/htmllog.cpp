/*
 * Builds an HTML log as one DOM tree and supplies the node makers its renderers share. The
 * constructor lays down either a bare body or a full page skeleton; after that, nodes are made
 * unattached from m_document and hung in place by whoever asked for them. Without a title
 * m_htmlElement stays null, so work on the head or the html element needs a titled page. The free
 * functions at the end chain event attributes and turn logbook XML into a form that an XML comment
 * can hold, and back.
 */
#include "gui/htmllog.h"

#include <QBuffer>
#include <QDomImplementation>
#include <QPixmap>
#include <QRegularExpression>

const char htmlLogPublicId[] = "-//W3C//DTD XHTML 1.0 Transitional//EN";
const char htmlLogSystemId[] = "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd";

namespace {

const char htmlLogXhtmlNamespace[] = "http://www.w3.org/1999/xhtml";

// The document type goes in through the constructor because QDomDocument has no setter to give it
// one later.
QDomDocument htmlLogNewDocument()
{
    QDomImplementation implementation;
    return QDomDocument(implementation.createDocumentType(QStringLiteral("html"), QLatin1String(htmlLogPublicId),
                                                          QLatin1String(htmlLogSystemId)));
}

} // namespace

HtmlLog::HtmlLog(QObject *parent, const QString &title, const QString &heading, bool withLeaks)
    : FileOfflineLog(parent), m_document(htmlLogNewDocument()), m_withLeaks(withLeaks)
{
    // Null and empty differ here: a null title gives the body-only document, while an empty but
    // non-null one still gets the whole skeleton with empty headings.
    if (title.isNull()) {
        m_bodyElement = createElement(QStringLiteral("body"));
        m_document.appendChild(m_bodyElement);
        return;
    }
    buildSkeleton(title, heading);
}

HtmlLog::~HtmlLog() = default;

void HtmlLog::buildSkeleton(const QString &title, const QString &heading)
{
    m_document.appendChild(m_document.createProcessingInstruction(QStringLiteral("xml"),
                                                                  QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    m_htmlElement = createElement(QStringLiteral("html"));
    m_htmlElement.setAttribute(QStringLiteral("xmlns"), QLatin1String(htmlLogXhtmlNamespace));
    m_htmlElement.setAttribute(QStringLiteral("xml:lang"), tr("en"));
    m_document.appendChild(m_htmlElement);

    QDomElement head = createElement(QStringLiteral("head"));
    appendChild(m_htmlElement, head);
    QDomElement meta = createElement(QStringLiteral("meta"));
    meta.setAttribute(QStringLiteral("http-equiv"), QStringLiteral("X-UA-Compatible"));
    meta.setAttribute(QStringLiteral("content"), QStringLiteral("IE=Edge"));
    appendChild(head, meta);

    // The style and script elements made here hold just an empty placeholder element each, so the
    // tree itself does not carry the long style sheet and script texts.
    QDomElement prettifyStyle = createElement(QStringLiteral("style"));
    prettifyStyle.setAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
    appendChild(prettifyStyle, createElement(QStringLiteral("prettify-css-block")));
    appendChild(head, prettifyStyle);
    for (const char *placeholder : { "prettify-block", "prettify-lang-fortran-block", "jquery-block" }) {
        QDomElement script = createScript();
        appendChild(script, createElement(QLatin1String(placeholder)));
        appendChild(head, script);
    }
    appendChild(head, createTextElement(QStringLiteral("title"), title));
    QDomElement style = createElement(QStringLiteral("style"));
    style.setAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
    appendChild(style, createText(styleSheet()));
    appendChild(head, style);

    // The body must be assigned before the calls below, since appendToBody writes to whatever
    // m_bodyElement refers to.
    m_bodyElement = createElement(QStringLiteral("body"));
    m_bodyElement.setAttribute(QStringLiteral("onload"), QStringLiteral("prettyPrint()"));
    appendChild(m_htmlElement, m_bodyElement);
    appendToBody(createTextElement(QStringLiteral("h2"), title));
    appendToBody(createTextElement(QStringLiteral("h3"), heading));
    QDomElement pageScript = createScript();
    appendChild(pageScript, createElement(QStringLiteral("offlinelog-block")));
    appendToBody(pageScript);
}

QDomElement HtmlLog::createElement(const QString &tagName)
{
    return m_document.createElement(tagName);
}

QDomElement HtmlLog::createTextElement(const QString &tagName, const QString &text)
{
    QDomElement element = createElement(tagName);
    element.appendChild(createText(text));
    return element;
}

QDomText HtmlLog::createText(const QString &text)
{
    return m_document.createTextNode(text);
}

// The parent comes by value, yet the real tree changes: a QDomNode is a handle to a shared node. A
// child that already hangs elsewhere is moved, not copied.
void HtmlLog::appendChild(QDomNode parent, const QDomNode &child)
{
    parent.appendChild(child);
}

void HtmlLog::appendToBody(const QDomNode &node)
{
    m_bodyElement.appendChild(node);
}

QDomElement HtmlLog::createAnchor(const QString &name)
{
    QDomElement anchor = createElement(QStringLiteral("a"));
    anchor.setAttribute(QStringLiteral("name"), name);
    return anchor;
}

QDomElement HtmlLog::createLink(const QString &target)
{
    QDomElement link = createElement(QStringLiteral("a"));
    link.setAttribute(QStringLiteral("href"), target);
    return link;
}

QDomElement HtmlLog::createBreak()
{
    return createElement(QStringLiteral("br"));
}

QDomElement HtmlLog::createClearDiv()
{
    QDomElement div = createElement(QStringLiteral("div"));
    div.setAttribute(QStringLiteral("style"), QStringLiteral("clear: both;"));
    // The serialiser writes the reference as a numeric no-break space, which needs no entity
    // declaration. It also keeps the div from being empty: a self-closed div is taken by HTML
    // parsers as a start tag that is never closed, and would swallow what follows.
    div.appendChild(m_document.createEntityReference(QStringLiteral("#160")));
    return div;
}

QDomElement HtmlLog::createScript()
{
    QDomElement script = createElement(QStringLiteral("script"));
    script.setAttribute(QStringLiteral("type"), QStringLiteral("text/javascript"));
    return script;
}

void HtmlLog::appendWithNonBreakingSpaces(QDomNode parent, const QString &text)
{
    // Each space becomes a no-break space reference; the characters between
    // go in as one text node (the page reads the same as with a node per
    // character, at a fraction of the nodes).
    int start = 0;
    // The loop runs one step past the end so that the last run of characters is written too. For
    // "a  bc" it appends "a", two references and, at i = 5, "bc"; between the two spaces start
    // equals i, so no empty text node is made. An empty text appends nothing.
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != QLatin1Char(' '))
            continue;
        if (i > start)
            parent.appendChild(createText(text.mid(start, i - start)));
        if (i < text.size())
            parent.appendChild(m_document.createEntityReference(QStringLiteral("#160")));
        start = i + 1;
    }
}

QDomElement HtmlLog::createImage(const QPixmap &pixmap, const QString &alternativeText)
{
    // The picture is encoded in memory and placed in the src attribute itself, so the page needs
    // no image file beside it. Base64 is pure ASCII, which makes fromLatin1 lossless.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    QDomElement image = createElement(QStringLiteral("img"));
    image.setAttribute(QStringLiteral("src"), QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64()));
    image.setAttribute(QStringLiteral("alt"), alternativeText);
    return image;
}

void HtmlLog::appendLogbookXml(const QString &text)
{
    m_htmlElement.appendChild(m_document.createComment(escapeLogbookXml(text)));
}

void appendAttribute(QDomElement element, const QString &name, const QString &suffix)
{
    // A missing attribute reads as empty, so the first call simply sets it. Event handlers are
    // chained this way, so each suffix has to be a finished statement ending in a semicolon, or
    // the next one would run into it.
    element.setAttribute(name, element.attribute(name) + suffix);
}

// A comment may not hold "--", so each pair of hyphens is kept as
// "&hyphen;&hyphen;". So that a text already holding "&hyphen;" reads back
// as itself, every "&" that starts "&hyphen;" or "&amp;...amp;hyphen;"
// gets one more "amp;"; reading removes it again.
QString escapeLogbookXml(const QString &text)
{
    static const QRegularExpression entity(QStringLiteral("&((?:amp;)*hyphen;)"));
    QString escaped = text;
    // This has to come before the hyphens are replaced; the other way round, the entities just
    // written for "--" would be escaped as well. "a--b" becomes "a&hyphen;&hyphen;b", and a
    // literal "&hyphen;" becomes "&amp;hyphen;".
    escaped.replace(entity, QStringLiteral("&amp;\\1"));
    escaped.replace(QLatin1String("--"), QLatin1String("&hyphen;&hyphen;"));
    return escaped;
}

void unescapeLogbookXml(QString &text)
{
    // One pass handles both forms, and restored text is not scanned again: a literal
    // "&hyphen;&hyphen;" that was stored escaped comes back as itself and does not turn into "--".
    static const QRegularExpression escapes(QStringLiteral("&hyphen;&hyphen;|&amp;((?:amp;)*hyphen;)"));
    QString result;
    result.reserve(text.size());
    int from = 0;
    QRegularExpressionMatchIterator it = escapes.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += text.midRef(from, match.capturedStart() - from);
        // The group takes part only in the second alternative, where it holds at least "hyphen;",
        // so its length tells which form was matched.
        if (match.capturedLength(1) > 0)
            result += QLatin1Char('&') + match.captured(1);
        else
            result += QLatin1String("--");
        from = match.capturedEnd();
    }
    result += text.midRef(from);
    text = result;
}

bool isHtmlSuffix(const QString &suffix)
{
    // The suffix is expected without its dot: "HTM" matches, ".html" does not.
    return suffix.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0;
}
