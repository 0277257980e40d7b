/*
 * Escapes text for rich-text display, turns markup back into plain text, lays out table rows, and
 * handles text files, path lists and console output. Some of the HTML helpers take plain text and
 * pass it through htmlEscape(); others take markup that is already escaped and only add to it, so
 * the two kinds of argument must not be mixed up. Path lists are joined with ":" either as QString
 * or as bytes in the file name encoding, and the unique variants drop later duplicates first.
 */
#include "common/texthelpers.h"

#include "common/productpaths.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>
#include <QTextStream>
#include <QXmlStreamReader>

#include <cstdio>
#include <cstdlib>

// Each input character is translated once, so the "&" of an inserted entity is not escaped again:
// "a<b" becomes "a&lt;b".
QString htmlEscape(const QString &text, bool convertLineBreaks)
{
    QString result;
    result.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': result += QLatin1String("&amp;"); break;
        case '<': result += QLatin1String("&lt;"); break;
        case '>': result += QLatin1String("&gt;"); break;
        case '"': result += QLatin1String("&quot;"); break;
        case '\'': result += QLatin1String("&#39;"); break;
        case '\n':
            if (convertLineBreaks)
                result += QLatin1String("<br />");
            else
                result += c;
            break;
        default: result += c; break;
        }
    }
    return result;
}

QString htmlBold(const QString &text)
{
    return QStringLiteral("<strong>%1</strong>").arg(htmlEscape(text, true));
}

QString htmlMonospace(const QString &text)
{
    return QStringLiteral("<tt>%1</tt>").arg(htmlEscape(text, true));
}

QString htmlEmphasis(const QString &text)
{
    return QStringLiteral("<em>%1</em>").arg(htmlEscape(text, true));
}

QString htmlImage(const QString &source)
{
    // The attribute is delimited by single quotes, which htmlEscape() also converts, so a quote in
    // the source cannot end it early.
    return QStringLiteral("<img src='%1' />").arg(htmlEscape(source));
}

// Uses the non-breaking hyphen, because a plain one may offer a line break. Every hyphen is
// replaced, so the markup passed in must not depend on one inside a tag.
static QString noBreakHyphens(QString html)
{
    return html.replace(QLatin1Char('-'), QLatin1String("&#8209;"));
}

QString htmlNoWrapSpan(const QString &html)
{
    return QStringLiteral("<span style=\"white-space: nowrap\">%1</span>").arg(noBreakHyphens(html));
}

QString htmlNoWrapParagraph(const QString &html)
{
    return QStringLiteral("<p style=\"white-space: nowrap\">%1</p>").arg(noBreakHyphens(html));
}

QString htmlDefinition(const QString &text, bool convertLineBreaks, bool emptyStaysEmpty)
{
    if (emptyStaysEmpty && text.isEmpty())
        return QString(QLatin1String(""));
    return QLatin1String("<p style='white-space:pre;'>") + htmlEscape(text, convertLineBreaks)
        + QLatin1String("</p>");
}

QString htmlParagraph(const QString &text)
{
    return QLatin1String("<p>") + htmlEscape(text, true) + QLatin1String("</p>");
}

// Inserts zero-width spaces before "_", "-", "<" and "(" and after ">" and ")", so that long
// identifiers can wrap. The angle brackets are searched for as entities, hence the escaped input.
// The inserted entity contains none of the strings replaced later, so the replacements do not
// disturb each other: "a_b(c)" becomes "a&#8203;_b&#8203;(c)&#8203;".
QString htmlBreakOpportunities(const QString &escapedHtml)
{
    QString result = escapedHtml;
    result.replace(QLatin1String("_"), QLatin1String("&#8203;_"));
    result.replace(QLatin1String("-"), QLatin1String("&#8203;-"));
    result.replace(QLatin1String("&lt;"), QLatin1String("&#8203;&lt;"));
    result.replace(QLatin1String("&gt;"), QLatin1String("&gt;&#8203;"));
    result.replace(QLatin1String("("), QLatin1String("&#8203;("));
    result.replace(QLatin1String(")"), QLatin1String(")&#8203;"));
    return result;
}

