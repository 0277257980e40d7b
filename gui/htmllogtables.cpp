// Cells, tables, numbered rows, toggle blocks and value rendering of the
// HTML logs. The classes and ids produced here are what the log's style
// sheet and page script act on.

#include "gui/htmllog.h"

#include <QColor>
#include <QFont>
#include <QPixmap>

namespace {

void htmlTablesRegisterElementType()
{
    // The static initialiser runs once per process, so appendValue can call this for each value at
    // no real cost.
    static const int id = qRegisterMetaType<QDomElement>("QDomElement");
    Q_UNUSED(id);
}

// The defaults mean "no styling": an invalid colour makes createNestedTable leave out the style
// attribute.
struct HtmlRowStyle
{
    QColor colour;
    bool bold = false;
    bool italic = false;
};

// Takes the colours and fonts at the start of a row off it.
HtmlRowStyle htmlTablesTakeRowStyle(QVariantList &row)
{
    HtmlRowStyle style;
    // Stops at the first item that is neither colour nor font, so a colour further along stays in
    // the row as content. If several colours or fonts lead the row, the last of each kind wins.
    while (!row.isEmpty()) {
        const QVariant &first = row.first();
        if (first.userType() == QMetaType::QColor) {
            style.colour = first.value<QColor>();
        } else if (first.userType() == QMetaType::QFont) {
            const QFont font = first.value<QFont>();
            // variableRows passes weight 75 for changed values and 50 otherwise; this threshold
            // turns the first into bold and leaves the second plain.
            style.bold = font.weight() > 57;
            style.italic = font.style() != QFont::StyleNormal;
        } else {
            break;
        }
        row.removeFirst();
    }
    return style;
}

// Items that have no string form of their own (lists, elements, pixmaps).
QString htmlTablesItemText(const QVariant &item)
{
    // The empty string also matters to createNestedTable, which gives its row class only to cells
    // whose text is not empty.
    if (item.userType() == QMetaType::QVariantList || item.userType() == QMetaType::QPixmap
        || item.userType() == qMetaTypeId<QDomElement>())
        return QString();
    return item.toString();
}

bool htmlTablesIsCrashedRow(const QVariantList &row)
{
    for (const QVariant &item : row) {
        // The blank after the asterisk is required and must be followed by more text: "  * main"
        // matches, while "*" or "* " is trimmed to a lone asterisk and does not.
        if (htmlTablesItemText(item).trimmed().startsWith(QLatin1String("* ")))
            return true;
    }
    return false;
}

} // namespace

// The node is moved into the new cell, not copied, and the cell still has to be appended to a row.
QDomElement HtmlLog::createCell(const QDomNode &node)
{
    QDomElement cell = createElement(QStringLiteral("td"));
    cell.appendChild(node);
    return cell;
}

void HtmlLog::appendLines(QDomElement parent, const QString &text)
{
    // Empty parts are skipped, so blank lines vanish and a closing line feed adds nothing:
    // "a\n\nb\n" becomes a, one break, b.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            parent.appendChild(createBreak());
        parent.appendChild(createText(lines.at(i)));
    }
}

// Renders a value by its type and calls itself for the items of a list, so lists may nest and may
// mix text, pixmaps and elements. The parent is passed by value, but a QDomElement is a handle to
// a shared node, so the caller's element does receive the children.
void HtmlLog::appendValue(QDomElement parent, const QVariant &value)
{
    htmlTablesRegisterElementType();
    const int type = value.userType();
    if (type == QMetaType::QVariantList) {
        for (const QVariant &item : value.toList()) {
            appendValue(parent, item);
            parent.appendChild(createText(QStringLiteral(" ")));
        }
    } else if (type == QMetaType::QPixmap) {
        const QPixmap pixmap = value.value<QPixmap>();
        if (!pixmap.isNull())
            parent.appendChild(createImage(pixmap, tr("Sparkline")));
    } else if (type == qMetaTypeId<QDomElement>()) {
        // appendChild moves an element that already has a parent. A given element value can
        // therefore stand in one place only; rendering the same rows a second time takes it out of
        // the first table.
        parent.appendChild(value.value<QDomElement>());
    } else {
        appendWithNonBreakingSpaces(parent, value.toString());
    }
}

