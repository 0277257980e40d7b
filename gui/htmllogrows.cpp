// Rows of the HTML logs: a numbered row of the messages table for every
// message, merged stop and tracepoint change, a line of the output section
// for every piece of program output, and a numbered row of the tracepoints
// table for every tracepoint hit.

#include "gui/htmllog.h"

#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/values/simplebreakpoint.h"
#include "gui/logbookevent.h"
#include "gui/logoutput.h"
#include "gui/lograwoutput.h"
#include "protocol/replies/tracepointresponse.h"
#include "protocol/replies/valuesummary.h"

#include <QPixmap>

namespace {

// Icons of message rows fit within this square.
const int htmlRowsIconSize = 24;

// Value-list flags: compact texts; sparklines and the non-scalar marker.
const int htmlRowsCompactFlag = 1;
// The flags are separate bits and can be combined: 3 asks for both.
const int htmlRowsPlotFlag = 2;

// Replaces the built-in list in tracepointValueList() when set. It is one pointer for the whole
// process, shared by all logs.
HtmlLog::TracepointValueList htmlRowsValueListFunction = nullptr;

// The label of the tracepoint with that id, or the id in decimal.
QString htmlRowsTracepointLabel(int id)
{
    // The breakpoint model takes precedence where one exists; otherwise the simple record is
    // looked up. With neither, id 7 is shown as "7".
    if (BreakpointModel::hasInstance())
        return BreakpointModel::instance()->describeBreakpoint(id);
    const SimpleBreakpoint *record = SimpleBreakpoint::byId(id);
    return record ? record->description() : QString::number(id);
}

// Appended to a style attribute, so the text before it must end with a semicolon. Other channels
// add nothing.
QString htmlRowsRedSuffix(const QString &channel)
{
    return channel == QLatin1String("error") ? QStringLiteral("color:red; ") : QString();
}

} // namespace

// Cells are appended in the order of the headings set by addMessagesSection(): type, time,
// processes, message.
void HtmlLog::renderMessage(const LogMessage &message)
{
    QDomElement row = addNumberedRow(m_messagesElement, m_messageCount, true);

    const QPixmap pixmap = message.pixmap();
    if (pixmap.isNull()) {
        // Without an icon an empty cell is still needed, or the later cells would move one column
        // to the left.
        row.appendChild(createCell(createText(QString())));
    } else {
        // The longer side becomes 24 pixels: 48 by 32 turns into 24 by 16, and a 12 by 12 icon is
        // enlarged to 24 by 24.
        const QPixmap icon =
            pixmap.scaled(htmlRowsIconSize, htmlRowsIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QDomElement cell = createCell(createImage(icon, QString()));
        cell.setAttribute(QStringLiteral("align"), QStringLiteral("center"));
        row.appendChild(cell);
    }
    row.appendChild(createTextElement(QStringLiteral("td"), elapsedText(message)));
    row.appendChild(createTextElement(QStringLiteral("td"), ranksText(message.ranks())));

    QDomElement text = createElement(QStringLiteral("div"));
    appendLines(text, message.text());
    if (!message.details().isEmpty())
        text.appendChild(createTextToggle(detailsLabel(), createText(message.details()), ToggleBreakBefore));
    row.appendChild(createCell(text));
}

// Builds one line of the form "(time) processes: text". Each block gets its own div and so starts
// on a new line.
void HtmlLog::renderOutput(const LogOutput &output)
{
    const OutputBlock block = output.block();
    QDomElement line = createElement(QStringLiteral("div"));
    line.setAttribute(QStringLiteral("style"),
                      QStringLiteral("white-space: nowrap; ") + htmlRowsRedSuffix(block.channel()));
    appendLines(line, tr("(%1) ").arg(elapsedText(output)));
    appendLines(line, ranksText(block.ranks(), output.prefix()));
    appendLines(line, QStringLiteral(": "));
    appendLines(line, block.text());
    m_outputElement.appendChild(line);
}

// Uses a span, so that consecutive pieces run on in the same line; "white-space: pre" keeps the
// spaces and line breaks of the program itself.
void HtmlLog::renderRawOutput(const LogRawOutput &output)
{
    QDomElement span = createElement(QStringLiteral("span"));
    span.setAttribute(QStringLiteral("style"),
                      QStringLiteral("white-space: pre;") + htmlRowsRedSuffix(output.channel()));
    // When there is no decoded text, the raw bytes are read as Latin-1, which gives every byte
    // value a character and so cannot fail on an invalid sequence.
    const QString text =
        output.decodedText().isEmpty() ? QString::fromLatin1(output.rawBytes()) : output.decodedText();
    appendLines(span, text);
    m_outputElement.appendChild(span);
}

// The row is returned so that the caller can hand it to refillTracepointRow() when the same hit
// changes, keeping its number and place.
QDomElement HtmlLog::renderTracepointHit(const TracepointResponse &hit)
{
    QDomElement row = addNumberedRow(m_tracepointsElement, m_tracepointCount, true);
    refillTracepointRow(row, hit);
    return row;
}

// The row is passed by value, but a QDomElement is a handle to a shared node, so the changes reach
// the document.
void HtmlLog::refillTracepointRow(QDomElement row, const TracepointResponse &hit)
{
    // The number cell stays; the others are made again.
    while (row.childNodes().count() > 1)
        row.removeChild(row.lastChild());
    row.appendChild(createTextElement(QStringLiteral("td"), elapsedText(hit.timeLastUpdated())));
    row.appendChild(createTextElement(QStringLiteral("td"), htmlRowsTracepointLabel(hit.id())));
    row.appendChild(createTextElement(QStringLiteral("td"), ranksText(hit.processes())));
    QDomElement values = createElement(QStringLiteral("td"));
    values.setAttribute(QStringLiteral("nowrap"), QStringLiteral("nowrap"));
    // All values share the last cell, whose nowrap attribute keeps them from being wrapped. An
    // empty value text shows up as "<non-scalar>" with this flag if the built-in list is used.
    for (const QVariant &list : tracepointValueList(hit.variables(), htmlRowsPlotFlag))
        appendValue(values, list);
    row.appendChild(values);
}

// Passing null brings back the built-in list. Rows already written keep their values until they
// are refilled.
void HtmlLog::setTracepointValueList(TracepointValueList function)
{
    htmlRowsValueListFunction = function;
}

// Returns one entry per value, itself a list of label and text: "x" with the text "5" becomes "x:"
// and "5".
QVariantList HtmlLog::tracepointValueList(const TracepointValues &values, int flags)
{
    if (htmlRowsValueListFunction)
        return htmlRowsValueListFunction(values, flags);
    QVariantList lists;
    lists.reserve(values.size());
    for (const TracepointValues::Entry &value : values) {
        QString text = (flags & htmlRowsCompactFlag) ? value.summary.shortText() : value.summary.text();
        if ((flags & htmlRowsPlotFlag) && text.isEmpty())
            text = QStringLiteral("<non-scalar>");
        // The explicit QVariant keeps the pair together as one entry. Appending the bare
        // QVariantList would pick the overload that adds its items singly, giving two entries per
        // value.
        lists.append(QVariant(QVariantList{ QStringLiteral("%1:").arg(value.name), text }));
    }
    return lists;
}