QString htmlParagraphsToText(const QString &htmlBody)
{
    QString fragment = htmlBody;
    // The XML reader would reject an unclosed "<br>".
    fragment.replace(QLatin1String("<br>"), QLatin1String("<br />"));
    // XML allows a single root element, so the wrapper lets the fragment hold several paragraphs
    // or bare text.
    QXmlStreamReader reader(QLatin1String("<body>") + fragment + QLatin1String("</body>"));
    QString text;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = reader.name().toString().toLower();
            // A paragraph adds its blank line at the start tag, and the final trim removes the
            // first one: "<p>One</p><p>Two</p>" gives One, a blank line, then Two.
            if (name == QLatin1String("p"))
                text += QLatin1String("\n\n");
            else if (name == QLatin1String("br"))
                text += QLatin1Char('\n');
            break;
        }
        case QXmlStreamReader::Characters:
            text += reader.text();
            break;
        default:
            break;
        }
        // An error also makes atEnd() true, so the loop stops here and the text collected so far
        // is returned.
        if (reader.hasError())
            qWarning("Html error: %s", qPrintable(reader.errorString()));
    }
    return text.trimmed();
}

QString htmlToPlainText(const QString &html)
{
    // Inverted greediness ends each match at the nearest ">", where a greedy match would swallow
    // everything up to the last tag. The dot option lets a tag span lines.
    static const QRegularExpression tag(QStringLiteral("<.*>"),
                                        QRegularExpression::InvertedGreedinessOption
                                            | QRegularExpression::DotMatchesEverythingOption);
    QString text = html;
    // Tags that affect layout are turned into line breaks, indents and bullets first, since the
    // general removal below would erase them without a trace.
    text.replace(QLatin1String("</p>"), QLatin1String("\n\n"));
    text.replace(QLatin1String("<br />"), QLatin1String("\n"));
    text.replace(QLatin1String("<dd>"), QLatin1String("    "));
    text.replace(QLatin1String("</dd>"), QLatin1String("\n"));
    text.replace(QLatin1String("<li>"), QLatin1String("* "));
    text.replace(QLatin1String("</li>"), QLatin1String("\n"));
    // Tags go before the entities are decoded; otherwise text such as "&lt;b&gt;" would become
    // "<b>" and be removed as a tag.
    text.remove(tag);
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    return text.trimmed();
}

