// The memory-leak report of the HTML logs: one row per rank with a bar of
// coloured segments (one per allocating function, small ones folded into
// a grey "Other"), a legend, the call paths behind every segment and the
// report as CSV text.
//
// Names from the debugged program enter the page as text nodes; the one
// place where they become HTML is a segment's tooltip, which reaches the
// page script as an escaped JavaScript string literal.

#include "gui/htmllog.h"

#include "common/envswitches.h"
#include "common/texthelpers.h"
#include "gui/logbookevent.h"
#include "gui/offlinesupport.h"
#include "gui/valueformat.h"

#include <QColor>
#include <QSet>

#include <limits>

namespace {

const double htmlLeaksDefaultMinSegment = 0.01;
// The minimum width includes the margin to the right of the coloured part, so even the smallest
// segment keeps 6 - 3 = 3 pixels of colour to see and click.
const int htmlLeaksMinSegmentWidth = 6;
const int htmlLeaksSegmentMargin = 3;

// The words of counted things: one, or "%1" of them.
const char *const htmlLeaksLocationWord = QT_TRANSLATE_NOOP("HtmlLog", "location");
const char *const htmlLeaksLocationsWord = QT_TRANSLATE_NOOP("HtmlLog", "%1 locations");
const char *const htmlLeaksRankWord = QT_TRANSLATE_NOOP("HtmlLog", "rank");
const char *const htmlLeaksRanksWord = QT_TRANSLATE_NOOP("HtmlLog", "%1 ranks");
const char *const htmlLeaksPathHeadingWord = QT_TRANSLATE_NOOP("HtmlLog", "allocation call path");
const char *const htmlLeaksPathsHeadingWord = QT_TRANSLATE_NOOP("HtmlLog", "%1 allocation call paths");
const char *const htmlLeaksPathWord = QT_TRANSLATE_NOOP("HtmlLog", "call path");
const char *const htmlLeaksPathsWord = QT_TRANSLATE_NOOP("HtmlLog", "%1 call paths");

QDomElement htmlLeaksStyled(HtmlLog &log, const QString &tag, const QString &style)
{
    QDomElement element = log.createElement(tag);
    element.setAttribute(QStringLiteral("style"), style);
    return element;
}

// The text goes in as a text node, but html is shown as markup by the tooltip, so the caller must
// already have escaped any program name in it.
QDomElement htmlLeaksTooltipLink(HtmlLog &log, const QString &text, const QString &tooltipId, const QString &html)
{
    QDomElement link = log.createTextElement(QStringLiteral("a"), text);
    link.setAttribute(QStringLiteral("class"), QStringLiteral("text-with-tooltip"));
    setTooltipHandlers(link, tooltipId, html);
    return link;
}

// The onclick text is used as script exactly as given, without the escaping of javaScriptString,
// so it has to be complete statements.
QDomElement htmlLeaksInteractiveLink(HtmlLog &log, const QString &text, const QString &onclick, bool floatRight)
{
    QDomElement link = log.createTextElement(QStringLiteral("a"), text);
    link.setAttribute(QStringLiteral("class"), QStringLiteral("interactiveLink"));
    if (floatRight)
        link.setAttribute(QStringLiteral("style"), QStringLiteral("float:right;"));
    link.setAttribute(QStringLiteral("onclick"), onclick);
    return link;
}

// "rank" or "%1 ranks", and the same for locations and call paths.
QString htmlLeaksCount(int count, const char *one, const char *many)
{
    // The words were only marked for translation where they are defined; they are looked up here,
    // under the same HtmlLog context. A limit of 1 reads "the rank with the greatest memory
    // leakage", a limit of 3 "the 3 ranks with".
    return count < 2 ? HtmlLog::tr(one) : HtmlLog::tr(many).arg(count);
}

// The function names in first-seen order, each once.
QStringList htmlLeaksLocations(const QVector<RankAllocation> &ranks)
{
    // The position in this list fixes a function's segment number, and with it its colour and
    // legend row. The set is there to keep the duplicate test quick, as the list alone would be
    // searched again for every function of every rank.
    QStringList locations;
    QSet<QString> seen;
    for (const RankAllocation &rank : ranks) {
        for (const FunctionAllocation &function : rank.functions) {
            if (!seen.contains(function.function)) {
                seen.insert(function.function);
                locations.append(function.function);
            }
        }
    }
    return locations;
}

} // namespace