// Line numbering and language travel in the class attribute: firstLine 7 with fortran set gives
// "prettyprint linenums:7 lang-fortran". NoLineNumbers leaves out the numbering part.
QDomElement HtmlLog::createSourcePreview(const QString &source, uint firstLine, bool fortran)
{
    QString classes = QStringLiteral("prettyprint");
    if (firstLine != NoLineNumbers)
        classes += QStringLiteral(" linenums:%1").arg(firstLine);
    if (fortran)
        classes += QStringLiteral(" lang-fortran");
    QDomElement pre = createElement(QStringLiteral("pre"));
    pre.setAttribute(QStringLiteral("class"), classes);
    pre.appendChild(createText(source));
    return pre;
}

// Builds the heading and an empty tbody but attaches the table to nothing; that is left to the
// caller. Rows belong in the tbody, which createTopLevelTable and createNestedTable look up by its
// tag name.
QDomElement HtmlLog::createTable(bool numbered, const QVariantList &headers, const QString &cssClass,
                                 const QString &id)
{
    QDomElement table = createElement(QStringLiteral("table"));
    if (!id.isEmpty())
        table.setAttribute(QStringLiteral("id"), id);
    if (!cssClass.isEmpty())
        table.setAttribute(QStringLiteral("class"), cssClass);
    QDomElement head = createElement(QStringLiteral("thead"));
    QDomElement headerRow = createElement(QStringLiteral("tr"));
    // This extra heading stands above the number cell that addNumberedRow puts first, so both need
    // the same choice of numbering to keep the columns aligned.
    if (numbered)
        headerRow.appendChild(createTextElement(QStringLiteral("th"), tr("#")));
    for (const QVariant &header : headers) {
        QDomElement cell = createElement(QStringLiteral("th"));
        appendValue(cell, header);
        headerRow.appendChild(cell);
    }
    head.appendChild(headerRow);
    table.appendChild(head);
    table.appendChild(createElement(QStringLiteral("tbody")));
    return table;
}

// The table is attached to the body here, and what comes back is its tbody, ready for
// addNumberedRow.
QDomElement HtmlLog::createTopLevelTable(const QStringList &headers, const QString &id)
{
    QDomElement table = createTable(true, toVariantList(headers), QStringLiteral("toplevel"), id);
    appendToBody(table);
    return table.firstChildElement(QStringLiteral("tbody"));
}

QDomElement HtmlLog::addNumberedRow(QDomElement tbody, quint32 &counter, bool numbered)
{
    QDomElement row = createElement(QStringLiteral("tr"));
    tbody.appendChild(row);
    // The class depends on the counter before it is raised. Starting from 0, the first row gets
    // "diff" and the number 1, so the odd-numbered rows are the marked ones.
    if (counter % 2 == 0)
        row.setAttribute(QStringLiteral("class"), QStringLiteral("diff"));
    // Raised for unnumbered rows too, so they take part in the alternation and use up a number.
    ++counter;
    if (numbered) {
        const QString number = QString::number(counter);
        const QString name = QStringLiteral("message-") + number;
        QDomElement anchor = createTextElement(QStringLiteral("a"), number);
        // The anchor links to its own name, giving each numbered row an address within the page.
        // Names stay unique only as long as the numbered rows of a log share one counter.
        anchor.setAttribute(QStringLiteral("name"), name);
        anchor.setAttribute(QStringLiteral("href"), QLatin1Char('#') + name);
        anchor.setAttribute(QStringLiteral("class"), QStringLiteral("unstyled-link"));
        row.appendChild(createCell(anchor));
    }
    return row;
}

// The result is an outer div with an optional break, the title div and then the content div. The
// flags are bits and can be combined. Title and content are moved into the toggle, so neither may
// be needed elsewhere in the document.
QDomElement HtmlLog::createToggle(const QDomNode &title, const QDomNode &content, int flags)
{
    QDomElement outer = createElement(QStringLiteral("div"));
    if (flags & ToggleBreakBefore)
        outer.appendChild(createBreak());
    QDomElement toggle = createElement(QStringLiteral("div"));
    toggle.setAttribute(QStringLiteral("class"), (flags & ToggleStartExpanded)
                                                     ? QStringLiteral("toggle toggle_start_expanded")
                                                     : QStringLiteral("toggle"));
    // Written out as the reference &#160;, a non-breaking space ahead of the title.
    toggle.appendChild(m_document.createEntityReference(QStringLiteral("#160")));
    toggle.appendChild(title);
    outer.appendChild(toggle);
    QDomElement body = createElement(QStringLiteral("div"));
    body.appendChild(content);
    outer.appendChild(body);
    return outer;
}