QString rowsToText(const QList<QStringList> &rows, bool quoteCells)
{
    QString text;
    for (const QStringList &row : rows) {
        if (quoteCells) {
            QStringList cells;
            cells.reserve(row.size());
            for (QString cell : row) {
                // A quote inside a quoted cell is doubled, as CSV readers expect: a"b is written
                // as "a""b".
                cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
                cells.append(QLatin1Char('"') + cell + QLatin1Char('"'));
            }
            text += cells.join(QLatin1Char(','));
        } else {
            text += row.join(QLatin1Char(','));
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString alignedRowsToText(const QList<QStringList> &rows)
{
    QVector<int> widths;
    for (const QStringList &row : rows) {
        // Rows may differ in length; the columns added here start at width 0.
        if (widths.size() < row.size())
            widths.resize(row.size());
        for (int column = 0; column < row.size(); ++column)
            widths[column] = qMax(widths[column], row.at(column).size());
    }
    QString text;
    for (const QStringList &row : rows) {
        for (int column = 0; column < row.size(); ++column) {
            const QString &cell = row.at(column);
            text += cell;
            // The last cell of a row gets no padding, which avoids trailing blanks. Other cells
            // are filled to the column width plus one separating blank: in a column 3 wide, "a" is
            // followed by three blanks and "abc" by one.
            if (column + 1 < row.size())
                text += QString(widths[column] - cell.size() + 1, QLatin1Char(' '));
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString variantRowsToText(const QList<QVariant> &rows)
{
    QList<QStringList> textRows;
    textRows.reserve(rows.size());
    for (const QVariant &row : rows) {
        QStringList cells;
        // A row that cannot be converted to a list gives no cells and so ends up as an empty line.
        const QVariantList items = row.toList();
        cells.reserve(items.size());
        for (const QVariant &item : items)
            cells.append(item.toString());
        textRows.append(cells);
    }
    return alignedRowsToText(textRows);
}

bool readLocalTextFile(const QString &path, QString &text, QString *errorText, const char *codecName)
{
    text.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    QTextStream stream(&file);
    if (codecName) {
        // An unknown codec name is ignored and the stream keeps its default codec.
        if (QTextCodec *codec = QTextCodec::codecForName(codecName))
            stream.setCodec(codec);
    }
    // Splitting and rejoining normalizes line ends and drops the final one: "a\r\nb\n" is returned
    // as "a\nb".
    text = readLines(stream).join(QLatin1Char('\n'));
    return true;
}

// Returns an empty string both for an empty file and for one that cannot be opened; use the other
// overload to tell them apart.
QString readLocalTextFile(const QString &path, const char *codecName)
{
    QString text;
    readLocalTextFile(path, text, nullptr, codecName);
    return text;
}

QStringList readLines(QTextStream &stream)
{
    QStringList lines;
    for (;;) {
        const QString line = stream.readLine();
        // At the end of the stream readLine() returns a null string, while a blank line is merely
        // empty and must be kept.
        if (line.isNull())
            break;
        lines.append(line);
    }
    return lines;
}

QStringList envPathList(const char *variableName)
{
    QStringList paths;
    const QByteArray value = qgetenv(variableName);
    // An unset variable gives an empty list. In a set one, empty parts are kept, so "/a::/b"
    // yields three entries.
    if (value.isNull())
        return paths;
    const QList<QByteArray> parts = value.split(':');
    paths.reserve(parts.size());
    for (const QByteArray &part : parts)
        paths.append(QFile::decodeName(part));
    return paths;
}

void removeInstallationPaths(QStringList &paths)
{
    // A single path from one of these spool directories leaves the whole list untouched, so this
    // check must come before any removal.
    for (const QString &path : qAsConst(paths)) {
        if (path.contains(QLatin1String("/spool/alps/")) || path.contains(QLatin1String("/alps/spool/")))
            return;
    }
    ProductPaths *productPaths = ProductPaths::instance();
    const QString data = productPaths->dataDirectory();
    const QString orqData = data + QLatin1String("/orq");
    const QString metrics = productPaths->installationDirectory() + QLatin1String("/orq/metrics");
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [&](const QString &path) {
                                   // Whole paths are compared, so subdirectories of these
                                   // directories stay in the list.
                                   return path == data || path == orqData || path == metrics;
                               }),
                paths.end());
}

QString joinPathList(const QStringList &paths)
{
    return paths.join(QLatin1Char(':'));
}

// Each path once, where it first occurs.
static QStringList withoutLaterDuplicates(QStringList paths)
{
    paths.removeDuplicates();
    return paths;
}

QString joinUniquePathList(const QStringList &paths)
{
    return joinPathList(withoutLaterDuplicates(paths));
}

// Keeping empty parts lets joinPathList() restore the original text.
QStringList splitPathList(const QString &text)
{
    return text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
}

QByteArray encodePathList(const QStringList &paths)
{
    QByteArray result;
    for (int i = 0; i < paths.size(); ++i) {
        if (i > 0)
            result += ':';
        // Encodes names as the file system expects them, the counterpart of decodeName() in
        // envPathList().
        result += QFile::encodeName(paths.at(i));
    }
    return result;
}

QByteArray encodeUniquePathList(const QStringList &paths)
{
    return encodePathList(withoutLaterDuplicates(paths));
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The digit run of `text` that starts at `from`, without its leading
// zeros; `from` moves past the run.
QStringRef digitRun(const QString &text, int &from)
{
    // Stops before the last digit, so "000" yields "0" rather than an empty run.
    while (from + 1 < text.size() && text.at(from) == QLatin1Char('0') && isAsciiDigit(text.at(from + 1)))
        ++from;
    const int start = from;
    while (from < text.size() && isAsciiDigit(text.at(from)))
        ++from;
    return text.midRef(start, from - start);
}

} // namespace

// Compares digit runs by value and other characters by code, so "file9" sorts before "file10". The
// runs are never converted to integers, so their length is not limited. Strings that differ only
// in leading zeros, such as "a01" and "a1", compare as equal.
int compareWithNumbers(const QString &a, const QString &b)
{
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a.at(i)) && isAsciiDigit(b.at(j))) {
            const QStringRef left = digitRun(a, i);
            const QStringRef right = digitRun(b, j);
            // Without leading zeros the longer run is the larger number.
            if (left.size() != right.size())
                return left.size() < right.size() ? -1 : 1;
            // For runs of equal length, character order is also numeric order.
            if (const int order = left.compare(right, Qt::CaseSensitive))
                return order;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    // One is a prefix of the other, or both ended: the shorter rest first.
    return (i < a.size()) - (j < b.size());
}

namespace {

void writeAndFlush(const QString &text, std::FILE *stream)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Flushing at once makes the text appear without waiting for the stream's buffer to fill.
    std::fflush(stream);
}

} // namespace

void writeToStandardOutput(const QString &text)
{
    writeAndFlush(text, stdout);
}

void writeToStandardError(const QString &text)
{
    writeAndFlush(text, stderr);
}

QString cLocaleTextDate(const QDateTime &time)
{
    // The C locale gives English day and month names whatever the user's settings; the day of the
    // month is not padded, but the time fields are.
    return QLocale::c().toString(time, QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
}