double leakReportMinSegment()
{
    bool ok = false;
    const double percent = envString(envSwitchName("LEAK_REPORT_MIN_SEGMENT")).toDouble(&ok);
    return ok ? percent / 100.0 : htmlLeaksDefaultMinSegment;
}

QString leakLocationLimitNote(int locationLimit)
{
    // The result is HTML meant for a tooltip. Each sentence gets its arguments before it is joined
    // on; otherwise the first arg() would also fill the "%1" of the second sentence.
    QString note = HtmlLog::tr("<p>This is limited to the %1 with the greatest memory leakage.</p><p>You can change "
                               "this with the <tt>--leak-report-top-locations=Y</tt> command-line option.</p>")
                       .arg(htmlLeaksCount(locationLimit, htmlLeaksLocationWord, htmlLeaksLocationsWord));
    const double minSegment = leakReportMinSegment();
    // Plain apostrophes: setTooltipHandlers escapes the whole text for the
    // script string.
    if (minSegment > 0)
        note += HtmlLog::tr("<p>For each process, locations with an allocation size lower than %1% of the largest "
                            "total are counted in the 'Other' segment.</p><p>You may configure this tolerance by "
                            "setting <tt>MORVANE_LEAK_REPORT_MIN_SEGMENT</tt>.")
                    .arg(minSegment * 100, 0, 'g', 6);
    return note;
}

quint64 largestRankTotal(const QVector<RankAllocation> &ranks)
{
    quint64 largest = 0;
    for (const RankAllocation &rank : ranks) {
        // Sizes already counted as others belong to the total. Folding only moves bytes from
        // functions to others, so this value is the same before and after it.
        quint64 total = rank.othersSize;
        for (const FunctionAllocation &function : rank.functions)
            total += function.size;
        largest = qMax(largest, total);
    }
    return largest;
}

void foldSmallLocations(RankAllocation &rank, quint64 threshold)
{
    QVector<FunctionAllocation> kept;
    kept.reserve(rank.functions.size());
    for (FunctionAllocation &function : rank.functions) {
        // A size equal to the threshold is kept: with a threshold of 500, 499 is folded and 500
        // stays. Folded sizes are added to any others the rank already had, so the rank's total
        // does not change, but the names and call paths of the folded functions are lost.
        if (function.size < threshold) {
            rank.othersSize += function.size;
            ++rank.othersCount;
        } else {
            kept.append(std::move(function));
        }
    }
    // Replaces the old list, whose kept elements were moved from in the loop and must not be read
    // any more.
    rank.functions = std::move(kept);
}

QString javaScriptString(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8);
    // Going character by character keeps the added backslashes from being escaped again, as a
    // chain of replacements might do. For example, it's becomes it\'s.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '\'': escaped += QLatin1String("\\'"); break;
        case '"': escaped += QLatin1String("\\\""); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        case '<': escaped += QLatin1String("\\x3c"); break;
        // The Unicode line and paragraph separators count as line ends in JavaScript, and older
        // engines reject them inside a string literal.
        case 0x2028: escaped += QLatin1String("\\u2028"); break;
        case 0x2029: escaped += QLatin1String("\\u2029"); break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

// The three handlers share one tooltip id, so the tooltip made when the mouse enters is the one
// that is moved and then destroyed. They are appended, so an element can carry other handlers for
// the same events.
void setTooltipHandlers(QDomElement element, const QString &tooltipId, const QString &html)
{
    const QString id = javaScriptString(tooltipId);
    // Both texts are passed in one arg() call, which fills the markers in a single pass. With
    // chained calls, a "%1" or "%2" inside the HTML could be taken for a marker.
    appendAttribute(element, QStringLiteral("onmouseover"),
                    QStringLiteral("createTooltip('%1', '%2');").arg(id, javaScriptString(html)));
    appendAttribute(element, QStringLiteral("onmousemove"), QStringLiteral("moveTooltip('%1', event);").arg(id));
    appendAttribute(element, QStringLiteral("onmouseout"), QStringLiteral("destroyTooltip('%1');").arg(id));
}

