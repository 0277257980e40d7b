#pragma once

// "tracepoints" messages for the tracepoint log's tests: hits written as
// "nodes/id/seq", with optional variables.

#include <QString>
#include <QStringList>

namespace TracepointMessages {

// One <tracepoint> element; `variables` is the elements' text.
inline QString hit(const QString &nodes, int id, int seq, const QString &variables = QString())
{
    return QStringLiteral("<tracepoint nodes=\"%1\" id=\"%2\" seq=\"%3\" time_last_updated=\"%4\">%5</tracepoint>")
        .arg(nodes)
        .arg(id)
        .arg(seq)
        .arg(qint64(1700000000000) + seq * 1000)
        .arg(variables);
}

// Hits given as "nodes/id/seq".
inline QString message(const QStringList &hits)
{
    QString body;
    for (const QString &each : hits) {
        const QStringList parts = each.split(QLatin1Char('/'));
        body += hit(parts.value(0), parts.value(1).toInt(), parts.value(2).toInt());
    }
    return QStringLiteral("<response name=\"tracepoints\">%1</response>").arg(body);
}

inline QString variable(const QString &name, const QString &min, const QString &max, const QString &data)
{
    return QStringLiteral("<variable name=\"%1\"><ranges min=\"%2\" max=\"%3\" data=\"%4\"/></variable>")
        .arg(name, min, max, data);
}

} // namespace TracepointMessages
