#include "debugger/gui/logbook/exporthtmllog.h"

#include "debugger/gui/logbook/tracepointlogmodel.h"
#include "protocol/replies/tracepointresponse.h"

ExportHtmlLog::ExportHtmlLog(const QDateTime &startTime)
    : HtmlLog(nullptr, tr("Tracepoint Log"), tr("Tracepoint Log"), false), m_sessionStart(startTime)
{
}

ExportHtmlLog::~ExportHtmlLog() = default;

void ExportHtmlLog::addHitRow(const TracepointResponse &hit)
{
    QDomElement row = addNumberedRow(m_tracepointsElement, m_tracepointCount, true);
    const qint64 elapsed = m_sessionStart.isValid() && hit.timeLastUpdated().isValid()
        ? m_sessionStart.msecsTo(hit.timeLastUpdated())
        : 0;
    appendChild(row, createTextElement(QStringLiteral("td"), elapsedText(qint32(qMax<qint64>(0, elapsed)), true)));
    appendChild(row, createTextElement(QStringLiteral("td"), TracepointLogModel::tracepointLabel(hit.id())));
    appendChild(row, createTextElement(QStringLiteral("td"), ranksText(hit.processes())));
    QDomElement values = createElement(QStringLiteral("td"));
    values.setAttribute(QStringLiteral("nowrap"), QStringLiteral("nowrap"));
    const QVariantList lists =
        TracepointLogModel::valueList(hit.variables(), TracepointLogModel::SparklinesAndMarker);
    for (const QVariant &entry : lists)
        appendValue(values, entry);
    appendChild(row, values);
}