// Segment 0 stands for Other and functions count from 1; segmentCount includes Other when there is
// one. The calls name segments by number and not by rank, so the numbers must mean the same
// function in every bar.
void setSegmentHoverHandlers(QDomElement element, int segment, int segmentCount)
{
    appendAttribute(element, QStringLiteral("onmouseover"),
                    QStringLiteral("greyOutSegments(%1, %2);").arg(segment).arg(segmentCount));
    appendAttribute(element, QStringLiteral("onmouseout"), QStringLiteral("restoreSegments(%1);").arg(segmentCount));
}

// Works on its own copy of the ranks: small locations are folded first, then the remaining
// functions are numbered, and those numbers tie together colour rules, legend rows and bar
// segments. The bars are filled last because each segment also adds its call paths to a block
// below the chart, which has to exist by then.
void HtmlLog::renderLeakReport(const LogLeaks &leaks)
{
    QVector<RankAllocation> ranks = leaks.rankAllocations();
    // Only the first rank's total is looked at, so rankAllocations() has to put a rank with leaks
    // first whenever there is one.
    if (ranks.isEmpty() || ranks.first().totalsSize == 0) {
        m_leakReportElement.appendChild(createTextElement(QStringLiteral("div"), tr("No memory leaks found.")));
        return;
    }
    const int processCount = leaks.processCount();

    QDomElement note = createTextElement(
        QStringLiteral("p"),
        tr("This report shows unfreed memory allocations when the program finished executing. Clicking an item in "
           "the bar chart below will show additional details about the allocations, including where they were "
           "allocated."));
    note.setAttribute(QStringLiteral("class"), QStringLiteral("note"));
    m_leakReportElement.appendChild(note);
    appendLeakReportHeading(processCount, leaks.rankLimit(), leaks.locationLimit());

    QDomElement chart = createElement(QStringLiteral("div"));
    m_leakReportElement.appendChild(chart);
    QDomElement table = createTable(false, { QStringLiteral(" ") }, QStringLiteral("LeakTable"), QString());
    chart.appendChild(table);
    QDomElement tableBody = table.lastChildElement();
    appendAcrossSpacer(chart);

    // Folded on a copy; the event stays as it was.
    const quint64 largest = largestRankTotal(ranks);
    // The tolerance is taken from the largest rank's total and applied to every rank alike. With a
    // largest total of 200,000,000 bytes and the default of 0.01, a function below 2,000,000 bytes
    // is folded, even on a rank where it makes up most of the leakage.
    const double product = leakReportMinSegment() * double(largest);
    // Converting a double outside the range of quint64 is undefined behaviour, so such a product
    // becomes the largest threshold instead. The constant is 2 to the power 64, the first value
    // that no longer fits.
    const quint64 threshold = (product < 0 || product >= 18446744073709551616.0)
                                  ? std::numeric_limits<quint64>::max()
                                  : quint64(product);
    bool hasOther = false;
    for (RankAllocation &rank : ranks) {
        foldSmallLocations(rank, threshold);
        // One rank with folded or already counted others is enough to give the whole chart an
        // Other segment.
        hasOther = hasOther || rank.othersCount != 0;
    }
    // Collected after folding, so a function gets a number only if at least one rank still shows
    // it as a segment of its own.
    const QStringList locations = htmlLeaksLocations(ranks);
    // Four remaining functions and Other make 5 segments, numbered 1 to 4 and 0.
    const int segmentCount = locations.size() + (hasOther ? 1 : 0);
    appendLeakColourRules(locations.size());

    QDomElement legend = createTable(false, { tr("Legend") }, QStringLiteral("LeakTableLegend"), QString());
    QDomElement legendBody = legend.lastChildElement();
    for (int i = 0; i < locations.size(); ++i)
        appendLegendRow(legendBody, createText(locations.at(i)), i + 1, segmentCount);
    // Other comes last in the legend although its number is 0. Its label carries a tooltip that
    // explains what is counted there.
    if (hasOther)
        appendLegendRow(legendBody,
                        htmlLeaksTooltipLink(*this, tr("Other"), QStringLiteral("otherTooltip"),
                                             leakLocationLimitNote(leaks.locationLimit())),
                        0, segmentCount);
    chart.appendChild(legend);

    m_leakReportElement.appendChild(createClearDiv());
    appendCsvExport(leaks.csvText());
    m_leakReportElement.appendChild(createClearDiv());
    QDomElement callPaths = htmlLeaksStyled(*this, QStringLiteral("div"), QStringLiteral("clear:both;"));
    m_leakReportElement.appendChild(callPaths);

    // Gives each name the number it had in the legend. Every function looked up below is found,
    // because the names were taken from these same folded ranks; a missing one would read as 0,
    // the number of Other.
    QHash<QString, int> locationNumbers;
    for (int i = 0; i < locations.size(); ++i)
        locationNumbers.insert(locations.at(i), i + 1);
    // A report whose ranks hold no sizes at all draws empty bars.
    const float largestFloat = float(largest);
    // The scale is the largest rank total, not the rank's own, so bar lengths compare between
    // ranks: a rank with half the largest total fills about half of its cell.
    const auto share = [largestFloat](quint64 size) { return largestFloat > 0 ? float(size) / largestFloat : 0.0f; };
    for (const RankAllocation &rank : qAsConst(ranks)) {
        QDomElement row = createElement(QStringLiteral("tr"));
        tableBody.appendChild(row);
        // With a single process the rank cells are left out, and the row starts at the size.
        if (processCount > 1) {
            row.appendChild(createTextElement(QStringLiteral("td"), tr("Rank")));
            row.appendChild(createTextElement(QStringLiteral("td"), QString::number(rank.rank) + QLatin1Char(':')));
        }
        // The size is split at its first space so that the numbers line up to the right and the
        // units to the left, each in a column of its own.
        const QString total = formatSiBytes(rank.totalsSize);
        const int space = total.indexOf(QLatin1Char(' '));
        QDomElement number = htmlLeaksStyled(*this, QStringLiteral("td"), QStringLiteral("text-align:right;"));
        number.appendChild(createText(total.left(space)));
        row.appendChild(number);
        QDomElement unit = htmlLeaksStyled(*this, QStringLiteral("td"), QStringLiteral("text-align:left;"));
        unit.appendChild(createText(total.mid(space + 1)));
        row.appendChild(unit);
        QDomElement barCell = htmlLeaksStyled(*this, QStringLiteral("td"), QStringLiteral("width:100%;"));
        // In a flex row the segments shrink to fit. Several tiny ones held at their minimum width
        // can bring the sum above 100%, and with plain floats the last ones would wrap onto a new
        // line.
        QDomElement bar = htmlLeaksStyled(*this, QStringLiteral("div"), QStringLiteral("display:flex;"));
        barCell.appendChild(bar);
        row.appendChild(barCell);

        // The pointers refer into ranks, which is not changed during these loops, and
        // appendLeakSegment uses them only while it runs.
        for (const FunctionAllocation &function : rank.functions)
            appendLeakSegment(bar, segmentCount, share(function.size), function.size,
                              locationNumbers.value(function.function), rank.rank, processCount, leaks.traceLimit(),
                              &function.callPaths, &function.function, &callPaths);
        // Once there is an Other segment, every rank gets one, even with a size of 0; the minimum
        // width keeps it visible. The null pointers mean that it has no name and no call paths.
        if (hasOther)
            appendLeakSegment(bar, segmentCount, share(rank.othersSize), rank.othersSize, 0,
                              rank.rank, processCount, leaks.traceLimit(), nullptr, nullptr, nullptr);
    }
}

