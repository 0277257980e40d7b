// The HTML log as a page: serialisation with its scripts and style sheets
// inlined, the fixed style sheet, the navigation bars and the sections.

#include "gui/htmllog.h"

#include "common/texthelpers.h"

#include <QFileInfo>

namespace {

// Pairs a placeholder with the resource to put in its place. The placeholder is matched as text in
// the serialised page, so it must equal what the serialiser writes for the empty element, down to
// the "/>".
struct HtmlPageResource
{
    const char *placeholder;
    const char *resource;
};

// contentsText() works through these entries in order, each time over the whole text, including
// resources already inlined. A resource that itself held the placeholder of its own or a later
// entry would have it replaced as well.
const HtmlPageResource htmlPageResources[] = {
    { "<prettify-css-block/>", ":/kyr/prettify/google-code-prettify/prettify.css" },
    { "<prettify-block/>", ":/kyr/prettify/google-code-prettify/prettify.js" },
    { "<prettify-lang-fortran-block/>", ":/kyr/prettify/google-code-prettify/lang-fortran.js" },
    { "<jquery-block/>", ":/kyr/jquery/jquery-1.6.2.min.js" },
    { "<offlinelog-block/>", ":/kyr/offlinelog.js" },
};

// styleSheet() joins these strings with nothing between them, so each entry has to be a complete
// rule with its closing brace. Two literals with no comma between them form one entry, as for
// ".navbar a" and "div.Tooltip". Between selectors of equal weight the later rule wins, so the
// order counts.
const char *const htmlPageStyleRules[] = {
    "body { font-family: Sans-Serif; }",
    "table {  border-collapse: collapse }",
    "td, th { border: 1px solid black; padding:4px }",
    "table.nested { margin: 5px }",
    ".nested td, .nested th { border: 1px dotted grey; padding: 0px 2px 0px 2px }",
    ".nested td { font-family: monospace }",
    " .nested th { font-size: small }",
    ".diff td { background: LightGrey; }",
    "td { vertical-align: top }",
    ".navbar { list-style-type:none; margin:0; padding:0; background-color: LightGrey; padding:3px; }",
    ".navbar li { display:inline-block; }",
    ".navbar a { display:block; min-width: 120px; text-align:center; text-decoration: none; color: black; "
    "background: lavender; padding: 2px; padding-left: 10px; padding-right: 10px; }",
    ".navbar a:hover,a:active { text-decoration:underline }",
    "#expand-bar a { text-decoration: none; color: black; }",
    ".Across {float:left;}",
    "div.Pad {float:left;width:1.4%;}",
    "table.LeakTable {width:50%;float:left;}",
    "table.LeakTable td, table.LeakTable th {border:none}",
    "table.LeakTable th {text-align:left;}",
    "table.LeakTableLegend {float:left;}",
    "table.LeakTableLegend td, table.LeakTableLegend th {border:none;}",
    "table.LeakTableLegend th {text-align:left;width:0;font-weight:normal;}",
    "table.LeakTableLegend td div {width:100%;float:left;}",
    "table.backtrace { width: 100%; }",
    "table.backtrace td, table.backtrace th { border: 1px solid grey; }",
    "table.backtrace td { font-family: monospace }",
    " table.backtrace thead { font-size: small; background-color: lightgrey; }",
    "div.Tooltip { background-color:#f7fab9; padding:5px; border-style:solid; border-color:black; border-width:1px; "
    "position:fixed; z-index:1; }",
    "div.Tooltip p { margin-top: 0em; margin-bottom: 0.6em; }",
    "div.Tooltip p:last-child { margin-bottom: 0px }",
    "a.interactiveLink { cursor: pointer; text-decoration: underline; }",
    "a.interactiveLink:link { color:black; }",
    "a.interactiveLink:hover { color:blue; }",
    "a.interactiveLink:active { color:red; }",
    ".unstyled-link { color: black; text-decoration: none; }",
    ".text-with-tooltip { font-weight: bold; cursor: help; }",
    "p.note { font-size: small; }",
    "pre.prettyprint { padding: 0px; }",
    ".source-preview.prettyprint { display: inline; border: 0px }",
    "ol.linenums { margin-left: 5px; }",
};

struct HtmlPageSection
{
    // Used in two ways by appendNavigationBar(): as an anchor, "#output", and as part of a file
    // name, "run-output.html".
    const char *id;
    const char *title;
};

// The order here is the order of the links in the bar. QT_TRANSLATE_NOOP leaves the literal as it
// is and marks it for translation; the lookup waits until the bar is built, when the language is
// known.
const HtmlPageSection htmlPageSections[] = {
    { "messages", QT_TRANSLATE_NOOP("HtmlLog", "Messages") },
    { "tracepoints", QT_TRANSLATE_NOOP("HtmlLog", "Tracepoints") },
    { "leaks", QT_TRANSLATE_NOOP("HtmlLog", "Memory Leak Report") },
    { "output", QT_TRANSLATE_NOOP("HtmlLog", "Output") },
};

} // namespace

// Works on a string made from the document, which itself keeps its placeholders, so the page can
// be serialised again after more rows have been added.
QString HtmlLog::contentsText() const
{
    // An indent of 0 puts line breaks between elements but no leading spaces. The replacement
    // below matches the declaration exactly; if the serialiser wrote it differently, the text
    // would stay as it is.
    QString text = m_document.toString(0);
    // The declaration as it is usually written, in double quotes.
    text.replace(QStringLiteral("<!DOCTYPE html PUBLIC '%1' '%2'>").arg(QLatin1String(htmlLogPublicId), QLatin1String(htmlLogSystemId)),
                 QStringLiteral("<!DOCTYPE html PUBLIC \"%1\" \"%2\">").arg(QLatin1String(htmlLogPublicId), QLatin1String(htmlLogSystemId)));
    for (const HtmlPageResource &entry : htmlPageResources) {
        // The resources are our own files, kept as UTF-8 whatever the locale.
        const QString resource = readLocalTextFile(QLatin1String(entry.resource), "UTF-8");
        // Inlining after serialisation keeps "<" and "&" in scripts from being escaped. The CDATA
        // section makes an XML parser take them as plain characters, and the comment marks around
        // its delimiters hide those from the script and CSS parsers. The resource must not contain
        // "]]>", which would end the section early.
        text.replace(QLatin1String(entry.placeholder),
                     QLatin1String("/* <![CDATA[ */") + resource + QLatin1String("/* ]]> */"));
    }
    return text;
}