QDomElement HtmlLog::createTextToggle(const QString &title, const QDomNode &content, int flags)
{
    return createToggle(createText(title), content, flags);
}

QDomElement HtmlLog::createNestedTable(const QVariantList &rows, const QString &id)
{
    return createNestedTable(rows, id, false);
}

QDomElement HtmlLog::createStackTable(const QVariantList &rows, const QString &id)
{
    return createNestedTable(rows, id, true);
}

// Row 0 supplies the headings and the others become table rows, with empty ones skipped. Leading
// colours and fonts are taken off before cells are made, so they style the row and never take up a
// column. An empty list still gives a table, with no headings and no rows.
QDomElement HtmlLog::createNestedTable(const QVariantList &rows, const QString &id, bool stackRows)
{
    const QVariantList headers = rows.isEmpty() ? QVariantList() : rows.first().toList();
    QDomElement table = createTable(false, headers, QStringLiteral("nested"), id);
    QDomElement tbody = table.firstChildElement(QStringLiteral("tbody"));
    for (int r = 1; r < rows.size(); ++r) {
        QVariantList row = rows.at(r).toList();
        if (row.isEmpty())
            continue;
        QDomElement tr = createElement(QStringLiteral("tr"));
        tbody.appendChild(tr);
        const HtmlRowStyle style = htmlTablesTakeRowStyle(row);
        if (style.colour.isValid())
            tr.setAttribute(QStringLiteral("style"), QStringLiteral("color:%1").arg(style.colour.name()));
        // Decided once for the whole row, since a marker in one item has to colour the class of
        // its neighbours as well.
        const bool crashed = stackRows && htmlTablesIsCrashedRow(row);
        for (const QVariant &item : qAsConst(row)) {
            QDomElement cell = createElement(QStringLiteral("td"));
            tr.appendChild(cell);
            if (stackRows && !htmlTablesItemText(item).isEmpty())
                cell.setAttribute(QStringLiteral("class"), crashed ? QStringLiteral("toggle-row crashed")
                                                                   : QStringLiteral("toggle-row"));
            // Assigning to parent only re-aims the handle. For a bold and italic row it moves from
            // td to b to i, and the value ends up in the innermost element.
            QDomElement parent = cell;
            if (style.bold) {
                QDomElement bold = createElement(QStringLiteral("b"));
                parent.appendChild(bold);
                parent = bold;
            }
            if (style.italic) {
                QDomElement italic = createElement(QStringLiteral("i"));
                parent.appendChild(italic);
                parent = italic;
            }
            appendValue(parent, item);
        }
    }
    return table;
}

// Produces the row format that createNestedTable reads: a heading row, then for each variable an
// optional font and colour, the name and the value. A variable's list starts with its flags, which
// are taken off before the rest is shown. Names starting with "$" are left out, so a map holding
// only those gives just the headings.
QVariantList variableRows(const QVariantMap &variables)
{
    QVariantList rows;
    // The QVariant wrapper keeps the list as one element; appending a bare QVariantList would add
    // its items one by one. The same holds for the value and the row below.
    rows.append(QVariant(QVariantList{ HtmlLog::tr("Name"), HtmlLog::tr("Value") }));
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it) {
        if (it.key().startsWith(QLatin1Char('$')))
            continue;
        QVariantList value = it.value().toList();
        const QString flags = value.isEmpty() ? QString() : value.takeFirst().toString();
        const bool changed = flags.contains(QLatin1String("CHANGED"));
        const bool equal = flags.contains(QLatin1String("EQUAL"));
        QVariantList row;
        if (changed || equal) {
            // Only weight and style are read back from this font. A variable flagged both ways is
            // bold and italic, and the colour for changed values wins.
            QFont font(QString(), -1, changed ? 75 : 50, equal);
            row << QVariant::fromValue(font) << QVariant::fromValue(QColor(changed ? Qt::darkBlue : Qt::darkGreen));
        }
        row << it.key() << QVariant(value);
        rows.append(QVariant(row));
    }
    return rows;
}

QVariantList toVariantList(const QStringList &texts)
{
    QVariantList list;
    list.reserve(texts.size());
    for (const QString &text : texts)
        list.append(text);
    return list;
}