void HtmlLog::appendLeakColourRules(int locationCount)
{
    QStringList rules;
    // The hues are spread evenly round the colour circle: four locations get 0, 0.25, 0.5 and
    // 0.75. The step is added after use, so the hue stays below 1, where it would be the same red
    // as 0. With no locations the loop, and so the division, is skipped.
    double hue = 0;
    for (int i = 1; i <= locationCount; ++i) {
        rules << QStringLiteral("div.LeakTableSegment%1 {background-color:%2;}")
                     .arg(i)
                     .arg(QColor::fromHsvF(hue, 0.47, 0.83, 1).name());
        hue += 1.0 / locationCount;
    }
    // Segment 0 gets a saturation of 0, which makes it grey whatever the hue, so it cannot be
    // mistaken for a function.
    rules << QStringLiteral("div.LeakTableSegment%1 {background-color:%2;}")
                 .arg(0)
                 .arg(QColor::fromHsvF(0, 0, 0.53, 1).name());
    // A body-only document has no head to take the rules, so they are dropped there and the
    // segments stay without these colours.
    const QDomElement head = m_htmlElement.firstChildElement(QStringLiteral("head"));
    if (head.isNull())
        return;
    QDomElement style = createTextElement(QStringLiteral("style"), rules.join(QLatin1Char('\n')));
    style.setAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
    appendChild(head, style);
}