QString HtmlLog::styleSheet()
{
    QString sheet;
    for (const char *rule : htmlPageStyleRules)
        sheet += QLatin1String(rule);
    return sheet;
}

// Derives the file of one section from the name of the log: "/tmp/run.html" with "leaks" gives
// "/tmp/run-leaks.html". The split is at the last dot, so "run.1.html" gives "run.1-leaks.html". A
// relative log name is resolved against the current directory.
QString HtmlLog::sectionFileName(const QString &sectionId) const
{
    const QFileInfo info(fileName());
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1);
    // One arg() call with all four strings fills the markers in a single pass, so a "%1" within a
    // file name is left alone.
    return QStringLiteral("%1/%2-%3.%4").arg(info.absolutePath(), base, sectionId, suffix);
}

// With fileLinks the links lead to the end of separate section files, such as
// "/tmp/run-output.html#end"; without it they lead to anchors in the same page, such as "#output".
void HtmlLog::appendNavigationBar(const QString &id, bool fileLinks)
{
    appendToBody(createBreak());
    QDomElement bar = createElement(QStringLiteral("ul"));
    bar.setAttribute(QStringLiteral("class"), QStringLiteral("navbar"));
    // A null id leaves the attribute out, while an empty but non-null one would still be written.
    if (!id.isNull())
        bar.setAttribute(QStringLiteral("id"), id);
    for (const HtmlPageSection &section : htmlPageSections) {
        const QString sectionId = QLatin1String(section.id);
        // The leak section is optional, so its link is dropped when the log has no leaks. The test
        // compares the id literally and must follow any renaming in the table.
        if (sectionId == QLatin1String("leaks") && !m_withLeaks)
            continue;
        QDomElement link = createLink(fileLinks ? sectionFileName(sectionId) + QLatin1String("#end")
                                                : QLatin1Char('#') + sectionId);
        link.appendChild(createText(tr(section.title)));
        QDomElement item = createElement(QStringLiteral("li"));
        item.appendChild(link);
        bar.appendChild(item);
    }
    appendToBody(bar);
}

// Has to run before the first renderMessage(), which adds its rows to the table stored here.
void HtmlLog::addMessagesSection()
{
    appendToBody(createTextElement(QStringLiteral("h3"), tr("Messages")));
    QDomElement bar = createElement(QStringLiteral("p"));
    // Hidden by an inline style: unless a script clears it, the two links, whose href is a bare
    // "#", stay out of sight. The ids are what scripts and the "#expand-bar a" style rule can find
    // them by.
    bar.setAttribute(QStringLiteral("style"), QStringLiteral("display:none;"));
    bar.setAttribute(QStringLiteral("id"), QStringLiteral("expand-bar"));
    QDomElement expand = createTextElement(QStringLiteral("a"), tr("[+] Expand All"));
    expand.setAttribute(QStringLiteral("id"), QStringLiteral("expand-all"));
    expand.setAttribute(QStringLiteral("href"), QStringLiteral("#"));
    bar.appendChild(expand);
    QDomElement collapse = createTextElement(QStringLiteral("a"), tr("[-] Collapse All"));
    collapse.setAttribute(QStringLiteral("id"), QStringLiteral("collapse-all"));
    collapse.setAttribute(QStringLiteral("href"), QStringLiteral("#"));
    collapse.setAttribute(QStringLiteral("style"), QStringLiteral("margin-left: 1em"));
    bar.appendChild(collapse);
    appendToBody(bar);
    // The headings fix the order in which renderMessage() must append its cells after the number
    // cell.
    m_messagesElement = createTopLevelTable({ tr("Type"), tr("Time"), tr("Processes"), tr("Message") },
                                            QStringLiteral("messages_table"));
}

// Stores the table that renderTracepointHit() fills, so it must come before the first hit. The
// null string means that no id is given, unlike for the messages table.
void HtmlLog::addTracepointsSection()
{
    appendToBody(createTextElement(QStringLiteral("h3"), tr("Tracepoints")));
    m_tracepointsElement =
        createTopLevelTable({ tr("Time"), tr("Tracepoint"), tr("Processes"), tr("Values") }, QString());
}

void HtmlLog::addOutputSection()
{
    appendToBody(createTextElement(QStringLiteral("h3"), tr("Output")));
    // A plain container rather than a table: renderOutput() and renderRawOutput() append to it in
    // order of arrival, and their text inherits the monospace font.
    m_outputElement = createElement(QStringLiteral("div"));
    m_outputElement.setAttribute(QStringLiteral("style"), QStringLiteral("font-family:monospace"));
    appendToBody(m_outputElement);
}

// Adds the heading and an empty container, and keeps the handle so that the report can be filled
// in later. m_withLeaks is not checked here, so the caller has to keep this call in step with the
// link in the navigation bar.
void HtmlLog::addLeaksSection()
{
    appendToBody(createTextElement(QStringLiteral("h3"), tr("Memory Leak Report")));
    m_leakReportElement = createElement(QStringLiteral("div"));
    appendToBody(m_leakReportElement);
}