void HtmlLog::appendLeakReportHeading(int processCount, int rankLimit, int locationLimit)
{
    // Decides between two wordings. With 16 processes and a limit of 8 the heading reads "Top 8
    // ranks with the greatest memory leakage:", with 4 processes and the same limit "All 4
    // ranks:". A single process has no ranks to compare, so it always reads "Top" and counts
    // locations instead.
    const bool cut = rankLimit < processCount || processCount < 2;
    QDomElement heading = createElement(QStringLiteral("div"));
    heading.appendChild(createText(cut ? tr("Top ") : tr("All ")));
    QString linkText;
    QString tooltip;
    if (processCount < 2) {
        linkText = tr("%1 locations").arg(locationLimit);
        tooltip = leakLocationLimitNote(locationLimit);
    } else {
        linkText = rankLimit < 2 ? tr("rank") : tr("%1 ranks").arg(qMin(processCount, rankLimit));
        // The tooltip names the limit as it was set, while the link text shows the number of ranks
        // after capping at the process count.
        tooltip = tr("<p>This is limited to the %1 with the greatest memory leakage.</p><p>You can change this with "
                     "the <tt>--leak-report-top-ranks=X</tt> command-line option.</p>")
                      .arg(htmlLeaksCount(rankLimit, htmlLeaksRankWord, htmlLeaksRanksWord));
    }
    heading.appendChild(htmlLeaksTooltipLink(*this, linkText, QStringLiteral("topXTooltip"), tooltip));
    heading.appendChild(createText(cut ? tr(" with the greatest memory leakage:") : tr(":")));
    m_leakReportElement.appendChild(heading);
}

void HtmlLog::appendAcrossSpacer(QDomNode parent)
{
    QDomElement spacer = htmlLeaksStyled(*this, QStringLiteral("div"), QStringLiteral("width:2%;"));
    spacer.setAttribute(QStringLiteral("class"), QStringLiteral("Across"));
    // The no-break space gives the spacer content, so it is not written as an empty element.
    spacer.appendChild(m_document.createEntityReference(QStringLiteral("#160")));
    parent.appendChild(spacer);
}

void HtmlLog::appendLegendRow(QDomElement legendBody, const QDomNode &label, int segment, int segmentCount)
{
    QDomElement swatch = createElement(QStringLiteral("div"));
    swatch.setAttribute(QStringLiteral("id"), QStringLiteral("LeakTableLegendSegment%1").arg(segment));
    // The class, not the id, carries the colour: the bar segments of this function have the same
    // class, so one colour rule serves them and the swatch.
    swatch.setAttribute(QStringLiteral("class"), QStringLiteral("LeakTableSegment%1").arg(segment));
    setSegmentHoverHandlers(swatch, segment, segmentCount);
    swatch.appendChild(m_document.createEntityReference(QStringLiteral("#160")));
    QDomElement row = createElement(QStringLiteral("tr"));
    row.appendChild(createCell(swatch));
    row.appendChild(createCell(label));
    legendBody.appendChild(row);
}

// The link and the hidden container are switched by fixed element ids, so this can be added only
// once to a page. Clicking the link hides it and shows the container; Dismiss does the reverse.
void HtmlLog::appendCsvExport(const QString &csvText)
{
    QDomElement linkLine = createElement(QStringLiteral("p"));
    linkLine.setAttribute(QStringLiteral("id"), QStringLiteral("leakReportExportLink"));
    linkLine.appendChild(createText(tr("Allocation data can also be ")));
    // The container is made visible before select() runs, since the text area inside it is not
    // displayed until then.
    linkLine.appendChild(htmlLeaksInteractiveLink(
        *this, tr("exported to CSV format"),
        QStringLiteral("document.getElementById('leakReportExportLink').style.display='none';"
                       "document.getElementById('leakReportExportContainer').style.display='inline';"
                       "document.getElementById('leakReportCsv').select();"),
        false));
    linkLine.appendChild(createText(QStringLiteral(".")));
    m_leakReportElement.appendChild(linkLine);

    QDomElement container = htmlLeaksStyled(*this, QStringLiteral("div"), QStringLiteral("display:none; clear:both;"));
    container.setAttribute(QStringLiteral("id"), QStringLiteral("leakReportExportContainer"));
    QDomElement note = createTextElement(QStringLiteral("p"),
                                         tr("The text area below contains allocation data in CSV format. This can "
                                            "be copy/pasted to a separate file or a spreadsheet program."));
    note.setAttribute(QStringLiteral("class"), QStringLiteral("note"));
    container.appendChild(note);
    QDomElement box = htmlLeaksStyled(*this, QStringLiteral("div"), QStringLiteral("width: 50%"));
    // The CSV goes in as a text node, so quotes, ampersands and angle brackets in function names
    // cannot end the text area early.
    QDomElement area = createTextElement(QStringLiteral("textarea"), csvText);
    area.setAttribute(QStringLiteral("readonly"), QStringLiteral("readonly"));
    area.setAttribute(QStringLiteral("id"), QStringLiteral("leakReportCsv"));
    area.setAttribute(QStringLiteral("style"), QStringLiteral("width: 100%;"));
    area.setAttribute(QStringLiteral("rows"), 5);
    area.setAttribute(QStringLiteral("cols"), 120);
    box.appendChild(area);
    box.appendChild(htmlLeaksInteractiveLink(
        *this, tr("Dismiss"),
        QStringLiteral("document.getElementById('leakReportExportContainer').style.display='none';"
                       "document.getElementById('leakReportExportLink').style.display='block';"),
        true));
    // Elements floated right are placed from the right edge inwards in the order they are added:
    // Dismiss stands outermost, then this gap, then Select All.
    QDomElement spacer = htmlLeaksStyled(*this, QStringLiteral("div"), QStringLiteral("float:right; width:2%;"));
    spacer.appendChild(m_document.createEntityReference(QStringLiteral("#160")));
    box.appendChild(spacer);
    box.appendChild(htmlLeaksInteractiveLink(*this, tr("Select All"),
                                             QStringLiteral("document.getElementById('leakReportCsv').select();"),
                                             true));
    container.appendChild(box);
    m_leakReportElement.appendChild(container);
}

// Adds one segment to a rank's bar and, for a function with call paths, the block its click opens.
// The outer div carries the width and the inner one the colour and the right margin, which leaves
// a gap between neighbours without adding to the widths.
void HtmlLog::appendLeakSegment(QDomElement bar, int segmentCount, float fraction, quint64 size, int segment,
                                int rank, int processCount, int traceLimit,
                                const QVector<BacktraceAllocation> *callPaths, const QString *location,
                                QDomElement *container)
{
    // A null pointer and an empty list are both without paths here, but the tooltip below tells
    // them apart.
    const bool withPaths = callPaths && !callPaths->isEmpty();
    const float percent = fraction * 100.0f;
    QDomElement outer = htmlLeaksStyled(*this, QStringLiteral("div"),
                                        QStringLiteral("float:left;width:%1%;min-width:%2px;")
                                            .arg(QString::number(double(percent), 'g', 6))
                                            .arg(htmlLeaksMinSegmentWidth));
    QDomElement inner = htmlLeaksStyled(*this, QStringLiteral("div"),
                                        QStringLiteral("%1; margin-right:%2px;")
                                            .arg(withPaths ? QStringLiteral("cursor: pointer;") : QString())
                                            .arg(htmlLeaksSegmentMargin));
    // Rank and segment together make the id unique, as the same function can appear in the bar of
    // every rank. The click handler builds the id of the call path block from the same pair, so
    // this must stay in step with appendLeakCallPaths.
    inner.setAttribute(QStringLiteral("id"), QStringLiteral("LeakTableSegment%1_%2").arg(rank).arg(segment));
    inner.setAttribute(QStringLiteral("class"), QStringLiteral("LeakTableSegment%1").arg(segment));
    appendAttribute(inner, QStringLiteral("onclick"),
                    QStringLiteral("toggleTable('LeakStacks%1_%2');selectSegment(this.id, %3);")
                        .arg(rank)
                        .arg(segment)
                        .arg(segmentCount));
    setSegmentHoverHandlers(inner, segment, segmentCount);

    QString tooltip = formatSiBytes(size);
    // The tooltip is HTML, so the name is escaped for HTML first. setTooltipHandlers then escapes
    // the result for the script string, and the serialiser does so for the attribute; the layers
    // have to be applied in this order, from the inside out.
    if (location)
        tooltip += QLatin1Char(' ') + htmlEscape(*location, true);
    // Only a function whose list is empty gets this remark; for Other the pointer is null and
    // nothing is said about backtraces.
    if (callPaths && callPaths->isEmpty())
        tooltip += tr(" (no backtraces available)");
    setTooltipHandlers(inner, QStringLiteral("leaksTableTooltip"), tooltip);

    inner.appendChild(m_document.createEntityReference(QStringLiteral("#160")));
    outer.appendChild(inner);
    bar.appendChild(outer);
    if (withPaths && container)
        appendLeakCallPaths(*container, rank, segment, processCount, traceLimit, *callPaths,
                            location ? *location : QString());
}

// The block is written hidden, and its id matches the one in the click handler of the segment.
// Paths are drawn in the order they are given, so the largest have to come first for the heading
// to hold.
void HtmlLog::appendLeakCallPaths(QDomElement container, int rank, int segment, int processCount, int traceLimit,
                                  const QVector<BacktraceAllocation> &callPaths, const QString &location)
{
    QDomElement block = htmlLeaksStyled(*this, QStringLiteral("div"), QStringLiteral("display:none;"));
    block.setAttribute(QStringLiteral("id"), QStringLiteral("LeakStacks%1_%2").arg(rank).arg(segment));
    block.setAttribute(QStringLiteral("class"), QStringLiteral("BacktraceDiv"));

    QDomElement heading = createElement(QStringLiteral("p"));
    heading.appendChild(createText(tr("Largest ")));
    // The heading counts at most traceLimit paths, but the loop below draws every path it is
    // given, so the list has to come already cut to the limit for the two to agree.
    const int shown = qMin(traceLimit, callPaths.size());
    heading.appendChild(htmlLeaksTooltipLink(
        *this, htmlLeaksCount(shown, htmlLeaksPathHeadingWord, htmlLeaksPathsHeadingWord),
        QStringLiteral("topZTooltip"),
        tr("<p>This report is limited to the %1 with the greatest memory leakage.</p><p>You can change this with "
           "the <tt>--leak-report-top-call-paths=Z</tt> command-line option.</p>")
            .arg(htmlLeaksCount(traceLimit, htmlLeaksPathWord, htmlLeaksPathsWord))));
    // arg() fills the lowest marker present, so a lone "%2" is replaced as well. With several
    // processes the heading ends like "at [main] on [rank 3]:", with one process the rank is left
    // out.
    const QString onRank = processCount < 2 ? QString() : tr(" on [rank %2]").arg(rank);
    // Both values go in together, so a "%2" in a function name is not taken for a marker.
    heading.appendChild(createText(tr(" at [%1]%2:").arg(location, onRank)));
    block.appendChild(heading);

    const bool withSources = OfflineSupport::isOffline() && projectFilesIndex();
    for (const BacktraceAllocation &path : callPaths) {
        QDomElement pathDiv = createElement(QStringLiteral("div"));
        pathDiv.setAttribute(QStringLiteral("class"), QStringLiteral("backtrace-container"));
        pathDiv.appendChild(createTextElement(
            QStringLiteral("p"), tr("%1 unfreed %2 (%3 in total)")
                                     .arg(QString::number(path.count),
                                          path.count == 1 ? tr("allocation") : tr("allocations"),
                                          formatSiBytes(path.size))));
        // The first entry holds the column headings, and one row per frame follows, numbered from
        // 0. The source column is added only once all rows are in.
        QVariantList rows{ QVariant(QStringList{ tr("Function") }) };
        // The frame's text is filled in last, so any percent marker it contains stays as it is.
        for (int i = 0; i < path.lines.size(); ++i)
            rows.append(QVariant(QVariantList{ QStringLiteral("#%1 %2").arg(i).arg(path.lines.at(i)) }));
        if (withSources)
            rows = addSourceColumn(rows, true);
        QDomElement table = createNestedTable(rows, QString());
        // Sets the class after the table is built, replacing any class it was given there.
        table.setAttribute(QStringLiteral("class"), QStringLiteral("backtrace"));
        pathDiv.appendChild(table);
        block.appendChild(pathDiv);
    }
    container.appendChild(block);
}
